#include "world/json_line_index.h"

#include <cctype>

JsonLineIndex::JsonLineIndex(std::string_view text) : text_(text) {
    Skip();
    if (at_ < text_.size()) Value("", 0);
}

const JsonLineIndex::Entry* JsonLineIndex::Find(const std::string& path) const {
    auto it = entries_.find(path);
    return it == entries_.end() ? nullptr : &it->second;
}

int JsonLineIndex::LineOf(std::string path) const {
    for (;;) {
        if (const Entry* e = Find(path)) return e->line;
        if (path.empty()) return 0;
        size_t cut = path.find_last_of(".[");
        path = cut == std::string::npos ? std::string() : path.substr(0, cut);
    }
}

void JsonLineIndex::Skip() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) {
        if (text_[at_] == '\n') ++line_;
        ++at_;
    }
}

bool JsonLineIndex::String(std::string* out) {
    if (at_ >= text_.size() || text_[at_] != '"') return false;
    ++at_;
    while (at_ < text_.size() && text_[at_] != '"') {
        // Keys of the track format are plain; an escape is kept as written, which is enough to tell keys
        // apart.
        if (text_[at_] == '\\' && at_ + 1 < text_.size()) {
            if (out) *out += text_[at_];
            ++at_;
        }
        if (text_[at_] == '\n') ++line_;
        if (out) *out += text_[at_];
        ++at_;
    }
    if (at_ >= text_.size()) return false;
    ++at_;
    return true;
}

bool JsonLineIndex::Separator(char closing) {
    if (at_ >= text_.size()) return false;
    if (text_[at_] == ',') {
        ++at_;
        return true;
    }
    // Anything else than the list's own end (a stray bracket of the other kind, a value without a comma)
    // stops the index here: a turn that read nothing would come round to the same byte for ever.
    return text_[at_] == closing;
}

void JsonLineIndex::SkipValue() {
    int depth = 0;
    while (at_ < text_.size()) {
        const char c = text_[at_];
        if (c == '"') {
            String(nullptr);
            if (depth == 0) return;
            continue;
        }
        // A scalar ends at its delimiter, which the caller reads.
        if (depth == 0 && (c == ',' || c == '}' || c == ']')) return;
        ++at_;
        if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (--depth == 0) return;
        } else if (c == '\n') {
            ++line_;
        }
    }
}

void JsonLineIndex::Value(const std::string& path, int depth) {
    // Track files need their top three levels; deeper nesting is stepped over, so no text can run the
    // stack out.
    constexpr int kDeepest = 8;
    if (depth > kDeepest) {
        SkipValue();
        return;
    }
    Entry& entry = entries_[path];
    entry.line = line_;
    if (at_ >= text_.size()) return;
    char c = text_[at_];
    if (c == '{') {
        ++at_;
        for (;;) {
            Skip();
            if (at_ >= text_.size()) return;
            if (text_[at_] == '}') {
                ++at_;
                return;
            }
            std::string key;
            if (!String(&key)) return;
            Skip();
            if (at_ >= text_.size() || text_[at_] != ':') return;
            ++at_;
            Skip();
            Value(path.empty() ? key : path + "." + key, depth + 1);
            Skip();
            if (!Separator('}')) return;
        }
    } else if (c == '[') {
        ++at_;
        for (int i = 0;; ++i) {
            Skip();
            if (at_ >= text_.size()) return;
            if (text_[at_] == ']') {
                ++at_;
                return;
            }
            Value(path + "[" + std::to_string(i) + "]", depth + 1);
            Skip();
            if (!Separator(']')) return;
        }
    } else if (c == '"') {
        String(nullptr);
    } else {
        size_t start = at_;
        while (at_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[at_])) &&
               text_[at_] != ',' && text_[at_] != ']' && text_[at_] != '}')
            ++at_;
        if (c == '-' || std::isdigit(static_cast<unsigned char>(c)))
            entries_[path].number = std::string(text_.substr(start, at_ - start));
    }
}
