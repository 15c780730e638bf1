#pragma once
// The home page and the race read from the node tree through the UI's own hit test, on a screen of a
// given size: the buttons a tap reaches (HomeLayout), and the shown texts, buttons and icons that meet
// (TextsApart), with the home page's cross-promotion card served from loopback for the cases that want it
// up. The cases are in home_layout_test.cpp, which also instantiates them on the screens and languages, and
// home_card_layout_test.cpp, those with the card up.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "crosspromo/more_game_manager.h"
#include "crosspromo/more_game_view_native.h"
#include "data/state/game_manager.h"
#include "data/state/theme_manager.h"
#include "data/tables/level_template.h"
#include "engine/anim/skeletal_animation_2d.h"
#include "engine/anim/skeleton_data_2d.h"
#include "engine/core/node.h"
#include "engine/platform/screenshot.h"
#include "engine/resources/texture.h"
#include "engine/services/files.h"
#include "engine/services/service_settings.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/outline.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/text_anchor.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/ui_system.h"
#include "garage/game_attribute_panel.h"
#include "garage/trial_panel.h"
#include "race/game_scene.h"
#include "race/game_scene_airdrop_giftbox.h"
#include "race/game_scene_level_info.h"
#include "race/race_languages.h"
#include "race/rival_death_fixture.h"
#include "results/game_scene_continue_panel.h"
#include "support/ad_record_builder.h"
#include "support/cross_promo_server.h"
#include "support/engine_fixture.h"
#include "support/race_scene_fixture.h"
#include "ui/custom_button.h"
#include "ui/tips.h"
#include "ui/widget_event.h"
#include "ui/zp_utils.h"

