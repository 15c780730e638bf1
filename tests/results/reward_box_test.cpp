// The reward box on its packaged layout: what it shows, one grant however often its button is hit, the
// coins or gems under the caller's label flying to the currency bar, the grant's event once, and its
// close a second later.
#include <gtest/gtest.h>

#include "engine/core/node.h"
#include "engine/services/key_value_store.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "results/results_fixture.h"
#include "results/reward_box.h"
#include "support/temp_dir.h"
#include "world/particle_system_target.h"

using namespace resultstest;

namespace {

// Drives a RewardBox by taps and frame steps and reads the outcome from its widgets, from the
// balances in GameManager, from the flights under the root canvas and from a store file. The
// expected order is fixed: the balance rises in memory, onGranted fires, the save follows the
// handler, and the close comes about a second after the tap. That is why two tests look at the
// balance or the disk from inside the handler. The looped tests open a new box for each reward
// type.
class RewardBoxTest : public ResultsTest {
protected:
    // The currency flights under the root canvas that head for the given icon.
    size_t FlightsTo(engine::Node* icon) const {
        size_t n = 0;
        for (size_t i = 0; i < canvas->childCount(); ++i)
            if (auto* flight = canvas->child(i)->GetComponent<ParticleSystemTarget>())
                n += flight->Target.get() == icon;
        return n;
    }
};

TEST_F(RewardBoxTest, ShowsTheAmountPlainlyAndDropsAnEmptyDescription) {
    struct Case {
        RewardBox::RewardType type;
        const char* desc;
        const char* sprite;
        float height;
    };
    // 820 is the frame's height with a description; an empty one must take 120 off it, leaving
    // 700, while the width stays 600.
    const float layoutHeight = 820.f;
    for (const Case& c : {Case{RewardBox::RewardType::gem, "@30004", "remind_dom", layoutHeight},
                          Case{RewardBox::RewardType::coin, "", "remind_coin", 700.f}}) {
        SCOPED_TRACE(c.sprite);
        RewardBox* box = RewardBox::Create(c.type, 1500, "@30001", c.desc, "redeem");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->cccount_Text->text(), "1500");
        EXPECT_EQ(box->cctitle_Text->text(), GameManager::GetText("@30001"));
        EXPECT_EQ(box->ccdesc_Text->text(), *c.desc ? GameManager::GetText(c.desc) : "");
        EXPECT_FALSE(box->cctitle_Text->text().empty());
        EXPECT_FLOAT_EQ(box->ccframe_RectTransform->sizeDelta().y, c.height);
        EXPECT_FLOAT_EQ(box->ccframe_RectTransform->sizeDelta().x, 600.f);
        ASSERT_NE(box->ccicon_Image->sprite(), nullptr);
        EXPECT_FLOAT_EQ(box->ccicon_Image->node()->GetComponent<engine::RectTransform>()->sizeDelta().x,
                        128.f);
        // Closed directly, not through its button, so the next case opens its own box after this
        // one.
        box->Close();
        Frames(1);
    }
}

TEST_F(RewardBoxTest, TwoQuickTapsGrantOnceAndTheBoxClosesASecondLater) {
    struct Case {
        RewardBox::RewardType type;
        bool gem;
    };
    for (const Case& c : {Case{RewardBox::RewardType::gem, true}, Case{RewardBox::RewardType::coin, false}}) {
        SCOPED_TRACE(c.gem ? "gem" : "coin");
        const int coins = GameManager::coin(), gems = GameManager::gem();
        RewardBox* box = RewardBox::Create(c.type, 300, "@30011", "@30012", "fb");
        ASSERT_NE(box, nullptr);
        // The balance starts at -1, a value no grant can give here, so a handler that never ran
        // cannot pass for one that saw the right balance.
        int closed = 0, granted = 0, balanceAtGrant = -1;
        box->onClose.Subscribe([&] { ++closed; });
        box->onGranted.Subscribe([&] {
            ++granted;
            balanceAtGrant = c.gem ? GameManager::gem() : GameManager::coin();
        });
        Frames(40);  // the entrance ends
        engine::Node* get = box->ccget_CustomButton->node();
        engine::Node* boxNode = box->node();
        // Flights are counted before the tap and subtracted afterwards, because those of the
        // previous case may still be under the canvas.
        const size_t toGem = FlightsTo(bar->ccgemIconTransform()),
                     toCoin = FlightsTo(bar->cccoinIconTransform());
        Tap(get);
        Tap(get);
        // This call goes past the button, so the box itself must refuse a second grant; a disabled
        // button alone would not be enough to pass.
        box->OnClickGet();
        EXPECT_EQ(GameManager::gem(), gems + (c.gem ? 300 : 0));
        EXPECT_EQ(GameManager::coin(), coins + (c.gem ? 0 : 300));
        EXPECT_EQ(FlightsTo(bar->ccgemIconTransform()) - toGem, c.gem ? 1u : 0u);
        EXPECT_EQ(FlightsTo(bar->cccoinIconTransform()) - toCoin, c.gem ? 0u : 1u);
        EXPECT_FALSE(box->ccget_CustomButton->enabled());
        EXPECT_TRUE(boxNode->activeSelf());
        // The grant's event comes once, with the balance already raised.
        EXPECT_EQ(granted, 1);
        EXPECT_EQ(balanceAtGrant, (c.gem ? gems : coins) + 300);
        // Brackets the close: still open after 0.85 s, closed once by 0.85 + 0.2 = 1.05 s.
        Seconds(0.85);
        EXPECT_EQ(closed, 0);
        Seconds(0.2);
        EXPECT_EQ(closed, 1);
        // Two more frames would show a second close left over from the repeated taps.
        Frames(2);
        EXPECT_EQ(closed, 1);
    }
}

