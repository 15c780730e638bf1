// The native card and the media it plays: what a display changes, what a scene change and a refused
// show leave behind, how pictures fit and are clipped, the slide show on unscaled time, the video's
// frame, and pictures that must never reach the decoder or the frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "crosspromo/more_game_group.h"
#include "crosspromo/more_game_manager.h"
#include "crosspromo/more_game_view_video.h"
#include "crosspromo/view_fixture.h"
#include "engine/core/scene.h"
#include "engine/render/render_frame.h"
#include "engine/render/render_texture.h"
#include "engine/resources/material.h"
#include "engine/services/files.h"
#include "engine/ui/button.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/text.h"
#include "engine/video/video_player.h"
#include "support/mp4_file.h"
#include "support/test_video.h"

namespace crosspromotest {
namespace {

namespace fs = std::filesystem;
using engine::Vec2;
using testsupport::CrossPromoServer;

// The site most tests here fill and show from. Tests that need a second ad at the same time use
// another site name beside it, such as "Moregame_other", so that the two groups do not share a
// cache entry or a state.
constexpr const char* kHome = "Moregame_home";
constexpr const char* kCard = "UI/Prefabs/MoreGame";

// A test usually makes a group ready, shows it, runs some frames, then looks at the view, the
// group's state, the cache and the requests the server got. The lookups go by node name, so they
// hold only for layouts that use the names "VideoPlayer", "Title" and "Description".
class NativeCard : public ViewTest {
public:
    engine::RawImage* Frame(MoreGameView* view) {
        return view->FindComponent<engine::RawImage>("VideoPlayer");
    }
    engine::Text* Label(MoreGameView* view, const char* name) {
        return view->FindComponent<engine::Text>(name);
    }
    // Shown, and a frame on, where its pictures (decoded on the worker) are in place.
    MoreGameViewNative* Show(const char* path = kCard) {
        // A refused show gives null here, and the frame is run all the same. Callers must
        // therefore check the result before they pass it to Frame or Label, which use the view at
        // once. The frame also means that whatever a refusal destroys late has had a chance to go.
        MoreGameViewNative* view = manager->ShowNativeWithSite(kHome, path, canvas);
        Frames(1);
        return view;
    }
};

TEST_F(NativeCard, ADisplayShowsTheTextsReportsOnceAndMutesNothingAndASceneChangeReleasesTheGroup) {
    // Site 31 and ad 310 are picked so that the two ids differ: the report checked below must
    // carry 31 as "siteId" and 310 as "adId", and a swap of the two would show.
    MoreGameGroup* group = Ready(kHome, Record(31, 310));
    ASSERT_TRUE(Cache().contains(kHome));
    MoreGameViewNative* view = Show();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(MoreGameViewNative::Active(), view);
    EXPECT_EQ(view->node()->parent(), canvas);
    EXPECT_EQ(view->moreGameGroup(), group);
    EXPECT_EQ(group->state(), MoreGameState::Displaying);
    EXPECT_FALSE(Cache().contains(kHome)) << "a group on screen is not cached";
    EXPECT_EQ(Label(view, "Title")->text(), "Rival Roads");
    EXPECT_EQ(Label(view, "Description")->text(), "Race the desert.");
    EXPECT_EQ(Frame(view)->texture, nullptr) << "no media: the frame shows no texture";
    EXPECT_EQ(Frame(view)->color(), engine::Color::White());
    // The wait ends with the first report. The ten frames after it give a second one time to
    // arrive, so the size check proves that the display is reported once and not again on later
    // frames.
    ASSERT_TRUE(ReportsReach("display", 1));
    Frames(10);
    const auto display = server.RequestsTo("/api/sdk/v5/display");
    ASSERT_EQ(display.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(display[0].body)["siteId"], 31);
    EXPECT_EQ(nlohmann::json::parse(display[0].body)["adId"], 310);
    EXPECT_TRUE(fullScreen.empty()) << "a card hides no banner";
    EXPECT_EQ(listenerVolume(), 1.f);
    // The group is on screen and no longer cached at this point, and a card is up, so this second
    // show of the same site must give null without disturbing the first card.
    EXPECT_EQ(manager->ShowNativeWithSite(kHome, kCard, canvas), nullptr) << "one card at a time";

    // The home page goes with its scene: the group is free again and nothing reports a close.
    engine::Weak<MoreGameViewNative> weak(view);
    engine->scenes().RegisterScene("GameScene", [](engine::Scene&) { return true; });
    engine->scenes().LoadScene("GameScene");
    Frames(2);
    EXPECT_FALSE(weak);
    EXPECT_EQ(MoreGameViewNative::Active(), nullptr);
    // Two states are accepted because the released group starts its next request by itself:
    // whether it still waits or is already processing depends on how far the two frames took it.
    EXPECT_TRUE(group->state() == MoreGameState::Waiting || group->state() == MoreGameState::Processing)
        << "released, and fetching the next ad";
    EXPECT_TRUE(events.empty());
    Frames(10);
    EXPECT_EQ(Reports("click"), 0u);
}

// The server's title and description are shown as written: markup in them is text, so a size tag
// cannot blow a label up to a huge raster.
TEST_F(NativeCard, MarkupInTheServersTextsIsShownAsWritten) {
    auto record = Record(31, 310);
    // The size tag would ask for letters 6000 units high if it were obeyed. The bold tag covers
    // the description too, since both labels are set from server text and each needs rich text
    // turned off.
    record.Set({"material", "title"}, "<size=6000>W</size>").Set({"material", "description"}, "<b>bold</b>");
    Ready(kHome, record);
    MoreGameViewNative* view = Show();
    ASSERT_NE(view, nullptr);
    for (const char* name : {"Title", "Description"}) {
        SCOPED_TRACE(name);
        engine::Text* label = Label(view, name);
        EXPECT_FALSE(label->richText);
        // The bound only has to tell two outcomes apart: a label at its own font size stays well
        // under 200, while one that follows the tag would be in the thousands.
        EXPECT_LT(label->preferredHeight(), 200.f);
    }
    EXPECT_EQ(Label(view, "Title")->text(), "<size=6000>W</size>");
}

TEST_F(NativeCard, RefusedShowsLeaveNothingBehind) {
    // This layout has the button on its root but no "VideoPlayer" child. The next one is the
    // reverse: the frame is there and the root has no button. A card needs both, so each layout
    // fails for one reason alone.
    content.Write(
        "Prefabs/Broken/NoFrame.prefab",
        R"({"rect": {}, "components": [{"type": "Button"}], "children": [{"name": "Title", "rect": {}}]})");
    content.Write(
        "Prefabs/Broken/NoButton.prefab",
        R"({"rect": {}, "children": [{"name": "VideoPlayer", "rect": {}, "components": [{"type": "RawImage"}]}]})");
    struct Case {
        const char* name;
        bool ready;
        bool cardShown;
        const char* path;
        bool errorLine;
    };
    // The first two cases are ordinary refusals, which a game may meet at any time, and they log
    // no error. The last three are mistakes in the game's own layouts, and each must log one error
    // under the "moregame" tag.
    const Case cases[] = {
        {"nothing ready", false, false, kCard, false},
        {"a card on screen", true, true, kCard, false},
        {"no layout at the path", true, false, "Prefabs/Nowhere", true},
        {"a layout without the frame", true, false, "Prefabs/Broken/NoFrame", true},
        {"a layout without its button", true, false, "Prefabs/Broken/NoButton", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        AddUi();
        MoreGameGroup* group = c.ready ? Ready(kHome, Record()) : nullptr;
        if (c.cardShown) {
            // The card already up belongs to another site, so the group under test is still ready
            // when its show is refused. The refusal then comes from the card on screen and not
            // from the state of the group.
            Ready("Moregame_other", Record(12, 120));
            ASSERT_NE(manager->ShowNativeWithSite("Moregame_other", kCard, canvas), nullptr);
        }
        // Counted after the other card is up, so that card is part of the number. A layout that
        // was instantiated and then found unfit must be gone from the parent again, or the count
        // would be one higher.
        const size_t children = canvas->childCount();
        engine::LogCapture log;
        EXPECT_EQ(Show(c.path), nullptr);
        // Show has already run one frame. This second one lets a delayed destruction finish before
        // the children are counted.
        Frames(1);
        size_t errors = 0;
        for (const auto& line : log.records())
            errors += line.level == engine::LogLevel::Error && line.tag == "moregame";
        EXPECT_EQ(errors, c.errorLine ? 1u : 0u);
        EXPECT_EQ(canvas->childCount(), children) << "nothing made is left under the parent";
        if (group) {
            // A refusal must not use up the ad. If the group had been moved to Displaying first
            // and not put back, the site could not show it again.
            EXPECT_EQ(group->state(), MoreGameState::Completed) << "the ad waits for the next show";
        }
        if (!c.cardShown) {
            EXPECT_EQ(MoreGameViewNative::Active(), nullptr);
        }

        // In a node of the caller's: the node is hidden when no card comes.
        if (c.path == std::string(kCard)) {
            engine::Node* slot = canvas->CreateChild("slot");
            EXPECT_EQ(manager->ShowNativeInNode(kHome, slot), nullptr);
            EXPECT_FALSE(slot->activeSelf());
            EXPECT_EQ(slot->GetComponent<MoreGameViewNative>(), nullptr);
        }
    }
}

TEST_F(NativeCard, InItsOwnNodeTheCardShowsThereAndHideNativeClosesIt) {
    MoreGameGroup* group = Ready(kHome, Record());
    engine::Node* slot = canvas->CreateChild("slot");
    // The slot starts hidden, so its being active after the show is the show's own work: a game
    // can keep the place empty until an ad is there.
    slot->SetActive(false);
    slot->AddComponent<engine::RectTransform>()->SetSizeDelta(Vec2(200, 100));
    // The smallest layout a card accepts: a button on the node itself and a child named
    // "VideoPlayer" with a raw image. There is no title or description, so the texts are optional
    // while these two parts are not.
    slot->AddComponent<engine::Button>();
    slot->CreateChild("VideoPlayer")->AddComponent<engine::RectTransform>();
    slot->Find("VideoPlayer")->AddComponent<engine::RawImage>();
    MoreGameViewNative* view = manager->ShowNativeInNode(kHome, slot);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(slot->activeSelf());
    EXPECT_EQ(view->node(), slot);
    EXPECT_EQ(group->state(), MoreGameState::Displaying);
    manager->HideNative();
    EXPECT_EQ(MoreGameViewNative::Active(), nullptr);
    // No frame runs between the close and this check, so the state must already be Waiting when
    // HideNative returns. Tests that run a frame first have to accept Processing as well.
    EXPECT_EQ(group->state(), MoreGameState::Waiting);
    // A close through HideNative is reported, unlike the loss of the card in a scene change. The
    // repeat call below must not add a second event.
    EXPECT_EQ(events, std::vector<std::string>{"onClosed"});
    EXPECT_TRUE(fullScreen.empty());
    manager->HideNative();  // nothing shown: nothing happens
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(NativeCard, ACardUnderAnInactiveParentHoldsTheSlotAndHideNativeClosesIt) {
    MoreGameGroup* group = Ready(kHome, Record());
    engine::Node* hidden = canvas->CreateChild("hidden");
    hidden->AddComponent<engine::RectTransform>();
    // The parent is switched off before the show, so the card is never active in the hierarchy.
    // Neither holding the one card slot nor being found by HideNative may depend on the card being
    // active.
    hidden->SetActive(false);
    MoreGameViewNative* view = manager->ShowNativeWithSite(kHome, kCard, hidden);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->node()->activeInHierarchy());
    EXPECT_EQ(MoreGameViewNative::Active(), view);
    EXPECT_EQ(manager->ShowNativeWithSite(kHome, kCard, canvas), nullptr) << "one card at a time";
    engine::Weak<MoreGameViewNative> weak(view);
    manager->HideNative();
    Frames(1);
    EXPECT_FALSE(weak) << "the hidden card is reached and goes";
    EXPECT_EQ(MoreGameViewNative::Active(), nullptr);
    EXPECT_TRUE(group->state() == MoreGameState::Waiting || group->state() == MoreGameState::Processing);
    EXPECT_EQ(events, std::vector<std::string>{"onClosed"});
}

TEST_F(NativeCard, PicturesFitTheFrameOrCoverItAndAreClippedToItsFirstExtent) {
    // The picture is scaled by one factor for both sides. A 400 x 400 picture in a 200 x 100 box
    // has the ratios 0.5 and 0.25: fitting inside takes the smaller and gives 100 x 100, covering
    // takes the larger and gives 200 x 200. With a side of 0 there is no ratio, and the box's own
    // size is the answer.
    EXPECT_EQ(MoreGameView::FitSize(Vec2(200, 100), 400, 400, false), Vec2(100, 100));
    EXPECT_EQ(MoreGameView::FitSize(Vec2(200, 100), 400, 400, true), Vec2(200, 200));
    EXPECT_EQ(MoreGameView::FitSize(Vec2(200, 100), 0, 400, true), Vec2(200, 100)) << "no division by 0";

    struct Case {
        const char* aspectRatio;  // none: no "adFormatInfo" at all
        int w, h;
        Vec2 size;  // in the card's 196 x 124 frame
    };
    // For 98 x 31 in 196 x 124 the ratios are 2 and 4, so it becomes 196 x 62 inside and 392 x 124
    // outside. For 31 x 98 covering takes 196 / 31, about 6.32, and the height grows to about
    // 619.6. The lower-case name works like the other. "Stretch" is treated as fitting inside: 31
    // x 62 doubles to 62 x 124 and is not distorted.
    const Case cases[] = {
        {nullptr, 98, 31, {196, 62}},       {"FitInside", 98, 31, {196, 62}},
        {"fitoutside", 98, 31, {392, 124}}, {"FitOutside", 31, 98, {196, 619.6f}},
        {"Stretch", 31, 62, {62, 124}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aspectRatio ? c.aspectRatio : "no format info");
        Restart();
        AddUi();
        Picture("pic", c.w, c.h);
        auto record = Record();
        record.Image("pic");
        if (c.aspectRatio) record.Set({"adFormatInfo", "aspectRatio"}, c.aspectRatio);
        Ready(kHome, record);
        MoreGameViewNative* view = Show();
        ASSERT_NE(view, nullptr);
        engine::RawImage* frame = Frame(view);
        ASSERT_NE(frame->texture, nullptr);
        EXPECT_EQ(frame->texture->width(), c.w);
        EXPECT_EQ(frame->material, nullptr) << "one picture stands still";
        // A covering picture is larger than the frame, so the frame is put under a mask node that
        // keeps the first extent of 196 x 124 and cuts off the rest. The frame itself is then free
        // to take the picture's size.
        engine::Node* mask = frame->node()->parent();
        ASSERT_EQ(mask->name(), "__RectMask__");
        EXPECT_NE(mask->GetComponent<engine::RectMask>(), nullptr);
        EXPECT_EQ(mask->GetComponent<engine::RectTransform>()->sizeDelta(), Vec2(196, 124));
        // The mask must take over the frame's index among its siblings, since that order decides
        // what is drawn on top: at index 0 it would lie behind the backing, at a later one it
        // could cover other parts of the card.
        EXPECT_EQ(mask->siblingIndex(), 1) << "the frame's place, after its backing";
        auto* rect = frame->rectTransform();
        EXPECT_NEAR(rect->sizeDelta().x, c.size.x, 0.05f);
        EXPECT_NEAR(rect->sizeDelta().y, c.size.y, 0.05f);
        EXPECT_EQ(rect->anchoredPosition(), Vec2(0.f));
        // The screen centres are only meaningful after a layout pass, because the frame has just
        // been moved under a new parent and resized.
        ui->UpdateLayout();
        EXPECT_EQ(ScreenCentre(mask), ScreenCentre(view->FindAll("frameBg"))) << "where the frame was";
    }
}

TEST_F(NativeCard, TwoPicturesCrossFadeEveryTwoSecondsOnUnscaledTimeAndGoWithTheCard) {
    // The second round runs with game time stopped. A slide show that followed scaled time would
    // pass the first round and stand still in this one.
    for (float timeScale : {1.f, 0.f}) {
        SCOPED_TRACE(timeScale);
        Restart();
        AddUi();
        Picture("red", 8, 8, engine::Color(1, 0, 0, 1));
        Picture("blue", 8, 8, engine::Color(0, 0, 1, 1));
        Ready(kHome, Record().Image("red").Image("blue"));
        // Set after the group is ready and before the card is shown, so the slide show starts
        // under the scale being tested.
        engine->time().SetTimeScale(timeScale);
        MoreGameViewNative* view = Show();
        ASSERT_NE(view, nullptr);
        engine::RawImage* frame = Frame(view);
        ASSERT_EQ(view->mTextureSheet.size(), 2u);
        const auto red = view->mTextureSheet[0], blue = view->mTextureSheet[1];
        // The test keeps its own reference to the material. It is needed to compare the draw
        // command later, and at the end it must be the last one left.
        const auto material = view->mMultiTexMaterial;
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(frame->material, material);
        EXPECT_EQ(material->shader(), "ZP/UI/MultiTex");
        // Steps of 0.05 s can overshoot the wanted time by up to one step, and the slide show
        // began a frame before the start was read. The moments below therefore keep clear of the
        // changes, and the fades are checked as ranges.
        auto at = [&](double seconds) {
            while (engine->time().unscaledTime() < seconds)
                engine->Step(0.05);
        };
        const double start = engine->time().unscaledTime();
        struct Moment {
            double t;
            bool mainRed;
            float fadeMin, fadeMax;
        };
        // 1 s still, 1 s cross-fade, then the other picture, the last back to the first.
        for (const Moment m :
             {Moment{0.9, true, 0.f, 0.f}, Moment{1.5, true, 0.4f, 0.6f}, Moment{2.1, false, 0.f, 0.f},
              Moment{3.5, false, 0.4f, 0.6f}, Moment{4.1, true, 0.f, 0.f}, Moment{6.1, false, 0.f, 0.f}}) {
            at(start + m.t);
            SCOPED_TRACE(m.t);
            EXPECT_EQ(frame->texture, m.mainRed ? red : blue);
            EXPECT_EQ(material->GetTexture("_SecondTex"), m.mainRed ? blue : red);
            const float fade = material->GetFloat("_SecondTexFade", -1.f);
            EXPECT_GE(fade, m.fadeMin);
            EXPECT_LE(fade, m.fadeMax);
        }
        // The slide show's command goes to the renderer with its material and the packaged shader.
        {
            // The frame lives in its own block so that the commands it collected are gone before
            // the material's references are counted at the end.
            engine::RenderFrame drawn;
            rs->BuildFrame(drawn);
            bool found = false;
            for (const auto& cmd : drawn.ui.commands)
                if (cmd.material == material) {
                    found = true;
                    ASSERT_NE(cmd.shader, nullptr);
                    EXPECT_EQ(cmd.shader->name, "ZP/UI/MultiTex");
                    EXPECT_FALSE(cmd.shader->builtin) << "the packaged file";
                }
            EXPECT_TRUE(found);
        }
        // The view can still be read right after this call, because its node goes with a later
        // frame. The textures and the material are dropped at once, so both checks stand before
        // the next frame is run.
        manager->HideNative();
        EXPECT_TRUE(view->mTextureSheet.empty());
        EXPECT_EQ(view->mMultiTexMaterial, nullptr);
        Frames(1);
        // After the frame with the raw image is destroyed, the test's own reference should be the
        // only one. A running fade that still held the material would make the count higher.
        EXPECT_EQ(material.use_count(), 1) << "no tween keeps the material after the card";
    }
}

TEST_F(NativeCard, AVideoPlaysLoopingIntoATemporaryTextureThatGoesWithTheCard) {
    // The clip is put in place under the name the record gives it before the group is made ready,
    // so the player gets a local file path as its url.
    ASSERT_TRUE(engine::Files::WriteAll(MediaPath("clip.mp4"), testsupport::TestVideo("pattern.mp4")));
    Ready(kHome, Record().Video("clip").Set({"adFormatInfo", "aspectRatio"}, "FitOutside"));
    MoreGameViewNative* view = Show();
    ASSERT_NE(view, nullptr);
    engine::RawImage* frame = Frame(view);
    engine::VideoPlayer* player = view->videoPlayer();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(view->mVideoRT, nullptr);
    EXPECT_EQ(frame->texture, view->mVideoRT);
    // The render texture has the size of the frame, 196 x 124, and not that of the clip. Fitting
    // the clip into it is left to the player, which is why the ad's aspect ratio is passed on to
    // it.
    EXPECT_EQ(view->mVideoRT->width(), 196);
    EXPECT_EQ(view->mVideoRT->height(), 124);
    EXPECT_EQ(player->targetTexture, view->mVideoRT);
    EXPECT_EQ(player->url, MediaPath("clip.mp4").string());
    EXPECT_TRUE(player->isLooping);
    EXPECT_EQ(player->aspectRatio, engine::VideoAspectRatio::FitOutside);
    EXPECT_EQ(rs->temporaryInUse(), 1u);
    Frames(3);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(player->length(), 2.0);
    // It loops on unscaled time, past its length.
    engine->time().SetTimeScale(0.f);
    // Five seconds are two and a half times the clip's length of 2 s, so a player that stopped at
    // the end would have done so by now. With game time at 0 it also shows that playing does not
    // hang on scaled time.
    Seconds(5);
    EXPECT_TRUE(player->isPlaying());
    manager->HideNative();
    // Temporary textures are counted by the renderer. The count was 1 while the card was up and
    // must be 0 as soon as the card is hidden, without waiting for a frame.
    EXPECT_EQ(rs->temporaryInUse(), 0u) << "the render texture is given back";
}

TEST_F(NativeCard, PicturesAreReadByWhatTheyAreNotByTheirName) {
    // The result is used without a check, so the file has to exist: the picture is made first and
    // its bytes are read after that.
    auto bytesOf = [this](const std::string& file) { return *engine::Files::ReadAll(MediaPath(file)); };
    Picture("source", 8, 4);
    const std::string png = bytesOf("source.png");
    struct Case {
        const char* name;
        std::string file, extension, bytes;
        size_t shown;
        bool kept;
    };
    const std::string webp = "RIFF\x40\0\0\0WEBPVP8 " + std::string(60, '\x11');
    // The first three cases hold the same PNG bytes under different names and must show. The last
    // two are refused for their content: a GIF named .png gets no further than one with its own
    // name would.
    const Case cases[] = {
        {"a PNG served as .jpg", "as_jpg", ".jpg", png, 1, true},
        {"an address without an extension", "bare", "", png, 1, true},
        {"a PNG served as .webp", "as_webp", ".webp", png, 1, true},
        {"a WebP the game does not read", "real_webp", ".webp", webp, 0, true},
        {"a GIF served as .png", "gif_as_png", ".png", "GIF89a" + std::string(40, '\x01'), 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        AddUi();
        const std::string file = c.file + c.extension;
        // Written again for each case before the group asks for its media, so the name in the
        // record and the bytes on disk are exactly those of the table.
        ASSERT_TRUE(engine::Files::WriteAll(MediaPath(file), c.bytes));
        Ready(kHome, Record().Image(c.file, c.extension));
        engine::LogCapture log;
        MoreGameViewNative* view = Show();
        if (c.shown) {
            ASSERT_NE(view, nullptr);
            ASSERT_EQ(view->mTextureSheet.size(), c.shown);
            EXPECT_EQ(view->mTextureSheet[0]->width(), 8);
        } else {
            // Nothing the card could show: no empty card.
            EXPECT_EQ(view, nullptr);
            // Two warnings belong to a refusal here: one about the picture that could not be used,
            // and one that the ad as a whole is not shown because no picture was left.
            EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "neither a PNG nor a JPEG"));
            EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "the ad is not shown"));
        }
        EXPECT_EQ(fs::exists(MediaPath(file)), c.kept)
            << "a file that is what it is stays, so it is not fetched again";
        manager->HideNative();
        // Shown again, a refused picture is not told about again.
        Restart();
        AddUi();
        // A fresh capture, so the warnings of the first show are not counted. The file is still in
        // place from before, and the picture must be remembered as refused across the restart for
        // the log to stay quiet.
        engine::LogCapture again;
        Ready(kHome, Record().Image(c.file, c.extension));
        EXPECT_EQ(Show() != nullptr, c.shown > 0);
        EXPECT_FALSE(again.Contains("neither a PNG nor a JPEG"));
        EXPECT_FALSE(again.Contains("the ad is not shown"));
        manager->HideNative();
    }
}

