// The settings popup on the home page, opened by the home page's settings button and tapped through the
// engine's input, with the remote document served by the game API at start-up: the rows and the frame
// height decided once, the hidden entry to the debug box and its timing, the agreement links by edition,
// the fan page opened only when it is a web address, the group number copied on every tap, and the
// redeem row closing the panel before its box opens.
#include <gtest/gtest.h>

#include <string>

#include "app/difference_manager.h"
#include "core/ab_test_manager.h"
#include "data/state/game_manager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/services/device.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "features/setting_dashboard.h"
#include "features/setting_fixture.h"
#include "ui/custom_button.h"
#include "ui/message_box.h"

using namespace settingtest;

namespace {

// Gives the frame's height as laid out, or -1 when the panel has no node named "frame". No
// expected height is negative, so a missing frame fails the comparison instead of crashing the
// test.
float FrameHeight(SettingPanel* panel) {
    engine::Node* frame = testsupport::FindNamed(panel->node(), "frame");
    return frame ? frame->GetComponent<engine::RectTransform>()->sizeDelta().y : -1.f;
}

// Every switch that shows a row or the links row or the support line, on or off.
std::string Rows(bool links, bool optional, bool support) {
    // The four optional rows share one flag, while the health notice is fixed at false here. A
    // case that wants the notice on has to edit the returned text.
    auto b = [](bool on) { return on ? "true" : "false"; };
    return std::string("\"redeem\": ") + b(optional) + ", \"facebookFansEnable\": " + b(optional) +
           ", \"qqGiftpackEnable\": " + b(optional) + ", \"difference_showquitbutton\": " + b(optional) +
           ", \"difference_showuserprivacy\": " + b(links) + ", \"difference_showhealthmsg\": false" +
           ", \"difference_showsupportemail\": " + b(support);
}

// Starts the game once per case, because the switches come with the document served at start-up,
// and compares the laid-out frame with a height worked out by hand.
TEST_F(SettingTest, TheFrameGrowsInSinglePrecisionWithTheRowsShown) {
    struct Case {
        const char* name;
        std::string remote;
        float height;
        bool rows;
    };
    // The heights add up from 700 for the bare frame: 100 for the links row, 133.333 for each of
    // the four optional rows, and 30 more with the support line. So 700 + 100 + 533.332 + 30 =
    // 1363.332, and 1263.332 without the links. In the health case, 33 is the length of the text
    // being replaced, from its opening quote to the end of "false"; a different length would break
    // the JSON around it.
    const Case cases[] = {
        {"nothing optional", Rows(false, false, false), 700.f, false},
        {"links row only", Rows(true, false, false), 800.f, false},
        {"health notice alone shows the links row too",
         Rows(false, false, false)
             .replace(Rows(false, false, false).find("\"difference_showhealthmsg\": false"), 33,
                      "\"difference_showhealthmsg\": true"),
         800.f, false},
        {"every row, links and support", Rows(true, true, true), 1363.332f, true},
        {"every row and support, no links", Rows(false, true, true), 1263.332f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A failed ASSERT leaves the whole test, so the cases after it do not run; the trace above
        // names the case that stopped it.
        ASSERT_NE(Start(c.remote), nullptr) << Errors();
        SettingPanel* panel = OpenSettings();
        ASSERT_NE(panel, nullptr) << Errors();
        // Compared exactly: the sum is made in single precision from the single-precision 133.333.
        EXPECT_EQ(FrameHeight(panel), c.height);
        for (const char* row : {"redeem", "facebook", "qqgroup", "quit"})
            EXPECT_EQ(Named(panel->node(), row)->activeSelf(), c.rows) << row;
        // The support line is checked with the same flag as the rows because each case switches
        // both together. A case that splits them needs a field of its own.
        EXPECT_EQ(Named(panel->node(), "support")->activeSelf(), c.rows);
        if (c.rows) {
            EXPECT_EQ(Named(panel->node(), "support")->GetComponent<engine::Text>()->text(),
                      GameManager::GetText("@3019"));
            EXPECT_TRUE(Named(panel->node(), "facebookRewardIcon")->activeSelf())
                << "no fan-page reward taken yet";
        }
        EXPECT_NE(Named(Named(panel->node(), "DashboardNode"), "SettingDashboard"), nullptr);
        EXPECT_EQ(ErrorCount(), 0u) << Errors();
        Restart();
    }
}

// The box needs exactly nine taps followed by a pause: the tenth tap calls off what the ninth set
// up, and without the switch the taps are not even counted.
TEST_F(SettingTest, NineTapsOnTheVersionThenTwoSecondsOpenTheDebugBoxOnlyWithTheRemoteSwitch) {
    struct Case {
        const char* name;
        const char* remote;
        int taps;
        bool opens;
    };
    const Case cases[] = {
        {"nine taps, switch on", "\"cheating\": true", 9, true},
        {"ten taps, switch on", "\"cheating\": true", 10, false},
        {"nine taps, switch off", "\"cheating\": false", 9, false},
        {"nine taps, switch missing", "", 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(Start(c.remote), nullptr) << Errors();
        SettingPanel* panel = OpenSettings();
        ASSERT_NE(panel, nullptr);
        engine::Node* version = Named(panel->node(), "version");
        EXPECT_EQ(version->GetComponent<engine::Text>()->text(),
                  GameManager::GetText("@3005", {ABTestManager::abtValue()}));
        // Starts as true so that the check further down also fails if onClose is never raised. The
        // callback looks for the box at the moment of closing, which proves the order of the two
        // steps.
        bool boxAtClose = true;
        panel->onClose.Subscribe([&] { boxAtClose = OnRoot<CheatingBox>() != nullptr; });
        for (int i = 0; i < c.taps; ++i)
            TapIn(panel->node(), "version");
        // The two waits sit on either side of the 2 s limit: nothing may show at 1.9 s, and by 2.1
        // s the box must be there if the case expects it.
        Unscaled(1.9);
        EXPECT_EQ(OnRoot<CheatingBox>(), nullptr) << "not before 2 s without a tap";
        EXPECT_EQ(Opened<SettingPanel>(), panel);
        Unscaled(0.2);
        EXPECT_EQ(OnRoot<CheatingBox>() != nullptr, c.opens);
        // The first case ends with 1 and the second expects 0, so the count has to begin at zero
        // again with each case.
        EXPECT_EQ(settingsClosed, c.opens ? 1 : 0);
        if (c.opens) {
            EXPECT_FALSE(boxAtClose) << "the settings close before the debug box opens";
            EXPECT_EQ(Opened<SettingPanel>(), nullptr);
        } else {
            // However many taps follow, nothing is scheduled again in this panel's life.
            for (int i = 0; i < 12; ++i)
                TapIn(panel->node(), "version");
            // Longer than the 2 s delay, so a call scheduled by the extra taps would have shown
            // its box by now.
            Unscaled(2.5);
            EXPECT_EQ(OnRoot<CheatingBox>(), nullptr);
            // With the switch on, the ten-tap case reaches 10 + 12 = 22; with it off or missing
            // the counter stays at 0. Wrapping the remote text in std::string compares its
            // characters, not two pointers.
            EXPECT_EQ(panel->mClickVersionTimes,
                      std::string(c.remote) == "\"cheating\": true" ? c.taps + 12 : 0);
        }
        Restart();
    }
}

// Ten taps spoil the first panel for good, so a box can become due in the second one only if its
// count starts afresh.
TEST_F(SettingTest, ReopeningThePanelCountsTheVersionTapsFromNought) {
    ASSERT_NE(Start("\"cheating\": true"), nullptr) << Errors();
    SettingPanel* first = OpenSettings();
    ASSERT_NE(first, nullptr);
    for (int i = 0; i < 10; ++i)
        TapIn(first->node(), "version");
    TapIn(first->node(), "close");
    Frames(2);
    SettingPanel* second = OpenSettings();
    ASSERT_NE(second, nullptr);
    // Needed for the last check to mean anything: a count carried over would reach 19, and the box
    // would stay away for that reason and not because of the close.
    EXPECT_EQ(second->mClickVersionTimes, 0);
    for (int i = 0; i < 9; ++i)
        TapIn(second->node(), "version");
    // Closing within the 2 s drops the pending call with the panel.
    TapIn(second->node(), "close");
    Unscaled(2.5);
    EXPECT_EQ(OnRoot<CheatingBox>(), nullptr);
}

TEST_F(SettingTest, AgreementLinksOpenWebPagesOnlyForTheEnGpEditionInAnyCase) {
    struct Case {
        const char* tag;
        bool web;
    };
    // The desktop bridge answers the tag stored for the run; the recording one a fixed text.
    for (const Case& c : {Case{"en_gp", true}, Case{"EN_GP", true}, Case{"cn_ios", false}}) {
        SCOPED_TRACE(c.tag);
        ASSERT_NE(Start("\"difference_showuserprivacy\": true, \"difference_showhealthmsg\": true"), nullptr);
        // Set after the start and before the panel opens, so both the panel's set-up and its link
        // taps meet this tag.
        bridge->appTagValue = c.tag;
        SettingPanel* panel = OpenSettings();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(Named(panel->node(), "privacy")->GetComponent<engine::Text>()->text(),
                  GameManager::GetText("@120000"));
        EXPECT_EQ(Named(panel->node(), "user")->GetComponent<engine::Text>()->text(),
                  GameManager::GetText("@120001"));
        // Each link carries both outcomes: the address expected when the edition opens web pages,
        // and the key of the text expected in a message box otherwise.
        struct Link {
            const char* node;
            std::string url, textKey;
        };
        for (const Link& link :
             {Link{"user", SettingPanel::termsUrl(), DifferenceManager::userStringKey()},
              Link{"privacy", SettingPanel::privacyUrl(), DifferenceManager::privacyStringKey()}}) {
            SCOPED_TRACE(link.node);
            // Emptied before each tap so that the comparison below demands exactly one page, this
            // link's own.
            opened.clear();
            TapIn(panel->node(), link.node);
            Unscaled(0.6);
            if (c.web) {
                EXPECT_EQ(opened, std::vector<std::string>{link.url});
                EXPECT_EQ(CountOnRoot<MessageBox>(), 0u);
                continue;
            }
            EXPECT_TRUE(opened.empty());
            MessageBox* box = OnRoot<MessageBox>();
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->ccText_Text->text(), GameManager::GetText(link.textKey));
            // Dismisses the box before the next link is tapped; one left on the root could be
            // mistaken for the next link's box.
            TapIn(box->node(), "confirm");
            Frames(2);
            EXPECT_EQ(CountOnRoot<MessageBox>(), 0u);
        }
        // Runs for all three tags: the health notice is a message box even where the agreements
        // open as web pages.
        TapIn(panel->node(), "healthMsg");
        MessageBox* health = OnRoot<MessageBox>();
        ASSERT_NE(health, nullptr);
        EXPECT_EQ(health->ccText_Text->text(), GameManager::GetText("@3029"));
        EXPECT_EQ(Opened<SettingPanel>(), panel) << "the links leave the panel open";
        Restart();
    }
}

// Both http and https addresses count as web pages. Any other scheme, or an empty address, must
// leave the flag, the panel and the reward mark as they were.
TEST_F(SettingTest, TheFanPageCountsAsVisitedOnlyWhenAWebPageOpened) {
    struct Case {
        const char* url;
        bool opens;
    };
    const Case cases[] = {
        {"https://fans.example.test/moto", true},
        {"http://fans.example.test/moto", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        ASSERT_NE(Start(std::string("\"facebookFansEnable\": true, \"facebookFansUrl\": \"") + c.url + "\""),
                  nullptr);
        // The flag is static and outlives a panel, so it is cleared before each case and again
        // after it; otherwise a visit in one case would pass for a visit in the next.
        GameManager::justClickFacebookFansUrl = false;
        SettingPanel* panel = OpenSettings();
        ASSERT_NE(panel, nullptr);
        engine::Node* icon = Named(panel->node(), "facebookRewardIcon");
        ASSERT_TRUE(icon->activeSelf());
        TapIn(panel->node(), "facebook");
        EXPECT_EQ(GameManager::justClickFacebookFansUrl, c.opens);
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u);
        EXPECT_EQ(settingsClosed, c.opens ? 1 : 0);
        // The icon belongs to the panel, so it is looked at again only in the cases where the
        // panel stays open.
        if (!c.opens) {
            EXPECT_TRUE(icon->activeSelf()) << "the reward still waits";
            EXPECT_EQ(Opened<SettingPanel>(), panel);
        }
        GameManager::justClickFacebookFansUrl = false;
        Restart();
    }
}

TEST_F(SettingTest, ATakenFanPageRewardShowsTheRowWithoutItsMark) {
    ASSERT_NE(Start("\"facebookFansEnable\": true"), nullptr);
    // Marked as taken before the panel opens, so the row is drawn from the stored state and not
    // changed by a tap.
    GameManager::SetFacebookFansRewardGetted(true);
    SettingPanel* panel = OpenSettings();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(Named(panel->node(), "facebook")->activeSelf());
    EXPECT_FALSE(Named(panel->node(), "facebookRewardIcon")->activeSelf());
}

TEST_F(SettingTest, EveryTapOnTheGroupRowCopiesTheNumberReportsAndToasts) {
    ASSERT_NE(Start("\"qqGiftpackEnable\": true, \"qqGiftpackQQGroupNumber\": \"735201948\""), nullptr);
    SettingPanel* panel = OpenSettings();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Named(panel->node(), "qqgroupContent")->GetComponent<engine::Text>()->text(),
              GameManager::GetText("@3020", {"735201948"}));
    for (int tap = 1; tap <= 2; ++tap) {
        SCOPED_TRACE(tap);
        // Blanks the last toast, if there is one, so the text left by the first tap cannot satisfy
        // the check after the second.
        if (Tips* t = Tips::sLastTips.get()) t->ccText_Text->SetText("");
        TapIn(panel->node(), "qqgroup");
        EXPECT_EQ(engine::Device::Of(*engine)->clipboardText(), "735201948");
        EXPECT_EQ(Toast(), GameManager::GetText("@30013"));
        // Recounted over all the reports on each pass, adding 1 for each match, so the total must
        // be 1 after the first tap and 2 after the second.
        size_t copies = 0;
        for (const auto* e : bridge->Events("gt_all_button_click"))
            copies += e->Param("button_name") == "copyQQ";
        EXPECT_EQ(copies, size_t(tap));
    }
    EXPECT_TRUE(GameManager::qqGiftpackQQGroupNumberHasCopied());
    EXPECT_EQ(Opened<SettingPanel>(), panel);
}

TEST_F(SettingTest, TheRedeemRowClosesThePanelThenOpensOneBoxAndReports) {
    ASSERT_NE(Start("\"redeem\": true"), nullptr);
    SettingPanel* panel = OpenSettings();
    ASSERT_NE(panel, nullptr);
    // True until the callback says otherwise, so a panel that closes without raising onClose fails
    // the test too.
    bool boxAtClose = true;
    panel->onClose.Subscribe([&] { boxAtClose = OnRoot<RedeemBox>() != nullptr; });
    // A second tap reaching the panel in the frame of the first, before it is gone.
    Named(panel->node(), "redeem")->GetComponent<CustomButton>()->onClick.Subscribe([panel] {
        panel->OnClickRedeem();
    });
    TapIn(panel->node(), "redeem");
    EXPECT_FALSE(boxAtClose);
    EXPECT_EQ(settingsClosed, 1);
    // One tap reaches the handler twice, through the button and through the extra subscriber, yet
    // it must give a single box, a single close and a single report.
    EXPECT_EQ(CountOnRoot<RedeemBox>(), 1u);
    size_t reports = 0;
    // A report counts only when both its name and its id match, so one with the right name and
    // another id leaves the total at 0.
    for (const auto* e : bridge->Events("gt_all_button_click"))
        reports += e->Param("button_name") == "redeemcode" && e->Param("button_id") == "7";
    EXPECT_EQ(reports, 1u);
    EXPECT_EQ(ErrorCount(), 0u) << Errors();
}

TEST_F(SettingTest, WithoutARemoteDocumentTheOptionalRowsStayHiddenAndTheVersionIgnoresTaps) {
    ASSERT_NE(StartOffline(), nullptr) << Errors();
    SettingPanel* panel = OpenSettings();
    ASSERT_NE(panel, nullptr);
    for (const char* row : {"redeem", "facebook", "qqgroup"})
        EXPECT_FALSE(Named(panel->node(), row)->activeSelf()) << row;
    // The button itself is disabled, so the nine taps below, enough to open the debug box with the
    // switch on, leave the counter at 0.
    EXPECT_FALSE(Named(panel->node(), "version")->GetComponent<CustomButton>()->enabled());
    for (int i = 0; i < 9; ++i)
        TapIn(panel->node(), "version");
    EXPECT_EQ(panel->mClickVersionTimes, 0);
    // Closing does not depend on the remote document: the panel goes and its callback runs once.
    TapIn(panel->node(), "close");
    Frames(2);
    EXPECT_EQ(Opened<SettingPanel>(), nullptr);
    EXPECT_EQ(settingsClosed, 1);
}

// A plain TEST without the fixture, as the refusal comes before any scene is needed. The caller
// still gets its callback, exactly once, along with a null panel and a logged error.
TEST(SettingPanelOpen, WithoutALayerNothingOpensAndTheCloseCallbackRunsOnce) {
    // Made before the call so that it is already listening when the error is logged.
    engine::LogCapture log;
    int closed = 0;
    EXPECT_EQ(SettingPanel::Create(nullptr, [&] { ++closed; }), nullptr);
    EXPECT_EQ(closed, 1) << "the caller's home page comes back";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "SettingPanel: no layer to open on"));
}

}  // namespace
