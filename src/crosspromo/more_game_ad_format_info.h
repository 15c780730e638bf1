#pragma once
// Timings, tip texts and the fit mode of an ad's views.
#include <optional>
#include <string>

#include "engine/video/video_player.h"

class RecordReader;

class MoreGameAdFormatInfo {
public:
    // Any other value stands for the half-screen splash; 0 when the record gives none.
    enum class CreativeType { mintegral = 1, admob = 2 };

    CreativeType creativeType = static_cast<CreativeType>(0);
    int duration = 0;
    int autoCloseDelay = 0;
    // Negative: the video may never be skipped.
    int closableDelay = 0;
    int rewardDelay = 0;
    int cardDelay = 0;
    // Texts that count down hold "{0}" for the whole seconds left.
    std::optional<std::string> closeTips;
    std::optional<std::string> skipTips;
    std::optional<std::string> completeTips;
    std::optional<std::string> jumpTips;
    std::optional<std::string> adTitle;
    engine::VideoAspectRatio aspectRatio = engine::VideoAspectRatio::FitInside;

    // Reads the "adFormatInfo" object; throws RecordError (only MoreGameRecord::Read calls it).
    static MoreGameAdFormatInfo Read(const RecordReader& info);
};
