/*
 * Screens web addresses as text and reduces them to forms for logging and comparison. IsWebUrl is
 * a cheap check that the libcurl-based helpers run first, so only http and https text reaches the
 * parser. WebOrigin and SchemeAndHost then each parse the address in a handle of their own and
 * lower-case what comes back. RedactUrl works on the text alone, so it also accepts addresses that
 * IsWebUrl refuses. Nothing is kept between calls.
 */
#include "engine/services/web_url.h"

#include <curl/curl.h>

#include <cctype>
#include <cstdio>
#include <string>

namespace engine {

namespace {

// Only text is folded, so prefix has to be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

size_t SchemeLength(std::string_view url) {
    if (StartsWithNoCase(url, "https://")) return 8;
    if (StartsWithNoCase(url, "http://")) return 7;
    return 0;
}

std::string Lower(const char* text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

bool IsWebUrl(std::string_view url) {
    const size_t scheme = SchemeLength(url);
    if (scheme == 0 || url.size() == scheme || url[scheme] == '/') return false;
    for (char c : url) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return false;
    }
    return true;
}

std::string RedactUrl(std::string_view url) {
    std::string_view kept = url.substr(0, url.find_first_of("?#"));
    const size_t scheme = SchemeLength(kept);
    std::string out;
    if (scheme != 0) {
        std::string_view rest = kept.substr(scheme);
        const size_t at = rest.substr(0, rest.find('/')).rfind('@');
        if (at != std::string_view::npos)
            kept = rest.substr(at + 1), out = std::string(url.substr(0, scheme));
    }
    // One log line per address, whatever a server put in it.
    for (char c : kept)
        out += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
    return out;
}

namespace {
// The scheme and host as libcurl reads them, in lower case; false when it cannot read the address.
bool SchemeAndHost(std::string_view url, std::string& scheme, std::string& host) {
    if (!IsWebUrl(url)) return false;
    CURLU* u = curl_url();
    if (!u) return false;
    char *s = nullptr, *h = nullptr;
    const bool read = curl_url_set(u, CURLUPART_URL, std::string(url).c_str(), 0) == CURLUE_OK &&
                      curl_url_get(u, CURLUPART_SCHEME, &s, 0) == CURLUE_OK &&
                      curl_url_get(u, CURLUPART_HOST, &h, 0) == CURLUE_OK;
    if (read) scheme = Lower(s), host = Lower(h);
    // Runs after a failed read too: parts not fetched are still null, which curl_free accepts.
    curl_free(s);
    curl_free(h);
    curl_url_cleanup(u);
    return read;
}

bool IsLoopbackHost(const std::string& host) {
    if (host == "localhost" || host == "[::1]") return true;
    // 127.0.0.0/8 in the dotted form libcurl gives back for every spelling of an IPv4 address.
    unsigned a = 0, b = 0, c = 0, d = 0;
    // Catches anything after the fourth number: "127.0.0.1.example" converts five items instead of
    // four and is not loopback.
    char rest = 0;
    return std::sscanf(host.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &rest) == 4 && a == 127 && b < 256 &&
           c < 256 && d < 256;
}
}  // namespace

bool IsPlainHttpOffMachine(std::string_view url) {
    std::string scheme, host;
    return SchemeAndHost(url, scheme, host) && scheme == "http" && !IsLoopbackHost(host);
}

std::string WebOrigin(std::string_view url) {
    if (!IsWebUrl(url)) return {};
    CURLU* u = curl_url();
    if (!u) return {};
    // libcurl's own parser, so the host compared is the host libcurl connects to (user parts and
    // odd spellings included).
    std::string origin;
    char *scheme = nullptr, *host = nullptr, *port = nullptr;
    if (curl_url_set(u, CURLUPART_URL, std::string(url).c_str(), 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK)
        origin = Lower(scheme) + "://" + Lower(host) + ":" + port;
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
    curl_url_cleanup(u);
    return origin;
}

}  // namespace engine
