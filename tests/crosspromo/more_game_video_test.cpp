// The full-screen video ad on the stepped game clock (0.1 s a frame): the rewarded script from the
// first frame to the callback, the variants of its timings, the pause count (ending, feedback page,
// focus), the feedback report, the tap on a web ad, the refusals of the show operations, and the
// package of a Downloadable_App ad fetched from the loopback server: one install per tap, retries,
// no file left behind by a view that goes mid-download, and a video that does not play fetched again.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "crosspromo/more_game_group.h"
#include "crosspromo/more_game_manager.h"
#include "crosspromo/more_game_url_res_object.h"
#include "crosspromo/more_game_view_video.h"
#include "crosspromo/more_game_view_video_download_button.h"
#include "crosspromo/view_fixture.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/core/node.h"
#include "engine/resources/audio_clip.h"
#include "engine/services/files.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/text_shaper.h"
#include "engine/video/video_player.h"
#include "support/test_video.h"

namespace crosspromotest {
namespace {

namespace fs = std::filesystem;
using State = MoreGameViewVideo::state;
using testsupport::CrossPromoServer;

// The site that Ad fills by default and that both show helpers ask for, so a test that passes
// another site to Ad has to call the manager itself to show it.
constexpr const char* kSite = "Moregame_video";
constexpr double kStep = 0.1;

// Fixture for the tests below. Ad puts an ad's media on disk and makes it ready, a show helper
// puts the view up, and the tick helpers move the game clock. Whatever the view hands back to the
// game lands in the three fields, which the tests compare exactly, so a callback that comes twice
// fails as surely as one that never comes.
class VideoView : public ViewTest {
public:
    // One entry for each call of the reward callback, holding whether the reward was earned; an
    // empty list means it has not been called yet.
    std::vector<bool> rewarded;
    int interstitialClosed = 0;
    // Package paths passed to the install hook, one for each install asked for.
    std::vector<std::string> installs;

    // The base set-up runs first because the hook below is hung on the manager, which the base
    // class provides.
    void SetUp() override {
        ViewTest::SetUp();
        manager->onInstallApk = [this](const std::string& path) { installs.push_back(path); };
    }

    // A ready ad of the format with the timings; its video, icon and ending background on disk.
    MoreGameGroup* Ad(const std::string& format, int duration, int rewardDelay, int closableDelay,
                      int cardDelay, const std::string& target = "Url", const std::string& site = kSite) {
        // The clip has two audio tracks, which the track count in the first test and the sound
        // test rely on.
        EXPECT_TRUE(engine::Files::WriteAll(MediaPath("clip.mp4"), testsupport::TestVideo("two_tracks.mp4")));
        Picture("icon", 8, 8);
        Picture("end", 8, 8, engine::Color(0, 0, 1, 1));
        auto r = Record(31, 310);
        r.Format(format).Video("clip").Icon("icon").Ending("end", ".png");
        // Only a Downloadable_App ad points at the loopback server. Ad does not put game.apk
        // there: a test that wants the package adds it, and one that leaves it out gets a failing
        // download.
        r.Set({"targetType"}, target)
            .Set({"url"}, target == "Downloadable_App" ? server.MediaUrl("game.apk")
                                                       : std::string("https://games.example/31"));
        // The three texts tell the states of the download button apart: the tests read Get before
        // a tap, Loading during the download and Install after it.
        r.Set({"material", "buttonText"},
              {{"initial", "Get"}, {"downloading", "Loading"}, {"completed", "Install"}});
        r.Set({"material", "ending", "star"}, 3.5).Set({"material", "ending", "comments"}, "Great ride");
        // Delays and duration are in seconds of the game clock. A negative closableDelay means
        // that the ad can never be skipped.
        r.Set({"adFormatInfo", "duration"}, duration)
            .Set({"adFormatInfo", "rewardDelay"}, rewardDelay)
            .Set({"adFormatInfo", "closableDelay"}, closableDelay)
            .Set({"adFormatInfo", "cardDelay"}, cardDelay)
            .Set({"adFormatInfo", "closeTips"}, "Reward in {0} s")
            .Set({"adFormatInfo", "skipTips"}, "Skip {0}")
            .Set({"adFormatInfo", "completeTips"}, "Reward earned {0}");
        return Ready(site, r);
    }
    // The active view is read straight after the call, with no frame between, so a test can look
    // at it, and take its start time, before its first step.
    MoreGameViewVideo* ShowRewarded() {
        manager->ShowRewardVideoWithSite(kSite, [this](bool earned) { rewarded.push_back(earned); });
        return MoreGameViewVideo::Active();
    }
    // An interstitial's callback carries no result, so its calls are only counted.
    MoreGameViewVideo* ShowInterstitial() {
        manager->ShowInterstitialWithSite(kSite, [this] { ++interstitialClosed; });
        return MoreGameViewVideo::Active();
    }
    void Tick(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine->Step(kStep);
    }
    // Steps 0.1 s frames, waiting on the sockets between them, until the condition holds.
    bool TickUntil(const std::function<bool()>& until, int maxFrames = 3000) {
        // The condition is tested before each frame, so one that already holds costs no game time.
        // The limit of 3000 frames is 300 s of game time, after which a condition that never comes
        // true fails the test instead of hanging it.
        for (int i = 0; i < maxFrames && !until(); ++i) {
            // Answers come in real time while the game clock only moves by steps. Waiting here
            // keeps the loop from using up its frames before the loopback server has answered; the
            // callback gives the number of requests that server is holding at that moment.
            testsupport::AwaitAnswers(http(),
                                      [this] { return static_cast<size_t>(server.loopback().holding()); });
            engine->Step(kStep);
        }
        // Asked once more, so that a condition met by the very last frame still counts.
        return until();
    }
    // Frames until the game clock has passed t seconds since the first frame of the view.
    void TickTo(double t, double start) {
        // Adding up steps of 0.1 is not exact in floating point. Without the small margin, a clock
        // standing a hair under t would take one frame too many. A time already passed steps
        // nothing.
        while (now() - start < t - 1e-6)
            Tick();
    }
    // A finger's tap on the node's centre through the UI input, taken on the next frame.
    void Press(engine::Node* n) {
        // Layout comes first, as the node's centre is read from its current rectangle; a card that
        // has moved would otherwise be tapped where it used to be. The tap itself costs one frame,
        // 0.1 s of game time.
        ui->UpdateLayout();
        ui->input().InjectTap(ScreenCentre(n));
        Tick();
    }
    static std::string Indicator(MoreGameViewVideo* v) {
        return v->FindComponent<engine::Text>("IndicateText")->text();
    }
    // False also when only a parent is inactive. The lookup has to find hidden nodes too, since
    // its result is used without a null check even for a page that is closed.
    static bool Shown(MoreGameViewVideo* v, const char* name) {
        return v->FindAll(name)->activeInHierarchy();
    }
    static engine::RectTransform* Rect(MoreGameViewVideo* v, const char* name) {
        return v->FindComponent<engine::RectTransform>(name);
    }
    // Two nodes are named "download", one in the floating card and one on the ending page, so the
    // search starts from the named parent.
    static engine::Node* Download(MoreGameViewVideo* v, const char* under) {
        return v->FindAll(v->FindAll(under), "download");
    }
    static std::string Desc(engine::Node* download) {
        return MoreGameView::FindComponent<engine::Text>(download, "desc")->text();
    }
    // The progress bar as a fraction: 0 is empty, 1 is full.
    static float Fill(engine::Node* download) {
        return MoreGameView::FindComponent<engine::Image>(download, "value")->fillAmount();
    }
    // With the error code, a folder that does not exist gives an empty list instead of an
    // exception. The order of a directory listing is not defined, so the tests compare only empty
    // lists and lists of one file.
    std::vector<fs::path> PackageFiles() {
        std::vector<fs::path> files;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dataDir() / "temp_apk", ec))
            files.push_back(e.path());
        return files;
    }
};

