/*
 * Turns parsed JSON values into floats, vectors, colours and rotations, and turns text into JSON
 * documents with errors that name a line and column. The converters rest on ToFloat and write
 * their result once the whole value has passed, so a caller's default survives a bad entry. Both
 * document types are parsed through one template, whose reader feeds the library's document
 * builder while it counts depth and notes the first failure. The line and column are worked out
 * from the text afterwards, when a parse has failed.
 */
#include "engine/resources/json_values.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace engine::json {

namespace {

// Fills `out` from the front, so a failure midway leaves the earlier slots written; the callers
// pass a local array and copy it over after success. The size must match exactly, which is what
// lets ToRotation tell three numbers from four.
bool Numbers(const Json& j, float* out, size_t count) {
    if (!j.is_array() || j.size() != count) return false;
    for (size_t i = 0; i < count; ++i)
        if (!ToFloat(j[i], out[i])) return false;
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool ToFloat(const Json& j, float& out) {
    if (!j.is_number()) return false;
    // Integers go through double as well, so one range check serves every kind of number.
    double v = j.get<double>();
    // Beyond the float range the conversion itself is undefined.
    if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max()))
        return false;
    out = static_cast<float>(v);
    return true;
}

bool ToVec2(const Json& j, Vec2& out) {
    float v[2];
    if (!Numbers(j, v, 2)) return false;
    out = Vec2(v[0], v[1]);
    return true;
}

bool ToVec3(const Json& j, Vec3& out) {
    float v[3];
    if (!Numbers(j, v, 3)) return false;
    out = Vec3(v[0], v[1], v[2]);
    return true;
}

bool ToVec4(const Json& j, Vec4& out) {
    float v[4];
    if (!Numbers(j, v, 4)) return false;
    out = Vec4(v[0], v[1], v[2], v[3]);
    return true;
}

bool ToColor(const Json& j, Color& out) {
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
        // Alpha starts at 1, so a six-digit colour is opaque.
        float c[4] = {1, 1, 1, 1};
        // Two digits a channel: "#FF8800" has 7 characters, so three rounds; the second reads s[3]
        // and s[4], 8 and 8, giving 136 / 255, about 0.53.
        for (size_t i = 0; i < (s.size() - 1) / 2; ++i) {
            int hi = HexDigit(s[1 + i * 2]), lo = HexDigit(s[2 + i * 2]);
            if (hi < 0 || lo < 0) return false;
            c[i] = static_cast<float>(hi * 16 + lo) / 255.f;
        }
        out = Color(c[0], c[1], c[2], c[3]);
        return true;
    }
    float v[4] = {1, 1, 1, 1};
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return false;
    for (size_t i = 0; i < j.size(); ++i)
        if (!ToFloat(j[i], v[i])) return false;
    out = Color(v[0], v[1], v[2], v[3]);
    return true;
}

bool ToRotation(const Json& j, Quat& out) {
    Vec3 e;
    // The length decides the form: ToVec3 refuses four numbers, and then a quaternion is tried.
    if (ToVec3(j, e)) {
        out = math::Euler(e);
        return true;
    }
    Vec4 q;
    if (!ToVec4(j, q)) return false;
    // The file puts w last, the constructor takes it first.
    Quat r(q.w, q.x, q.y, q.z);
    float len = glm::length(r);
    // A quaternion this short has no usable direction, and dividing by its length would blow up.
    // [0, 0, 0, 2] has length 2 and becomes the identity.
    if (len < 1e-6f) return false;
    out = r / len;
    return true;
}

