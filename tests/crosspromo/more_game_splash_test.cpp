// The splash after start-up: which style a record gets, the full-screen countdown on the game's
// clock, the half-screen game icon, the order of things when it closes, a tap on the ad, and the
// ways a close can pull the rug from under the view (its own button, the countdown, a callback that
// shows another splash or loads a scene).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "crosspromo/more_game_group.h"
#include "crosspromo/more_game_manager.h"
#include "crosspromo/more_game_view_splash_full_screen.h"
#include "crosspromo/more_game_view_splash_half_screen.h"
#include "crosspromo/view_fixture.h"
#include "data/state/farsi_shaper.h"
#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "engine/ui/text_shaper.h"
#include "support/frame_pattern.h"

namespace crosspromotest {
namespace {

// Runs the splash views without drawing, through a manager and engine that are stepped frame by
// frame, and checks texts, callbacks, mute and banner changes and the reports the server receives.
// A case usually calls Restart and AddUi, makes a record ready under a site, shows it, then taps a
// node or lets time pass. The fixture's lists of events and full-screen changes grow as things
// happen, so whole lists are compared to prove order, and cleared between cases where needed.
// Because a closing view is destroyed by the end of its frame, weak handles decide whether it may
// still be read.
constexpr const char* kSplash = "Moregame_splash";

// Adds the steps these tests repeat: showing a splash with a recorded callback, reading its tip
// and tapping a node.
class SplashTest : public ViewTest {
public:
    // Counts runs of the callback passed by Show, including the immediate one when a show is
    // refused.
    int closedCalls = 0;

