/*
 * Describes how a clip is played: its path, a delay, a volume and whether it loops; an unset
 * volume is 0.
 */
#pragma once
// A sound by key.
#include <span>
#include <string>
#include <string_view>

#include "data/tables/table.h"

struct SoundTemplate : tables::Table<SoundTemplate> {
    static constexpr std::string_view kName = "SoundTemplate";
    static std::span<const tables::Column<SoundTemplate>> Columns();

    std::string ClipPath;
    float Delay = 0.f;  // seconds
    float volume = 0.f;
    bool IsLoop = false;
};
