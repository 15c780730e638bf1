// Which addresses may reach the network or the system's URL handler, and how they are logged.
#include <gtest/gtest.h>

#include "engine/services/digest.h"
#include "engine/services/web_url.h"

namespace {

// Tables of addresses run through four questions: may it be opened, how is it logged, what is its
// origin, and would it carry a key in plain text off this machine. They share one trap: text
// before an @ in the host part is user information, and the host is what follows it. The SHA-1
// digest is checked at the end against known results.
TEST(WebUrl, OnlyHttpAndHttpsWithSomethingAfterTheScheme) {
    // The scheme is matched without regard to case and needs a host after it, so three slashes in
    // a row fail. A space or line break refuses the address wherever it stands.
    struct Case {
        const char* url;
        bool web;
    } cases[] = {
        {"http://127.0.0.1:8080/api", true},
        {"https://example.org/a?b=c", true},
        {"HTTPS://Example.org", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org/x", false},
        {"market://details?id=x", false},
        {"", false},
        {"http://", false},
        {"http:///etc/passwd", false},
        {"https//example.org", false},
        {" http://example.org", false},
        {"http://example.org/a b", false},
        {"http://example.org/\nSet-Cookie: x", false},
        {"xdg-open", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::IsWebUrl(c.url), c.web) << c.url;
}

TEST(WebUrl, LogFormDropsUserQueryAndFragment) {
    // An @ marks user information only before the path: user:secret@ goes, but /p@q stays. A line
    // break becomes a question mark, so one address cannot spread over two log lines.
    struct Case {
        const char* url;
        const char* logged;
    } cases[] = {
        {"https://h/api/game/v1/config/cloudconfig/id?tag=x", "https://h/api/game/v1/config/cloudconfig/id"},
        {"http://user:secret@h:1/p#frag", "http://h:1/p"},
        {"http://h/p@q", "http://h/p@q"},
        {"bad\nline", "bad?line"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::RedactUrl(c.url), c.logged) << c.url;
}

TEST(WebUrl, OriginIsSchemeHostAndPortAsTheConnectionSeesThem) {
    struct Case {
        const char* url;
        const char* origin;
    } cases[] = {
        {"http://127.0.0.1:8080/api", "http://127.0.0.1:8080"},
        {"HTTPS://Example.ORG/a?b=c", "https://example.org:443"},
        {"http://example.org", "http://example.org:80"},
        {"http://example.org:80/x#y", "http://example.org:80"},
        {"http://trusted.example@other.example/", "http://other.example:80"},
        {"http://user:pw@other.example:81/x", "http://other.example:81"},
        {"http://[::1]:9/x", "http://[::1]:9"},
        {"http://example.org:99999/", ""},
        {"file:///etc/passwd", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::WebOrigin(c.url), c.origin) << c.url;
}

// What a key may be sent to: plain http only on this machine.
TEST(WebUrl, PlainHttpIsOffMachineUnlessItsHostIsLoopback) {
    // Loopback is the whole 127.x.x.x range, localhost in either case, and [::1]. The host must
    // match in full, because 127.0.0.1.example is an ordinary name. False does not mean an address
    // is usable: https, ftp and the empty string give it too.
    struct Case {
        const char* url;
        bool offMachine;
    } cases[] = {
        {"http://ads.example/api", true},
        {"HTTP://Ads.Example:8080", true},
        {"http://localhost.example/", true},
        {"http://127.0.0.1.example/", true},
        {"http://128.0.0.1/", true},
        {"http://127.0.0.1@ads.example/", true},
        {"http://[::2]/", true},
        {"http://127.0.0.1:4000/api", false},
        {"http://127.9.8.7/", false},
        {"http://localhost:81/", false},
        {"http://LOCALHOST/", false},
        {"http://[::1]:9/x", false},
        {"https://ads.example/api", false},
        {"ftp://ads.example/", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::IsPlainHttpOffMachine(c.url), c.offMachine) << c.url;
}

// The lengths exercise the padding. The 56-byte text leaves no room for the marker byte and 8-byte
// length in its 64-byte block, so a second block is needed. A million bytes fill exactly 15625
// blocks, and the padding gets a block to itself.
TEST(Digest, Sha1GivesTheStandardVectorsInLowerCaseHex) {
    EXPECT_EQ(engine::Digest::Sha1Hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(engine::Digest::Sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(engine::Digest::Sha1Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    EXPECT_EQ(engine::Digest::Sha1Hex(std::string(1000000, 'a')), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
    EXPECT_EQ(engine::Digest::Sha1Hex("\xe4\xb8\xad"), "0869071c92c0c11170ac87036bebedb52ea0c993")
        << "UTF-8 bytes";
}

}  // namespace
