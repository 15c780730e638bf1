// The edition switches by tag, and the two-level remote lookup that overrides them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "app/difference_manager.h"
#include "app/game_application.h"
#include "engine/core/log.h"
#include "engine/core/process_reset.h"
#include "engine/services/key_value_store.h"
#include "engine/services/service_settings.h"
#include "support/engine_fixture.h"

using Tag = DifferenceManager::eAppTag;

namespace {

// Each test steers DifferenceManager's static calls through two inputs only: the tag that Edition
// stores under "app_tag", and the JSON that Remote hands to the application. The calls take no
// arguments and so read process-wide state, which is why the fixture resets the process on both
// sides of a test.
class EditionSwitches : public testsupport::EngineTest {
protected:
    engine::LogCapture quiet;  // no HTTP here: the remote request fails at once, and says so
    // Bound by a member initializer, so the store is in the engine before SetUp creates the
    // application.
    engine::KeyValueStore& store = engine.AddSubsystem<engine::KeyValueStore>();
    GameApplication* app = nullptr;

    void SetUp() override {
        engine::ServiceSettings settings;
        // The remote keys of the running version are prefixed with this string, as in
        // "v1.2.3_difference_showpatents". Changing it here means changing the keys in the
        // override test too.
        settings.appVersion = "1.2.3";
        engine.AddSubsystem<engine::ServiceSettings>(settings);
        // The reset has to come before Create, so that the application is built on fresh process
        // state instead of being subject to the reset itself.
        engine::ResetProcess();
        app = GameApplication::Create(engine);
        ASSERT_NE(app, nullptr);
    }
    void TearDown() override { engine::ResetProcess(); }

