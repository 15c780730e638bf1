// The redeem box reached through the settings panel's redeem row, the code typed into its field through
// the engine's text input, over the remote documents the game API can serve: the strict reading of
// "redeemInfo" (one bad element lists nothing), the one locale-free lower-casing of both sides, a code
// paid once per device through the reward box under "redeem", and the code marked used only with the
// reward box's grant.
#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/state/game_manager.h"
#include "engine/core/node.h"
#include "engine/services/key_value_store.h"
#include "features/setting_fixture.h"
#include "support/kill_harness.h"

using namespace settingtest;

namespace {

class RedeemTest : public SettingTest {
protected:
    struct Outcome {
        std::string toast;  // empty when a reward box opened
        std::optional<RewardBox::RewardType> type;
        int count = 0;
    };

    // One code typed and confirmed in a fresh box opened from the settings; a reward box that opens
    // is taken.
    Outcome Redeem(const std::string& typed) {
        Outcome out;
        RedeemBox* box = OpenRedeemBox();
        EXPECT_NE(box, nullptr) << Errors();
        if (!box) return out;
        if (Tips* t = Tips::sLastTips.get()) t->ccText_Text->SetText("");
        Type(box, typed);
        EXPECT_EQ(box->ccInputField_InputField->text(), typed);
        TapIn(box->node(), "confirm");
        if (RewardBox* reward = OnRoot<RewardBox>()) {
            out.type = reward->mType;
            out.count = reward->mRewardCount;
            EXPECT_EQ(reward->mRewardsTag, "redeem");
            EXPECT_EQ(reward->cctitle_Text->text(), GameManager::GetText("@3013"));
            EXPECT_EQ(OnRoot<RedeemBox>(), nullptr) << "the redeem box closed";
            Unscaled(0.6);
            TapIn(reward->node(), "get");
            Unscaled(1.2);
            return out;
        }
        out.toast = Toast();
        EXPECT_EQ(OnRoot<RedeemBox>(), box) << "the box stays open";
        EXPECT_EQ(box->ccInputField_InputField->text(), typed) << "the input keeps its text";
        TapIn(box->node(), "cancel");
        Frames(2);
        return out;
    }
    std::vector<std::string> RedeemReports() const {
        std::vector<std::string> codes;
        for (const auto* e : bridge->Events("gt_redeemcode"))
            codes.push_back(e->Param("redeemcode"));
        return codes;
    }
};

constexpr const char* kWellFormed =
    R"([{"code": "Moto2026", "type": "gem", "count": 50}, {"code": 424242, "type": "coin", "count": 300},)"
    R"( {"code": "GemCaps", "type": "Gem", "count": 70, "note": "ignored"}])";

TEST_F(RedeemTest, CodesOverRemoteDocumentsAndTypedInputs) {
    // Keys here, texts once the game runs.
    const std::string invalid = "@3016", used = "@3015";
    using T = RewardBox::RewardType;
    struct Try {
        const char* typed;
        std::string toast;  // empty: this reward
        std::optional<T> type = std::nullopt;
        int count = 0;
    };
    auto none = [&](std::vector<const char*> typed) {
        std::vector<Try> out;
        for (const char* t : typed)
            out.push_back({t, invalid});
        return out;
    };
    const std::vector<const char*> every = {"Moto2026",  "moto2026", "MOTO2026",
                                            "moto2026 ", "424242",   "gemcaps"};
    struct Case {
        const char* name;
        std::string info;  // the "redeemInfo" value; empty: no such key
        std::vector<Try> tries;
    };
    const Case cases[] = {
        {"no \"redeemInfo\"", "", none(every)},
        {"well-formed",
         kWellFormed,
         {
             {"unknown", invalid},
             {"moto2026 ", invalid},        // a trailing space is not trimmed
             {"m\xD0\xBEto2026", invalid},  // a Cyrillic o is no Latin one
             {"MOTO\xC4\xB0"
              "2026",
              invalid},                     // nor a dotted capital I a lower-case i
             {"MOTO2026", "", T::gem, 50},  // the other case
             {"Moto2026", used},            // as listed, in a later box: used
             {"424242", "", T::coin, 300},  // a number is read as its decimal text
             {"gemcaps", "", T::coin, 70},  // "Gem" is no "gem": coins
         }},
        {"one element without a count",
         std::string(kWellFormed).insert(1, R"({"code": "broken", "type": "gem"}, )"), none(every)},
        {"an element that is no object", std::string(kWellFormed).insert(1, R"("Moto2026", )"), none(every)},
        {"a null code", std::string(kWellFormed).insert(1, R"({"code": null, "type": "gem", "count": 5}, )"),
         none(every)},
        {"a count as text", R"([{"code": "Moto2026", "type": "gem", "count": "50"}])", none(every)},
        {"a count of 1.5", R"([{"code": "Moto2026", "type": "gem", "count": 1.5}])", none(every)},
        {"a negative count", R"([{"code": "Moto2026", "type": "coin", "count": -500}])", none(every)},
        {"no array", R"({"code": "Moto2026", "type": "gem", "count": 50})", none(every)},
        {"codes differing in case: the later wins",
         R"([{"code": "Twin", "type": "gem", "count": 1}, {"code": "TWIN", "type": "coin", "count": 2}])",
         {{"twin", "", T::coin, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string remote = "\"redeem\": true";
        if (!c.info.empty()) remote += ", \"redeemInfo\": " + c.info;
        ASSERT_NE(Start(remote), nullptr) << Errors();
        std::vector<std::string> paid;
        for (const Try& t : c.tries) {
            SCOPED_TRACE(t.typed);
            const int coins = GameManager::coin(), gems = GameManager::gem();
            const Outcome got = Redeem(t.typed);
            EXPECT_EQ(got.toast, t.toast.empty() ? "" : GameManager::GetText(t.toast));
            EXPECT_EQ(got.type, t.type);
            EXPECT_EQ(got.count, t.count);
            EXPECT_EQ(GameManager::gem() - gems, t.type == T::gem ? t.count : 0);
            EXPECT_EQ(GameManager::coin() - coins, t.type == T::coin ? t.count : 0);
            if (t.type) paid.push_back(RedeemBox::LowerCase(t.typed));
        }
        EXPECT_EQ(RedeemReports(), paid);
        EXPECT_EQ(ErrorCount(), 0u) << Errors();
        auto store = ReopenStore();
        for (const std::string& code : paid)
            EXPECT_EQ(store->GetInt("__RedeemCodeGetted" + code, 0), 1) << code;
        EXPECT_FALSE(
            store->HasKey("__RedeemCodeGetted"
                          "unknown"));
        store.reset();
        Restart();
    }
}

TEST_F(RedeemTest, WithoutARemoteDocumentTheRowIsHiddenAndABoxListsNothing) {
    ASSERT_NE(StartOffline(), nullptr) << Errors();
    SettingPanel* panel = OpenSettings();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(Named(panel->node(), "redeem")->activeSelf());
    TapIn(panel->node(), "close");
    Frames(2);
    RedeemBox* box = RedeemBox::Create();
    ASSERT_NE(box, nullptr);
    Unscaled(0.6);
    EXPECT_TRUE(box->codes().empty());
    EXPECT_EQ(box->ccPlaceholder_Text->text(), GameManager::GetText("@3010"));
    Type(box, "Moto2026");
    TapIn(box->node(), "confirm");
    EXPECT_EQ(Toast(), GameManager::GetText("@3016"));
    EXPECT_EQ(OnRoot<RewardBox>(), nullptr);
}

TEST_F(RedeemTest, TwoConfirmsInOneFrameOpenOneRewardBox) {
    ASSERT_NE(Start(std::string("\"redeem\": true, \"redeemInfo\": ") + kWellFormed), nullptr) << Errors();
    RedeemBox* box = OpenRedeemBox();
    ASSERT_NE(box, nullptr);
    Type(box, "moto2026");
    // A second tap reaching the box in the frame of the first, before it is gone.
    box->ccconfirm_CustomButton->onClick.Subscribe([box] { box->OnClickConfirm(); });
    TapIn(box->node(), "confirm");
    EXPECT_EQ(CountOnRoot<RewardBox>(), 1u);
    EXPECT_TRUE(RedeemReports().empty()) << "nothing is reported before the grant";
}

// A child runs the game up to the open reward box of a redeemed code and is killed there, or right after
// it took the reward; the reopened store holds both the mark and the gems, or neither.
TEST_F(RedeemTest, AKillWithTheRewardBoxOpenLeavesBothTheMarkAndTheBalanceOrNeither) {
    const std::string remote = std::string("\"redeem\": true, \"redeemInfo\": ") + kWellFormed;
    struct Case {
        const char* name;
        bool take;
        const char* code;  // as typed; listed lower-cased
        bool gem;
        int count;
    };
    for (const Case& c : {Case{"killed with the reward box open", false, "Moto2026", true, 50},
                          Case{"killed after taking it", true, "424242", false, 300}}) {
        SCOPED_TRACE(c.name);
        // The balance the child starts from, as the store holds it. This run also leaves the loopback
        // server (a thread of this process, which answers the child too) serving the same document.
        ASSERT_NE(Start(remote), nullptr) << Errors();
        auto balance = [&] { return c.gem ? GameManager::gem() : GameManager::coin(); };
        const int before = balance();
        Restart();
        const testsupport::KilledRun run = testsupport::RunAndKill(
            [&] {
                if (!Start(remote)) throw 1;
                RedeemBox* box = OpenRedeemBox();
                if (!box) throw 2;
                Type(box, c.code);
                TapIn(box->node(), "confirm");
                if (!OnRoot<RewardBox>()) throw 3;
                Unscaled(0.6);
            },
            [&](int step) {
                if (step == 0 && c.take) TapIn(OnRoot<RewardBox>()->node(), "get");
                // Then the child waits for the kill with the game as step 0 left it.
                if (step == 1)
                    for (;;)
                        ::pause();
            },
            2, 1);
        ASSERT_TRUE(run.error.empty()) << run.error;
        EXPECT_TRUE(run.killed);
        ASSERT_NE(Start(remote), nullptr) << Errors();
        EXPECT_EQ(balance(), before + (c.take ? c.count : 0));
        EXPECT_EQ(GameManager::store().GetInt("__RedeemCodeGetted" + RedeemBox::LowerCase(c.code), 0),
                  c.take ? 1 : 0);
        // Unused after the kill, the code still pays; used, it shows "@3015".
        const Outcome again = Redeem(c.code);
        EXPECT_EQ(again.count, c.take ? 0 : c.count);
        EXPECT_EQ(again.toast, c.take ? GameManager::GetText("@3015") : "");
        Restart();
    }
}

}  // namespace