// Runs one rewarded ad through its states by the clock alone: playing, playing_skip from 5 s,
// playing_rewardsGetted from 15 s and ending from 30 s. The reward is earned at 15 s but reported
// only when the view is closed.
TEST_F(VideoView, TheRewardedScriptCountsDownRaisesTheCardRewardsAtFifteenAndEndsAtThirty) {
    Ad("RewardVideo", 30, 15, 5, 3);
    MoreGameViewVideo* v = ShowRewarded();
    ASSERT_NE(v, nullptr);
    engine::VideoPlayer* player = v->videoPlayer();
    ASSERT_NE(player, nullptr);
    // Direct output does not pass through the game's listener, whose volume is 0 while the ad is
    // up.
    EXPECT_EQ(player->audioOutputMode, engine::VideoAudioOutputMode::Direct);
    ASSERT_EQ(player->controlledAudioTrackCount(), 2);
    EXPECT_TRUE(player->IsAudioTrackEnabled(0) && player->IsAudioTrackEnabled(1));
    EXPECT_TRUE(Shown(v, "Sound")) << "a video plays";
    EXPECT_FALSE(Shown(v, "Close"));
    EXPECT_FALSE(Shown(v, "EndingPage"));
    // At -150 the card is down; risen, it stands at 100.
    EXPECT_EQ(Rect(v, "FloatFrame")->anchoredPosition().y, -150.f);
    // Taken before the first step, so the times of the beats count from the moment the view was
    // shown.
    const double start = now();

    // A moment of the script and what must hold then. Traced for a reward delay of 15: at 2.9 s
    // there are 12.1 s left, shown as 13; at 5.2 s there are 9.8 s left, shown as 10; at 14.9 s
    // the last 0.1 s still shows as 1.
    struct Beat {
        double t;
        State state;
        const char* indicator;
    };
    // n is the reward time left, rounded up; "{0}" stands in every tip.
    const Beat beats[] = {{0.1, State::playing, "Reward in 15 s"},
                          {2.9, State::playing, "Reward in 13 s"},
                          {4.9, State::playing, "Reward in 11 s"},
                          {5.2, State::playing_skip, "Skip 10"},
                          {14.9, State::playing_skip, "Skip 1"},
                          {15.1, State::playing_rewardsGetted, "Reward earned 0"},
                          {29.9, State::playing_rewardsGetted, "Reward earned 0"}};
    for (const Beat& b : beats) {
        // The clock runs on from one beat to the next, so the table must stay in rising order of
        // time.
        TickTo(b.t, start);
        SCOPED_TRACE(b.t);
        EXPECT_EQ(v->mState, b.state);
        EXPECT_EQ(Indicator(v), b.indicator);
        // Between 3 and 3.4 s the card is on its way up and its height is not checked; a beat
        // added in that gap would test only the rest.
        if (b.t < 3) {
            EXPECT_EQ(Rect(v, "FloatFrame")->anchoredPosition().y, -150.f) << "the card waits for 3 s";
        } else if (b.t > 3.4) {
            EXPECT_FLOAT_EQ(Rect(v, "FloatFrame")->anchoredPosition().y, 100.f);
        }
        EXPECT_EQ(v->rewardsHasGetted, b.t > 15);
        EXPECT_TRUE(player->isPlaying());
        // Comparing doubles with == works here because both sides come from the same literal,
        // 15.1.
        if (b.t == 15.1) {
            EXPECT_TRUE(Shown(v, "Close"));
            EXPECT_EQ(v->FindAll("Close")->transform().localScale().x, 0.f) << "it scales in after 1 s";
        }
    }
    // The last beat was at 29.9 s, long after the button appeared at 15 s, so its growth is over.
    EXPECT_EQ(v->FindAll("Close")->transform().localScale().x, 1.f);
    EXPECT_FLOAT_EQ(Rect(v, "Indicate")->anchoredPosition().x, -130.f);
    // The indicator's frame follows the text it holds: its width is the preferred width of the
    // current tip plus 50.
    const float width = Rect(v, "Indicate")->sizeDelta().x;
    EXPECT_FLOAT_EQ(width, v->FindComponent<engine::Text>("IndicateText")->preferredWidth() + 50);

    // One frame past the duration of 30, so that rounding in the clock cannot leave the view just
    // short of the ending.
    TickTo(30.1, start);
    EXPECT_EQ(v->mState, State::ending);
    EXPECT_TRUE(Shown(v, "EndingPage"));
    EXPECT_FALSE(Shown(v, "Sound"));
    EXPECT_TRUE(Shown(v, "Indicate")) << "the reward was earned";
    EXPECT_TRUE(v->pause());
    EXPECT_TRUE(player->isPaused());
    // Half a second lets the ending frame finish rising and the card finish sinking before their
    // heights are compared.
    Tick(5);
    EXPECT_FLOAT_EQ(Rect(v, "EndingFrame")->anchoredPosition().y, 50.f);
    EXPECT_FLOAT_EQ(Rect(v, "FloatFrame")->anchoredPosition().y, -150.f) << "the card goes down";
    engine::Node* frame = v->FindAll("EndingFrame");
    EXPECT_EQ(MoreGameView::FindComponent<engine::Text>(frame, "score")->text(), "3.5");
    EXPECT_EQ(MoreGameView::FindComponent<engine::Text>(frame, "comment")->text(), "Great ride");
    // The rating of 3.5 is spread over five stars: the first three are full, the fourth gets the
    // remaining 0.5 and the fifth stays empty.
    std::vector<float> fills;
    for (size_t i = 0; i < 5; ++i)
        fills.push_back(MoreGameView::Find(frame, "stars")
                            ->child(i)
                            ->child(0)
                            ->GetComponent<engine::Image>()
                            ->fillAmount());
    EXPECT_EQ(fills, (std::vector<float>{1, 1, 1, 0.5f, 0}));
    // Reaching the ending page does not report the reward; closing the view does.
    EXPECT_TRUE(rewarded.empty());

    v->OnClickClose();
    // The callback, the end of the active view and the end of full screen all happen inside the
    // close call, before another frame runs.
    EXPECT_EQ(rewarded, std::vector<bool>{true});
    EXPECT_EQ(MoreGameViewVideo::Active(), nullptr);
    EXPECT_EQ(fullScreen, (std::vector<bool>{true, false}));
    // Two more frames would show a second callback if the view, on its way out, reported again.
    Tick(2);
    EXPECT_EQ(rewarded.size(), 1u);
}

