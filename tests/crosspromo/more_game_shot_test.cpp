// The cross-promotion views as a player meets them, drawn by OpenGL and read back: the home page's
// card, the full-screen splash with its countdown, the half-screen splash with the game's icon and
// the rewarded video playing and on its ending page, each showing a generated picture of another game.
// A few pixels are checked; the pictures go to $MC_SCREENSHOT_CARD_OUT, $MC_SCREENSHOT_SPLASH_OUT,
// $MC_SCREENSHOT_SPLASH2_OUT, $MC_SCREENSHOT_SPLASH2_NO_ICON_OUT, $MC_SCREENSHOT_VIDEO_OUT and
// $MC_SCREENSHOT_VIDEO_END_OUT (default moregame_card.png, moregame_splash.png, moregame_splash2.png,
// moregame_splash2_no_icon.png, moregame_video.png and moregame_video_end.png in the working folder) to be
// looked at. On the display when there is one (ctest runs it once more under Xvfb), else SDL's offscreen
// driver.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "crosspromo/more_game_view_native.h"
#include "crosspromo/more_game_view_splash.h"
#include "crosspromo/more_game_view_video.h"
#include "crosspromo/view_fixture.h"
#include "engine/engine_components.h"
#include "engine/platform/screenshot.h"
#include "engine/platform/window.h"
#include "engine/render/gl/gl_backend.h"
#include "engine/render/render_system.h"
#include "engine/resources/resources.h"
#include "engine/services/files.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "support/gl_window.h"
#include "support/test_video.h"
#include "ui/ui_kit_components.h"

namespace crosspromotest {
namespace {

using namespace engine;

// Draws the cross-promotion views through an OpenGL backend and checks the pixels read back
// against the colours of pictures generated in code. SetUp builds resources, renderer and UI on a
// window the suite shares and writes the pictures into the manager's media folder. A test then
// makes a record naming them ready, shows the view, lets Shoot step frames, save a PNG and return
// the pixels, and counts matching colours inside a node's rectangle. Road and Sand are tuned to
// the constants in Scenery, so those must change together. Where no usable context can be made the
// tests skip.
constexpr int kW = 540, kH = 960;

// A sunset over a desert road: what another racing game's picture might look like.
Texture Scenery(int w, int h, float hue) {
    // Four bytes a pixel, red, green, blue and alpha, with row 0 as the top of the picture.
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Positions are fractions of the size, so the same scene comes out at 64x64 for an
            // icon and at 360x640 for a portrait ad.
            const float fy = float(y) / float(h), fx = float(x) / float(w);
            float r, g, b;
            if (fy < 0.55f) {  // sky
                // hue changes nothing but the sky's red: in the top row it is 0.55 for hue 1 and
                // 0.87 for hue 0.2, and the two meet at 0.95 on the horizon. The cross-fade test
                // tells its two pictures apart by this.
                r = 0.95f - 0.4f * (1 - fy / 0.55f) * hue;
                g = 0.45f + 0.25f * fy;
                b = 0.35f + 0.5f * (1 - fy / 0.55f);
                // Measured in pixels rather than fractions, so the sun stays round in a picture
                // that is not square; at 320x200 its radius is 24 pixels.
                const float sun = std::hypot((fx - 0.7f) * float(w), (fy - 0.42f) * float(h));
                if (sun < 0.12f * float(std::min(w, h))) r = 1.f, g = 0.85f, b = 0.4f;
            } else {  // sand, and the road narrowing to the horizon
                r = 0.85f, g = 0.62f, b = 0.35f;
                // Half the road's width as a fraction of the picture's: 0.04 at the horizon,
                // growing to about 0.265 at the bottom edge.
                const float half = 0.04f + 0.5f * (fy - 0.55f);
                if (std::fabs(fx - 0.5f) < half) r = g = b = 0.28f;
                // The centre line is dashed by cutting the height into 40 bands and painting the
                // even ones; the first band under the horizon is number 22, so it is painted.
                if (std::fabs(fx - 0.5f) < half * 0.06f && int(fy * 40) % 2 == 0) r = g = 1.f, b = 0.9f;
            }
            uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            // The clamp keeps the product within a byte, as converting a float outside that range
            // is undefined in C++.
            p[0] = uint8_t(std::clamp(r, 0.f, 1.f) * 255);
            p[1] = uint8_t(std::clamp(g, 0.f, 1.f) * 255);
            p[2] = uint8_t(std::clamp(b, 0.f, 1.f) * 255);
            p[3] = 255;
        }
    return Texture(w, h, std::move(px));
}

// Shares the window across the suite but builds a new engine side for each test, so no view or
// texture handle is carried from one picture to the next.
class MoreGameShot : public ViewTest {
protected:
    static inline Window* window = nullptr;
    // Filled in while the window is made, and printed as the reason when a test skips.
    static inline std::string why;

