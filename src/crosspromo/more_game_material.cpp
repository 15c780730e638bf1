/*
 * Turns the server's material object into texts and FileRes entries, then tells which of those
 * files still has to come to disk. Reading is all or nothing: a bad key throws through
 * RecordReader and leaves no half-read material. Optional parts that are absent keep their empty
 * defaults, and the missing-file check passes over them.
 */
#include "crosspromo/more_game_material.h"

#include <nlohmann/json.hpp>

#include "crosspromo/record_reader.h"

namespace {

FileRes ReadFile(const RecordReader& reader, std::string url, std::string_view hashKey,
                 const std::string& hash, const std::filesystem::path& folder) {
    std::string error;
    std::optional<FileRes> res = FileRes::Make(std::move(url), hash, folder, error);
    // Fail has to throw, since the next line dereferences res without a check. Whatever Make
    // refuses is reported under the hash's key.
    if (!res) reader.Fail(hashKey, error);
    return std::move(*res);
}

// {"url", "hash"} as JSON strings.
FileRes ReadFileObject(const RecordReader& file, const std::filesystem::path& folder) {
    return ReadFile(file, file.String("url"), "hash", file.String("hash"), folder);
}

}  // namespace

MoreGameMaterial MoreGameMaterial::Read(const RecordReader& m, const std::filesystem::path& folder) {
    MoreGameMaterial out;
    out.adId = m.Id("adId");
    out.title = m.Text("title");
    out.description = m.Text("description");
    if (auto buttons = m.OptionalObject("buttonText")) {
        out.buttonTextInitial = buttons->String("initial");
        out.buttonTextDownloading = buttons->String("downloading");
        out.buttonTextCompleted = buttons->String("completed");
    }
    if (auto ending = m.OptionalObject("ending")) {
        out.endingBackground = ReadFileObject(ending->Object("background"), folder);
        out.endingStar = ending->Number("star", 0);
        out.endingComments = ending->OptionalString("comments");
    }
    if (auto icon = m.OptionalObject("icon")) out.icon = ReadFileObject(*icon, folder);
    // An empty hash means the ad has no video, whatever "videoUrl" says.
    if (std::optional<std::string> hash = m.OptionalText("videoHash"); hash && !hash->empty())
        out.video = ReadFile(m, m.Text("videoUrl"), "videoHash", *hash, folder);
    if (const MoreGameJson* images = m.OptionalList("images")) {
        for (size_t i = 0; i < images->size(); ++i) {
            // The index goes into the path, so a fault in the second picture is reported at
            // images[1]. One bad picture refuses the whole record instead of being skipped.
            RecordReader image((*images)[i], m.PathOf("images") + "[" + std::to_string(i) + "]");
            out.images.push_back(ReadFile(image, image.Text("url"), "hash", image.Text("hash"), folder));
        }
    }
    return out;
}

// The pointer leads into this material, so it holds only until the material changes or goes. Null
// also comes back for an ad without files.
const FileRes* MoreGameMaterial::GetMissingRes() const {
    if (video && !video->Exist()) return &*video;
    for (const FileRes& image : images)
        if (!image.Exist()) return &image;
    if (endingBackground && !endingBackground->Exist()) return &*endingBackground;
    if (icon && !icon->Exist()) return &*icon;
    return nullptr;
}
