/*
 * Describes how text cells in the data tables are to be read: as a string key, a sound key, a path
 * to a resource of some kind, or something else explained by a note. Some path columns add a
 * prefix, because their cells hold only a short name. A second list names string rows whose text
 * is itself a resource path. Both lists are static arrays, and callers get views of them that need
 * no copying or freeing.
 */
#include "content/text_columns.h"

namespace contenttest {

namespace {

using K = ResourceKind;
using U = TextUse;

// The code makes effect paths from short names: hit, boost, tyre and boss-stage effects live under
// "Effect/ITO/", attack effects under "Effect/Weapon/".
constexpr std::string_view kItoEffect = "Effect/ITO/";
constexpr std::string_view kWeaponEffect = "Effect/Weapon/";

// A cell "spark" in the weapon's hitEffect column stands for "Effect/ITO/spark", while tireTrace
// has no prefix and holds the whole path. Table and column names are matched exactly, so a renamed
// column must be renamed here or its cells drop out of the checks.
const TextColumn kTextColumns[] = {
    {"AITemplate", "name", U::TextKey},
    {"BossAttributeTemplate", "triggerEffect", U::Resource, K::Effect, kItoEffect},
    {"BossTemplate", "modelPath", U::Resource, K::Model},
    {"CombKillTemplate", "icon", U::Resource, K::Sprite},
    {"CombKillTemplate", "numbericon", U::Resource, K::Sprite},
    {"CombKillTemplate", "soundKey", U::SoundKey},
    {"HatTemplate", "modelPath", U::Resource, K::Model},
    {"LevelTemplate", "tips", U::TextKey},
    {"LevelTemplate", "curvedMap", U::Resource, K::Texture},
    {"LevelTemplate", "resPath", U::Resource, K::Track},
    {"MessageTemplate", "text", U::TextKey},
    {"MotorcycleTemplate", "modelPath", U::Resource, K::Model},
    {"MotorcycleTemplate", "stampBrush", U::Resource, K::Texture, "Brush/"},
    {"MotorcycleTemplate", "animatorPath", U::Resource, K::Animator},
    {"MotorcycleTemplate", "playerSkin", U::Other, {}, {}, "a skin node of the rider model"},
    {"MotorcycleTemplate", "thumbnail", U::Resource, K::Sprite},
    {"MotorcycleTemplate", "icon", U::Resource, K::Sprite},
    {"MotorcycleTemplate", "name", U::TextKey},
    {"MotorcycleTemplate", "accelerateEffect", U::Resource, K::Effect, kItoEffect},
    {"MotorcycleTemplate", "tireTrace", U::Resource, K::Effect},
    {"MotorcycleTemplate", "trailEffect", U::Resource, K::Effect},
    {"MotorcycleTemplate", "capacityIcon", U::Resource, K::Sprite},
    {"QualityTemplate", "description", U::TextKey},
    {"SigninTemplate", "icon", U::Resource, K::Sprite},
    {"SoundTemplate", "ClipPath", U::Resource, K::Sound},
    {"StringTemplate", "text", U::Other, {}, {}, "the text itself"},
    {"SuitTemplate", "texPath", U::Resource, K::Texture},
    {"TaskTemplate", "description", U::TextKey},
    {"ThemeTemplate", "name", U::TextKey},
    {"ThemeTemplate", "skybox", U::Resource, K::Material},
    {"ThemeTemplate", "defaultTireEffect", U::Resource, K::Effect, kItoEffect},
    {"ThemeTemplate", "icon", U::Resource, K::Sprite},
    {"UrgentTaskTemplate", "icon", U::Resource, K::Sprite},
    {"UrgentTaskTemplate", "description", U::TextKey},
    {"WeaponTemplate", "name", U::TextKey},
    {"WeaponTemplate", "modelPath", U::Resource, K::Model},
    {"WeaponTemplate", "icon", U::Resource, K::Sprite},
    {"WeaponTemplate", "attackEffect", U::Resource, K::Effect, kWeaponEffect},
    {"WeaponTemplate", "hitEffect", U::Resource, K::Effect, kItoEffect},
};

// Listed by row key, because the text column as a whole is marked Other above and says nothing
// about paths.
const PathText kPathTexts[] = {
    {"@110001", K::Texture},  // the finish-line banner, one per language
    {"@23005", K::Model},     // the rivals' rank badge
};

}  // namespace

// The span takes its length from the array, so a new entry is included without updating a count.
std::span<const TextColumn> TextColumns() {
    return kTextColumns;
}

std::span<const PathText> PathTexts() {
    return kPathTexts;
}

}  // namespace contenttest
