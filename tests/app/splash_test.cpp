// The splash page of the boot scene, driven by hand on a bare application object: what each edition
// shows and when it ends, the age notice of its badge, and the privacy agreement.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/message_agree.h"
#include "app/splash_node.h"
#include "app/startup_fixture.h"
#include "data/state/game_manager.h"
#include "data/tables/string_template.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/text_shaper.h"
#include "engine/ui/ui_system.h"
#include "support/engine_fixture.h"
#include "ui/message_box.h"
#include "ui/widget_atlas.h"

namespace startuptest {
namespace {

// Boots a game for an edition and gets hold of its splash page, which the tests then start
// themselves through Show. Finding a node, its centre and a tap on it are shared here, so a tap
// goes through the real input path.
class SplashTest : public StartupTest {
protected:
    SplashNode* splash = nullptr;

    // The node is looked up only after one frame and GameManager::Init, and splash points into
    // this engine, so it must be fetched again for each new run.
    void OpenSplash(const std::string& appTag) {
        StartGame(appTag, false, "");
        engine->Step(testsupport::kFrame);
        GameManager::Init();
        engine::Node* n = engine->Find(SplashNode::kNodeName);
        ASSERT_NE(n, nullptr);
        splash = n->GetComponent<SplashNode>();
        ASSERT_NE(splash, nullptr);
    }
    // Looks at the node's own flag, not at its parents; a node that is not there counts as
    // inactive.
    bool Active(const char* name) {
        engine::Node* n = ZPUtils::FindSceneNodeByNameInAllChildren(splash->node(), name);
        return n && n->activeSelf();
    }
    // Corners 0 and 2 lie diagonally opposite, so their average is the middle. The layout is
    // brought up to date first, or the corners could be those of an earlier state.
    engine::Vec2 Center(engine::Node* n) {
        auto* ui = engine::UiSystem::Of(*engine);
        ui->UpdateLayout();
        engine::Vec3 c[4];
        engine::UiSystem::GetWorldCorners(n->GetComponent<engine::RectTransform>(), c);
        return engine::Vec2((c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f);
    }
    // Press and release are each followed by a frame, so the UI sees them as two separate events,
    // as in a real tap.
    void Tap(engine::Node* n) {
        const engine::Vec2 at = Center(n);
        auto* input = engine::Input::Of(*engine);
        input->InjectMouseMove(at);
        input->InjectMouseButton(engine::PointerButton::Left, true, at);
        engine->Step(testsupport::kFrame);
        input->InjectMouseButton(engine::PointerButton::Left, false, at);
        engine->Step(testsupport::kFrame);
    }
};

TEST_F(SplashTest, EachEditionShowsItsBadgeLogosAndNoticesForItsTime) {
    struct Case {
        const char* tag;
        const char* badge;  // none: no badge
        std::vector<std::string> logos;
        bool health, patents;
        double seconds;
    };
    const std::vector<std::string> allLogos = {"yandelLogo",   "plindoLogo",   "bristaneLogo",
                                               "quillaroLogo", "calvenorLogo", "dorrimaxLogo"};
    // An edition with only logos ends after 3 s; one with a health or patent notice after the
    // logos takes 5 s.
    const std::vector<Case> cases = {
        {"plindo", "right_age_8", {"plindoLogo", "calvenorLogo"}, true, false, 5.0},
        {"en_gp", nullptr, {"quillaroLogo"}, false, false, 3.0},
        {"cn_pue", "right_age_16", {"quillaroLogo"}, true, true, 5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // Each case boots a game of its own, so whatever the last one left in the process is
        // cleared first.
        engine::ResetProcess();
        OpenSplash(c.tag);
        int calls = 0;
        double doneAt = -1;
        const double start = Now();
        splash->Show([&] {
            ++calls;
            doneAt = Now();
        });
        EXPECT_EQ(Active("rightAge"), c.badge != nullptr);
        if (c.badge) {
            auto* image = splash->ccrightAge_Image.get();
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->sprite(), WidgetAtlas::GetSprite(c.badge));
            // Without this check an unknown sprite name would pass, as null equals null in the
            // line before.
            EXPECT_NE(image->sprite(), nullptr);
        }
        for (const std::string& logo : allLogos)
            EXPECT_EQ(Active(logo.c_str()), std::find(c.logos.begin(), c.logos.end(), logo) != c.logos.end())
                << logo;
        // The logos fade in, then the page waits.
        ASSERT_TRUE(Seconds(1));
        EXPECT_FLOAT_EQ(splash->cclogoNode_CanvasGroup->alpha(), 1.f);
        // Runs on a second past the expected end, so a continuation called twice or too late is
        // noticed.
        ASSERT_TRUE(Seconds(c.seconds + 1));
        EXPECT_EQ(calls, 1);
        EXPECT_NEAR(doneAt - start, c.seconds, 0.05);
        EXPECT_EQ(Active("healthTips"), c.health);
        EXPECT_EQ(Active("patents"), c.patents);
        if (c.health || c.patents) {
            // The notices have taken the place of the logos: one group is fully shown and the
            // other fully faded.
            EXPECT_FLOAT_EQ(splash->cctipsNode_CanvasGroup->alpha(), 1.f);
            EXPECT_FLOAT_EQ(splash->cclogoNode_CanvasGroup->alpha(), 0.f);
        }
        // The pointer refers to an object of the engine, so it is cleared before the engine is
        // shut down and released.
        app = nullptr;
        engine->Shutdown();
        engine.reset();
    }
}

TEST_F(SplashTest, TheBadgeOpensTheAgeNoticeOfItsOwnAgeAndTheSplashGoesOn) {
    struct Case {
        const char* tag;
        int age;
    };
    for (const Case& c : {Case{"plindo", 8}, Case{"cn_pue", 16}}) {
        SCOPED_TRACE(c.tag);
        engine::ResetProcess();
        OpenSplash(c.tag);
        int calls = 0;
        // Counts the continuation, to show later that the open box neither held it back nor ran it
        // twice.
        splash->Show([&] { ++calls; });
        ASSERT_TRUE(Seconds(1));
        Tap(splash->ccrightAge_Image.node());
        engine::Node* box = engine->Find("MessageBox");
        ASSERT_NE(box, nullptr) << "the age notice opens";
        const std::string text = box->GetComponent<MessageBox>()->ccText_Text->text();
        EXPECT_NE(text.find("年满" + std::to_string(c.age) + "周岁"), std::string::npos) << text;
        // find counts bytes, not characters: 58 bytes stand before the heading.
        EXPECT_EQ(text.find("适龄提示"), 58u);
        // The blanks before the heading give way to it: it keeps whole on its line.
        const engine::TextLayout& laid = box->GetComponent<MessageBox>()->ccText_Text->Layout();
        ASSERT_GE(laid.lines.size(), 2u);
        std::string heading;
        // A line is made of several runs, so they are joined before the text is compared.
        for (const engine::TextRun& run : laid.lines[0].runs)
            heading += run.span.text;
        EXPECT_EQ(heading.substr(heading.find_first_not_of(' ')), "适龄提示") << laid.lines[0].width;
        // With the second before the tap this passes the 5 s of both editions while the box is
        // still open.
        ASSERT_TRUE(Seconds(5));
        EXPECT_EQ(calls, 1) << "the splash went on underneath";
        app = nullptr;
        engine->Shutdown();
        engine.reset();
    }
}

// The age notice as a player opens it on the road's splash in the game's window: the box is drawn at
// 0.6 of its size, and its dimming still lies over the whole page.
TEST_F(SplashTest, TheAgeNoticeDimsTheWholeSplashAndOnlyItsBoxIsSmaller) {
    // Must be set before StartGame, which opens the window in this size.
    screenWidth = 540;
    screenHeight = 960;
    StartGame("cn_pue", false);
    engine::Node* badge = nullptr;
    // The splash comes up by itself here, so page and badge are looked up again in each frame
    // until the badge is visible, for at most 3 s.
    ASSERT_TRUE(Pump(
        [&] {
            engine::Node* n = engine->Find(SplashNode::kNodeName);
            auto* page = n ? n->GetComponent<SplashNode>() : nullptr;
            badge = page ? page->ccrightAge_Image.node() : nullptr;
            return badge && badge->activeInHierarchy();
        },
        3))
        << "no age badge on the splash";
    ASSERT_TRUE(Seconds(0.5));
    Tap(badge);
    engine::Node* n = engine->Find("MessageBox");
    ASSERT_NE(n, nullptr) << "the age notice opens";
    MessageBox* box = n->GetComponent<MessageBox>();
    ASSERT_TRUE(box && box->ccbg.get() && box->ccframe.get());
    auto screenRect = [](engine::Node* of) {
        engine::Vec3 c[4];
        engine::UiSystem::GetWorldCorners(of->GetComponent<engine::RectTransform>(), c);
        return engine::Rect::MinMax(engine::Vec2(c[0]), engine::Vec2(c[2]));
    };
    // The corners read below are only right after a layout pass that includes the box just opened.
    engine::UiSystem::Of(*engine)->UpdateLayout();
    // The dimming must cover the window from corner to corner, 540 by 960 pixels, which it would
    // not if it shrank with the frame.
    const engine::Rect dim = screenRect(box->ccbg.get());
    EXPECT_NEAR(dim.x, 0.f, 0.5f);
    EXPECT_NEAR(dim.y, 0.f, 0.5f);
    EXPECT_NEAR(dim.width, 540.f, 0.5f);
    EXPECT_NEAR(dim.height, 960.f, 0.5f);
    // Screen pixels per layout unit, the frame's against the dimming's.
    const engine::Rect frame = screenRect(box->ccframe.get());
    // Width on screen divided by the width in the node's own units gives the scale over all its
    // parents.
    const float frameScale = frame.width / box->ccframe->GetComponent<engine::RectTransform>()->rect().width;
    const float dimScale = dim.width / box->ccbg->GetComponent<engine::RectTransform>()->rect().width;
    // The ratio cancels the canvas scale: if the dimming is drawn at 0.5 pixels a unit, the frame
    // has to be at 0.3.
    EXPECT_NEAR(frameScale / dimScale, 0.6f, 0.01f);
    EXPECT_NEAR(frame.center().x, 270.f, 0.5f);
    EXPECT_NEAR(frame.center().y, 480.f, 0.5f);
}

TEST_F(SplashTest, WhereThePlatformAsksForTrackingTheConsentEndsTheSplashOnce) {
    struct Case {
        const char* name;
        bool induce;  // the remote switch that shows the prompt page
        bool tap;
        double seconds;  // from the start to the continuation
    };
    // A tap at 5.5 s continues at once. Left alone, or with no prompt page at all, the splash goes
    // on at 8 s.
    const std::vector<Case> cases = {
        {"the prompt page tapped", true, true, 5.5},
        {"the prompt page left alone", true, false, 8.0},
        {"no prompt page", false, false, 8.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::ResetProcess();
        OpenSplash("plindo");
        // Both this and the remote data are set before Show, so the splash has them from its
        // start.
        app->asksTracking = true;
        app->mRemoteJsonData = std::make_unique<nlohmann::json>(nlohmann::json{{"attInduce", c.induce}});
        int calls = 0;
        double doneAt = -1;
        const double start = Now();
        splash->Show([&] {
            ++calls;
            doneAt = Now();
        });
        ASSERT_TRUE(Seconds(5.5));
        EXPECT_EQ(Active("ATT"), c.induce);
        if (c.induce) {
            EXPECT_FLOAT_EQ(splash->ccATT_CanvasGroup->alpha(), 1.f);
        }
        if (c.tap) Tap(splash->ccATT.get());
        // Reaches 9.5 s, past the 8 s of the timer, so a second request after a tap would still be
        // counted.
        ASSERT_TRUE(Seconds(4));
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(app->trackingRequests, 1) << "the tap and the timer ask once between them";
        EXPECT_NEAR(doneAt - start, c.seconds, 0.1);
        EXPECT_EQ(engine->Find("MessageAgree"), nullptr) << "no agreement after the tracking prompt";
        app = nullptr;
        engine->Shutdown();
        engine.reset();
    }
}

TEST_F(SplashTest, ThePrivacyAgreementRemembersAnAgreementAndQuitsOnADecline) {
    struct Case {
        const char* name;
        const char* tag;
        int stored;  // -1: nothing stored
        bool opens;
    };
    // Only a stored 1 counts as an agreement; any other value, such as 2, asks again.
    const std::vector<Case> cases = {
        {"never answered", "plindo", -1, true},
        {"agreed before", "plindo", 1, false},
        {"another stored value", "plindo", 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::ResetProcess();
        OpenSplash(c.tag);
        // Written after OpenSplash, when the store of this run exists, and before Create, which
        // reads it. With -1 the key stays absent.
        if (c.stored >= 0) GameManager::store().SetInt(MessageAgree::kAgreedKey, c.stored);
        int agreed = 0;
        // Where an agreement is already stored, Create returns null and runs the callback right
        // away, so callers must not expect a dialog.
        MessageAgree* dialog = MessageAgree::Create("terms", splash->ccCanvas.get(), [&] { ++agreed; });
        EXPECT_EQ(dialog != nullptr, c.opens);
        EXPECT_EQ(agreed, c.opens ? 0 : 1);
        if (dialog) {
            engine->Step(testsupport::kFrame);
            EXPECT_EQ(dialog->ccText_Text->text(), "terms");
            // Agreeing does four things the checks follow: it runs the callback once, stores 1,
            // removes the dialog and leaves the game running.
            Tap(dialog->ccconfirm_CustomButton.node());
            EXPECT_EQ(agreed, 1);
            EXPECT_EQ(GameManager::store().GetInt(MessageAgree::kAgreedKey), 1);
            EXPECT_EQ(engine->Find("MessageAgree"), nullptr);
            EXPECT_FALSE(engine->quitRequested());
        }
        app = nullptr;
        engine->Shutdown();
        engine.reset();
    }

    // A decline quits and stores nothing.
    engine::ResetProcess();
    OpenSplash("plindo");
    // A known value is stored first, so that a decline can be seen to leave it as it was.
    GameManager::store().SetInt(MessageAgree::kAgreedKey, 0);
    int agreed = 0;
    MessageAgree* dialog = MessageAgree::Create("terms", splash->ccCanvas.get(), [&] { ++agreed; });
    ASSERT_NE(dialog, nullptr);
    engine->Step(testsupport::kFrame);
    Tap(dialog->ccdisagree_CustomButton.node());
    EXPECT_TRUE(engine->quitRequested());
    EXPECT_EQ(agreed, 0);
    // The default of -1 tells a key that was removed from one that still holds 0.
    EXPECT_EQ(GameManager::store().GetInt(MessageAgree::kAgreedKey, -1), 0);
}

TEST_F(SplashTest, TheAgreementTextGrowsItsScrollAreaAndReadsTheEditionsWords) {
    struct Case {
        const char* tag;
        std::string text, shown;
    };
    const std::string longText(3000, 'x');
    // The first edition has the word for a contest replaced by the word for an app wherever it
    // occurs; the second shows the same words unchanged. The long text tests the growth of the
    // scroll area.
    for (const Case& c : {Case{"kembrincn", "比赛条款：本比赛的比赛规则", "应用条款：本应用的应用规则"},
                          Case{"plindo", "比赛条款", "比赛条款"}, Case{"plindo", longText, longText}}) {
        SCOPED_TRACE(c.tag);
        engine::ResetProcess();
        OpenSplash(c.tag);
        // An empty callback will do, since nothing is tapped here.
        MessageAgree* dialog = MessageAgree::Create(c.text, splash->ccCanvas.get(), {});
        ASSERT_NE(dialog, nullptr);
        engine->Step(testsupport::kFrame);
        engine::Text* label = dialog->ccText_Text.get();
        EXPECT_EQ(label->text(), c.shown);
        // The content is the label's preferred height plus a margin of 100: a text that needs 2000
        // units gets 2100.
        EXPECT_NEAR(dialog->ccContent_RectTransform->sizeDelta().y, label->preferredHeight() + 100.f, 1.f);
        app = nullptr;
        engine->Shutdown();
        engine.reset();
    }
}

TEST_F(SplashTest, TheAgreementsLabelsAreShapedLikeEveryOtherText) {
    OpenSplash("plindo");
    engine::TextShaper::Install([](std::string_view text) { return "<" + std::string(text) + ">"; });
    engine::TextShaper::SetEnabled(true);
    MessageAgree* dialog = MessageAgree::Create("terms", splash->ccCanvas.get(), {});
    ASSERT_NE(dialog, nullptr);
    // The label's node is named after the key of its text, so the same key finds both the node and
    // the unshaped words.
    engine::Node* label = ZPUtils::FindSceneNodeByNameInAllChildren(dialog->node(), "@50105");
    ASSERT_NE(label, nullptr);
    const std::string raw = StringTemplate::Tem("@50105")->text;
    EXPECT_EQ(label->GetComponent<engine::Text>()->text(), "<" + raw + ">");
}

}  // namespace
}  // namespace startuptest
