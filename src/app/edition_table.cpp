/*
 * Holds the editions' built-in answers as constant tables, with the two lookups that read them. A
 * flag is a plain membership test, while a text walks its groups in order and falls back to a
 * default. Lists used by more than one switch are named constants above the tables. They must stay
 * above, because objects in one file are built from top to bottom and a switch copies its lists
 * while it is built. For the same reason, static initialisers in other files must not read these
 * tables.
 */
#include "app/edition_table.h"

#include <algorithm>

using enum DifferenceManager::eAppTag;

namespace {

using Tags = std::vector<EditionTable::Tag>;

// Feeds two switches, showHealthTips as it stands and showUserPrivacy with additions, so an
// edition added here turns on both.
const Tags kHealthTips = {veskor,    plindo,     mordel,      quenby,    arvel,       sindra,       tolvane,
                          ruzel,     fistraan,   kembringame, cn_ios_wq, cn_an_zedro, cn_an_vu,     cn_an_new,
                          cn_ios,    polst,      hurlo_new,   cn_ios_bx, cn_test_a,   cn_test_b,    cn_polst,
                          cn_sindra, cn_tolvane, cn_ios_kav,  cn_pue,    cn_kembrin,  cn_kembrin_dx};

// The list is taken by value, so the additions go into a copy and the shared list keeps its
// contents.
Tags Plus(Tags tags, std::initializer_list<EditionTable::Tag> more) {
    tags.insert(tags.end(), more);
    return tags;
}

// The four groups of the agreement texts, in the order their keys are given.
const Tags kAgreementGroupA = {plindo,    arvel, sindra,    tolvane,   ruzel,   cn_an_vu,
                               cn_an_new, polst, hurlo_new, cn_ios_bx, fistraan};
const Tags kAgreementGroupB = {cn_polst, cn_sindra, cn_tolvane, cn_pue, cn_kembrin, cn_kembrin_dx};
// The fourth group has no list: an edition in none of these three, such as en_gp, gets the text's
// fallback.
const Tags kAgreementGroupC = {kembringame};

}  // namespace

// The unknown edition stands in no list, so its answer is false for every flag.
bool EditionTable::Flag::Has(Tag tag) const {
    return std::find(editions.begin(), editions.end(), tag) != editions.end();
}

std::string_view EditionTable::Text::For(Tag tag) const {
    for (const Group& group : groups)
        if (std::find(group.editions.begin(), group.editions.end(), tag) != group.editions.end())
            return group.value;
    return otherwise;
}

// clang-format off
const EditionTable::Flag EditionTable::removeGameCharacters{"difference_removegamecharacters", {kembrincn}};
const EditionTable::Flag EditionTable::showPlindoLogo{"difference_showplindologo", {plindo}};
const EditionTable::Flag EditionTable::showDorrimaxLogo{"difference_showdorrimaxlogo", {cn_ios_kav}};
const EditionTable::Flag EditionTable::showMiddleeastLogo{"difference_showmiddleeastlogo", {en_arab}};
const EditionTable::Flag EditionTable::showBristaneLogo{"difference_showbristanelogo", {cn_ios_wq}};
const EditionTable::Flag EditionTable::showCalvenorLogo{"difference_showcalvenorlogo",
    {cn_ios_bx, en_ios_bx, hurlo_new, cn_an_vu, cn_an_new, polst, ruzel, fistraan, plindo, arvel, tolvane, sindra}};
// cn_pue misses the first two groups and gets "right_age_16"; en_gp misses all three and gets the
// empty text, which means no badge.
const EditionTable::Text EditionTable::rightAge{"", {
    {{plindo, arvel, sindra, tolvane, ruzel, polst, fistraan, cn_polst, cn_sindra, cn_tolvane}, "right_age_8"},
    {{cn_kembrin, cn_kembrin_dx}, "right_age_12"},
    {{cn_pue}, "right_age_16"}},
    ""};
const EditionTable::Flag EditionTable::showHealthTips{"difference_showhealthtips", kHealthTips};
const EditionTable::Flag EditionTable::showPatents{"difference_showpatents",
    {kembringame, hurlo_new, cn_an_vu, cn_an_new, cn_test_a, cn_test_b, cn_pue, cn_kembrin, cn_kembrin_dx}};
// kembrincn and en_gp thus have this row without the health tips.
const EditionTable::Flag EditionTable::showUserPrivacy{"difference_showuserprivacy",
    Plus(kHealthTips, {kembrincn, en_gp})};
const EditionTable::Flag EditionTable::showHealthMsg{"difference_showhealthmsg", {cn_an_vu, cn_kembrin, cn_kembrin_dx}};
const EditionTable::Text EditionTable::privacyStringKey{"difference_privacystringkey", {
    {kAgreementGroupA, "@3027"},
    {kAgreementGroupB, "@3006"},
    {kAgreementGroupC, "@3026"}},
    "@3017"};
// Uses the same groups as the privacy text, so the pair moves together. The numbers follow no
// common step: in group C the user text has the lower one.
const EditionTable::Text EditionTable::userStringKey{"difference_userstringkey", {
    {kAgreementGroupA, "@3028"},
    {kAgreementGroupB, "@3007"},
    {kAgreementGroupC, "@3025"}},
    "@3018"};
const EditionTable::Flag EditionTable::showSupportEmail{"difference_showsupportemail",
    {veskor, plindo, mordel, quenby, arvel, sindra, tolvane, ruzel, fistraan, kembringame, cn_an_zedro, cn_an_vu,
     cn_an_new, kembrincn, hurlo_new, cn_sindra, cn_tolvane}};
const EditionTable::Flag EditionTable::showQuitButton{"difference_showquitbutton", {kembringame, sindra, cn_sindra}};
const EditionTable::Flag EditionTable::showArvelMoregame{"difference_showarvelmoregame", {arvel}};
const EditionTable::Text EditionTable::mainTemplateKey{"difference_maintemplatekey", {
    {{en_arab}, "1005"},
    {{cn_ios_bx, en_ios_bx, cn_ios_kav, cn_kembrin_dx}, "1008"}},
    "1001"};
// clang-format on