    static void SetUpTestSuite() {
        window = testsupport::SharedGlWindow(kW, kH, testsupport::GlSurface::DisplayFirst, why);
    }

    void SetUp() override {
        // A skip in SetUp keeps the test body from running, but GoogleTest still calls TearDown,
        // which therefore has to cope with an engine that was not made.
        if (!window) GTEST_SKIP() << "no OpenGL 3.3 context can be made here (" << why << ")";
        ResetTexts();
        CrossPromo::SetUp();
        const char* roots = std::getenv("MC_CONTENT_DIR");
        // The environment variable wins over the path compiled in under the same name, and an
        // empty value counts as unset.
        if (!roots || !*roots) roots = MC_CONTENT_DIR;
        res = &engine->AddSubsystem<Resources>(*engine, Resources::SplitRoots(roots));
        RegisterEngineComponents(*res);
        RegisterUiKitComponents(res->components());
        std::string error;
        // The loader reads res when a texture is asked for, not now, so the backend must not be
        // used after this fixture is gone.
        auto backend =
            MakeGlBackend(error, [this](const std::string& path) { return res->Load<Texture>(path); });
        if (!backend) GTEST_SKIP() << "the context is not usable: " << error;
        rs = &engine->AddSubsystem<RenderSystem>(*engine, std::move(backend));
        ui = &engine->AddSubsystem<UiSystem>(*engine);
        Vec2 size = window->drawableSize();
        // The UI is laid out in the window's drawable pixels, which lets ScreenRect's results be
        // used directly as pixel positions in the picture read back.
        ui->input().SetScreenSize(int(size.x), int(size.y));
        canvas = res->Instantiate("UI/Prefabs/Common/ScreenCanvas");
        ASSERT_TRUE(canvas);
        // The home page's sky behind the card.
        Node* sky = canvas->CreateChild("sky");
        auto* skyRect = sky->AddComponent<RectTransform>();
        // Anchors at opposite corners with a zero size delta stretch the sky over the whole
        // canvas, whatever the window's size.
        skyRect->SetAnchorMin(Vec2(0.f));
        skyRect->SetAnchorMax(Vec2(1.f));
        skyRect->SetSizeDelta(Vec2(0.f));
        sky->AddComponent<Image>()->SetColor(Color(0.32f, 0.58f, 0.86f, 1.f));
        std::string e;
        // The records name these files by their stem, so Image("dunes") goes with dunes.png here;
        // renaming one means renaming the other.
        ASSERT_TRUE(SavePng(Scenery(320, 200, 1.f), (manager->MediaFolder() / "dunes.png").string(), e)) << e;
        ASSERT_TRUE(SavePng(Scenery(320, 200, 0.2f), (manager->MediaFolder() / "dusk.png").string(), e)) << e;
        // Portrait pictures for the full-screen splash, as such an ad would bring.
        ASSERT_TRUE(SavePng(Scenery(360, 640, 1.f), (manager->MediaFolder() / "tall_dunes.png").string(), e))
            << e;
        ASSERT_TRUE(SavePng(Scenery(360, 640, 0.2f), (manager->MediaFolder() / "tall_dusk.png").string(), e))
            << e;
    }
    void TearDown() override {
        // The test is needed because a skip for want of a window happens before CrossPromo::SetUp
        // has run.
        if (engine) engine->Shutdown();
        ViewTest::TearDown();
    }

