// The ad facade's toasts on the UI kit: on the desktop bridge a rewarded ad its coin toss refused
// shows the packaged "@15001" text as the one toast line.
#include <gtest/gtest.h>

#include "app/application_platform.h"
#include "app/game_application.h"
#include "data/state/game_manager.h"
#include "engine/core/random.h"
#include "engine/ui/text.h"
#include "support/installed_seams.h"
#include "ui/tips.h"
#include "ui/ui_kit_fixture.h"

using uikittest::UiKitTest;

namespace {

class AdToasts : public UiKitTest {
protected:
    // The toast line is the application frame's.
    testsupport::InstalledPlatform<ApplicationPlatform> installedPlatform;

    void TearDown() override {
        GameApplication::ResetForTests();
        UiKitTest::TearDown();
    }
};

TEST_F(AdToasts, ARefusedRewardedAdOnTheDesktopShowsTheNoVideoToast) {
    GameApplication::ResetForTests();
    auto* app = engine.CreateNode()->AddComponent<GameApplication>();
    // A seed whose first toss refuses.
    uint64_t seed = 1;
    while (engine::Random(seed).Chance(0.5f))
        ++seed;
    engine::Random toss(seed);
    app->SetRandom(toss);
    Archive::archiveInterface = &archive;
    ABTestManager::SetVersionSource([] { return std::string("1.0.0"); });
    GameManager::SetServices({&archive.kv, nullptr, &engine, nullptr, nullptr, nullptr});
    GameManager::Init();

    bool answered = false, earned = true;
    GameManager::PlayRewardsVideoAds(GameManager::eAdsTag::reward_gem_getfree, [&](bool e) {
        answered = true;
        earned = e;
    });
    EXPECT_TRUE(answered);
    EXPECT_FALSE(earned);
    Tips* tips = Tips::sLastTips.get();
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(tips->ccText_Text->text(), GameManager::GetText("@15001"));
    EXPECT_NE(GameManager::GetText("@15001"), "@15001") << "the packaged text table has the line";
}

}  // namespace