namespace racetest {

struct Screen {
    const char* name;
    int width, height;
};

// gtest shows the cases by their names, never by their bytes.
inline void PrintTo(const Screen& s, std::ostream* os) {
    *os << s.name;
}

// The three screens every home page is laid out on, and a case's name from its screen.
inline constexpr Screen kScreens[] = {{"window", 540, 960}, {"taller", 540, 1170}, {"wider", 768, 1024}};
inline std::string ScreenName(const ::testing::TestParamInfo<Screen>& info) {
    return info.param.name;
}
struct Box {
    float x0, y0, x1, y1;
    bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
};

inline constexpr const char* kCardKey = "card0card1card2card3card4card5card6card7";
inline constexpr const char* kCardSite = "Moregame_home";

// The race scene on a screen of that size, with the fan-page button offered.
class OnScreen : public RivalDeathSceneTest {
protected:
    void SetUpOn(const Screen& screen) {
        screenWidth = screen.width;
        screenHeight = screen.height;
        PanelSceneTest::SetUp();
        remoteValues.insert(1, "\"facebookFansEnable\": true, ");
    }
    void TearDown() override {
        if (crossPromo) crossPromo->Release();
        RivalDeathSceneTest::TearDown();
        if (crossPromo) crossPromo->Stop();
    }
    // The cases with the home page's cross-promotion card up: a run whose server holds a picture ad for
    // the home site shows the card on every home page after the first level.
    std::optional<testsupport::CrossPromoServer> crossPromo;
    // Before Reach: the run's server, with the home site's ad.
    void ServeTheHomeCard() {
        crossPromo.emplace();
        ASSERT_TRUE(crossPromo->Start());
        keptBack = [this] { return static_cast<size_t>(crossPromo->loopback().holding()); };
        configure = [this](engine::ServiceSettings& s) {
            s.crossPromoApi = crossPromo->BaseUrl();
            s.crossPromoKey = kCardKey;
        };
        const std::string file = (dir / "card.png").string();
        std::string error;
        ASSERT_TRUE(
            engine::SavePng(engine::Texture(320, 200, std::vector<uint8_t>(320 * 200 * 4, 200)), file, error))
            << error;
        const std::optional<std::string> png = engine::Files::ReadAll(file);
        ASSERT_TRUE(png);
        crossPromo->AddMedia("card.png", *png);
        crossPromo->SetSites({kCardSite});
        testsupport::AdRecordBuilder record(crossPromo->MediaUrl(""), 31, 310);
        record.Image("card")
            .Set({"material", "title"}, "Desert Rush")
            .Set({"material", "description"}, "Outrun the storm across the dunes.");
        // One for each page that shows it: a shown ad is let go and the next one fetched.
        crossPromo->ScriptAdList(kCardSite, std::vector<testsupport::CrossPromoServer::Reply>(
                                                20, testsupport::CrossPromoServer::Ad(record)));
    }
    // After Reach: the first scene, once the home site's ad has come.
    GameScene* ReachWithTheCard(const std::string& appTag) {
        ServeTheHomeCard();
        if (::testing::Test::HasFatalFailure()) return nullptr;
        GameScene* scene = Reach(appTag);
        MoreGameManager* cards = MoreGameManager::Instance();
        if (!scene || !cards || !Pump([&] { return cards->IsNativeReady(kCardSite); })) {
            ADD_FAILURE() << "the home site's ad never came";
            return nullptr;
        }
        return scene;
    }
    // An ad on hand for the page about to be entered: a page that showed one lets it go, and the site's
    // next one is fetched as a page is entered again.
    bool NextCardReady() {
        MoreGameManager* cards = MoreGameManager::Instance();
        for (int tries = 0; cards && tries < 3 && !cards->IsNativeReady(kCardSite); ++tries) {
            EnterMode(GameScene::SceneMode::normal);
            Pump([&] { return cards->IsNativeReady(kCardSite); }, 10);
        }
        return cards && cards->IsNativeReady(kCardSite);
    }
    // The card on the page, its picture decoded and placed: frames that wait for the sockets and the
    // worker first, as the game's own frames come.
    bool CardShown() {
        for (int i = 0; i < 5; ++i) {
            AwaitAnswers();
            engine->Step(testsupport::kFrame);
        }
        MoreGameViewNative* card = MoreGameViewNative::Active();
        return card && card->node()->activeInHierarchy();
    }
    // The page after p levels, a later visit of the process, the gift box landed.
    GameScene* Home(int p) {
        ThemeManager* themes = ThemeManager::Instance();
        if (!themes) return nullptr;
        if (crossPromo && p > 0) {
            EXPECT_TRUE(NextCardReady()) << "no ad for the card";
        }
        themes->playTimes = p;
        themes->RefreshData();
        GameScene::sHasDisplayTaskPanel = true;
        GameScene::sLastShowTrialLevel = p + 1;
        GameSceneAirdropGiftbox::sNextShowTime = 0.f;
        GameScene* scene = EnterMode(GameScene::SceneMode::normal);
        if (!scene) return nullptr;
        // The edition-bound buttons too, each in its place.
        for (const char* name : {"realNameBtn", "arvelEnter"})
            if (engine::Node* n = scene->FindNode(name)) n->SetActive(true);
        for (int i = 0;
             i < 10 * 60 && scene->home()->mAirdropGiftbox && !scene->home()->mAirdropGiftbox->landed(); ++i)
            Frames(1);
        Unscaled(1.0);
        return scene;
    }
    static Box BoxOf(engine::Node* n) {
        engine::Vec3 c[4];
        engine::UiSystem::GetWorldCorners(n->GetComponent<engine::RectTransform>(), c);
        return {std::min(c[0].x, c[2].x), std::min(c[0].y, c[2].y), std::max(c[0].x, c[2].x),
                std::max(c[0].y, c[2].y)};
    }
};

class HomeLayout : public OnScreen, public ::testing::WithParamInterface<Screen> {
protected:
    void SetUp() override { SetUpOn(GetParam()); }
    // What takes a tap: a button, or a touch relay smaller than the screen (the gift box; the page's
    // own surface that starts the race lies under everything).
    engine::Component* Tappable(engine::Node* n) const {
        if (auto* b = n->GetComponent<CustomButton>()) return b->enabled() ? b : nullptr;
        // The cross-promotion card's.
        if (auto* b = n->GetComponent<engine::Button>()) return b->enabled() ? b : nullptr;
        auto* relay = n->GetComponent<WidgetEvent>();
        if (!relay || !relay->enabled() || !n->GetComponent<engine::RectTransform>()) return nullptr;
        const Box box = BoxOf(n);
        return (box.x1 - box.x0) * (box.y1 - box.y0) < 0.5f * float(screenWidth * screenHeight) ? relay
                                                                                                : nullptr;
    }
    void Collect(engine::Node* n, std::vector<engine::Component*>& out) const {
        if (!n->activeInHierarchy()) return;
        if (engine::Component* t = Tappable(n); t && n->transform().localScale().x > 0.f) out.push_back(t);
        for (size_t i = 0; i < n->childCount(); ++i)
            Collect(n->child(i), out);
    }
    // What a press at that point goes to: the first tappable at or above the top graphic hit.
    engine::Component* Answering(engine::Vec2 at) const {
        engine::RaycastResult hit = engine::UiSystem::Of(*engine)->Raycast(at);
        for (engine::Node* n = hit.node.get(); n; n = n->parent())
            if (engine::Component* t = Tappable(n)) return t;
        return nullptr;
    }
    static std::string Name(engine::Component* b) { return b ? b->node()->name() : "nothing"; }