// Each case changes one or two timings or the format and follows the ad to its ending page and
// close, checking who is called back and with what.
TEST_F(VideoView, TimingVariantsDecideTheRewardTheSkipAndWhoIsCalledBack) {
    struct Case {
        const char* name;
        const char* format;
        int duration, rewardDelay, closableDelay;
        double skipAt;         // a tap on the indicator then; 0 for none
        double endingAt;       // the ending page is up from this time
        bool rewarded;         // the flag on the ending page
        const char* firstTip;  // the indicator in the first frame
    };
    // An interstitial has no reward to count to, so its tip starts from the duration, 30. A reward
    // delay of 40 in a video of 30 s also starts the tip from 30, and the reward is then given on
    // reaching the ending.
    const Case cases[] = {
        {"a skip before the reward", "RewardVideo", 30, 15, 5, 6.0, 6.0, false, "Reward in 15 s"},
        {"an interstitial counts the play time", "Interstitial", 30, 15, 5, 0, 30.0, false, "Reward in 30 s"},
        {"a negative closable delay never skips", "RewardVideo", 30, 15, -1, 14.0, 30.0, true,
         "Reward in 15 s"},
        {"a reward delay past the duration rewards at the ending", "RewardVideo", 30, 40, 5, 0, 30.0, true,
         "Reward in 30 s"},
        {"duration 0 rewards and ends in the first frame", "RewardVideo", 0, 15, 5, 0, 0.1, true,
         "Reward in 0 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh run. The UI is added after the restart and before the ad
        // is shown, and the records of callbacks are emptied so that one case cannot satisfy the
        // next.
        Restart();
        AddUi();
        rewarded.clear();
        interstitialClosed = 0;
        Ad(c.format, c.duration, c.rewardDelay, c.closableDelay, 3);
        const bool interstitial = std::string(c.format) == "Interstitial";
        MoreGameViewVideo* v = interstitial ? ShowInterstitial() : ShowRewarded();
        ASSERT_NE(v, nullptr);
        const double start = now();
        Tick();
        // With duration 0 the first frame already brings up the ending page, so there is no
        // countdown text to compare.
        if (c.duration > 0) {
            EXPECT_EQ(Indicator(v), c.firstTip);
        }
        if (c.skipAt > 0) {
            TickTo(c.skipAt, start);
            // Read before the tap, because a tap that is accepted changes the state. With
            // closableDelay -1 the view is still not skippable at 14 s, and the same tap must then
            // leave it playing.
            const bool mayskip = v->mState == State::playing_skip;
            EXPECT_EQ(mayskip, c.closableDelay >= 0);
            v->OnClickIndicate();
            EXPECT_EQ(v->mState == State::ending, mayskip);
        }
        // Looks just before and just after the ending, where there is time for both. With an
        // ending at 30 and a skip at 14, 29.8 lies after the skip and the block runs. With a skip
        // at 6, 5.8 does not, and with duration 0 the time would be -0.1; both are already at the
        // ending.
        if (c.endingAt - 0.2 > c.skipAt) {
            TickTo(c.endingAt - 0.2, start);
            EXPECT_NE(v->mState, State::ending);
            EXPECT_EQ(Shown(v, "Close"), v->rewardsHasGetted) << "the close button comes with the reward";
            TickTo(c.endingAt + 0.1, start);
        }
        EXPECT_EQ(v->mState, State::ending);
        EXPECT_EQ(v->rewardsHasGetted, c.rewarded);
        // The indicator stays on the ending page only to say that the reward was earned; an
        // unrewarded ending hides it.
        EXPECT_EQ(Shown(v, "Indicate"), c.rewarded);
        EXPECT_TRUE(Shown(v, "Close"));
        v->OnClickClose();
        EXPECT_EQ(interstitialClosed, interstitial ? 1 : 0);
        // A rewarded ad that was skipped too early still calls back, with false. An interstitial
        // must leave the reward list empty.
        EXPECT_EQ(rewarded, interstitial ? std::vector<bool>{} : std::vector<bool>{c.rewarded});
    }
}

// The view counts its reasons to pause in mPauseTimes and plays only at 0. Each reason has to add
// one and take back exactly one, otherwise the video resumes under an open page or never resumes.
TEST_F(VideoView, PausesNestEndingFeedbackAndFocusEachHoldOneAndALoneFocusGainHoldsNone) {
    Ad("RewardVideo", 30, 15, 5, 3);
    MoreGameViewVideo* v = ShowRewarded();
    ASSERT_NE(v, nullptr);
    engine::VideoPlayer* player = v->videoPlayer();
    Tick(10);

    // A focus gain with no loss before it (as at start-up) must not let a later pause go unheld.
    engine->SendFocus(true);
    // If an unmatched gain took the count to -1, the next pause would only bring it back to 0 and
    // the video would play on.
    EXPECT_EQ(v->mPauseTimes, 0);

    // The feedback page during play holds the video and the timers; closing it lets them go on.
    float left = v->mPlayTime;
    v->OnClickFeedback();
    EXPECT_TRUE(Shown(v, "FeedbackPage"));
    // Two seconds pass on the clock while the page is open. The time left is then compared for
    // equality, since a paused view must not take off even one frame.
    Tick(20);
    EXPECT_TRUE(player->isPaused());
    EXPECT_EQ(v->mPlayTime, left);
    v->OnClickFeedbackPageCover();
    EXPECT_FALSE(Shown(v, "FeedbackPage"));
    Tick(10);
    EXPECT_TRUE(player->isPlaying());
    // Ten frames take 1.0 s off the time left; the margin is for the rounding of ten subtractions.
    EXPECT_NEAR(v->mPlayTime, left - 1.0, 1e-3);

    // A lost focus freezes the count; it resumes where it stopped, and a second gain changes nothing.
    left = v->mPlayTime;
    engine->SendFocus(false);
    Tick(30);
    EXPECT_EQ(v->mPlayTime, left);
    EXPECT_TRUE(player->isPaused());
    engine->SendFocus(true);
    // The repeated gain has no loss to match, so it must leave the count at 0 and not below.
    engine->SendFocus(true);
    EXPECT_EQ(v->mPauseTimes, 0);
    Tick(10);
    EXPECT_NEAR(v->mPlayTime, left - 1.0, 1e-3);

    // On the ending page the feedback page opens and closes over a video that stays paused.
    v->Switch2Ending();
    v->OnClickFeedback();
    // One pause belongs to the ending page and one to the feedback page. Closing the feedback page
    // gives back only its own, which leaves 1 and keeps the video paused.
    EXPECT_EQ(v->mPauseTimes, 2);
    v->OnClickFeedbackPageCover();
    EXPECT_EQ(v->mPauseTimes, 1);
    EXPECT_TRUE(player->isPaused());
}

TEST_F(VideoView, OneFeedbackItemSendsOneReportWithItsShownTextAndTheButtonGoes) {
    Ad("RewardVideo", 30, 15, 5, 3);
    MoreGameViewVideo* v = ShowRewarded();
    ASSERT_NE(v, nullptr);
    Tick();
    v->OnClickFeedback();
    engine::Node* item = MoreGameView::Find(v->FindAll("FeedbackPageItems"), "item");
    ASSERT_NE(item, nullptr);
    // Kept before the tap, to be compared later with the content of the report: the server gets
    // the sentence the player saw, not its key.
    const std::string shown = MoreGameView::FindComponent<engine::Text>(item, "text")->text();
    EXPECT_EQ(shown, "Not interested") << "the reason's key in the player's language";
    v->OnClickFeedbackItem(item);
    EXPECT_FALSE(Shown(v, "FeedbackPage"));
    EXPECT_FALSE(Shown(v, "Feedback")) << "one feedback per view";
    EXPECT_EQ(Rect(v, "Sound")->anchoredPosition(), engine::Vec2(100, 0));
    // Choosing an item closes the page by another way than its cover, and must give back the
    // page's pause as well.
    EXPECT_EQ(v->mPauseTimes, 0);
    EXPECT_EQ(v->FindComponent<engine::CanvasGroup>("TipsFrame")->alpha(), 1.f);
    EXPECT_EQ(v->FindComponent<engine::Text>("TipsContent")->text(), "Thanks for your feedback!");
    // The 2.5 s cover the 1 s of waiting and the 1 s of fading, with half a second to spare.
    Tick(25);
    EXPECT_EQ(v->FindComponent<engine::CanvasGroup>("TipsFrame")->alpha(), 0.f)
        << "it fades after 1 s, over 1 s";
    ASSERT_TRUE(TickUntil([&] { return Reports("feedback") >= 1; }));
    // The first report is in; the further frames give a second one time to arrive before the count
    // is taken.
    Tick(5);
    const auto reports = server.RequestsTo("/api/sdk/v5/feedback");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(reports[0].body)["content"], shown);
}