// An ad whose pictures are all of a format the game does not read has nothing to show: every show
// operation refuses it as it refuses an ad that is not ready (the callback at once, nothing reported as
// seen), and the site lets it go as if it had been shown: out of the cache, and its next ad fetched and
// shown. One readable picture among them is enough.
TEST_F(NativeCard, AnAdWhosePicturesAreAllUnreadableIsNotShownByAnyViewAndTheNextAdIs) {
    const std::string webp = "RIFF\x40\0\0\0WEBPVP8 " + std::string(60, '\x11');
    const std::string gif = "GIF89a" + std::string(40, '\x01');
    int displays = 0;
    // The manager's restart clears the views' events.
    auto restart = [&] {
        Restart();
        AddUi();
        // Subscribed again after each restart, because the restart has removed the earlier
        // subscription. For the same reason a display is counted once and not once per round.
        MoreGameView::onDisplay.Subscribe([&](MoreGameGroup*) { ++displays; }, this);
    };
    struct Case {
        const char* name;
        const char* format;
        std::function<bool()> show;  // shown
    };
    // Counts the callbacks of the splash, the rewarded video and the interstitial. The card shows
    // take no callback, so for them it stays at 0.
    int calledBack = 0;
    auto close = [] {
        if (MoreGameViewSplash* splash = MoreGameViewSplash::Active()) splash->Close();
        if (MoreGameViewVideo* video = MoreGameViewVideo::Active()) video->Close();
    };
    const Case cases[] = {
        {"the card", "Native", [&] { return Show() != nullptr; }},
        {"the card in its node", "Native",
         [&] {
             engine::Node* slot = canvas->CreateChild("slot");
             slot->AddComponent<engine::RectTransform>()->SetSizeDelta(Vec2(200, 100));
             slot->AddComponent<engine::Button>();
             slot->CreateChild("VideoPlayer")->AddComponent<engine::RectTransform>();
             slot->Find("VideoPlayer")->AddComponent<engine::RawImage>();
             return manager->ShowNativeInNode(kHome, slot) != nullptr;
         }},
        {"the splash", "Splash",
         [&] {
             manager->ShowSplashWithSite(kHome, [&] { ++calledBack; });
             return MoreGameViewSplash::Active() != nullptr;
         }},
        {"the rewarded video", "RewardVideo",
         [&] {
             manager->ShowRewardVideoWithSite(kHome, [&](bool) { ++calledBack; });
             return MoreGameViewVideo::Active() != nullptr;
         }},
        {"the interstitial", "Interstitial",
         [&] {
             manager->ShowInterstitialWithSite(kHome, [&] { ++calledBack; });
             return MoreGameViewVideo::Active() != nullptr;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        ASSERT_TRUE(engine::Files::WriteAll(MediaPath("a.webp"), webp));
        ASSERT_TRUE(engine::Files::WriteAll(MediaPath("b.gif"), gif));
        Picture("c", 8, 4);
        // The next ad is scripted before the first is refused, since the refusal itself makes the
        // site fetch. Ad 102 has a readable picture, so the second show in this round can succeed.
        server.ScriptAdList(kHome, {CrossPromoServer::Ad(Record(11, 102).Format(c.format).Image("c"))});
        displays = calledBack = 0;
        // The server keeps its requests over the rounds of this loop, so the reports are compared
        // with the number there was before the show and not with a fixed count.
        const size_t reported = Reports("display");
        MoreGameGroup* group =
            Ready(kHome, Record(11, 101).Format(c.format).Image("a", ".webp").Image("b", ".gif"));
        ASSERT_NE(group, nullptr);
        ASSERT_TRUE(Cache().contains(kHome));
        EXPECT_FALSE(c.show());
        // The refusal has to come before the display event is raised. Raised first, the event
        // would count an ad the player never saw.
        EXPECT_EQ(displays, 0) << "reported as seen";
        // A refused full-screen show must still call back, and by the time the show returns: a
        // game that pauses until the callback would otherwise hang.
        EXPECT_EQ(calledBack, std::string(c.format) == "Native" ? 0 : 1) << "the caller waits for nothing";
        EXPECT_TRUE(group->state() == MoreGameState::Waiting || group->state() == MoreGameState::Processing)
            << "released, and fetching the next ad";
        EXPECT_FALSE(Cache().contains(kHome)) << "a start from the cache would refuse it again";
        ASSERT_TRUE(PumpUntil(group, MoreGameState::Completed));
        EXPECT_EQ(group->material.adId, 102);
        // The cache must hold the new ad under the same site as soon as it is complete, so a later
        // start finds 102 and not the refused 101.
        EXPECT_EQ(Cache()[kHome]["material"]["adId"], 102);
        EXPECT_TRUE(c.show()) << "the next ad";
        EXPECT_EQ(displays, 1);
        ASSERT_TRUE(ReportsReach("display", reported + 1));
        Frames(5);
        const auto reports = server.RequestsTo("/api/sdk/v5/display");
        ASSERT_EQ(reports.size(), reported + 1);
        EXPECT_EQ(nlohmann::json::parse(reports.back().body)["adId"], 102) << "the refused ad is never seen";
        close();

        restart();
        // The readable picture stands between two unreadable ones, so neither a check of the first
        // picture alone nor one of the last alone would pass.
        group =
            Ready(kHome, Record(11, 103).Format(c.format).Image("a", ".webp").Image("c").Image("b", ".gif"));
        ASSERT_NE(group, nullptr);
        EXPECT_TRUE(c.show()) << "one picture it reads is enough";
        // The count runs on from the first half of the round: ad 102 made it 1 and ad 103 makes it
        // 2.
        EXPECT_EQ(displays, 2);
        close();
    }
    // The subscriber refers to a local counter by reference, while the event is shared by all
    // views. It has to be removed before the test ends, or a later display would write to a
    // variable that is gone.
    MoreGameView::onDisplay.UnsubscribeOwner(this);
}

// A show waits for a view of its own kind alone: one card at a time, one splash, one video (rewarded or
// not); a view of another kind on screen stops none of them.
TEST_F(NativeCard, EachShowIsRefusedWhileAViewOfItsOwnKindIsUpAndOnlyThen) {
    enum class Kind { none, card, splash, video };
    constexpr const char* kUp = "Moregame_up";
    // A splash ad is built by its own helper and the others by Record with a format. All get the
    // same picture, so a refusal in this test cannot come from an ad with nothing to show.
    const auto record = [this](const char* format, int64_t siteId) {
        return (std::string(format) == "Splash" ? Splash(0, siteId)
                                                : Record(siteId, siteId * 10).Format(format))
            .Image("c");
    };
    struct View {
        const char* name;
        const char* format;
        Kind kind;
        std::function<void(const std::string& site)> show;
    };
    const View views[] = {
        {"the card", "Native", Kind::card,
         [&](const std::string& site) { manager->ShowNativeWithSite(site, kCard, canvas); }},
        {"the card in its node", "Native", Kind::card,
         [&](const std::string& site) {
             engine::Node* slot = canvas->CreateChild("slot");
             slot->AddComponent<engine::RectTransform>()->SetSizeDelta(Vec2(200, 100));
             slot->AddComponent<engine::Button>();
             slot->CreateChild("VideoPlayer")->AddComponent<engine::RectTransform>();
             slot->Find("VideoPlayer")->AddComponent<engine::RawImage>();
             manager->ShowNativeInNode(site, slot);
         }},
        {"the splash", "Splash", Kind::splash,
         [&](const std::string& site) { manager->ShowSplashWithSite(site, nullptr); }},
        {"the rewarded video", "RewardVideo", Kind::video,
         [&](const std::string& site) { manager->ShowRewardVideoWithSite(site, nullptr); }},
        {"the interstitial", "Interstitial", Kind::video,
         [&](const std::string& site) { manager->ShowInterstitialWithSite(site, nullptr); }},
    };
    // The view already up, shown as the game shows it; none for none.
    const View* ups[] = {nullptr, &views[0], &views[2], &views[3]};
    for (const View& c : views) {
        for (const View* up : ups) {
            SCOPED_TRACE(std::string(c.name) + " under " + (up ? up->name : "nothing"));
            Restart();
            AddUi();
            Picture("c", 8, 4);
            if (up) {
                MoreGameGroup* upGroup = Ready(kUp, record(up->format, 12));
                ASSERT_NE(upGroup, nullptr);
                up->show(kUp);
                Frames(1);
                // Checked first, because if the view that should block had not come up, the second
                // show would succeed for the wrong reason.
                ASSERT_EQ(upGroup->state(), MoreGameState::Displaying) << "the view up";
            }
            MoreGameGroup* group = Ready(kHome, record(c.format, 11));
            ASSERT_NE(group, nullptr);
            c.show(kHome);
            const bool ownKindUp = up && up->kind == c.kind;
            // Read directly after the show with no frame between, so the decision to show or
            // refuse must be made inside the call.
            EXPECT_EQ(group->state() == MoreGameState::Displaying, !ownKindUp);
            EXPECT_EQ(group->state(), ownKindUp ? MoreGameState::Completed : MoreGameState::Displaying)
                << "a refused group stays ready";
            // Up to two views of different kinds can be up here. Both are closed before the next
            // round, and HideNative does nothing when there is no card.
            manager->HideNative();
            if (MoreGameViewSplash* splash = MoreGameViewSplash::Active()) splash->Close();
            if (MoreGameViewVideo* video = MoreGameViewVideo::Active()) video->Close();
            Frames(1);
        }
    }
}

// The next run neither brings back an ad that was refused nor shows the one a run cached before the
// refusal: the site fetches its next ad, and that one is what later runs start with.
TEST_F(NativeCard, AnAdRefusedFromTheCacheIsGoneAtTheNextStartAndTheSitesNextAdIsShown) {
    server.AddMedia("a.webp", "RIFF\x40\0\0\0WEBPVP8 " + std::string(60, '\x11'));
    // The picture is made on disk only to get its bytes. They are handed to the server and the
    // local file is deleted, so the site has to download it as it would in a real run.
    Picture("c", 8, 4);
    server.AddMedia("c.png", *engine::Files::ReadAll(MediaPath("c.png")));
    ASSERT_TRUE(engine::Files::DeleteFile(MediaPath("c.png")));
    // The list answers with ad 101 first and ad 102 after it, and keeps giving 102 once it is
    // reached.
    server.ScriptAdList(kHome, {CrossPromoServer::Ad(Record(11, 101).Image("a", ".webp")),
                                CrossPromoServer::Ad(Record(11, 102).Image("c"))});
    ASSERT_TRUE(PumpUntil(Site(kHome), MoreGameState::Completed));
    EXPECT_EQ(Cache()[kHome]["material"]["adId"], 101);

    // The next run starts with it from the cache, and lets it go at its first show.
    Restart();
    AddUi();
    // After a restart the manager knows the cached groups only through this call. It is what lets
    // the ad be complete without a request to the server.
    manager->LoadBuffer();
    MoreGameGroup* group = manager->GetGroup(kHome);
    ASSERT_TRUE(group && group->state() == MoreGameState::Completed);
    EXPECT_EQ(Show(), nullptr);
    EXPECT_FALSE(Cache().contains(kHome));

    // That run ends before the next ad comes; the one after has nothing of the refused one.
    Restart();
    AddUi();
    manager->LoadBuffer();
    // Null here means the refusal was written to the stored cache and not just to memory: the run
    // that refused the ad has ended, and this one read the cache afresh.
    ASSERT_EQ(manager->GetGroup(kHome), nullptr) << "the refused ad came back from the cache";
    group = Site(kHome);
    ASSERT_TRUE(PumpUntil(group, MoreGameState::Completed));
    EXPECT_EQ(group->material.adId, 102);
    MoreGameViewNative* view = Show();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->mTextureSheet.size(), 1u);
    manager->HideNative();
    Frames(1);
    // Closing the card makes the site fetch again, and the next part needs that ad in the cache.
    // Restarting before it is complete would leave the last run with nothing to start from.
    ASSERT_TRUE(PumpUntil(group, MoreGameState::Completed)) << "the script's last ad stays";

    Restart();
    AddUi();
    manager->LoadBuffer();
    group = manager->GetGroup(kHome);
    ASSERT_TRUE(group && group->state() == MoreGameState::Completed);
    EXPECT_EQ(group->material.adId, 102);
    EXPECT_NE(Show(), nullptr);
    // The three requests are those for ad 101, for ad 102 and for the ad after the card was
    // closed. The runs that start from the cache show without asking for a list.
    EXPECT_EQ(server.RequestsTo("/api/sdk/v5/adList").size(), 3u);
}

TEST_F(NativeCard, PicturesThatAreTooLargeOrDoNotDecodeAreLeftOut) {
    // Called anew for each case, since showing a card deletes the broken and the empty file. A
    // failed assertion in here ends only this helper and not the test around it.
    auto files = [this] {
        Picture("good", 8, 4);
        // A PNG header that claims 5000 x 8 pixels and nothing after it: refused before decoding.
        const std::string huge = std::string("\x89PNG\r\n\x1a\n", 8) + testsupport::BigEndian(13, 4) +
                                 "IHDR" + testsupport::BigEndian(5000, 4) + testsupport::BigEndian(8, 4);
        ASSERT_TRUE(engine::Files::WriteAll(MediaPath("huge.png"), huge));
        ASSERT_TRUE(engine::Files::WriteAll(MediaPath("broken.png"),
                                            std::string("\x89PNG\r\n\x1a\n", 8) + "cut off"));
        ASSERT_TRUE(engine::Files::WriteAll(MediaPath("empty.png"), ""));
    };
    struct Case {
        const char* name;
        std::vector<std::string> pictures;
        size_t shown;
        std::vector<std::string> deleted;
    };
    // "good" listed twice gives two textures, so a repeated picture is not merged. A file that is
    // broken or empty is deleted, as a new download may mend it. The one that is too large is
    // kept, because the same picture would only come again.
    const Case cases[] = {
        {"a picture too large", {"huge", "good"}, 1, {}},
        {"a broken download between good ones", {"good", "broken", "good"}, 2, {"broken.png"}},
        {"nothing that decodes", {"empty", "huge"}, 0, {"empty.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        AddUi();
        files();
        auto record = Record();
        for (const auto& p : c.pictures)
            record.Image(p);
        Ready(kHome, record);
        MoreGameViewNative* view = Show();
        // Even with no picture left the card is shown here, with an empty frame. That differs from
        // pictures of a format the game does not read, where the whole ad is refused.
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->mTextureSheet.size(), c.shown);
        engine::RawImage* frame = Frame(view);
        if (c.shown == 0) {
            EXPECT_EQ(frame->texture, nullptr);
            EXPECT_EQ(frame->node()->parent()->name(), "MoreGame") << "no mask without a picture";
        }
        for (const auto& file : c.deleted)
            EXPECT_FALSE(fs::exists(MediaPath(file))) << file << " is fetched again next time round";
        EXPECT_TRUE(fs::exists(MediaPath("huge.png")));
    }
}

}  // namespace
}  // namespace crosspromotest
