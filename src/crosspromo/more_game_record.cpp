/*
 * Builds one ad record from JSON in a single pass and turns a failure into a message for the
 * caller instead of an exception. The readers it uses throw at the first bad key, and the try
 * block in Read catches that. The record is filled in a local, so a part-filled one never gets
 * out.
 */
#include "crosspromo/more_game_record.h"

#include "crosspromo/record_reader.h"

namespace {

template <class E>
E ReadName(const RecordReader& r, std::string_view key, std::optional<E> (*fromName)(std::string_view),
           const char* kind) {
    const std::string name = r.Text(key);
    std::optional<E> value = fromName(name);
    // Cut to 40 characters so that a long server value can't swell the message.
    if (!value) r.Fail(key, "'" + name.substr(0, 40) + "' is no " + kind);
    return *value;
}

}  // namespace

std::optional<MoreGameRecord> MoreGameRecord::Read(const MoreGameJson& record,
                                                   const std::filesystem::path& folder, std::string& error) {
    try {
        RecordReader r(record, "");
        MoreGameRecord out;
        out.siteId = r.Id("siteId");
        out.adFormat = ReadName<MoreGameFormat>(r, "adFormat", &MoreGameFormatFromName, "MoreGameFormat");
        out.targetType =
            ReadName<MoreGameTargetType>(r, "targetType", &MoreGameTargetTypeFromName, "MoreGameTargetType");
        // A missing appId or url becomes "" whatever the target type, so users of the record must
        // expect empty ones.
        out.appid = r.OptionalText("appId").value_or("");
        out.url = r.OptionalText("url").value_or("");
        out.material = MoreGameMaterial::Read(r.Object("material"), folder);
        if (auto info = r.OptionalObject("adFormatInfo"))
            out.adFormatInfo = MoreGameAdFormatInfo::Read(*info);
        return out;
    } catch (const RecordError& e) {
        error = e.what();
    } catch (const std::exception& e) {
        // The JSON library's own refusals (a type it cannot convert); not expected past the checks.
        error = std::string("the record cannot be read: ") + e.what();
    }
    return std::nullopt;
}
