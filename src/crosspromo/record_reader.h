#pragma once
// The strict reading of an ad record: each getter returns the value of one key or throws a
// RecordError that names the key's path ("material.ending.star") and the kind of value found there.
// Only the record's own reader catches it (MoreGameRecord::Read), so nothing leaves this folder.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "crosspromo/more_game_types.h"

class RecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class RecordReader {
public:
    // object must outlive the reader; path names it in errors ("" for the record itself).
    RecordReader(const MoreGameJson& object, std::string path);

    // Present and not null.
    bool Has(std::string_view key) const;

    // Any scalar, as its text (a number gives its decimal digits).
    std::string Text(std::string_view key) const;
    std::optional<std::string> OptionalText(std::string_view key) const;
    // A JSON string and nothing else.
    std::string String(std::string_view key) const;
    std::optional<std::string> OptionalString(std::string_view key) const;
    // A JSON integer in the 32-bit range.
    int Int(std::string_view key, int fallback) const;
    // Any scalar whose text is a signed 64-bit decimal.
    int64_t Id(std::string_view key) const;
    // A finite number, or a text that is one.
    double Number(std::string_view key, double fallback) const;
    RecordReader Object(std::string_view key) const;
    std::optional<RecordReader> OptionalObject(std::string_view key) const;
    // The list under key, or none.
    const MoreGameJson* OptionalList(std::string_view key) const;

    [[noreturn]] void Fail(std::string_view key, const std::string& what) const;
    std::string PathOf(std::string_view key) const;
    // "integer", "float", "string", "null", "bool", "list", "object".
    static const char* KindOf(const MoreGameJson& value);

private:
    const MoreGameJson& Required(std::string_view key) const;
    const MoreGameJson* Optional(std::string_view key) const;
    std::string TextOf(std::string_view key, const MoreGameJson& value) const;

    const MoreGameJson& object_;
    std::string path_;
};
