// The gem offer on its packaged layout, opened as the home page's gift box opens it (under the race
// scene's "PopupLayer", title "@30009", the air-drop placement) and as the garages do: the amount per
// placement and what a broken remote value turns into, a grant per watched ad while it stays open, one
// ad at a time, a late answer after it closed, and its close callback once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/ui/text.h"
#include "garage/garage_fixture.h"
#include "garage/gem_get_panel.h"
#include "world/particle_system_target.h"

using namespace garagetest;

namespace {

class GemOfferTest : public GarageTest {
protected:
    engine::Node* popupLayer = nullptr;
    int closed = 0;

    void SetUp() override {
        GarageTest::SetUp();
        popupLayer = canvas->CreateChild("PopupLayer");
    }
    // What the gift box does; the home page's layer comes back on close.
    GemGetPanel* OpenGiftBox() {
        return GemGetPanel::Create(
            popupLayer, [this] { ++closed; }, "@30009", eAdsTag::reward_gem_airdrop);
    }
    size_t GemFlights() const {
        size_t n = 0;
        for (size_t i = 0; i < canvas->childCount(); ++i)
            n += canvas->child(i)->GetComponent<ParticleSystemTarget>() != nullptr;
        return n;
    }
};

TEST_F(GemOfferTest, TheGiftBoxPaysForEveryWatchedAdUntilClosedAndClosesOnce) {
    TokenBox::Create(canvas);
    GameManager::SetGem(30);
    GemGetPanel* offer = OpenGiftBox();
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->cctitle_Text->text(), "Gift from the sky!");
    EXPECT_EQ(offer->ccgemCount_Text->text(), "60");
    EXPECT_EQ(offer->ccget_CustomButton->adTrack, eAdsTag::reward_gem_airdrop);
    Frames(40);  // the entrance ends
    engine::Node* get = offer->ccget_CustomButton->node();
    reports.lines.clear();

    Tap(get);
    Tap(get);  // while the first ad runs
    EXPECT_EQ(ads->requested, std::vector<std::string>{"reward_gem_airdrop"});
    ASSERT_TRUE(ads->Answer(true));
    EXPECT_EQ(GameManager::gem(), 90);
    EXPECT_EQ(GemFlights(), 1u);
    Tap(get);
    ASSERT_TRUE(ads->Answer(false));  // cut short
    Tap(get);
    ASSERT_TRUE(ads->Answer(true));
    EXPECT_EQ(GameManager::gem(), 150);
    EXPECT_EQ(reports.lines, (std::vector<std::string>{"get diamond reward_gem_airdrop 60 90",
                                                       "get diamond reward_gem_airdrop 60 150"}));
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(offer->node()->activeInHierarchy()) << "it stays open after a reward";

    Tap(offer->ccclose_CustomButton->node());
    offer->OnClickClose();
    Frames(2);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(popupLayer->childCount(), 0u);
    EXPECT_EQ(Reopened()->GetInt("gem", -1), 150);
}

TEST_F(GemOfferTest, TheAmountComesFromThePlacementAndAnAmountBelowOneFallsBackToTheDefault) {
    struct Case {
        const char* name;
        eAdsTag tag;
        const char* key;
        int remote;
        bool set;  // the remote value exists
        int amount;
        bool logged;
    };
    const Case cases[] = {
        {"air-drop default", eAdsTag::reward_gem_airdrop, "airdropRewardCount", 0, false, 60, false},
        {"air-drop remote", eAdsTag::reward_gem_airdrop, "airdropRewardCount", 80, true, 80, false},
        {"air-drop zero", eAdsTag::reward_gem_airdrop, "airdropRewardCount", 0, true, 60, true},
        {"free gems default", eAdsTag::reward_gem_getfree, "getfreeGemRewardCount", 0, false, 50, false},
        {"free gems negative", eAdsTag::reward_gem_getfree, "getfreeGemRewardCount", -5, true, 50, true},
        {"free gems remote 1", eAdsTag::reward_gem_getfree, "getfreeGemRewardCount", 1, true, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        remote.ints.clear();
        if (c.set) remote.ints[c.key] = c.remote;
        GameManager::SetGem(10);
        const size_t warned = LogCount(std::string(c.key) + " " + std::to_string(c.remote) + " is below 1");
        GemGetPanel* offer = GemGetPanel::Create(
            popupLayer, [this] { ++closed; }, "@10001", c.tag);
        ASSERT_NE(offer, nullptr);
        EXPECT_EQ(offer->ccgemCount_Text->text(), std::to_string(c.amount));
        EXPECT_EQ(LogCount(std::string(c.key) + " " + std::to_string(c.remote) + " is below 1") - warned,
                  c.logged ? 1u : 0u);
        // Read once: a change of the remote value while it is open pays the amount shown.
        remote.ints[c.key] = 7;
        offer->OnClickGet();
        ASSERT_TRUE(ads->Answer(true));
        EXPECT_EQ(GameManager::gem(), 10 + c.amount);
        offer->Close();
        Frames(1);
    }
}

TEST_F(GemOfferTest, AnAdAnsweredAfterTheOfferClosedStillPaysAndFliesNothing) {
    TokenBox::Create(canvas);
    GameManager::SetGem(5);
    GemGetPanel* offer = OpenGiftBox();
    ASSERT_NE(offer, nullptr);
    Frames(40);
    Tap(offer->ccget_CustomButton->node());
    ASSERT_EQ(ads->pending.size(), 1u);
    Tap(offer->ccclose_CustomButton->node());
    Frames(2);
    ASSERT_EQ(closed, 1);
    ASSERT_EQ(popupLayer->childCount(), 0u);
    const size_t flights = GemFlights();
    ASSERT_TRUE(ads->Answer(true));
    Frames(1);
    EXPECT_EQ(GameManager::gem(), 65);
    EXPECT_EQ(GemFlights(), flights);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(Reopened()->GetInt("gem", -1), 65);
}

TEST_F(GemOfferTest, WithNowhereToOpenTheCallerIsToldItClosed) {
    EXPECT_EQ(GemGetPanel::Create(
                  nullptr, [this] { ++closed; }, "@30009", eAdsTag::reward_gem_airdrop),
              nullptr);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(LogCount("GemGetPanel: no parent to open under"), 1u);
}

}  // namespace
