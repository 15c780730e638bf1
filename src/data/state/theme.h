#pragma once
// One theme of levels with its look: the theme's row (levels in play order, fog colour, skybox) and, in
// the campaign's ring, the theme that follows it.
class ThemeManager;
struct ThemeTemplate;

class Theme {
public:
    // A theme without next (the challenge's, the New-Year one, a preload). row may be none (logged
    // where it is used).
    explicit Theme(ThemeTemplate* row) : template_(row) {}

    // `template` in the tables' words.
    ThemeTemplate* template_ = nullptr;
    Theme* next = nullptr;

    // Number of levels; 0 without a row.
    int levelCount() const;

    // The scene's fog colour from the row (each channel's low 8 bits over 255, alpha 1) and its
    // skybox material through ResourcesManager; a missing material is logged and clears the skybox.
    void SetupGlobalEnvironment() const;
};
