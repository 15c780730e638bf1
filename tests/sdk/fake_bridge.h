#pragma once
// A bridge in memory that records what the SDK asks of it, in order.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sdk/zp_bridge.h"

namespace sdktest {

class FakeBridge : public Quillarbor::ZPBridge {
public:
    std::map<std::string, std::string> files;
    // Where MoveAside put each file's text, in order.
    std::vector<std::string> movedAside;
    // "read NAME", "write NAME", "move NAME", in order.
    std::vector<std::string> calls;
    bool failWrites = false;
    bool failMoves = false;
    // Names that are there but cannot be read (files may also hold their text, to show it is kept).
    std::set<std::string> unreadable;
    std::map<std::string, std::string> native;
    bool debugFlag = false;
    std::string host = "app";

    using Quillarbor::ZPBridge::ReadAllText;
    std::optional<std::string> ReadAllText(const std::string& fileName, bool& readFault) override {
        calls.push_back("read " + fileName);
        if (unreadable.count(fileName)) {
            readFault = true;
            return std::nullopt;
        }
        auto it = files.find(fileName);
        if (it == files.end()) return std::nullopt;
        return it->second;
    }
    bool WriteAllText(const std::string& fileName, const std::string& text) override {
        calls.push_back("write " + fileName);
        if (failWrites) return false;
        files[fileName] = text;
        return true;
    }
    bool MoveAside(const std::string& fileName) override {
        calls.push_back("move " + fileName);
        if (failMoves) return false;
        auto it = files.find(fileName);
        if (it == files.end()) return true;
        movedAside.push_back(it->second);
        files.erase(it);
        return true;
    }
    void SetKeyValue2NativeCode(const std::string& key, const std::string& value) override {
        native[key] = value;
    }
    std::optional<std::string> GetKeyValueFromNativeCode(const std::string& key) override {
        auto it = native.find(key);
        if (it == native.end()) return std::nullopt;
        return it->second;
    }

    bool debug() override { return debugFlag; }
    std::string hostPlatform() override { return host; }

    int Count(const std::string& call) const {
        int n = 0;
        for (const auto& c : calls)
            n += c == call;
        return n;
    }
};

}  // namespace sdktest