namespace {

// The library's reason quotes the text it stopped at ("last read: '...'"), which may be a secret of a
// saved file or a reply: the reason is kept, the quote left out.
std::string Unquoted(std::string message) {
    for (const char* quote : {"; last read: '", " parsing '"}) {
        size_t cut = message.find(quote);
        // Cuts to the end of the message, since the quoted text may hold quote marks itself.
        if (cut != std::string::npos) message.erase(cut);
    }
    return message;
}

// Builds the document as the library's own reader does, but keeps where a failure happened (a number
// beyond the double range is reported without a position otherwise) and refuses nesting deeper than the
// readers, which copy and walk documents recursively, can take.
template <class Doc>
class BoundedReader : public nlohmann::detail::json_sax_dom_parser<Doc> {
    using Base = nlohmann::detail::json_sax_dom_parser<Doc>;

public:
    // The false turns off the library's throwing on parse errors: a failure stops the parse and is
    // read from failed() instead.
    explicit BoundedReader(Doc& out) : Base(out, false) {}

    // These hide the base's methods, they don't override them: sax_parse is a template on the
    // reader's type and so calls these. Returning false ends the parse before the base opens the
    // container.
    bool start_object(std::size_t n) { return Deeper() && Base::start_object(n); }
    bool start_array(std::size_t n) { return Deeper() && Base::start_array(n); }
    bool end_object() {
        --depth_;
        return Base::end_object();
    }
    bool end_array() {
        --depth_;
        return Base::end_array();
    }
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& e) {
        // The first report is kept, so a later one can't replace its position and reason.
        if (!failed_) {
            failed_ = true;
            at_ = position;
            error_ = Unquoted(e.what());
        }
        return Base::parse_error(position, token, e);
    }

    bool tooDeep() const { return tooDeep_; }
    bool failed() const { return failed_ || tooDeep_ || this->is_errored(); }
    size_t at() const { return at_; }
    const std::string& error() const { return error_; }

private:
    bool Deeper() {
        // Arrays and objects count together: the 256th open bracket passes, the 257th is refused.
        if (++depth_ <= kMaxDepth) return true;
        tooDeep_ = true;
        return false;
    }
    int depth_ = 0;
    bool tooDeep_ = false;
    bool failed_ = false;
    size_t at_ = 0;
    std::string error_;
};

// "line L, column C" of the last of the first `read` bytes.
std::string Position(std::string_view text, size_t read) {
    read = std::clamp<size_t>(read, 1, std::max<size_t>(text.size(), 1));
    std::string_view before = text.substr(0, read - 1);
    size_t lineStart = before.rfind('\n');
    lineStart = lineStart == std::string_view::npos ? 0 : lineStart + 1;
    long line = 1 + std::count(before.begin(), before.end(), '\n');
    return "line " + std::to_string(line) + ", column " + std::to_string(read - lineStart);
}

// The reader stops at the bracket past the limit without saying where; a plain scan finds it again.
size_t DeepestOpening(std::string_view text) {
    // Must count as Deeper does to stop at the same bracket. Brackets in strings don't count, and
    // the character after a backslash is skipped so that an escaped quote doesn't end the string.
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // An index plus one is the count of bytes read, which Position takes.
            if (++depth > kMaxDepth) return i + 1;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return text.size();
}

template <class Doc>
bool ParseInto(std::string_view text, Doc& out, std::string& error) {
    // Built in a local and moved out on success, so a failure leaves `out` as it was.
    Doc doc;
    BoundedReader<Doc> reader(doc);
    try {
        Doc::sax_parse(text.begin(), text.end(), &reader);
    } catch (const nlohmann::json::exception& e) {
        error = "unreadable: " + Unquoted(e.what());
        return false;
    }
    if (!reader.failed()) {
        out = std::move(doc);
        return true;
    }
    // Tested first: a stop for depth makes no parse_error call, so at() and error() hold nothing
    // for it.
    if (reader.tooDeep())
        error = Position(text, DeepestOpening(text)) + ": nested more than " + std::to_string(kMaxDepth) +
                " levels deep";
    else
        error = Position(text, reader.at()) + ": " + reader.error();
    return false;
}

}  // namespace

bool Parse(std::string_view text, Json& out, std::string& error) {
    return ParseInto(text, out, error);
}

bool Parse(std::string_view text, OrderedJson& out, std::string& error) {
    return ParseInto(text, out, error);
}

const char* TypeName(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            return "a number";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::object:
            return "an object";
        default:
            return "an unknown value";
    }
}

}  // namespace engine::json
