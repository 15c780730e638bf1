// An ad's pictures: decoded on the engine's worker and shown on a later frame (the card's and the video
// view's), never shown to a card that is gone, and bounded in number and in the pixels they make together.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "crosspromo/more_game_group.h"
#include "crosspromo/more_game_manager.h"
#include "crosspromo/more_game_view_video.h"
#include "crosspromo/view_fixture.h"
#include "engine/core/worker.h"
#include "engine/platform/screenshot.h"
#include "engine/resources/image_decode.h"
#include "engine/services/files.h"
#include "engine/ui/raw_image.h"
#include "support/test_video.h"

namespace crosspromotest {
namespace {

constexpr const char* kHome = "Moregame_home";
constexpr const char* kCard = "UI/Prefabs/MoreGame";

// Each test builds on the same order of calls: pictures are written to the media folder, Ready
// hands over a record that names them, and only then does Show open the card. Frame finds the
// image the pictures appear on.
class AdPictures : public ViewTest {
public:
    engine::RawImage* Frame(MoreGameView* view) {
        return view->FindComponent<engine::RawImage>("VideoPlayer");
    }
    MoreGameViewNative* Show() { return manager->ShowNativeWithSite(kHome, kCard, canvas); }
    engine::Worker& worker() { return engine::Worker::Of(*engine); }
};

TEST_F(AdPictures, DecodeOnTheWorkerAndShowOnTheFrameAfter) {
    Picture("red", 8, 4);
    Ready(kHome, Record().Image("red"));
    MoreGameViewNative* view = Show();
    ASSERT_NE(view, nullptr);
    engine::RawImage* frame = Frame(view);
    EXPECT_TRUE(view->mTextureSheet.empty()) << "nothing is decoded on the main thread";
    EXPECT_EQ(frame->texture, nullptr);
    EXPECT_GE(worker().pendingCount(), 1u);
    // Waiting here lets the decode finish without a frame being run, so the sheet still being
    // empty afterwards shows that a finished decode alone changes nothing on the card.
    ASSERT_TRUE(worker().WaitUntilIdle(10000));
    EXPECT_TRUE(view->mTextureSheet.empty()) << "the result waits for the main thread's frame";
    Frames(1);
    ASSERT_EQ(view->mTextureSheet.size(), 1u);
    EXPECT_EQ(frame->texture, view->mTextureSheet[0]);
    EXPECT_EQ(frame->texture->width(), 8);
    // The parent's name shows that the frame found sits inside the mask node.
    EXPECT_EQ(frame->node()->parent()->name(), "__RectMask__");
}

TEST_F(AdPictures, ACardClosedBeforeItsPicturesDecodeNeverSeesThem) {
    Picture("red", 8, 4);
    Ready(kHome, Record().Image("red"));
    MoreGameViewNative* view = Show();
    ASSERT_NE(view, nullptr);
    // The weak handle is taken while the card still lives; reading null from it after the frames
    // is how the test knows the card was destroyed rather than merely hidden.
    engine::Weak<MoreGameViewNative> alive(view);
    manager->HideNative();
    Frames(3);
    EXPECT_EQ(alive.get(), nullptr);
    EXPECT_EQ(worker().pendingCount(), 0u);
    EXPECT_TRUE(engine::Files::ReadAll(MediaPath("red.png")).has_value()) << "a good picture stays";
}

// A picture's decode once ran to its end after its card was gone: the exit waited seconds for it after
// the last frame. The decode is stood still on the worker, the card closed (or the game quit, which
// closes every card), and it goes on no further.
TEST_F(AdPictures, AClosedCardOrAQuitEndsThePictureUnderWay) {
    std::string error;
    const std::filesystem::path big = MediaPath("big.png");
    ASSERT_TRUE(engine::SavePng(engine::Texture(2048, 2048, std::vector<uint8_t>()), big.string(), error))
        << error;
    struct Case {
        const char* name;
        std::function<void(AdPictures&)> end;
    };
    const Case cases[] = {
        {"the card closed", [](AdPictures& t) { t.manager->HideNative(); }},
        {"the game quits", [](AdPictures& t) { t.engine->Shutdown(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The quit case shuts the engine down, so each case starts from a restart and adds the UI
        // again before its record is made ready.
        Restart();
        AddUi();
        Ready(kHome, Record().Image("big"));
        // At the decode's second ask, a block of rows in, it waits there for the card to be closed.
        struct Pause {
            // Taken when Pause is made, on the test's own thread. The hook lets that thread pass,
            // since waiting there would block the very thread that has to close the card.
            std::thread::id main = std::this_thread::get_id();
            std::atomic<int> asked{0};
            std::atomic<uint64_t> inflatedThen{0};
            std::promise<void> underWay, closed;
            // Members are initialized in the order they are declared, so this must stay below the
            // promise it takes its future from.
            std::shared_future<void> closedNow = closed.get_future().share();
        };
        // The hook holds its own reference to the pause, so the promises and counters outlive any
        // decode that is still inside it.
        auto pause = std::make_shared<Pause>();
        auto held = engine::image::decodePollSeam.Hold([pause] {
            // The short circuit keeps the main thread out of the count. The first ask returns with
            // asked at 1, the second goes on with 2, and a third would return again, so underWay
            // is set once only; a second set_value would throw.
            if (std::this_thread::get_id() == pause->main || ++pause->asked != 2) return;
            pause->inflatedThen = engine::image::InflatedBytes();
            pause->underWay.set_value();
            pause->closedNow.wait();
        });
        MoreGameViewNative* view = Show();
        // The outcome is kept in a bool rather than asserted here: an early return would leave the
        // worker waiting for a promise nobody sets. If no card opened, the wait is skipped.
        const bool underWay = view && pause->underWay.get_future().wait_for(std::chrono::minutes(1)) ==
                                          std::future_status::ready;
        // The worker still stands in the hook while this runs, and only the next line frees it.
        // Closing and quitting must therefore return without waiting for the decode, or the test
        // would hang here.
        if (underWay) c.end(*this);
        pause->closed.set_value();
        const bool idle = worker().WaitUntilIdle(10000);
        held.Release();
        ASSERT_TRUE(underWay) << "the decode never asked whether to go on";
        ASSERT_TRUE(idle);
        // Some bytes must have been inflated before the close; otherwise the equality that follows
        // would also hold for a decode that never began.
        EXPECT_GT(pause->inflatedThen.load(), 0u);
        EXPECT_EQ(engine::image::InflatedBytes(), pause->inflatedThen.load())
            << "nothing inflated after the close";
        // The second ask, once freed, is the last one: a decode that went on to further rows would
        // have asked a third time.
        EXPECT_EQ(pause->asked.load(), 2);
        Frames(1);
        EXPECT_TRUE(std::filesystem::exists(big)) << "a picture cut short is no broken download";
    }
}

TEST_F(AdPictures, TheVideoViewsIconAndEndingBackgroundDecodeOnTheWorkerAndTakeTheirFrames) {
    ASSERT_TRUE(engine::Files::WriteAll(MediaPath("clip.mp4"), testsupport::TestVideo("pattern.mp4")));
    Picture("icon", 8, 8);
    Picture("end", 6, 4, engine::Color(0, 0, 1, 1));
    Ready("Moregame_video",
          Record(31, 310).Format("RewardVideo").Video("clip").Icon("icon").Ending("end", ".png"));
    manager->ShowRewardVideoWithSite("Moregame_video", [](bool) {});
    MoreGameViewVideo* view = MoreGameViewVideo::Active();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->mAppIcon, nullptr) << "nothing is decoded on the main thread";
    EXPECT_GE(worker().pendingCount(), 1u);
    Frames(1);
    ASSERT_NE(view->mAppIcon, nullptr);
    ASSERT_NE(view->mEndingBackground, nullptr);
    EXPECT_EQ(view->mAppIcon->width(), 8);
    EXPECT_EQ(view->mEndingBackground->width(), 6);
    // The search starts from a given parent because both the floating frame and the ending frame
    // have an image named appicon.
    auto shown = [view](engine::Node* parent, const char* name) {
        return MoreGameView::FindComponent<engine::RawImage>(parent, name)->texture;
    };
    EXPECT_EQ(shown(view->FindAll("FloatFrame"), "appicon"), view->mAppIcon);
    EXPECT_EQ(shown(view->FindAll("EndingFrame"), "appicon"), view->mAppIcon);
    EXPECT_EQ(shown(view->node(), "EndingBG"), view->mEndingBackground);
    view->Close();
}

// An ad may name any number of pictures, and 64 KB of PNG can ask for 64 MiB of pixels: 40 such once
// took 2.66 GB at one display.
TEST_F(AdPictures, AreBoundInNumberAndInThePixelsOneAdMakes) {
    const int side = MoreGameView::kMaxPictureSide;
    std::string error;
    const std::filesystem::path big = MediaPath("big.png");
    ASSERT_TRUE(engine::SavePng(engine::Texture(side, side, std::vector<uint8_t>()), big.string(), error))
        << error;
    const std::string bigBytes = *engine::Files::ReadAll(big);
    ASSERT_LT(bigBytes.size(), 300u * 1024u) << "a file of a few kilobytes";
    struct Case {
        const char* name;
        std::vector<std::string> pictures;  // "big" or "small"
        size_t shown;
        const char* says;
    };
    // A small picture makes 8 * 4 * 4 = 128 bytes of pixels, twelve of them 1536, so this case can
    // only be cut by the number of pictures and not by their pixels.
    const std::vector<std::string> twelve(12, "small");
    const Case cases[] = {
        {"twelve small ones", twelve, MoreGameView::kMaxPictures, "names 12 pictures: the first 8"},
        {"three large ones", {"big", "big", "big"}, 1, "past 64 MiB of pixels: left out"},
        {"a large one after a small one", {"small", "big", "small"}, 2, "past 64 MiB of pixels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        AddUi();
        auto record = Record();
        for (size_t i = 0; i < c.pictures.size(); ++i) {
            // The index makes every name its own, as in big0, big1 and big2, so equal pictures are
            // still separate files and separate entries of the record.
            const std::string name = c.pictures[i] + std::to_string(i);
            if (c.pictures[i] == "big")
                ASSERT_TRUE(engine::Files::WriteAll(MediaPath(name + ".png"), bigBytes));
            else
                Picture(name, 8, 4);
            record.Image(name);
        }
        Ready(kHome, record);
        // The capture must exist before the card is shown, so that a warning logged while the
        // pictures are being chosen is not missed.
        engine::LogCapture log;
        MoreGameViewNative* view = Show();
        ASSERT_NE(view, nullptr);
        Frames(1);
        EXPECT_EQ(view->mTextureSheet.size(), c.shown);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, c.says));
        // Summed from the textures the card really holds, at four bytes a pixel, so the limit is
        // checked on the result and not on what the log says.
        size_t pixels = 0;
        for (const auto& texture : view->mTextureSheet)
            pixels += size_t(texture->width()) * size_t(texture->height()) * 4u;
        EXPECT_LE(pixels, MoreGameView::kMaxPicturePixelBytes);
        for (size_t i = 0; i < c.pictures.size(); ++i)
            EXPECT_TRUE(std::filesystem::exists(MediaPath(c.pictures[i] + std::to_string(i) + ".png")))
                << "a picture left out is kept: it is what the ad sent";
        manager->HideNative();
    }
}

}  // namespace
}  // namespace crosspromotest
