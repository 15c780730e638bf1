#pragma once
// One ad record as the server sends it in an adList reply and as the cache keeps it per site, read
// whole or not at all.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "crosspromo/more_game_ad_format_info.h"
#include "crosspromo/more_game_material.h"
#include "crosspromo/more_game_types.h"

class MoreGameRecord {
public:
    int64_t siteId = 0;
    MoreGameFormat adFormat = MoreGameFormat::Native;
    MoreGameTargetType targetType = MoreGameTargetType::Url;
    std::string appid;
    std::string url;
    MoreGameMaterial material;
    // None when the record has no "adFormatInfo".
    std::optional<MoreGameAdFormatInfo> adFormatInfo;

    // The record with its media files under mediaFolder, or none with error naming the key and what
    // was found there.
    static std::optional<MoreGameRecord> Read(const MoreGameJson& record,
                                              const std::filesystem::path& mediaFolder, std::string& error);
};