    // The text is stored as given and parsed only when a switch is read, so a test can also store
    // a tag that names no edition.
    void Edition(const std::string& tag) { store.SetString("app_tag", tag); }
    // Replaces the whole remote document, so keys from an earlier call are gone. The text must be
    // valid JSON, since parse throws otherwise.
    void Remote(const char* json) {
        app->mRemoteJsonData = std::make_unique<nlohmann::json>(nlohmann::json::parse(json));
    }
};

// Pairs each switch with the name used in the cases' sets, so one loop can check them all. A
// switch missing from this table is not checked by that loop.
const std::vector<std::pair<const char*, std::function<bool()>>> kFlags = {
    {"removeGameCharacters", DifferenceManager::removeGameCharacters},
    {"showPlindoLogo", DifferenceManager::showPlindoLogo},
    {"showDorrimaxLogo", DifferenceManager::showDorrimaxLogo},
    {"showMiddleeastLogo", DifferenceManager::showMiddleeastLogo},
    {"showBristaneLogo", DifferenceManager::showBristaneLogo},
    {"showCalvenorLogo", DifferenceManager::showCalvenorLogo},
    {"showQuillaroLogo", DifferenceManager::showQuillaroLogo},
    {"showHealthTips", DifferenceManager::showHealthTips},
    {"showPatents", DifferenceManager::showPatents},
    {"showUserPrivacy", DifferenceManager::showUserPrivacy},
    {"showPrivacyAgree", DifferenceManager::showPrivacyAgree},
    {"showHealthMsg", DifferenceManager::showHealthMsg},
    {"showSupportEmail", DifferenceManager::showSupportEmail},
    {"showQuitButton", DifferenceManager::showQuitButton},
    {"showArvelMoregame", DifferenceManager::showArvelMoregame},
};

TEST_F(EditionSwitches, EachEditionHasItsOwnLogosNoticesTextsAndMainRow) {
    struct Case {
        const char* tag;
        Tag parsed;
        std::set<std::string> on;  // the boolean switches that hold; every other one is off
        std::optional<std::string> badge;
        // Expected keys, compared as plain strings. The user key is usually one above the privacy
        // key, but kembringame has them the other way round: "@3026" for privacy and "@3025" for
        // user.
        std::string privacy, user, mainRow;
    } cases[] = {
        {"PLINDO",
         Tag::plindo,
         {"showPlindoLogo", "showCalvenorLogo", "showHealthTips", "showUserPrivacy", "showSupportEmail"},
         "right_age_8",
         "@3027",
         "@3028",
         "1001"},
        {"en_arab",
         Tag::en_arab,
         {"showMiddleeastLogo", "showQuillaroLogo"},
         std::nullopt,
         "@3017",
         "@3018",
         "1005"},
        {"cn_ios_kav",
         Tag::cn_ios_kav,
         {"showDorrimaxLogo", "showHealthTips", "showUserPrivacy"},
         std::nullopt,
         "@3017",
         "@3018",
         "1008"},
        {"cn_pue",
         Tag::cn_pue,
         {"showQuillaroLogo", "showHealthTips", "showPatents", "showUserPrivacy"},
         "right_age_16",
         "@3006",
         "@3007",
         "1001"},
        {"en_gp",
         Tag::en_gp,
         {"showQuillaroLogo", "showUserPrivacy"},
         std::nullopt,
         "@3017",
         "@3018",
         "1001"},
        {"kembringame",
         Tag::kembringame,
         {"showQuillaroLogo", "showHealthTips", "showPatents", "showUserPrivacy", "showSupportEmail",
          "showQuitButton"},
         std::nullopt,
         "@3026",
         "@3025",
         "1001"},
        {"cn_kembrin_dx",
         Tag::cn_kembrin_dx,
         {"showQuillaroLogo", "showHealthTips", "showPatents", "showUserPrivacy", "showHealthMsg"},
         "right_age_12",
         "@3006",
         "@3007",
         "1008"},
        {"kembrincn",
         Tag::kembrincn,
         {"removeGameCharacters", "showQuillaroLogo", "showUserPrivacy", "showSupportEmail"},
         std::nullopt,
         "@3017",
         "@3018",
         "1001"},
        {"arvel",
         Tag::arvel,
         {"showCalvenorLogo", "showHealthTips", "showUserPrivacy", "showSupportEmail", "showArvelMoregame"},
         "right_age_8",
         "@3027",
         "@3028",
         "1001"},
        {"cn_ios_wq",
         Tag::cn_ios_wq,
         {"showBristaneLogo", "showQuillaroLogo", "showHealthTips", "showUserPrivacy"},
         std::nullopt,
         "@3017",
         "@3018",
         "1001"},
        {"kembrin", Tag::unknown, {"showQuillaroLogo"}, std::nullopt, "@3017", "@3018", "1001"},
        {"", Tag::unknown, {"showQuillaroLogo"}, std::nullopt, "@3017", "@3018", "1001"},
    };
    // No remote document is set in this test, so the answers come from the edition alone. All rows
    // share one application, so each also shows that nothing of the previous tag lingers.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        Edition(c.tag);
        // "PLINDO" parses although the edition's name is lower case, while "kembrin" stays unknown
        // although it begins the names kembringame and kembrincn.
        EXPECT_EQ(DifferenceManager::appTag(), c.parsed);
        // Checks both directions: a switch that holds without being in the set fails as well. For
        // en_gp two switches must be on and the other 13 off.
        for (const auto& [name, read] : kFlags)
            EXPECT_EQ(read(), c.on.count(name) == 1) << name;
        EXPECT_EQ(DifferenceManager::rightAge(), c.badge);
        EXPECT_EQ(DifferenceManager::privacyStringKey(), c.privacy);
        EXPECT_EQ(DifferenceManager::userStringKey(), c.user);
        EXPECT_EQ(DifferenceManager::mainTemplateKey(), c.mainRow);
    }
}