    void CheckPage(int p) {
        SCOPED_TRACE("after " + std::to_string(p) + " levels");
        GameScene* scene = Home(p);
        ASSERT_NE(scene, nullptr);
        if (crossPromo) {
            ASSERT_TRUE(CardShown()) << "no card on the page";
        }
        engine::UiSystem::Of(*engine)->UpdateLayout();
        std::vector<engine::Component*> buttons;
        Collect(ZPUtils::RootCanvas()->node(), buttons);
        ASSERT_FALSE(buttons.empty());
        for (engine::Component* b : buttons) {
            const Box box = BoxOf(b->node());
            const engine::Vec2 mid((box.x0 + box.x1) * 0.5f, (box.y0 + box.y1) * 0.5f);
            EXPECT_EQ(Name(Answering(mid)), Name(b)) << "a tap at the middle of " << Name(b);
        }
        for (size_t i = 0; i < buttons.size(); ++i)
            for (size_t j = i + 1; j < buttons.size(); ++j)
                EXPECT_FALSE(BoxOf(buttons[i]->node()).Overlaps(BoxOf(buttons[j]->node())))
                    << Name(buttons[i]) << " and " << Name(buttons[j]) << " share the screen";
    }
};

// The race as a player meets it, each moment with a toast up (the line the panels show when no video
// is there): the start line, then a second and four seconds into the running race.
struct RaceMoment {
    const char* name;
    const char* level;  // the campaign's level, for the normal mode
    GameScene::SceneMode mode;
};
inline const RaceMoment kRaces[] = {{"normal", "1006", GameScene::SceneMode::normal},
                                    {"bonus", "1004", GameScene::SceneMode::normal},
                                    {"boss", "1010", GameScene::SceneMode::normal},
                                    {"challenge", nullptr, GameScene::SceneMode::challenge},
                                    {"New-Year", nullptr, GameScene::SceneMode::newyear}};

// No shown text runs into another: the boxes of the drawn texts that hold a text, and what overflows
// them, do not meet, in each language, since a box is where its text may reach whatever its length there.
// In the race, no text's lines meet a button or icon either (OnPictures), nor the plate of a text
// another picture (PlatesApart).
class TextsApart : public OnScreen, public ::testing::WithParamInterface<std::tuple<Screen, Language>> {
protected:
    void SetUp() override { SetUpOn(std::get<0>(GetParam())); }
    const char* AppTag() const { return std::get<1>(GetParam()).appTag; }