// An ad with a web address has nothing to download. Its two download nodes are plain labels with a
// full bar and carry no button component, and a tap on the background opens the address instead.
TEST_F(VideoView, AWebAdOpensItsAddressOnABackgroundTapAndItsDownloadNodesOnlyShowTheText) {
    Ad("RewardVideo", 30, 15, 5, 3);
    MoreGameViewVideo* v = ShowRewarded();
    ASSERT_NE(v, nullptr);
    for (const char* under : {"FloatFrame", "EndingPage"}) {
        engine::Node* download = Download(v, under);
        EXPECT_EQ(Desc(download), "Get");
        EXPECT_EQ(Fill(download), 1.f);
        EXPECT_EQ(download->GetComponent<MoreGameViewVideoDownloadButton>(), nullptr);
    }
    ui->UpdateLayout();
    // Goes through the real UI input, so the test also proves that nothing above the background
    // takes the tap.
    ui->input().InjectTap(ScreenCentre(v->FindAll("background")));
    Tick();
    EXPECT_EQ(opened, std::vector<std::string>{"https://games.example/31"});
    for (const char* name : {"appname", "description", "comment", "IndicateText"})
        EXPECT_FALSE(v->FindComponent<engine::Text>(name)->richText)
            << name << ": the server's words as written";
    ASSERT_TRUE(TickUntil([&] { return Reports("click") >= 1; }));
    Tick(5);
    EXPECT_EQ(Reports("click"), 1u);
    EXPECT_TRUE(installs.empty());
}

