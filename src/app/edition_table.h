#pragma once
// The editions' built-in answers, one line per switch, in the words of the edition lists: the
// remote key that may override it and the editions for which it holds. DifferenceManager reads them.
#include <string_view>
#include <vector>

#include "app/difference_manager.h"

struct EditionTable {
    using Tag = DifferenceManager::eAppTag;

    // True for exactly these editions.
    struct Flag {
        std::string_view remoteKey;
        std::vector<Tag> editions;
        bool Has(Tag tag) const;
    };
    // The value of the first group that holds the edition, else `otherwise`.
    struct Text {
        struct Group {
            std::vector<Tag> editions;
            std::string_view value;
        };
        std::string_view remoteKey;  // empty: none
        std::vector<Group> groups;
        std::string_view otherwise;  // empty: none
        std::string_view For(Tag tag) const;
    };

    static const Flag removeGameCharacters;
    static const Flag showPlindoLogo;
    static const Flag showDorrimaxLogo;
    static const Flag showMiddleeastLogo;
    static const Flag showBristaneLogo;
    static const Flag showCalvenorLogo;
    static const Text rightAge;
    static const Flag showHealthTips;
    static const Flag showPatents;
    static const Flag showUserPrivacy;
    static const Flag showHealthMsg;
    static const Text privacyStringKey;
    static const Text userStringKey;
    static const Flag showSupportEmail;
    static const Flag showQuitButton;
    static const Flag showArvelMoregame;
    static const Text mainTemplateKey;
};
