#pragma once
// Ad records for the cross-promotion tests: a readable Native record to start from, media files
// added by name on a server's /media/ address, and any key set or removed by path for the cases
// that break it.
#include <cstdint>
#include <initializer_list>
#include <string>

#include <nlohmann/json.hpp>

namespace testsupport {

class AdRecordBuilder {
public:
    using Json = nlohmann::ordered_json;

    // mediaBase: where the file names below are served ("http://127.0.0.1:1234/media/").
    explicit AdRecordBuilder(std::string mediaBase = "http://127.0.0.1:9/media/", int64_t siteId = 11,
                             int64_t adId = 101);

    AdRecordBuilder& Format(const std::string& name);
    // The files are "<hash><extension>" under the media address.
    AdRecordBuilder& Video(const std::string& hash, const std::string& extension = ".mp4");
    AdRecordBuilder& Image(const std::string& hash, const std::string& extension = ".png");
    AdRecordBuilder& Ending(const std::string& hash, const std::string& extension = ".jpg");
    AdRecordBuilder& Icon(const std::string& hash, const std::string& extension = ".png");
    // Sets a key by path: {"material", "ending", "star"}; the objects on the way are made.
    AdRecordBuilder& Set(std::initializer_list<std::string> path, Json value);
    AdRecordBuilder& Remove(std::initializer_list<std::string> path);

    const Json& json() const { return record_; }
    operator const Json&() const { return record_; }

private:
    Json File(const std::string& hash, const std::string& extension) const;

    std::string mediaBase_;
    Json record_;
};

}  // namespace testsupport