// The next ad is shown from inside the close callback of the first. The first view must then not
// end full screen after the second has begun, or the game would be heard under the new ad.
TEST_F(VideoView, AFullScreenAdShownFromTheCloseOfAnotherKeepsTheGameMuted) {
    struct Case {
        const char* name;
        const char* first;  // "video" (rewarded) or "splash"
        const char* next;   // what its close callback shows: "interstitial", "video", "splash" or nothing
    };
    const Case cases[] = {
        {"a rewarded video, then an interstitial", "video", "interstitial"},
        {"a rewarded video, then a splash", "video", "splash"},
        {"a splash, then a rewarded video", "splash", "video"},
        {"a rewarded video, then nothing", "video", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        AddUi();
        fullScreen.clear();
        Ad("RewardVideo", 30, 15, 5, 3);
        // The interstitial sits on a site of its own, and all three ads are made ready beforehand,
        // so the callback can show any of them at once.
        Ad("Interstitial", 30, 15, 5, 3, "Url", "Moregame_video2");
        Ready("Moregame_splash", Splash(1));
        const std::string next = c.next;
        // Takes its own copy of the name, because it runs later, from within the close. An empty
        // name matches none of the lines and shows nothing.
        auto showNext = [this, next] {
            if (next == "interstitial") manager->ShowInterstitialWithSite("Moregame_video2", [] {});
            if (next == "video") manager->ShowRewardVideoWithSite(kSite, [](bool) {});
            if (next == "splash") manager->ShowSplashWithSite("Moregame_splash", [] {});
        };
        engine::Node* close = nullptr;
        if (std::string(c.first) == "video") {
            manager->ShowRewardVideoWithSite(kSite, [showNext](bool) { showNext(); });
            MoreGameViewVideo* v = MoreGameViewVideo::Active();
            ASSERT_NE(v, nullptr);
            // Goes straight to the ending page, which has the close button, without playing the
            // video's 30 s.
            v->Switch2Ending();
            // The button starts at scale 0 and waits 1 s before growing, so an earlier tap would
            // find nothing to hit.
            Tick(20);  // the close button grows in
            close = v->FindAll("Close");
        } else {
            manager->ShowSplashWithSite("Moregame_splash", showNext);
            ASSERT_NE(MoreGameViewSplash::Active(), nullptr);
            close = MoreGameViewSplash::Active()->FindAll("Close");
        }
        EXPECT_EQ(listenerVolume(), 0.f);
        ui->UpdateLayout();
        ui->input().InjectTap(ScreenCentre(close));
        // The first frame takes the tap and runs the callback; the second would reveal a
        // full-screen end that comes late.
        Tick(2);
        if (next.empty()) {
            EXPECT_EQ(fullScreen, (std::vector<bool>{true, false}));
            EXPECT_EQ(listenerVolume(), 1.f);
        } else {
            ASSERT_TRUE(next == "splash" ? MoreGameViewSplash::Active() != nullptr
                                         : MoreGameViewVideo::Active() != nullptr)
                << "the next ad shows";
            // The list holds true twice with no false between them, so full screen was never given
            // up, not even for a moment.
            EXPECT_EQ(fullScreen, (std::vector<bool>{true, true}))
                << "the game stays muted under the next one";
            EXPECT_EQ(listenerVolume(), 0.f);
        }
        // Takes down the ad the callback showed, so the next case starts with no view up. After
        // the case that shows nothing, both are already null.
        if (MoreGameViewVideo* v = MoreGameViewVideo::Active()) v->Close();
        if (MoreGameViewSplash* s = MoreGameViewSplash::Active()) s->Close();
        Tick(2);
    }
}

// Builds its record by hand because Ad would write the clip to disk; here the file has to come
// from the server.
TEST_F(VideoView, AVideoTheServerSendsIsFetchedWholeAndShowsItsPictures) {
    const std::string video = testsupport::TestVideo("pattern.mp4");
    server.AddMedia("served.mp4", video);
    auto record = Record(31, 310).Format("RewardVideo").Video("served");
    record.Set({"adFormatInfo", "duration"}, 30).Set({"adFormatInfo", "rewardDelay"}, 15);
    server.ScriptAdList(kSite, {CrossPromoServer::Ad(record)});
    Site(kSite);
    ASSERT_TRUE(Pump([&] { return manager->IsRewardVideoReady(kSite); }));
    // Compared byte for byte, so a file that is cut short or changed on the way fails even if it
    // would still play.
    EXPECT_EQ(engine::Files::ReadAll(MediaPath("served.mp4")), video);
    MoreGameViewVideo* v = ShowRewarded();
    ASSERT_NE(v, nullptr);
    Tick(5);  // 0.5 s: the first second's red block, the square of frame 7
    engine::VideoPlayer* player = v->videoPlayer();
    ASSERT_TRUE(player && player->isPlaying());
    ASSERT_TRUE(player->frame());
    // The colours are checked against wide limits, as lossy video does not give back exact values.
    const engine::Color red = player->frame()->GetPixel(24, 24);
    EXPECT_TRUE(red.r > 0.75f && red.g < 0.3f && red.b < 0.3f);
    // The sampled x is 8 + 28 + 8 = 44. The middle term moves with the frame number, so the pixel
    // is right for frame 7 and shows that the picture has advanced with the clock.
    const engine::Color square = player->frame()->GetPixel(8 + 4 * 7 + 8, 64);
    EXPECT_TRUE(square.r > 0.85f && square.g > 0.85f && square.b > 0.85f);
    // A voice number of 0 means that the track has no voice.
    ASSERT_NE(player->audioVoice(0), 0) << "its tone sounds";
}

// The clip's two tracks (a 440 Hz and a 1000 Hz tone) both sound, straight to the device while the
// game's listener is at 0 under the ad, and the sound button silences and restores both.
TEST_F(VideoView, BothTracksOfATwoTrackClipSoundAndTheSoundButtonMutesBoth) {
    Ad("RewardVideo", 30, 15, 5, 3);
    MoreGameViewVideo* v = ShowRewarded();
    ASSERT_NE(v, nullptr);
    Tick(3);
    engine::VideoPlayer* player = v->videoPlayer();
    ASSERT_TRUE(player && player->isPlaying());
    EXPECT_EQ(listenerVolume(), 0.f);
    // The null backend plays nothing but keeps its voices, with their gain, where the test can
    // read them. The cast fails if the engine runs on another backend.
    auto* sound = dynamic_cast<engine::NullAudioBackend*>(&engine::AudioSystem::Of(*engine).backend());
    ASSERT_NE(sound, nullptr);
    // A missing voice gives -1, so it cannot be mistaken for a muted one, whose gain is 0.
    auto gain = [&](int track) {
        const engine::NullAudioBackend::Voice* voice = sound->voice(player->audioVoice(track));
        return voice ? voice->gain : -1.f;
    };
    // Upward zero crossings in a second of the track: its tone's pitch.
    auto pitch = [](const engine::AudioClip& clip) {
        // Samples of the channels are interleaved, so i * ch below is sample i of the first
        // channel.
        const std::vector<int16_t>& pcm = *clip.pcm();
        const size_t ch = size_t(clip.channels()), rate = size_t(clip.frequency());
        int crossings = 0;
        // Counts over exactly one second, from 0.5 s to 1.5 s, so the number of crossings is the
        // pitch in hertz: 440 for a 440 Hz tone, give or take the few at the edges. A track that
        // ends sooner stops the loop and comes out too low.
        for (size_t i = rate / 2 + 1; i < rate / 2 + rate && i * ch < pcm.size(); ++i)
            if (pcm[(i - 1) * ch] < 0 && pcm[i * ch] >= 0) ++crossings;
        return crossings;
    };
    struct Track {
        int track;
        int hz;
    };
    for (const Track& t : {Track{0, 440}, Track{1, 1000}}) {
        SCOPED_TRACE(t.track);
        std::shared_ptr<engine::AudioClip> clip = player->audioClip(t.track);
        ASSERT_TRUE(clip && clip->pcm()) << "the track is decoded";
        EXPECT_NEAR(pitch(*clip), t.hz, 3);
        ASSERT_NE(player->audioVoice(t.track), 0) << "the track sounds";
        EXPECT_EQ(gain(t.track), 1.f);
    }
    // The same button works both ways: the first press takes both gains from 1 to 0, the second
    // brings them back to 1.
    Press(v->FindAll("Sound"));
    EXPECT_EQ(gain(0), 0.f);
    EXPECT_EQ(gain(1), 0.f);
    Press(v->FindAll("Sound"));
    EXPECT_EQ(gain(0), 1.f);
    EXPECT_EQ(gain(1), 1.f);
}

TEST_F(VideoView, AVideoThatDoesNotPlayIsDeletedAndFetchedAgainAtTheNextStart) {
    const std::string video = testsupport::TestVideo("pattern.mp4");
    // Cut off: its movie box, after the media, never came.
    server.AddMedia("served.mp4", video.substr(0, video.size() / 2));
    auto record = Record(31, 310).Format("RewardVideo").Video("served");
    record.Set({"adFormatInfo", "duration"}, 30).Set({"adFormatInfo", "rewardDelay"}, 15);
    server.ScriptAdList(kSite, {CrossPromoServer::Ad(record)});
    Site(kSite);
    // The ad counts as ready with only half of the file's bytes, so the damage first shows when
    // the player tries to open it.
    ASSERT_TRUE(Pump([&] { return manager->IsRewardVideoReady(kSite); }));
    // Set up before the show, so that it is listening when the warning is written.
    engine::LogCapture log;
    MoreGameViewVideo* v = ShowRewarded();
    ASSERT_NE(v, nullptr);
    Tick(3);
    ASSERT_NE(v->videoPlayer(), nullptr);
    EXPECT_FALSE(v->videoPlayer()->isPlaying());
    EXPECT_FALSE(fs::exists(MediaPath("served.mp4"))) << "a broken download is not kept";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "does not play: deleted"));

    server.AddMedia("served.mp4", video);
    // Stands for the next start of the game. The server and its list of requests outlive it, which
    // is why the count below is 2: one fetch for each start.
    Restart();
    AddUi();
    Site(kSite);
    ASSERT_TRUE(Pump([&] { return manager->IsRewardVideoReady(kSite); }));
    EXPECT_EQ(server.RequestsTo("/media/served.mp4").size(), 2u);
    EXPECT_EQ(engine::Files::ReadAll(MediaPath("served.mp4")), video);
    v = ShowRewarded();
    ASSERT_NE(v, nullptr);
    Tick(3);
    ASSERT_TRUE(v->videoPlayer() && v->videoPlayer()->isPlaying()) << "fetched again, it plays";
}