    // The callback also writes into the fixture's events list, so its place relative to the
    // manager's own onClosed can be checked. Returns null when nothing came up. Tests with one
    // ready site can leave the site empty.
    MoreGameViewSplash* Show(const std::string& site = "") {
        manager->ShowSplashWithSite(site, [this] {
            ++closedCalls;
            events.push_back("onInstanceClosed");
        });
        return MoreGameViewSplash::Active();
    }
    std::string Tips(MoreGameView* view) { return view->FindComponent<engine::Text>("Tips")->text(); }
    // Lays out first so the centre is current, then runs the frame that handles the tap. That
    // frame may also destroy the view, so the node must not be used afterwards if the tap closes
    // it.
    void Tap(engine::Node* n) {
        ASSERT_NE(n, nullptr);
        ui->UpdateLayout();
        ui->input().InjectTap(ScreenCentre(n));
        Frames(1);
    }
};

TEST_F(SplashTest, TheCreativeTypePicksTheStyleAndAnAdWithoutFormatInfoGetsTheHalfScreenOne) {
    struct Case {
        const char* name;
        int creativeType;  // 0: no "adFormatInfo"
        bool fullScreen;
    };
    // The first row covers a record with no format info at all, which has to fall back to the
    // half-screen style rather than fail.
    const Case cases[] = {{"no format info", 0, false}, {"mintegral", 1, true}, {"admob", 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh manager for each case, so the splash left up by the case before does not make
        // this show refused.
        Restart();
        AddUi();
        auto record = Splash(c.creativeType);
        MoreGameGroup* group = Ready(kSplash, record);
        EXPECT_EQ(group->adFormatInfo.has_value(), c.creativeType != 0);
        MoreGameViewSplash* view = Show();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(dynamic_cast<MoreGameViewSplashFullScreen*>(view) != nullptr, c.fullScreen);
        EXPECT_EQ(view->node()->parent(), nullptr) << "a top-level splash";
        EXPECT_EQ(group->state(), MoreGameState::Displaying);
        EXPECT_EQ(fullScreen, std::vector<bool>{true}) << "the banner hides";
        EXPECT_EQ(listenerVolume(), 0.f) << "the game is muted";
        EXPECT_EQ(closedCalls, 0);
        // A scene change behind it leaves it where it is.
        engine->scenes().RegisterScene("GameScene", [](engine::Scene&) { return true; });
        engine->scenes().LoadScene("GameScene");
        Frames(2);
        ASSERT_EQ(MoreGameViewSplash::Active(), view);
        Frames(600);
        EXPECT_EQ(MoreGameViewSplash::Active(), view) << "no countdown without \"autoCloseDelay\"";
        // This splash is never closed, so its single entry would otherwise still be in the list
        // when the next case compares it with exactly one.
        fullScreen.clear();
    }
}

TEST_F(SplashTest, TheFullScreenCountdownRunsOnTheGameClockAndClosesInTheFirstFramePastIt) {
    // In "{{0}}" the inner "{0}" is replaced and the outer braces remain, giving "{3}", while
    // "{0:00}" does not contain "{0}" and is left alone.
    Ready(kSplash, Splash(1)
                       .Set({"adFormatInfo", "autoCloseDelay"}, 3)
                       .Set({"adFormatInfo", "closeTips"}, "Skip in {0}s {1} {0:00} {{0}}"));
    auto* view = dynamic_cast<MoreGameViewSplashFullScreen*>(Show());
    ASSERT_NE(view, nullptr);
    engine::Weak<MoreGameView> weak(view);
    // Literal replacements only: the other braces stay as the server wrote them.
    EXPECT_EQ(Tips(view), "Skip in 3s {1} {0:00} {3}");
    std::vector<std::string> seen{"3"};
    // 42 steps make 2.94 s and 43 make 3.01 s, so the closing frame is the 43rd and the bounds
    // below can be strict on both sides.
    const double step = 0.07;  // no frame lands on 3 s exactly
    double closedAt = -1;
    for (int i = 0; i < 100; ++i) {
        engine->Step(step);
        // This has to come before the tip is read, as view points to a destroyed object once the
        // weak handle is empty.
        if (!weak) {  // gone at the end of the frame it closed in
            closedAt = engine->time().time();
            break;
        }
        const std::string t = Tips(view);
        // "Skip in " is 8 characters long, so the number starts at index 8 and ends before the
        // next s: "Skip in 3s" gives "3".
        const std::string n = t.substr(8, t.find('s', 8) - 8);
        if (seen.back() != n) seen.push_back(n);
    }
    // No "0" appears: the seconds are rounded up, so the last one shown is 1 until the frame that
    // closes the splash.
    EXPECT_EQ(seen, (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_GT(closedAt, 3.0);
    // The tiny extra term allows for rounding in the sum of many steps.
    EXPECT_LT(closedAt, 3.0 + step + 1e-9) << "the first frame past 3 s";
    EXPECT_EQ(events, (std::vector<std::string>{"onInstanceClosed", "onClosed"}));
    EXPECT_EQ(fullScreen, (std::vector<bool>{true, false}));
    EXPECT_EQ(listenerVolume(), 1.f);

    // Frozen game, frozen count.
    Restart();
    AddUi();
    Ready(kSplash,
          Splash(1).Set({"adFormatInfo", "autoCloseDelay"}, 2).Set({"adFormatInfo", "closeTips"}, "{0}"));
    view = dynamic_cast<MoreGameViewSplashFullScreen*>(Show());
    ASSERT_NE(view, nullptr);
    // Half a second of the 2 s is used before the freeze, leaving 1.5 s, which shows as 2. After
    // ten frozen seconds the tip must be the same, and 1.6 s more brings the total to 2.1 s and
    // closes it.
    Seconds(0.5);
    engine->time().SetTimeScale(0.f);
    Seconds(10);
    EXPECT_EQ(MoreGameViewSplash::Active(), view);
    EXPECT_EQ(Tips(view), "2");
    engine->time().SetTimeScale(1.f);
    Seconds(1.6);
    EXPECT_EQ(MoreGameViewSplash::Active(), nullptr);

    // Without a delay the tip is shown as written and the splash waits for its button.
    Restart();
    AddUi();
    Ready(kSplash, Splash(1).Set({"adFormatInfo", "closeTips"}, "Tap {0} to close"));
    view = dynamic_cast<MoreGameViewSplashFullScreen*>(Show());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Tips(view), "Tap {0} to close");
    // Without a delay the countdown is not started at all, so the placeholder is kept as text and
    // not filled with a zero.
    EXPECT_FALSE(view->mStartCountdown);
    Seconds(20);
    EXPECT_EQ(MoreGameViewSplash::Active(), view);
    EXPECT_EQ(Tips(view), "Tap {0} to close");
}

// The close tip is the server's words: shaped as the game's own texts are (Farsi would show its letters
// unjoined), and the countdown still puts its seconds into it.
TEST_F(SplashTest, TheFullScreenCloseTipIsShapedAndStillCountsDown) {
    // The installed shaper is global to the process, so a destructor removes it even when an
    // ASSERT leaves the test early.
    struct Unshape {
        ~Unshape() { engine::TextShaper::Reset(); }
    } unshape;
    // The angle brackets make shaping visible: a tip that was not shaped lacks them and one shaped
    // twice has two pairs.
    engine::TextShaper::Install([](std::string_view t) { return "<" + std::string(t) + ">"; });
    engine::TextShaper::SetEnabled(true);
    // A delay of 0 means no countdown, which shows the tip by another route; both have to pass
    // through the shaper.
    for (int delay : {3, 0}) {
        SCOPED_TRACE(delay ? "counting down" : "no countdown");
        Restart();
        AddUi();
        Ready(kSplash, Splash(1)
                           .Set({"adFormatInfo", "autoCloseDelay"}, delay)
                           .Set({"adFormatInfo", "closeTips"}, "بستن تا {0} ثانیه"));
        auto* view = dynamic_cast<MoreGameViewSplashFullScreen*>(Show());
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(Tips(view), delay ? "<بستن تا 3 ثانیه>" : "<بستن تا {0} ثانیه>");
        if (delay) {
            // 1.5 s of the 3 remain, and rounding up shows 2.
            Seconds(1.5);
            EXPECT_EQ(Tips(view), "<بستن تا 2 ثانیه>");
        }
    }
}

// The close tip changes once a second, so it is shaped and set once for each second it shows, not on
// every frame of the countdown, and on every frame it shows the seconds left, whatever the frames' lengths.
TEST_F(SplashTest, TheFullScreenCloseTipIsShapedOncePerSecondShownAndShowsTheSecondsLeftEveryFrame) {
    struct Unshape {
        ~Unshape() { engine::TextShaper::Reset(); }
    } unshape;
    std::map<std::string, int> shaped;
    // Leaves the text as it is and only counts, so the tips can be compared in plain form while
    // the map tells how often each was shaped.
    engine::TextShaper::Install([&shaped](std::string_view t) {
        ++shaped[std::string(t)];
        return std::string(t);
    });
    engine::TextShaper::SetEnabled(true);
    using testsupport::FramePattern;
    // Frame lengths matter here because a tip refreshed on a timer of its own could lag behind the
    // time left when frames are long or uneven.
    for (FramePattern pattern :
         {FramePattern::stepped, FramePattern::hz60, FramePattern::hz30, FramePattern::uneven}) {
        for (int delay : {3, 1}) {
            SCOPED_TRACE(std::string(testsupport::NameOf(pattern)) + ", " + std::to_string(delay) + " s");
            Restart();
            AddUi();
            Ready(kSplash, Splash(1)
                               .Set({"adFormatInfo", "autoCloseDelay"}, delay)
                               .Set({"adFormatInfo", "closeTips"}, "Skip in {0}s"));
            // Cleared after the record is ready, so the counts cover just the show and the
            // countdown.
            shaped.clear();
            auto* view = dynamic_cast<MoreGameViewSplashFullScreen*>(Show());
            ASSERT_NE(view, nullptr);
            engine::Weak<MoreGameView> weak(view);
            std::vector<std::string> shown{Tips(view)};
            testsupport::FrameClock clock(pattern);
            // The limit of 1000 frames ends the loop if the splash fails to close; the check after
            // the loop then reports it.
            for (int i = 0; i < 1000 && weak; ++i) {
                engine->Step(clock.Next(engine->time()));
                if (!weak) break;
                // Seconds are rounded up: 2.01 s left shows 3 and exactly 2 s left shows 2. The
                // view's own remaining time is used, so the tip is compared with the same frame's
                // value.
                const std::string left = std::to_string(int(std::ceil(view->mCloseRemainingTime)));
                ASSERT_EQ(Tips(view), "Skip in " + left + "s") << "frame " << i;
                if (shown.back() != Tips(view)) shown.push_back(Tips(view));
            }
            EXPECT_FALSE(weak) << "the countdown never closed it";
            EXPECT_EQ(shown.front(), "Skip in " + std::to_string(delay) + "s");
            // At least, not exactly: a frame landing right on zero with the view still up would
            // show a 0 as well.
            EXPECT_GE(shown.size(), size_t(delay));
            // A tip missing from the map reads as 0, so this catches text that went round the
            // shaper as well as text shaped on every frame.
            for (const std::string& tip : shown)
                EXPECT_EQ(shaped[tip], 1) << tip;
        }
    }
}

TEST_F(SplashTest, TheHalfScreenSplashShowsTheGamesNameAndIconOrHidesTheIcon) {
    for (bool icon : {true, false}) {
        SCOPED_TRACE(icon ? "with an icon" : "without an icon");
        Restart();
        AddUi();
        // 64 bytes are 4 x 4 pixels of 4 bytes, all white and opaque. In the other case no icon is
        // set after the restart.
        if (icon) manager->appIcon = std::make_shared<engine::Texture>(4, 4, std::vector<uint8_t>(64, 255));
        Ready(kSplash, Splash(2)
                           .Set({"adFormatInfo", "adTitle"}, "Rival Roads")
                           .Set({"adFormatInfo", "jumpTips"}, "Tap to play {0}"));
        MoreGameViewSplash* view = Show();
        ASSERT_NE(dynamic_cast<MoreGameViewSplashHalfScreen*>(view), nullptr);
        auto text = [&](const char* n) { return view->FindComponent<engine::Text>(n)->text(); };
        EXPECT_EQ(text("appname"), "Moto Combat");
        EXPECT_EQ(text("title"), "Rival Roads");
        // The half-screen style has no countdown, so a placeholder in its tip is shown as the
        // server wrote it.
        EXPECT_EQ(text("description"), "Tap to play {0}");
        auto* appicon = view->FindComponent<engine::RawImage>("appicon");
        // With no icon both sides are null, so it is the alpha checked next that keeps an empty
        // image from showing as a white square.
        EXPECT_EQ(appicon->texture, manager->appIcon);
        EXPECT_EQ(appicon->color(), engine::Color(1, 1, 1, icon ? 1.f : 0.f));
    }
}

// The half splash's tip and title are the server's words: shaped as the game's own texts are (Farsi would
// show its letters unjoined), never read as markup.
TEST_F(SplashTest, TheHalfScreenTipAndTitleAreShapedAndNeverReadAsMarkup) {
    struct Unshape {
        ~Unshape() { engine::TextShaper::Reset(); }
    } unshape;
    // The game's real shaper this time, since the point is the joined letters and not just that a
    // shaper was called.
    FarsiShaper::Install();
    engine::TextShaper::SetEnabled(true);
    const std::string tip = "برای بازی بزنید", title = "جاده رقیب";
    Ready(kSplash, Splash(2).Set({"adFormatInfo", "jumpTips"}, tip).Set({"adFormatInfo", "adTitle"}, title));
    MoreGameViewSplash* view = Show();
    ASSERT_NE(dynamic_cast<MoreGameViewSplashHalfScreen*>(view), nullptr);
    struct Case {
        const char* label;
        std::string written;
    };
    for (const Case& c : {Case{"description", tip}, Case{"title", title}}) {
        SCOPED_TRACE(c.label);
        auto* label = view->FindComponent<engine::Text>(c.label);
        ASSERT_NE(label, nullptr);
        const std::string joined = FarsiShaper::Shape(c.written);
        // If shaping left the sample unchanged, the comparison after it would pass for an unshaped
        // label too, so the sample is proved fit first.
        ASSERT_NE(joined, c.written) << "letters the shaper joins";
        EXPECT_EQ(label->text(), joined);
        EXPECT_FALSE(label->richText);
    }
}

TEST_F(SplashTest, ClosingGoesViewFirstThenTheCallbackThenTheManagerWithTheGroupWaiting) {
    MoreGameGroup* group = Ready(kSplash, Splash(0));
    MoreGameViewSplash* view = Show();
    ASSERT_NE(view, nullptr);
    engine::Node* root = view->node();
    // The root is watched through a weak handle because the callback and the last checks ask about
    // it while it is going or gone.
    engine::Weak<engine::Node> weakRoot(root);
    std::vector<std::string> seen;
    manager->ShowSplashWithSite("", [] {});  // refused while one is shown: called back at once
    // The group's state and the mute are noted inside each callback, as that is the moment whose
    // order matters; afterwards both would show their final values.
    MoreGameView::onClosed.Subscribe([&](MoreGameGroup* g) {
        seen.push_back("onClosed: group " + std::to_string(int(g->state())) + ", muted " +
                       std::to_string(listenerVolume() == 0.f));
    });
    // Replaces the callback Show installed, so this close is recorded in seen and not in
    // closedCalls.
    view->onInstanceClosed = [&] {
        // At this point the active slot is already empty and the view hidden, but the sound is
        // still off. That is what allows a callback to show another splash without the game being
        // heard in between.
        seen.push_back("instance: slot " + std::to_string(MoreGameViewSplash::Active() != nullptr) +
                       ", shown " + std::to_string(weakRoot && weakRoot->activeInHierarchy()) + ", group " +
                       std::to_string(int(group->state())) + ", muted " +
                       std::to_string(listenerVolume() == 0.f));
    };
    Tap(view->FindAll("Continue"));
    // The manager unmutes before the test's own listener hears of it (it subscribed first).
    EXPECT_EQ(seen, (std::vector<std::string>{"instance: slot 0, shown 0, group 1, muted 1",
                                              "onClosed: group 1, muted 0"}));
    EXPECT_EQ(fullScreen, (std::vector<bool>{true, false}));
    EXPECT_FALSE(weakRoot) << "gone by the end of the frame";
    // A few more frames give a wrongly sent report time to turn up before the count is taken: the
    // continue button closes the splash and is not a tap on the ad.
    Frames(5);
    EXPECT_EQ(Reports("click"), 0u);
}

TEST_F(SplashTest, ATapOnTheAdReportsTheClickAndOpensItsAddress) {
    for (int creativeType : {1, 2}) {
        SCOPED_TRACE(creativeType);
        Restart();
        AddUi();
        // Set again for each case because the restart comes first, and needed before the tap that
        // sends the report.
        manager->httpHeader = {{"Content-Type", "application/json"}, {"apiKey", kApiKey}};
        opened.clear();
        Ready(kSplash, Splash(creativeType, 40 + creativeType));
        MoreGameViewSplash* view = Show();
        ASSERT_NE(view, nullptr);
        Tap(view->FindAll("VideoPlayer"));
        // The ad's number is 40 plus the style, 41 then 42, so the address opened shows that the
        // tap used this case's record.
        EXPECT_EQ(opened,
                  std::vector<std::string>{"https://games.example/" + std::to_string(40 + creativeType)});
        // The server's request list is not cleared between cases, so the expected total happens to
        // equal the style's number: one report after the first case, two after the second.
        ASSERT_TRUE(ReportsReach("click", size_t(creativeType)));
        const auto click = server.RequestsTo("/api/sdk/v5/click");
        // The newest request is last, so this reads the current case's report.
        EXPECT_EQ(nlohmann::json::parse(click.back().body)["siteId"], 40 + creativeType);
        EXPECT_EQ(MoreGameViewSplash::Active(), view) << "a tap on the ad leaves the splash up";
    }
}

TEST_F(SplashTest, EveryWayOfClosingLeavesNothingThatReachesTheGoneView) {
    struct Case {
        const char* name;
        int creativeType;
        int autoClose;
        const char* button;  // none: the countdown closes it
        const char* then;    // what the callback does
    };
    // Each row is one way to close combined with one thing done inside the callback. A null button
    // goes with an autoClose of 1, and rows with a button use 0 so that the countdown cannot close
    // the splash first.
    const Case cases[] = {
        {"its own close button", 1, 0, "Close", ""},
        {"its continue button", 2, 0, "Continue", ""},
        {"the countdown", 1, 1, nullptr, ""},
        {"a callback that shows another splash", 1, 1, nullptr, "splash"},
        {"a callback that shows another splash from the button", 2, 0, "Continue", "splash"},
        {"a callback that loads a scene", 2, 0, "Continue", "scene"},
        {"a callback that loads a scene after the countdown", 1, 1, nullptr, "scene"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        AddUi();
        engine->scenes().RegisterScene("GameScene", [](engine::Scene&) { return true; });
        MoreGameGroup* first =
            Ready(kSplash, Splash(c.creativeType).Set({"adFormatInfo", "autoCloseDelay"}, c.autoClose));
        // Made ready in every case, so that the callback's show can succeed at once while the
        // first view is still closing.
        MoreGameGroup* second = Ready("Moregame_splash2", Splash(2, 77));
        int calls = 0;
        // The site is named because two are ready here, and an empty one would leave the choice to
        // the manager. The action is copied into the callback as a string, while the counter is
        // shared by reference.
        manager->ShowSplashWithSite(kSplash, [&, then = std::string(c.then)] {
            ++calls;
            if (then == "splash") manager->ShowSplashWithSite("Moregame_splash2", [] {});
            if (then == "scene") engine->scenes().LoadScene("GameScene");
        });
        MoreGameViewSplash* view = MoreGameViewSplash::Active();
        ASSERT_NE(view, nullptr);
        if (c.button) Tap(view->FindAll(c.button));
        // Long enough to pass the 1 s countdown where there is no button. After a tap it lets
        // frames run over the destroyed view, so anything still pointing to it would be used.
        Seconds(1.5);
        // Exactly one call, even where the callback shows another splash or changes the scene in
        // the middle of the close.
        EXPECT_EQ(calls, 1);
        // Either state is accepted, since the group may already have begun fetching its next ad by
        // now.
        EXPECT_EQ(first->state() == MoreGameState::Waiting || first->state() == MoreGameState::Processing,
                  true);
        if (std::string(c.then) == "splash") {
            ASSERT_NE(MoreGameViewSplash::Active(), nullptr);
            EXPECT_NE(MoreGameViewSplash::Active(), view);
            EXPECT_EQ(second->state(), MoreGameState::Displaying);
            // Two true entries with no false between them: the second show comes before the
            // manager would give the screen back to the game.
            EXPECT_EQ(fullScreen, (std::vector<bool>{true, true}))
                << "the game stays muted under the second one";
            EXPECT_EQ(listenerVolume(), 0.f);
        } else {
            EXPECT_EQ(MoreGameViewSplash::Active(), nullptr);
            EXPECT_EQ(fullScreen, (std::vector<bool>{true, false}));
        }
        fullScreen.clear();
        // More frames after the checks, to let late work from the close run before the next case
        // restarts everything.
        Frames(3);
    }
}

TEST_F(SplashTest, ALayoutWithoutANodeTheSplashNeedsRefusesTheShowAndCallsBack) {
    // The test's own root comes first, so this stands in for the packaged half-screen layout.
    content.Write("Prefabs/MoreGameSplashTemplate2.prefab",
                  R"({"rect": {}, "components": [{"type": "Canvas"}],
                      "children": [{"name": "VideoPlayer", "rect": {},
                                    "components": [{"type": "RawImage"}, {"type": "Button"},
                                                   {"type": "VideoPlayer", "playOnAwake": false}]}]})");
    // Restarted after the file is written, so that the layout is looked up afresh.
    Restart();
    AddUi();
    MoreGameGroup* group = Ready(kSplash, Splash(0));
    // Started after the setup, so the single error expected below can come from nothing but the
    // show.
    engine::LogCapture log;
    EXPECT_EQ(Show(), nullptr);
    EXPECT_EQ(closedCalls, 1) << "called back at once";
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("\"Continue\""));
    // The ad was not used up by the failed show: its group stays ready instead of being left as
    // displayed.
    EXPECT_EQ(group->state(), MoreGameState::Completed);
    // Nothing was announced, so the banner was not hidden for a splash that did not appear.
    EXPECT_TRUE(fullScreen.empty());
    Frames(1);
    // The half-built layout must be gone after one frame, or an invisible root would stay in the
    // scene.
    EXPECT_EQ(engine->Find("MoreGameSplashTemplate2"), nullptr);
    // Nothing ready at all: the same.
    manager->ShowSplashWithSite("Moregame_none", [this] { ++closedCalls; });
    // A caller waiting for the splash to end is released in this case too, immediately and without
    // a view.
    EXPECT_EQ(closedCalls, 2);
}

}  // namespace
}  // namespace crosspromotest