    // Steps the engine at 60 frames a second, 45 frames being 0.75 s, then saves and returns what
    // was drawn. A failed read gives null, which callers must assert on; a failed save marks the
    // test failed but still returns the picture.
    std::shared_ptr<Texture> Shoot(const char* variable, const char* fallback, int frames = 45) {
        for (int frame = 0; frame < frames; ++frame) {
            // Waiting for background work before each step makes its results arrive at the same
            // frame on a slow machine as on a fast one.
            AwaitWorker();
            engine->Step(1.0 / 60.0);
        }
        auto shot = rs->ReadPixels();
        if (!shot) return nullptr;
        const char* out = std::getenv(variable);
        std::string error;
        EXPECT_TRUE(SavePng(*shot, out && *out ? out : fallback, error)) << error;
        return shot;
    }
    // The half-screen splash of a server ad, as the game shows it.
    MoreGameViewSplash* ShowHalfSplash() {
        // creativeType 2 is what selects the half-screen layout. Both tests of that layout go
        // through here, so the icon is the one thing that differs between them.
        Ready("Moregame_splash", Record(22, 220)
                                     .Format("Splash")
                                     .Image("dusk")
                                     .Set({"adFormatInfo", "creativeType"}, 2)
                                     .Set({"adFormatInfo", "adTitle"}, "Desert Rush")
                                     .Set({"adFormatInfo", "jumpTips"}, "Tap the picture to try it"));
        manager->ShowSplash();
        return MoreGameViewSplash::Active();
    }
    Rect ScreenRect(Node* n) {
        // Corners are taken from the last layout, so it is brought up to date first. Corners 0 and
        // 2 are diagonal opposites, enough for the whole rectangle. The node must exist and have a
        // RectTransform.
        ui->UpdateLayout();
        Vec3 c[4];
        UiSystem::GetWorldCorners(n->GetComponent<RectTransform>(), c);
        return Rect::MinMax(Vec2(c[0]), Vec2(c[2]));
    }
    template <class Fn>
    static int Count(const std::shared_ptr<Texture>& t, const Rect& r, Fn fn) {
        int n = 0;
        // The rectangle is cut to the picture, so a node partly off the screen is counted where it
        // shows and one wholly outside gives 0. Screen y runs upwards while rows run down: in a
        // picture 960 high, y 0 reads row 959.
        for (int y = std::max(0, int(r.y)); y < std::min(t->height(), int(r.yMax())); ++y)
            for (int x = std::max(0, int(r.x)); x < std::min(t->width(), int(r.xMax())); ++x)
                n += fn(t->GetPixel(x, t->height() - 1 - y)) ? 1 : 0;
        return n;
    }
    // The road of the generated picture: dark grey.
    static bool Road(Color c) { return c.r < 0.35f && c.r > 0.2f && std::fabs(c.r - c.b) < 0.05f; }
    // Sand is drawn as 0.85, 0.62, 0.35. The sky just above the horizon falls in the range too,
    // from about 0.44 of the height down, so a count is a little more than the sand itself.
    static bool Sand(Color c) { return c.r > 0.75f && c.g > 0.5f && c.g < 0.72f && c.b < 0.45f; }
};

TEST_F(MoreGameShot, TheHomeCardOverTheSky) {
    Ready("Moregame_home", Record(31, 310)
                               .Image("dunes")
                               .Set({"material", "title"}, "Desert Rush")
                               .Set({"material", "description"}, "Outrun the storm across the dunes."));
    Node* slot = canvas->CreateChild("MoreGameNode");
    auto* slotRect = slot->AddComponent<RectTransform>();
    // Both anchors sit on one point, the middle of the canvas's right edge, so the size delta is
    // the slot's full size and the position is an offset from that point.
    slotRect->SetAnchorMin(Vec2(1.f, 0.5f));
    slotRect->SetAnchorMax(Vec2(1.f, 0.5f));
    slotRect->SetAnchoredPosition(Vec2(-130.f, 120.f));
    slotRect->SetSizeDelta(Vec2(220.f, 290.f));
    MoreGameViewNative* card = manager->ShowNativeWithSite("Moregame_home", "UI/Prefabs/MoreGame", slot);
    ASSERT_NE(card, nullptr);
    auto shot = Shoot("MC_SCREENSHOT_CARD_OUT", "moregame_card.png");
    ASSERT_TRUE(shot);
    const Rect media = ScreenRect(card->FindAll("__RectMask__"));
    // Sand covers about 31% of the generated picture, so a tenth of the frame still passes when
    // FitInside leaves part of the frame empty.
    EXPECT_GT(Count(shot, media, Sand), int(media.width * media.height * 0.1f)) << "the picture in the frame";
    EXPECT_GT(Count(shot, media, Road), 50) << "the picture's road";
    // Nothing of the picture spills out of its frame (FitInside here, so nothing to clip either).
    const Rect whole = ScreenRect(card->node());
    // The strip searched runs from 2 pixels above the frame to the top of the card, the gap
    // keeping the frame's own edge out of the count.
    EXPECT_LT(
        Count(shot, Rect(whole.x, media.yMax() + 2, whole.width, whole.yMax() - media.yMax() - 2), Road), 20);
}

TEST_F(MoreGameShot, TheFullScreenSplashCountingDown) {
    // Two pictures are given so that there is a cross-fade to catch, and the 5 s delay outlasts
    // the 2.33 s of frames this test steps in all.
    Ready("Moregame_splash", Record(21, 210)
                                 .Format("Splash")
                                 .Image("tall_dunes")
                                 .Image("tall_dusk")
                                 .Set({"adFormatInfo", "creativeType"}, 1)
                                 .Set({"adFormatInfo", "aspectRatio"}, "FitOutside")
                                 .Set({"adFormatInfo", "autoCloseDelay"}, 5)
                                 .Set({"adFormatInfo", "closeTips"}, "Skip in {0}s"));
    manager->ShowSplash();
    MoreGameViewSplash* splash = MoreGameViewSplash::Active();
    ASSERT_NE(splash, nullptr);
    // 40 frames stop at 0.67 s, while the first picture still stands alone.
    auto shot = Shoot("MC_SCREENSHOT_SPLASH_OUT", "moregame_splash.png", 40);
    ASSERT_TRUE(shot);
    // FitOutside covers the whole screen with the picture, clipped at its edges.
    EXPECT_GT(Count(shot, Rect(0, 0, float(kW), float(kH)), Sand), kW * kH / 5);
    EXPECT_GT(
        Count(shot, ScreenRect(splash->FindAll("Close")), [](Color c) { return c.r > 0.9f && c.g > 0.9f; }),
        40)
        << "the close button's cross";
    // The packaged cross-fade shader at work: halfway through the fade a spot of sky is between its colour
    // in the first picture and in the second.
    auto sky = [](const std::shared_ptr<Texture>& t) { return t->GetPixel(100, 200).r; };
    const float first = sky(shot);
    for (int frame = 0; frame < 50; ++frame)  // to 1.5 s
        engine->Step(1.0 / 60.0);
    const float half = sky(rs->ReadPixels());
    for (int frame = 0; frame < 50; ++frame)  // past 2 s: the second picture alone
        engine->Step(1.0 / 60.0);
    const float second = sky(rs->ReadPixels());
    // Checked first because the two margins of 0.03 below mean little unless the pictures differ
    // clearly at this spot.
    EXPECT_GT(std::fabs(first - second), 0.1f);
    EXPECT_GT(half, std::min(first, second) + 0.03f);
    EXPECT_LT(half, std::max(first, second) - 0.03f);
}

TEST_F(MoreGameShot, TheHalfScreenSplashWithTheGamesIcon) {
    // Set before the splash is shown, and drawn from the same scene so that Sand can find it in
    // the icon's place.
    manager->appIcon = std::make_shared<Texture>(Scenery(64, 64, 0.5f));
    MoreGameViewSplash* splash = ShowHalfSplash();
    ASSERT_NE(splash, nullptr);
    auto shot = Shoot("MC_SCREENSHOT_SPLASH2_OUT", "moregame_splash2.png");
    ASSERT_TRUE(shot);
    const Rect media = ScreenRect(splash->FindAll("__RectMask__"));
    EXPECT_GT(Count(shot, media, Road), 100) << "the picture";
    EXPECT_GT(Count(shot, ScreenRect(splash->FindAll("appicon")), Sand), 100) << "the game's icon";
    EXPECT_GT(Count(shot, ScreenRect(splash->FindAll("Continue")),
                    [](Color c) { return c.r > 0.85f && c.g > 0.4f && c.g < 0.8f && c.b < 0.35f; }),
              1000)
        << "the orange continue button";
}

// The desktop has no icon of the game's to give: no empty plate where it would be, and the name alone in the
// middle of its row.
TEST_F(MoreGameShot, TheHalfScreenSplashWithoutAnIconShowsTheNameAloneInTheMiddle) {
    manager->appIcon = nullptr;
    MoreGameViewSplash* splash = ShowHalfSplash();
    ASSERT_NE(splash, nullptr);
    auto shot = Shoot("MC_SCREENSHOT_SPLASH2_NO_ICON_OUT", "moregame_splash2_no_icon.png");
    ASSERT_TRUE(shot);
    const Rect panel = ScreenRect(splash->FindAll("panel"));
    // The icon's node keeps its rectangle even when nothing is drawn there, which is what lets the
    // test look at the empty place.
    const Rect icon = ScreenRect(splash->FindAll("appicon"));
    // The panel's own colour just left of where the plate was, against every pixel where it was.
    const Color ground = shot->GetPixel(int(icon.x) - 12, shot->height() - 1 - int(icon.center().y));
    EXPECT_EQ(Count(shot, icon,
                    [&](Color c) {
                        // The three channel differences are summed, so a faint plate that is
                        // slightly off in each channel is caught as well as one far off in a
                        // single channel.
                        return std::fabs(c.r - ground.r) + std::fabs(c.g - ground.g) +
                                   std::fabs(c.b - ground.b) >
                               0.08f;
                    }),
              0)
        << "no plate";
    const Rect row = ScreenRect(splash->FindAll("appname"));
    // These start values are the wrong way round on purpose: if no pixel matches, right - left is
    // -541 and the width check fails.
    int left = kW, right = -1;
    // Rows are limited to the name's own, but columns run across the whole panel, so the letters
    // are measured where they were drawn and not where the label's box lies.
    for (int y = int(row.y); y < int(row.yMax()); ++y)
        for (int x = int(panel.x); x < int(panel.xMax()); ++x)
            if (const Color c = shot->GetPixel(x, shot->height() - 1 - y);
                c.r > 0.9f && c.g > 0.7f && c.b < 0.5f)
                left = std::min(left, x), right = std::max(right, x);
    ASSERT_GT(right - left, 60) << "the name";
    EXPECT_NEAR((left + right) * 0.5f, panel.center().x, 4.f) << "in the middle";
}

class MoreGameVideoShot : public MoreGameShot {
protected:
    MoreGameViewVideo* ShowVideo() {
        std::string e;
        // EXPECT rather than ASSERT, since GoogleTest's fatal checks need a function returning
        // void; callers check the returned view instead.
        EXPECT_TRUE(SavePng(Scenery(96, 96, 0.6f), (manager->MediaFolder() / "rush_icon.png").string(), e))
            << e;
        EXPECT_TRUE(engine::Files::WriteAll(manager->MediaFolder() / "rush.mp4",
                                            testsupport::TestVideo("pattern.mp4")));
        // The delays fit the moment of the shot: with cardDelay 0 the card is up by 0.75 s, while
        // the 15 s reward countdown still has text to show.
        Ready("Moregame_video",
              Record(41, 410)
                  .Format("RewardVideo")
                  .Video("rush")
                  .Icon("rush_icon")
                  .Ending("tall_dusk", ".png")
                  .Set({"targetType"}, "Downloadable_App")
                  .Set({"url"}, server.MediaUrl("rush.apk"))
                  .Set({"material", "title"}, "Desert Rush")
                  .Set({"material", "description"}, "Outrun the storm across the dunes.")
                  .Set({"material", "buttonText"},
                       {{"initial", "Download"}, {"downloading", "Downloading"}, {"completed", "Install"}})
                  .Set({"material", "ending", "star"}, 4.5)
                  .Set({"material", "ending", "comments"}, "\"The best sand racer on the phone.\"")
                  .Set({"adFormatInfo", "duration"}, 30)
                  .Set({"adFormatInfo", "rewardDelay"}, 15)
                  .Set({"adFormatInfo", "closableDelay"}, 5)
                  .Set({"adFormatInfo", "cardDelay"}, 0)
                  .Set({"adFormatInfo", "closeTips"}, "Reward in {0}s"));
        manager->ShowRewardVideo([](bool) {});
        return MoreGameViewVideo::Active();
    }
    static bool Black(Color c) { return c.r < 0.05f && c.g < 0.05f && c.b < 0.05f; }
    static bool Gold(Color c) { return c.r > 0.9f && c.g > 0.55f && c.b < 0.4f; }
};

TEST_F(MoreGameVideoShot, TheRewardedVideoPlayingWithItsCardRisen) {
    MoreGameViewVideo* view = ShowVideo();
    ASSERT_NE(view, nullptr);
    auto shot = Shoot("MC_SCREENSHOT_VIDEO_OUT", "moregame_video.png");
    ASSERT_TRUE(shot);
    const Rect frame = ScreenRect(view->FindAll("VideoPlayer"));
    // The video's first second: a red block at its left, a yellow one at its right, on dark blue.
    auto near = [](Color want) {
        return [want](Color c) {
            return std::abs(c.r - want.r) < 0.12f && std::abs(c.g - want.g) < 0.12f &&
                   std::abs(c.b - want.b) < 0.12f;
        };
    };
    // A 32x32 block in a 160x96 picture is one fifteenth of its area; the checks ask for half of
    // that for each block.
    const float blocks = frame.width * frame.height * (32.f * 32.f) / (160.f * 96.f);
    EXPECT_GT(Count(shot, frame, near(Color(220 / 255.f, 40 / 255.f, 40 / 255.f))), int(blocks * 0.5f))
        << "the decoded picture: its red block";
    EXPECT_GT(Count(shot, frame, near(Color(230 / 255.f, 210 / 255.f, 40 / 255.f))), int(blocks * 0.5f))
        << "and its yellow block";
    EXPECT_GT(Count(shot, frame, near(Color(20 / 255.f, 30 / 255.f, 90 / 255.f))),
              int(frame.width * frame.height * 0.3f))
        << "on its ground";
    // The inner search finds the floating card and the outer one looks for the icon beneath it, so
    // an icon elsewhere in the view cannot satisfy the check.
    EXPECT_GT(Count(shot, ScreenRect(view->FindAll(view->FindAll("FloatFrame"), "appicon")), Sand), 100)
        << "the app's icon on the risen card";
    EXPECT_GT(Count(shot, ScreenRect(view->FindAll("IndicateText")),
                    [](Color c) { return c.r > 0.9f && c.b > 0.9f; }),
              30)
        << "the countdown's text";
}

TEST_F(MoreGameVideoShot, TheEndingPageWithTheRatingAndTheDownloadButton) {
    MoreGameViewVideo* view = ShowVideo();
    ASSERT_NE(view, nullptr);
    // One frame of the playing state runs before the switch, so the ending page is reached from a
    // started view.
    engine->Step(1.0 / 60.0);
    view->Switch2Ending();
    // 90 frames, 1.5 s, give the ending page twice the usual time to settle.
    auto shot = Shoot("MC_SCREENSHOT_VIDEO_END_OUT", "moregame_video_end.png", 90);
    ASSERT_TRUE(shot);
    EXPECT_GT(Count(shot, Rect(0, 0, float(kW), float(kH)), Sand), 2000) << "the ending background";
    EXPECT_GT(Count(shot, ScreenRect(view->FindAll("stars")), Gold), 1500) << "four and a half stars";
    EXPECT_GT(
        Count(shot, ScreenRect(view->FindAll("Close")), [](Color c) { return c.r > 0.9f && c.g > 0.9f; }), 40)
        << "the close button";
}

}  // namespace
}  // namespace crosspromotest