// The player must tell a broken file from something that is no file at all. Only the first may be
// deleted, so fileIsBroken stays false here and the folder survives.
TEST_F(VideoView, WhatIsNotTheFilesOwnFaultDeletesNothing) {
    // A folder where the video should be: no file of the ad's to blame.
    Ad("RewardVideo", 30, 15, 5, 3);
    // The swap comes after Ad has made the ad ready with a real clip; the show then finds a folder
    // at the clip's path.
    ASSERT_TRUE(engine::Files::DeleteFile(MediaPath("clip.mp4")));
    ASSERT_TRUE(engine::Files::CreateFolder(MediaPath("clip.mp4")));
    MoreGameViewVideo* v = ShowRewarded();
    ASSERT_NE(v, nullptr);
    Tick(3);
    EXPECT_FALSE(v->videoPlayer()->fileIsBroken());
    EXPECT_TRUE(fs::is_directory(MediaPath("clip.mp4")));
}

// A refusal has to answer within the call itself, with no frame stepped, or a game waiting for the
// callback would be stuck. Both reasons are tried: no ad ready, and a video view already up.
TEST_F(VideoView, ARefusedShowCallsBackAtOnce) {
    manager->ShowRewardVideo([this](bool earned) { rewarded.push_back(earned); });
    EXPECT_EQ(rewarded, std::vector<bool>{false}) << "nothing ready";
    manager->ShowInterstitial([this] { ++interstitialClosed; });
    EXPECT_EQ(interstitialClosed, 1);
    manager->ShowRewardVideo();  // no callback: nothing to call

    Ad("RewardVideo", 30, 15, 5, 3);
    MoreGameViewVideo* v = ShowRewarded();
    ASSERT_NE(v, nullptr);
    // Drops the false left by the first refusal, so the next check sees only the new answer.
    rewarded.clear();
    manager->ShowRewardVideo([this](bool earned) { rewarded.push_back(earned); });
    EXPECT_EQ(rewarded, std::vector<bool>{false}) << "a video view is shown";
    manager->ShowInterstitial([this] { ++interstitialClosed; });
    EXPECT_EQ(interstitialClosed, 2);
    // The refused calls left the view on screen as it was.
    EXPECT_EQ(MoreGameViewVideo::Active(), v);
}

