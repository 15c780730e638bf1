/*
 * Copies an ad's format record into a plain struct, where an absent number becomes 0 and an absent
 * text stays unset.
 */
#include "crosspromo/more_game_ad_format_info.h"

#include "crosspromo/more_game_types.h"
#include "crosspromo/record_reader.h"

MoreGameAdFormatInfo MoreGameAdFormatInfo::Read(const RecordReader& r) {
    MoreGameAdFormatInfo out;
    // The cast keeps any int: 3 stays 3 and equals neither named type.
    out.creativeType = static_cast<CreativeType>(r.Int("creativeType", 0));
    out.duration = r.Int("duration", 0);
    out.autoCloseDelay = r.Int("autoCloseDelay", 0);
    out.closableDelay = r.Int("closableDelay", 0);
    out.rewardDelay = r.Int("rewardDelay", 0);
    out.cardDelay = r.Int("cardDelay", 0);
    out.closeTips = r.OptionalString("closeTips");
    out.skipTips = r.OptionalString("skipTips");
    out.completeTips = r.OptionalString("completeTips");
    out.jumpTips = r.OptionalString("jumpTips");
    out.adTitle = r.OptionalString("adTitle");
    if (std::optional<std::string> name = r.OptionalString("aspectRatio")) {
        std::optional<engine::VideoAspectRatio> mode = MoreGameFitModeFromName(*name);
        // Fail has to leave by throwing, since the next line reads mode unchecked. Without the
        // field, the FitInside default stands.
        if (!mode) r.Fail("aspectRatio", "'" + name->substr(0, 40) + "' is no fit mode");
        out.aspectRatio = *mode;
    }
    return out;
}