    static std::string Named(const engine::Text* t) { return t->node()->name() + " \"" + t->text() + "\""; }
    // Where a text reaches on the screen: its box, and past it, by its alignment, where it may overflow.
    static Box ExtentOf(const engine::Text* t) {
        Box b = BoxOf(t->node());
        const engine::Rect& r = t->node()->GetComponent<engine::RectTransform>()->rect();
        if (r.width <= 0.f || r.height <= 0.f) return b;
        if (t->horizontalOverflow == engine::HorizontalWrapMode::Overflow) {
            const float over = t->preferredWidth() * (b.x1 - b.x0) / r.width - (b.x1 - b.x0);
            const float ax = engine::AnchorX(t->alignment);
            if (over > 0.f) b = {b.x0 - over * ax, b.y0, b.x1 + over * (1.f - ax), b.y1};
        }
        if (t->verticalOverflow == engine::VerticalWrapMode::Overflow) {
            const float over = t->preferredHeight() * (b.y1 - b.y0) / r.height - (b.y1 - b.y0);
            const float fromTop = engine::AnchorFromTop(t->alignment);  // y grows upwards on the screen
            if (over > 0.f) b = {b.x0, b.y0 - over * (1.f - fromTop), b.x1, b.y1 + over * fromTop};
        }
        return b;
    }
    // "a and b" for each two drawn texts under the root canvas whose boxes meet.
    std::vector<std::string> Meeting() const {
        engine::UiSystem::Of(*engine)->UpdateLayout();
        const std::vector<engine::Text*> shown = ShownTexts();
        std::vector<std::string> out;
        for (size_t i = 0; i < shown.size(); ++i)
            for (size_t j = i + 1; j < shown.size(); ++j)
                if (ExtentOf(shown[i]).Overlaps(ExtentOf(shown[j])))
                    out.push_back(Named(shown[i]) + " and " + Named(shown[j]));
        return out;
    }
    // Where a text's lines are drawn on the screen: each line's width, and its font size about the
    // line's middle (the line box also holds the room above accents, and another script's face may
    // make it taller still: no ink).
    static Box InkOf(const engine::Text* t) {
        const Box b = BoxOf(t->node());
        const engine::Rect& r = t->node()->GetComponent<engine::RectTransform>()->rect();
        const engine::TextLayout& layout = t->Layout();
        if (r.width <= 0.f || r.height <= 0.f || layout.lines.empty()) return b;
        const float sx = (b.x1 - b.x0) / r.width, sy = (b.y1 - b.y0) / r.height;
        Box ink{1e30f, 1e30f, -1e30f, -1e30f};
        for (size_t i = 0; i < layout.lines.size(); ++i) {
            const engine::Vec2 o = t->LineOrigin(i);
            const engine::TextLine& line = layout.lines[i];
            const float band = std::min(line.height, float(t->fontSize()));
            const float y = o.y + (line.height - band) * 0.5f;
            ink = {std::min(ink.x0, b.x0 + (o.x - r.x) * sx), std::min(ink.y0, b.y0 + (y - r.y) * sy),
                   std::max(ink.x1, b.x0 + (o.x + line.width - r.x) * sx),
                   std::max(ink.y1, b.y0 + (y + band - r.y) * sy)};
        }
        return ink;
    }
    // Screen rows from the top, as a picture is looked at.
    std::string Span(const Box& b) const {
        return "rows " + std::to_string(int(float(screenHeight) - b.y1)) + ".." +
               std::to_string(int(float(screenHeight) - b.y0)) + ", x " + std::to_string(int(b.x0)) + ".." +
               std::to_string(int(b.x1));
    }
    static bool Inside(const Box& in, const Box& out) {
        return in.x0 >= out.x0 && in.x1 <= out.x1 && in.y0 >= out.y0 && in.y1 <= out.y1;
    }
    static bool Under(const engine::Node* n, const engine::Node* above) {
        for (; n; n = n->parent())
            if (n == above) return true;
        return false;
    }
    static bool OnAButton(const engine::Node* n) {
        for (; n; n = n->parent())
            if (n->GetComponent<CustomButton>()) return true;
        return false;
    }
    // Part of the picture a text is drawn on: a child of an image the text lies under (a bar's fill,
    // a banner's scrolling stripes).
    static bool OnItsPlate(const engine::Text* t, const engine::Graphic* g) {
        const engine::Node* parent = g->node()->parent();
        return parent && parent->GetComponent<engine::Image>() && Under(t->node(), parent);
    }
    // The shown texts under the root canvas.
    std::vector<engine::Text*> ShownTexts() const {
        std::vector<engine::Text*> all, shown;
        ZPUtils::RootCanvas()->node()->GetComponentsInChildren<engine::Text>(all, false);
        for (engine::Text* t : all)
            if (t->enabled() && !t->text().empty() && t->drawIndex() >= 0 && t->effectiveAlpha() > 0.01f &&
                !BoxOf(t->node()).Empty())
                shown.push_back(t);
        return shown;
    }
    // The shown buttons and icons: images and raw images smaller than half the screen.
    std::vector<engine::Graphic*> Pictures() const {
        std::vector<engine::Graphic*> all, pictures;
        engine::Node* root = ZPUtils::RootCanvas()->node();
        std::vector<engine::Image*> images;
        std::vector<engine::RawImage*> raws;
        root->GetComponentsInChildren<engine::Image>(images, false);
        root->GetComponentsInChildren<engine::RawImage>(raws, false);
        all.insert(all.end(), images.begin(), images.end());
        all.insert(all.end(), raws.begin(), raws.end());
        const float screen = float(screenWidth * screenHeight);
        for (engine::Graphic* g : all) {
            const Box box = BoxOf(g->node());
            if (g->enabled() && g->drawIndex() >= 0 && g->effectiveAlpha() > 0.01f && !box.Empty() &&
                (box.x1 - box.x0) * (box.y1 - box.y0) < 0.5f * screen)
                pictures.push_back(g);
        }
        return pictures;
    }
    // "a on b" for each shown text whose lines meet a shown button or icon (an image or raw image
    // smaller than half the screen): drawn under it, or drawn over it and out past its edge. A text on
    // its own button or plate, or inside a plate drawn before it that is no button, is where it belongs.
    std::vector<std::string> OnPictures() const {
        engine::UiSystem::Of(*engine)->UpdateLayout();
        const std::vector<engine::Graphic*> pictures = Pictures();
        std::vector<std::string> out;
        for (engine::Text* t : ShownTexts()) {
            const Box ink = InkOf(t);
            for (engine::Graphic* g : pictures) {
                if (Under(t->node(), g->node()) || Under(g->node(), t->node()) || OnItsPlate(t, g)) continue;
                const Box box = BoxOf(g->node());
                if (!ink.Overlaps(box)) continue;
                const std::string where = " (" + Span(ink) + " over " + Span(box) + ")";
                if (g->drawIndex() > t->drawIndex())
                    out.push_back(Named(t) + " under " + g->node()->name() + where);
                else if (!Inside(ink, box) || OnAButton(g->node()))
                    out.push_back(Named(t) + " on " + g->node()->name() + where);
            }
        }
        return out;
    }
    // "a over b" for each plate a text is drawn on (a banner, a badge) that meets another shown picture
    // neither holds: two banners laid over each other while their texts stay apart, which no text is
    // there to see. A plate may lie inside a picture drawn before it, and an icon that is no plate nor
    // button may be drawn over its end (the heart on the HP bar).
    std::vector<std::string> PlatesApart() const {
        engine::UiSystem::Of(*engine)->UpdateLayout();
        const std::vector<engine::Graphic*> pictures = Pictures();
        std::vector<engine::Graphic*> plates;
        for (engine::Text* t : ShownTexts())
            for (engine::Node* n = t->node()->parent(); n; n = n->parent())
                if (auto it = std::find_if(pictures.begin(), pictures.end(),
                                           [n](engine::Graphic* g) { return g->node() == n; });
                    it != pictures.end()) {
                    if (std::find(plates.begin(), plates.end(), *it) == plates.end()) plates.push_back(*it);
                    break;
                }
        std::vector<std::string> out;
        for (engine::Graphic* plate : plates) {
            const Box box = BoxOf(plate->node());
            for (engine::Graphic* g : pictures) {
                if (Under(g->node(), plate->node()) || Under(plate->node(), g->node())) continue;
                const auto other_plate = std::find(plates.begin(), plates.end(), g);
                if (other_plate != plates.end() &&
                    other_plate < std::find(plates.begin(), plates.end(), plate))
                    continue;  // the pair is told once

                const Box other = BoxOf(g->node());
                const bool backdrop = g->drawIndex() < plate->drawIndex() && Inside(box, other);
                const bool ornament = g->drawIndex() > plate->drawIndex() && !OnAButton(g->node()) &&
                                      other_plate == plates.end();
                if (!box.Overlaps(other) || backdrop || ornament) continue;
                out.push_back(plate->node()->name() + " over " + g->node()->name() + " (" + Span(box) +
                              " over " + Span(other) + ")");
            }
        }
        return out;
    }
    // Where the guide hand's sprites reach over one pass of its animation (a second of frames); empty
    // without its animation.
    Box HandReach(engine::Node* hand) {
        Box reach{1e30f, 1e30f, -1e30f, -1e30f};
        auto* skeleton = hand->GetComponent<engine::SkeletalAnimation2D>();
        if (!skeleton) return reach;
        std::vector<engine::SkeletonData2D::Part> parts;
        for (int f = 0; f < 60; f += 3) {
            Frames(3);
            engine::UiSystem::Of(*engine)->UpdateLayout();
            skeleton->GetPose(parts);
            for (const auto& p : parts) {
                if (p.color.a <= 0.01f || !p.sprite) continue;
                const engine::Vec2 size(float(p.sprite->rect().width), float(p.sprite->rect().height));
                const engine::Vec2 lo = -size * p.sprite->pivot();
                for (engine::Vec2 c :
                     {lo, lo + size, engine::Vec2(lo.x + size.x, lo.y), engine::Vec2(lo.x, lo.y + size.y)}) {
                    const engine::Vec3 at = hand->transform().TransformPoint(
                        engine::Vec3(p.transform * engine::Vec4(c, 0.f, 1.f)));
                    reach = {std::min(reach.x0, at.x), std::min(reach.y0, at.y), std::max(reach.x1, at.x),
                             std::max(reach.y1, at.y)};
                }
            }
        }
        return reach;
    }
    // All: every shown text against every other and against every shown button and icon, and the plates
    // of the texts against the pictures.
    std::vector<std::string> Clashes() const {
        std::vector<std::string> out = Meeting();
        for (std::string& s : OnPictures())
            out.push_back(std::move(s));
        for (std::string& s : PlatesApart())
            out.push_back(std::move(s));
        return out;
    }
    // Those of Clashes that take in the toast, its plate or its text.
    std::vector<std::string> ToastClashes() const {
        std::vector<std::string> out;
        const Tips* tips = Tips::sLastTips.get();
        const engine::Text* label = tips ? tips->ccText_Text.get() : nullptr;
        if (!label) return out;
        for (std::string& s : Clashes())
            if (s.find(Named(label)) != std::string::npos ||
                s.find(tips->node()->name()) != std::string::npos)
                out.push_back(std::move(s));
        return out;
    }
    // A home-page button the scene does not have, for CheckMoments to add: a column's node name and its
    // place from that column's top corner.
    struct AddedButton {
        const char* column = nullptr;
        float x = 0.f, y = 0.f;
    } addedButton;
    // Whether CheckMoments also checks the race's first half second, the start line's toast carried in.
    bool carried = false;
    // The added button as the scene file makes the column's own: a 110 square icon with its caption
    // hanging under it. None when a button of the column stands there, shown or not.
    engine::Node* AddButton(GameScene* scene) {
        engine::Node* column = scene->FindNode(addedButton.column);
        EXPECT_NE(column, nullptr);
        if (!column) return nullptr;
        for (size_t i = 0; i < column->childCount(); ++i) {
            engine::Node* c = column->child(i);
            auto* r = c->GetComponent<engine::RectTransform>();
            if (r && c->GetComponent<CustomButton>() &&
                glm::distance(r->anchoredPosition(), engine::Vec2(addedButton.x, addedButton.y)) < 1.f)
                return nullptr;
        }
        engine::Node* button = column->CreateChild("addedBtn");
        auto* rect = button->AddComponent<engine::RectTransform>();
        const engine::Vec2 corner(addedButton.x < 0.f ? 1.f : 0.f, 1.f);
        rect->SetAnchorMin(corner);
        rect->SetAnchorMax(corner);
        rect->SetAnchoredPosition(engine::Vec2(addedButton.x, addedButton.y));
        rect->SetSizeDelta(engine::Vec2(110.f, 110.f));
        auto* icon = button->AddComponent<engine::Image>();
        icon->type = engine::ImageType::Sliced;
        EXPECT_TRUE(icon->LoadSprite("UI/Atlas/game:home_task"));
        button->AddComponent<engine::CanvasGroup>();
        button->AddComponent<CustomButton>();
        engine::Node* caption = button->CreateChild("caption");
        auto* captionRect = caption->AddComponent<engine::RectTransform>();
        captionRect->SetAnchorMin(engine::Vec2(0.5f, 0.f));
        captionRect->SetAnchorMax(engine::Vec2(0.5f, 0.f));
        captionRect->SetPivot(engine::Vec2(0.5f, 1.f));
        captionRect->SetAnchoredPosition(engine::Vec2(0.f, 18.f));
        captionRect->SetSizeDelta(engine::Vec2(200.f, 60.f));
        auto* text = caption->AddComponent<engine::Text>();
        text->SetFontSize(21);
        text->fontStyle = engine::FontStyle::Bold;
        text->alignment = engine::TextAnchor::UpperCenter;
        text->raycastTarget = false;
        text->SetText(GameManager::GetText("@50005"));
        caption->AddComponent<engine::Outline>();
        return button;
    }
    // Whether the added button is shown (the page is, on this start line), stays on the screen with its
    // caption and meets no shown piece, the page faded in and the upgrade strip's arrow over a bounce.
    bool Free(engine::Node* button) {
        const engine::Text* caption = button->Find("caption")->GetComponent<engine::Text>();
        const engine::Graphic* icon = button->GetComponent<engine::Image>();
        Frames(60);
        bool free = true;
        for (int f = 0; f < 60 && free; f += 3) {
            engine::UiSystem::Of(*engine)->UpdateLayout();
            const Box own = BoxOf(button), ink = ExtentOf(caption);
            const Box screen{0.f, 0.f, float(screenWidth), float(screenHeight)};
            const std::vector<engine::Graphic*> pictures = Pictures();
            free = Inside(own, screen) && Inside(ink, screen) &&
                   std::find(pictures.begin(), pictures.end(), icon) != pictures.end();
            for (engine::Graphic* g : pictures)
                if (!Under(g->node(), button))
                    free = free && !own.Overlaps(BoxOf(g->node())) && !ink.Overlaps(BoxOf(g->node()));
            for (engine::Text* t : ShownTexts())
                if (t != caption) free = free && !own.Overlaps(ExtentOf(t)) && !ink.Overlaps(ExtentOf(t));
            Frames(3);
        }
        return free;
    }
    // What the added button and its caption run into on the page as it is now: the texts and pictures
    // they meet (the layout check's own lines that name them), another button or the cross-promotion
    // card they share the screen with, the screen's edge they cross.
    std::vector<std::string> ButtonClashes(engine::Node* button) const {
        std::vector<std::string> out;
        for (std::string& s : Clashes())
            if (s.find(button->name()) != std::string::npos || s.find("caption \"") != std::string::npos)
                out.push_back(std::move(s));
        const Box own = BoxOf(button);
        std::vector<CustomButton*> buttons;
        ZPUtils::RootCanvas()->node()->GetComponentsInChildren<CustomButton>(buttons, false);
        for (CustomButton* b : buttons)
            if (b->node() != button && b->node()->activeInHierarchy() && own.Overlaps(BoxOf(b->node())))
                out.push_back(button->name() + " on " + b->node()->name());
        if (MoreGameViewNative* card = MoreGameViewNative::Active();
            card && own.Overlaps(BoxOf(card->node())))
            out.push_back(button->name() + " on the cross-promotion card");
        const Box caption = ExtentOf(button->Find("caption")->GetComponent<engine::Text>());
        if (!Inside(own, {0.f, 0.f, float(screenWidth), float(screenHeight)}) ||
            !Inside(caption, {0.f, 0.f, float(screenWidth), float(screenHeight)}))
            out.push_back(button->name() + " off the screen");
        return out;
    }
    void CheckRace(const RaceMoment& m) {
        ASSERT_NE(Reach(AppTag()), nullptr);
        CheckMoments(m);
    }
    // The moments of a race entered from where the game is; false when the added button's place was not
    // free, and nothing was checked.
    bool CheckMoments(const RaceMoment& m) {
        SCOPED_TRACE(m.name);
        GameScene* scene = EnterLevel(m.level, m.mode);
        EXPECT_NE(scene, nullptr);
        if (!scene) return false;
        if (addedButton.column) {
            // Found free on a settled page, then checked on a page entered again at the moment the
            // other cases check.
            engine::Node* button = AddButton(scene);
            if (!button || !Free(button)) return false;
            scene = EnterLevel(m.level, m.mode);
            EXPECT_NE(scene, nullptr);
            if (!scene || !AddButton(scene)) return false;
        }
        Toast();
        {
            SCOPED_TRACE("the start line");
            EXPECT_EQ(Join(Clashes()), "");
        }
        StartRace();
        EXPECT_NE(scene->mHost.get(), nullptr);
        if (!scene->mHost) return true;
        int ridden = 0;  // frames
        if (carried)
            // The start line's toast, carried into the race, goes where the race's HUD leaves room.
            for (; ridden < 30; ridden += 3) {
                SCOPED_TRACE("frame " + std::to_string(ridden) + " of the race");
                EXPECT_EQ(Join(Clashes()), "");
                Frames(3);
            }
        for (double at : {1.0, 4.0}) {
            SCOPED_TRACE(std::to_string(at) + " s into the race");
            // The toast took half a second.
            if (at < 2.0)
                Frames(int((at - 0.5) / testsupport::kFrame + 0.5) - ridden);
            else
                Unscaled(2.5);
            Toast();
            EXPECT_EQ(Join(Clashes()), "");
        }
        return true;
    }
    // Under root: "a and b" for each two shown texts that meet, and "a against b" for each label whose lines
    // come within a quarter of its font size (about a space) of another picture on its own button: the
    // video icon beside "Try it", which OnPictures takes for part of the plate.
    std::vector<std::string> ClashesUnder(engine::Node* root) const {
        engine::UiSystem::Of(*engine)->UpdateLayout();
        std::vector<engine::Text*> shown;
        for (engine::Text* t : ShownTexts())
            if (Under(t->node(), root)) shown.push_back(t);
        std::vector<std::string> out;
        for (size_t i = 0; i < shown.size(); ++i)
            for (size_t j = i + 1; j < shown.size(); ++j)
                if (ExtentOf(shown[i]).Overlaps(ExtentOf(shown[j])))
                    out.push_back(Named(shown[i]) + " and " + Named(shown[j]));
        const std::vector<engine::Graphic*> pictures = Pictures();
        for (engine::Text* t : shown) {
            engine::Node* button = t->node()->parent();
            while (button && !button->GetComponent<CustomButton>())
                button = button->parent();
            if (!button) continue;
            const Box ink = InkOf(t), box = BoxOf(t->node());
            const float space = 0.25f * float(t->fontSize()) * (box.x1 - box.x0) /
                                t->node()->GetComponent<engine::RectTransform>()->rect().width;
            const Box spaced{ink.x0 - space, ink.y0, ink.x1 + space, ink.y1};
            for (engine::Graphic* g : pictures) {
                if (g->node() == button || !Under(g->node(), button) || Under(t->node(), g->node())) continue;
                if (spaced.Overlaps(BoxOf(g->node())))
                    out.push_back(Named(t) + " against " + g->node()->name() + " (" + Span(ink) + " beside " +
                                  Span(BoxOf(g->node())) + ")");
            }
        }
        return out;
    }
    static std::string Join(const std::vector<std::string>& v) {
        std::string out;
        for (const auto& s : v)
            out += s + "\n";
        return out;
    }
};

}  // namespace racetest