// An icon or ending picture of a format the game does not read is left out, its file kept (fetching it
// again brings the same bytes), and told about once, not at every show; one that does not decode goes, so
// it is fetched again.
TEST_F(VideoView, AnIconOrEndingPictureItCannotReadIsLeftOutAndToldOnce) {
    // The same bytes are used for the icon and the ending picture. The field line is a part of the
    // warning expected, and kept says whether the files must still be there afterwards.
    struct Case {
        const char* name;
        std::string bytes;
        const char* line;
        bool kept;
    };
    const Case cases[] = {
        {"a WebP", "RIFF\x40\0\0\0WEBPVP8 " + std::string(60, '\x11'), "neither a PNG nor a JPEG", true},
        {"a broken PNG", "\x89PNG\r\n\x1a\n" + std::string(40, '\x02'), "does not decode", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A broken file is gone after the first show; the group would fetch it again.
        for (int show = 0; show < (c.kept ? 2 : 1); ++show) {
            // The second show comes after a restart and must still be silent, so the memory of
            // having told outlives the restart.
            Restart();
            AddUi();
            Ad("RewardVideo", 30, 15, 5, 3);
            // Written over the good pictures that Ad has just put there, after the ad became ready
            // and before it is shown.
            ASSERT_TRUE(engine::Files::WriteAll(MediaPath("icon.png"), c.bytes));
            ASSERT_TRUE(engine::Files::WriteAll(MediaPath("end.png"), c.bytes));
            engine::LogCapture log;
            MoreGameViewVideo* v = ShowRewarded();
            ASSERT_NE(v, nullptr) << "the video is there to show";
            Frames(2);  // the pictures decode on the worker and come back on a later frame
            EXPECT_EQ(v->mAppIcon, nullptr);
            EXPECT_EQ(v->mEndingBackground, nullptr);
            EXPECT_EQ(fs::exists(MediaPath("icon.png")), c.kept);
            // A format that cannot be read is worth a warning only; nothing may be logged as an
            // error.
            if (c.kept) {
                EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
            }
            EXPECT_EQ(log.Contains(engine::LogLevel::Warning, c.line), show == 0)
                << (show ? "told again at the second show" : "not told");
            v->Close();
        }
    }
}

// Every label that shows the server's words, the download button's as its package comes, shows them as
// written and shaped as the game's own texts are (Farsi would show its letters unjoined).
TEST_F(VideoView, EveryServerWordItShowsIsShapedAndNeverReadAsMarkup) {
    // The shaper is shared by the whole process. A destructor resets it even when a failed
    // assertion leaves the test early; otherwise later tests would see the brackets in their
    // texts.
    struct Unshape {
        ~Unshape() { engine::TextShaper::Reset(); }
    } unshape;
    // Stands in for real shaping with a visible mark. A label that skips shaping lacks the
    // brackets, and one that is shaped twice has them doubled.
    engine::TextShaper::Install([](std::string_view t) { return "<" + std::string(t) + ">"; });
    engine::TextShaper::SetEnabled(true);
    // The server holds back the answer until Release, which keeps the button in its downloading
    // state for as long as the labels are being read.
    server.AddMedia("game.apk", std::string(1000, 'k'), CrossPromoServer::Media::Held);
    Ad("RewardVideo", 30, 15, 5, 3, "Downloadable_App");
    MoreGameViewVideo* v = ShowRewarded();
    ASSERT_NE(v, nullptr);
    Tick();
    struct Case {
        const char* under;
        const char* name;
        const char* shown;
    };
    // A failed assertion in here leaves only this function, so the remaining labels are still
    // checked.
    auto expect = [&](engine::Node* parent, const Case& c) {
        auto* label = MoreGameView::FindComponent<engine::Text>(parent, c.name);
        ASSERT_NE(label, nullptr) << c.under << "/" << c.name;
        EXPECT_EQ(label->text(), c.shown) << c.under << "/" << c.name;
        EXPECT_FALSE(label->richText) << c.under << "/" << c.name;
    };
    const Case labels[] = {
        {"FloatFrame", "appname", "<Rival Roads>"},
        {"FloatFrame", "description", "<Race the desert.>"},
        {"EndingFrame", "appname", "<Rival Roads>"},
        {"EndingFrame", "description", "<Race the desert.>"},
        {"EndingFrame", "comment", "<Great ride>"},
        {"EndingFrame", "score", "<3.5>"},
        {"Indicate", "IndicateText", "<Reward in 15 s>"},
    };
    for (const Case& c : labels)
        expect(v->FindAll(c.under), c);
    // The order matters: each pass moves the same view on, from before the tap to the download and
    // then to the finished package.
    for (const char* state : {"<Get>", "<Loading>", "<Install>"}) {
        SCOPED_TRACE(state);
        // One side is made a std::string so that the text is compared; two plain literals would
        // compare their addresses.
        if (state == std::string("<Loading>")) {
            Press(v->FindAll("background"));
            ASSERT_TRUE(TickUntil([&] { return server.loopback().holding() == 1; }));
        } else if (state == std::string("<Install>")) {
            // The install request is the sign that the package is complete, after which both
            // labels must have changed.
            server.Release();
            ASSERT_TRUE(TickUntil([&] { return !installs.empty(); }));
        }
        for (const char* under : {"FloatFrame", "EndingPage"})
            expect(Download(v, under), {under, "desc", state});
    }
}

// Covers the whole life of a package: the first tap starts the download, taps during it add
// nothing, its completion installs by itself, and each tap after that installs again. The card's
// button and the ending page's button share one download and must agree at every stage.
TEST_F(VideoView, APackageDownloadsOnTheFirstTapAndInstallsOncePerTapFromItsCompletionOn) {
    const std::string apk(200000, 'k');
    server.AddMedia("game.apk", apk, CrossPromoServer::Media::Held);
    fs::create_directories(dataDir() / "temp_apk");
    // A leftover from an earlier view; showing the new one must empty the folder before any
    // download begins.
    ASSERT_TRUE(engine::Files::WriteAll(dataDir() / "temp_apk" / "earlier_1", "old"));
    MoreGameGroup* group = Ad("RewardVideo", 30, 15, 5, 3, "Downloadable_App");
    MoreGameViewVideo* v = ShowRewarded();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(PackageFiles().empty()) << "an earlier view's package is gone";
    ASSERT_TRUE(group->apkDiskPath.has_value());
    const fs::path package = *group->apkDiskPath;
    EXPECT_EQ(package.parent_path(), dataDir() / "temp_apk");
    engine::Node* card = Download(v, "FloatFrame");
    engine::Node* ending = Download(v, "EndingPage");
    EXPECT_EQ(v->mDownloadButton.get(), ending->GetComponent<MoreGameViewVideoDownloadButton>());
    EXPECT_NE(card->GetComponent<MoreGameViewVideoDownloadButton>(), nullptr);

    Press(v->FindAll("background"));  // the ending page's button takes a tap on the ad
    // The request has reached the server and is held there, so the state checked next cannot slip
    // on to completion.
    ASSERT_TRUE(TickUntil([&] { return server.loopback().holding() == 1; }));
    for (engine::Node* d : {card, ending}) {
        EXPECT_EQ(Desc(d), "Loading");
        EXPECT_EQ(Fill(d), 0.f);
        EXPECT_FALSE(MoreGameView::FindComponent<engine::Text>(d, "desc")->richText);
    }
    // A tap on the risen card's button while downloading.
    ASSERT_TRUE(TickUntil([&] { return Rect(v, "FloatFrame")->anchoredPosition().y > 99.f; }));
    Press(card);
    // Gives a wrong install time to show itself while the package is still held back.
    Tick(3);
    EXPECT_TRUE(installs.empty()) << "the first tap only downloads";
    server.Release();
    ASSERT_TRUE(TickUntil([&] { return !installs.empty(); }));
    EXPECT_EQ(installs, std::vector<std::string>{package.string()}) << "the completion installs";
    // Two taps came before the end of the download, yet the server was asked once.
    EXPECT_EQ(server.RequestsTo("/media/game.apk").size(), 1u);
    EXPECT_EQ(engine::Files::ReadAll(package), apk);
    EXPECT_EQ(PackageFiles(), std::vector<fs::path>{package}) << "no temporary left";
    for (engine::Node* d : {card, ending}) {
        EXPECT_EQ(Desc(d), "Install");
        EXPECT_EQ(Fill(d), 1.f);
    }
    Press(v->FindAll("background"));
    Press(card);
    // One install came from the completion and one from each of the two taps, on the background
    // and on the card, which makes 3.
    EXPECT_EQ(installs.size(), 3u) << "each later tap installs once";
    ASSERT_TRUE(TickUntil([&] { return Reports("click") >= 3; }));

    v->Switch2Ending();
    v->OnClickClose();
    EXPECT_FALSE(group->apkDiskPath.has_value()) << "a later card of the group has no package to give";
}

TEST_F(VideoView, AFoundPackageInstallsOnceForTheTapThatFoundIt) {
    MoreGameGroup* group = Ad("RewardVideo", 30, 15, 5, 3, "Downloadable_App");
    MoreGameViewVideo* v = ShowRewarded();
    ASSERT_NE(v, nullptr);
    // The file is planted after the show, because showing an ad clears this folder. The parent is
    // made here, as no download has created it.
    fs::create_directories(fs::path(*group->apkDiskPath).parent_path());
    ASSERT_TRUE(engine::Files::WriteAll(*group->apkDiskPath, "whole"));
    Press(v->FindAll("background"));
    // Finding the package also completes it, so the tap and the completion could each ask for an
    // install; together they must ask once.
    EXPECT_EQ(installs.size(), 1u);
    EXPECT_EQ(server.RequestsTo("/media/game.apk").size(), 0u);
}

TEST_F(VideoView, AFailedDownloadRetriesAfterTwoFourAndEightSecondsShowingNoProgress) {
    Ad("RewardVideo", 60, 15, 5, 3, "Downloadable_App");  // the server has no game.apk: 404
    MoreGameViewVideo* v = ShowRewarded();
    ASSERT_NE(v, nullptr);
    MoreGameUrlResObject* package = v->mUrlApk.get();
    ASSERT_NE(package, nullptr);
    EXPECT_EQ(package->node()->name(), "__moregame__urlres__object__");
    EXPECT_EQ(package->node()->parent(), v->node());
    v->OnClickBackground();
    // Retries are timed from each failure to the next request's start, both on the game clock, so
    // however long the loopback answer takes in real time does not enter the figures.
    std::vector<double> failedAt, startedAt;
    // Four attempts give the three gaps between a failure and the next start. Each pass waits for
    // the request to start, to reach the server and to end, in that order, so a failure is never
    // credited to the wrong attempt.
    for (size_t attempt = 1; attempt <= 4; ++attempt) {
        ASSERT_TRUE(TickUntil([&] { return package->requestInFlight(); }));
        startedAt.push_back(now());
        ASSERT_TRUE(TickUntil([&] { return server.RequestsTo("/media/game.apk").size() >= attempt; }));
        ASSERT_TRUE(TickUntil([&] { return !package->requestInFlight(); }));
        failedAt.push_back(now());
        // A failed try is not a state of its own: the button goes on saying Loading with an empty
        // bar, and no partial file stays on disk.
        EXPECT_EQ(package->state, MoreGameUrlResObject::State::downloading);
        EXPECT_EQ(package->progress, 0.f);
        EXPECT_EQ(Desc(Download(v, "EndingPage")), "Loading");
        EXPECT_EQ(Fill(Download(v, "FloatFrame")), 0.f);
        EXPECT_TRUE(PackageFiles().empty());
    }
    const double expected[] = {2, 4, 8};
    // Both times are read at the end of a frame, so a delay can be off by about one step of 0.1 s;
    // the margin allows for one and a half.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(startedAt[i + 1] - failedAt[i], expected[i], 0.15) << "retry " << i + 1;
    EXPECT_TRUE(installs.empty());
}

// The view can go in two ways, by its close button or by its node being destroyed. Both must stop
// the download and remove the part already written, though only the first passes through the close
// code.
TEST_F(VideoView, AViewClosedOrDestroyedMidDownloadLeavesNoFile) {
    // The server holds every trickle open until the test ends.
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "closed");
        Restart();
        AddUi();
        // The body comes in small pieces and does not finish, so there is a partial file on disk
        // when the view goes.
        server.AddMedia("game.apk", std::string(400000, 'k'), CrossPromoServer::Media::Trickled);
        Ad("RewardVideo", 30, 15, 5, 3, "Downloadable_App");
        MoreGameViewVideo* v = ShowRewarded();
        ASSERT_NE(v, nullptr);
        MoreGameUrlResObject* package = v->mUrlApk.get();
        v->OnClickBackground();
        // Waits for real progress; taking the view away earlier could pass only because nothing
        // had been written yet. The package pointer is not used after this, as the view may take
        // the object with it.
        ASSERT_TRUE(TickUntil([&] { return package->progress > 0.f; }));
        EXPECT_FALSE(PackageFiles().empty()) << "part of it has come";
        if (destroy) {
            engine->Destroy(v->node());
        } else {
            v->Switch2Ending();
            v->OnClickClose();
        }
        // Two frames let the removal of the view and its download run to the end before the folder
        // is looked at.
        Tick(2);
        EXPECT_TRUE(PackageFiles().empty());
        EXPECT_TRUE(installs.empty());
    }
}

}  // namespace
}  // namespace crosspromotest
