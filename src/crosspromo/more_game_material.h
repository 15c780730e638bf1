#pragma once
// The creative of an ad: texts, media files, the download buttons' texts and the ending page.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "crosspromo/file_res.h"

class RecordReader;

class MoreGameMaterial {
public:
    std::vector<FileRes> images;
    std::optional<FileRes> endingBackground;
    std::optional<FileRes> video;
    std::optional<FileRes> icon;
    int64_t adId = 0;
    std::string title;
    std::string description;
    double endingStar = 0;
    std::optional<std::string> endingComments;
    std::optional<std::string> buttonTextInitial;
    std::optional<std::string> buttonTextDownloading;
    std::optional<std::string> buttonTextCompleted;

    // Reads the "material" object; throws RecordError (only MoreGameRecord::Read calls it).
    static MoreGameMaterial Read(const RecordReader& material, const std::filesystem::path& mediaFolder);

    // The first file not on disk: the video, the images in order, the ending background, the icon.
    const FileRes* GetMissingRes() const;
};