TEST_F(EditionSwitches, AVersionedKeyOverridesThePlainOneWhichOverridesTheEdition) {
    // en_gp alone gives no patents and row "1001", so any other answer below must come from the
    // remote document.
    Edition("en_gp");
    struct Case {
        const char* remote;
        bool patents;
        std::string mainRow;
    } cases[] = {
        {R"({})", false, "1001"},
        {R"({"difference_showpatents": true, "difference_maintemplatekey": "1005"})", true, "1005"},
        {R"({"difference_showpatents": true, "v1.2.3_difference_showpatents": false,
             "difference_maintemplatekey": "1005", "v1.2.3_difference_maintemplatekey": "1008"})",
         false, "1008"},
        // Only the running version's key counts, and only with the right JSON type.
        {R"({"difference_showpatents": true, "v1.2.4_difference_showpatents": false,
             "v1.2.3_difference_maintemplatekey": 1008})",
         true, "1001"},
        {R"({"difference_showpatents": "true", "v1.2.3_difference_showpatents": 1})", false, "1001"},
        {R"({"v1.2.3_difference_showpatents": true})", true, "1001"},
    };
    // Each lookup falls through on its own. In the fourth case the key for 1.2.4 is ignored, so
    // the plain true holds for patents, while the number 1008 is not a string, so the row falls
    // back to the edition's "1001".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remote);
        Remote(c.remote);
        EXPECT_EQ(DifferenceManager::showPatents(), c.patents);
        EXPECT_EQ(DifferenceManager::mainTemplateKey(), c.mainRow);
    }
    // Nothing is cached: the edition changes the answer at once.
    Remote(R"({})");
    // The empty document overrides nothing, so the true below can come only from cn_pue.
    Edition("cn_pue");
    EXPECT_TRUE(DifferenceManager::showPatents());
}

TEST_F(EditionSwitches, TheLogoChoiceFollowsRemoteOverridesButBadgeAndAgreementHaveNoKey) {
    // With an empty tag the edition is unknown, where showQuillaroLogo is the one switch that is
    // on.
    Edition("");
    Remote(
        R"({"difference_showcalvenorlogo": true, "showPrivacyAgree": true, "difference_showprivacyagree": true,
               "rightAge": "right_age_16", "difference_rightage": "right_age_16"})");
    EXPECT_TRUE(DifferenceManager::showCalvenorLogo());
    // No key names this logo. It goes off because the Calvenor logo was switched on remotely, just
    // as it is off in the editions that show Calvenor themselves.
    EXPECT_FALSE(DifferenceManager::showQuillaroLogo());
    // Neither the bare name nor the prefixed one has an effect here, and the same goes for the
    // badge on the next line.
    EXPECT_FALSE(DifferenceManager::showPrivacyAgree());
    EXPECT_EQ(DifferenceManager::rightAge(), std::nullopt);
    Remote(R"({"difference_showdorrimaxlogo": true})");
    EXPECT_FALSE(DifferenceManager::showQuillaroLogo());
    // The reverse direction: cn_ios_kav shows the Dorrimax logo by itself, and once the remote
    // value turns that off, the Quillaro logo comes back.
    Remote(R"({"difference_showdorrimaxlogo": false})");
    Edition("cn_ios_kav");
    EXPECT_TRUE(DifferenceManager::showQuillaroLogo());
}

TEST(EditionTags, NamesParseInAnyCaseAndNothingElseDoes) {
    // Relies on the enumerators running from 0 to kAppTagCount - 1 without gaps.
    for (int i = 0; i < DifferenceManager::kAppTagCount; ++i) {
        const Tag tag = static_cast<Tag>(i);
        std::string upper(DifferenceManager::AppTagName(tag));
        // The lambda takes unsigned char because std::toupper is undefined for negative values
        // other than EOF.
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](unsigned char c) { return std::toupper(c); });
        EXPECT_EQ(DifferenceManager::ParseAppTag(DifferenceManager::AppTagName(tag)), tag) << i;
        EXPECT_EQ(DifferenceManager::ParseAppTag(upper), tag) << upper;
    }
    // The round trip above would still pass if two names were swapped in the table, so two of them
    // are pinned literally.
    EXPECT_EQ(DifferenceManager::AppTagName(Tag::en_gp), "en_gp");
    EXPECT_EQ(DifferenceManager::AppTagName(Tag::cn_kembrin_dx), "cn_kembrin_dx");
    // Matching is exact apart from case: no trimming, no hyphen for underscore, no prefix match,
    // and digits are not read as an enumerator's value.
    for (const char* text : {"", "12", " en_gp", "en_gp ", "en-gp", "en_gpx", "unknownx"})
        EXPECT_EQ(DifferenceManager::ParseAppTag(text), Tag::unknown) << '"' << text << '"';
}

}  // namespace
