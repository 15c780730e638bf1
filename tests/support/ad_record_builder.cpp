/*
 * Grows one ordered JSON ad record in place, starting from a complete Native record. The chained
 * calls all edit that same record, so their order matters: a later call overwrites what an earlier
 * one put under the same key, while images accumulate. Media entries join the base address, hash
 * and extension without adding a separator.
 */
#include "support/ad_record_builder.h"

namespace testsupport {

AdRecordBuilder::AdRecordBuilder(std::string mediaBase, int64_t siteId, int64_t adId)
    : mediaBase_(std::move(mediaBase)) {
    record_ = {{"siteId", siteId},
               {"adFormat", "Native"},
               {"targetType", "Url"},
               {"url", "https://example.org/app"},
               {"material", {{"adId", adId}, {"title", "Rival Roads"}, {"description", "Race the desert."}}}};
}

AdRecordBuilder::Json AdRecordBuilder::File(const std::string& hash, const std::string& extension) const {
    return {{"url", mediaBase_ + hash + extension}, {"hash", hash}};
}

AdRecordBuilder& AdRecordBuilder::Format(const std::string& name) {
    record_["adFormat"] = name;
    return *this;
}

AdRecordBuilder& AdRecordBuilder::Video(const std::string& hash, const std::string& extension) {
    record_["material"]["videoUrl"] = mediaBase_ + hash + extension;
    record_["material"]["videoHash"] = hash;
    return *this;
}

AdRecordBuilder& AdRecordBuilder::Image(const std::string& hash, const std::string& extension) {
    // The first call finds no "images" key; indexing creates a null, which push_back turns into an
    // array.
    record_["material"]["images"].push_back(File(hash, extension));
    return *this;
}

AdRecordBuilder& AdRecordBuilder::Ending(const std::string& hash, const std::string& extension) {
    record_["material"]["ending"]["background"] = File(hash, extension);
    return *this;
}

AdRecordBuilder& AdRecordBuilder::Icon(const std::string& hash, const std::string& extension) {
    record_["material"]["icon"] = File(hash, extension);
    return *this;
}

AdRecordBuilder& AdRecordBuilder::Set(std::initializer_list<std::string> path, Json value) {
    Json* at = &record_;
    // Indexing turns a missing or null step into an object, but throws on a step that already
    // holds a string, number or array.
    for (const std::string& key : path)
        at = &(*at)[key];
    *at = std::move(value);
    return *this;
}

AdRecordBuilder& AdRecordBuilder::Remove(std::initializer_list<std::string> path) {
    Json* at = &record_;
    auto last = path.end() - 1;
    for (auto it = path.begin(); it != last; ++it) {
        // Stops before indexing could create the missing step: removing {"material", "ending",
        // "star"} from a record without an ending leaves it unchanged.
        if (!at->is_object() || !at->contains(*it)) return *this;
        at = &(*at)[*it];
    }
    if (at->is_object()) at->erase(*last);
    return *this;
}

}  // namespace testsupport