// The caller marks the reward taken in its grant handler; a kill at any point leaves both the new
// balance and that mark on disk, or neither (no reward taken twice, none lost).
TEST_F(RewardBoxTest, TheBalanceAndTheCallersMarkReachTheDiskInOneSave) {
    // Declared before the store, so the folder is destroyed after it and outlives the open file.
    testsupport::TempDir dir;
    const std::filesystem::path file = dir.path() / "keyvalue.db";
    engine::KeyValueStore kv(file);
    GameManager::SetServices({&kv, &clock, &engine, &remote, nullptr, nullptr});
    // What a fresh process would find on disk.
    auto onDisk = [&](const char* balance, const char* mark) {
        // A second store opened on the same file sees what has been saved, not what the game holds
        // in memory; a missing key shows as "-".
        engine::KeyValueStore reader(file);
        auto show = [&](const char* key) {
            return std::string(key) + "=" + (reader.HasKey(key) ? std::to_string(reader.GetInt(key)) : "-");
        };
        return show(balance) + " " + show(mark);
    };
    struct Case {
        RewardBox::RewardType type;
        const char* balance;
        const char* mark;
    };
    for (const Case& c : {Case{RewardBox::RewardType::gem, "gem", "gemTaken"},
                          Case{RewardBox::RewardType::coin, "coin", "coinTaken"}}) {
        SCOPED_TRACE(c.balance);
        GameManager::SetGem(40);
        GameManager::SetCoin(40);
        RewardBox* box = RewardBox::Create(c.type, 300, "@30011", "@30012", "fb");
        ASSERT_NE(box, nullptr);
        std::string duringGrant;
        box->onGranted.Subscribe([&] {
            GameManager::store().SetFlag(c.mark, true);
            duringGrant = onDisk(c.balance, c.mark);
        });
        Frames(40);
        Tap(box->ccget_CustomButton->node());
        // Inside the handler the disk still holds the old state, 40 and no mark. Had the balance
        // been saved before the handler ran, a kill in between would leave it without the mark.
        // After the tap both are there: 40 + 300 = 340 and the mark as 1.
        EXPECT_EQ(duringGrant, std::string(c.balance) + "=40 " + c.mark + "=-");
        EXPECT_EQ(onDisk(c.balance, c.mark), std::string(c.balance) + "=340 " + c.mark + "=1");
        Frames(70);  // closed
    }
    // GameManager holds a pointer to the local store, which dies at the end of this test, so the
    // fixture's own store goes back in before TearDown runs.
    GameManager::SetServices({&archive.kv, &clock, &engine, &remote, nullptr, nullptr});
}

TEST_F(RewardBoxTest, WithoutARootCanvasNothingOpensAndNothingIsGranted) {
    // With its canvas gone, Create must answer null, log the reason once and leave the gems as
    // they were.
    engine.Destroy(canvas);
    Frames(1);
    const int gems = GameManager::gem();
    EXPECT_EQ(RewardBox::Create(RewardBox::RewardType::gem, 50, "@3013", "", "redeem"), nullptr);
    EXPECT_EQ(LogCount("RewardBox: no root canvas"), 1u);
    EXPECT_EQ(GameManager::gem(), gems);
}

}  // namespace
