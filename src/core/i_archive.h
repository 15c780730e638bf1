#pragma once
// A back end for Archive other than the key-value store (a test's recorder, say).
#include <string_view>

class IArchive {
public:
    virtual ~IArchive() = default;
    virtual int GetInt(std::string_view key) = 0;
    virtual bool GetBool(std::string_view key, bool defaultValue) = 0;
    virtual void SetInt(std::string_view key, int value) = 0;
    virtual void SetBool(std::string_view key, bool value) = 0;
    virtual bool HasKey(std::string_view key) = 0;
    virtual void Save() = 0;
};
