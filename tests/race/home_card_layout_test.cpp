// The home page with its cross-promotion card up, served from loopback, on the three screens (and in each
// language for the texts): every shown button of every edition takes the taps at its middle and shares
// no screen with another or with the card, the arvel edition's store entry takes a press anywhere on it,
// no shown text runs into another or lies on a button, and a captioned button in each free place of
// docs/recipes.md meets nothing. The HomeLayout and TextsApart cases are instantiated with the others,
// in home_layout_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "race/home_layout_fixture.h"

namespace racetest {
namespace {

// Every home page after the first level shows the cross-promotion card once the server's ad has come:
// its button is no other's.
TEST_P(HomeLayout, EveryShownButtonTakesTheTapsAtItsMiddleWithTheCrossPromotionCardUp) {
    ASSERT_NE(ReachWithTheCard("en_gp"), nullptr);
    GameManager::SetGem(5000);
    for (int p : {1, 10})
        CheckPage(p);
}

TEST_P(TextsApart, NoTextOfTheHomePageRunsIntoAnotherWithTheCrossPromotionCardUp) {
    ASSERT_NE(ReachWithTheCard(AppTag()), nullptr);
    GameManager::SetGem(5000);
    for (int p : {1, 3, 9, 10, 12, 19}) {
        SCOPED_TRACE("after " + std::to_string(p) + " levels");
        ASSERT_NE(Home(p), nullptr);
        ASSERT_TRUE(CardShown()) << "no card on the page";
        EXPECT_EQ(Join(Meeting()), "");
        EXPECT_EQ(Join(OnPictures()), "");
    }
}

// The free places docs/recipes.md gives a new captioned home-page button, by screen: every place of the
// columns' own spacing where such a button meets nothing with every button open and the card up. None
// on the window's 540x960.
struct FreePlace {
    const char* screen;
    const char* column;
    float x, y;
};
const FreePlace kFreePlaces[] = {{"wider", "leftSide", 110.f, -1060.f},
                                 {"wider", "rightSide", -110.f, -1060.f},
                                 {"taller", "leftSide", 110.f, -930.f},
                                 {"taller", "rightSide", -110.f, -930.f}};

// A button in a free place meets nothing on the home page of the first level (no card there), nor with
// the cross-promotion card up after the first level and with every button open, nor on the start line
// and in the race with the card up before it; and every other place of the columns' own spacing meets
// something on the page with every button open, so the list holds them all.
TEST_P(TextsApart, ACaptionedButtonInAFreePlaceOfTheRecipeMeetsNothingWithTheCrossPromotionCardUp) {
    const Screen& screen = std::get<0>(GetParam());
    ASSERT_NE(ReachWithTheCard(AppTag()), nullptr);
    GameManager::SetGem(5000);
    std::vector<FreePlace> places;
    for (const FreePlace& place : kFreePlaces)
        if (std::string(place.screen) == screen.name) places.push_back(place);
    for (int p : {0, 1, 10}) {
        SCOPED_TRACE("after " + std::to_string(p) + " levels");
        GameScene* scene = Home(p);
        ASSERT_NE(scene, nullptr);
        ASSERT_EQ(CardShown(), p > 0);
        for (const FreePlace& place : places) {
            SCOPED_TRACE(std::string(place.column) + " at " + std::to_string(int(place.y)));
            addedButton = {place.column, place.x, place.y};
            engine::Node* button = AddButton(scene);
            ASSERT_NE(button, nullptr) << "a button of the column stands there";
            Frames(30);
            EXPECT_EQ(Join(ButtonClashes(button)), "");
            engine->DestroyImmediate(button);
        }
        if (p < 10) continue;
        for (const char* column : {"leftSide", "rightSide"})
            for (float y = -150.f; y > -2000.f; y -= 130.f) {
                const bool listed = std::any_of(places.begin(), places.end(), [&](const FreePlace& place) {
                    return std::string(place.column) == column && place.y == y;
                });
                addedButton = {column, column[0] == 'l' ? 110.f : -110.f, y};
                engine::Node* button = AddButton(scene);
                if (listed || !button) {
                    if (button) engine->DestroyImmediate(button);
                    continue;
                }
                Frames(30);
                EXPECT_NE(Join(ButtonClashes(button)), "") << column << " at " << y << " is free";
                engine->DestroyImmediate(button);
            }
    }
    for (const FreePlace& place : places) {
        SCOPED_TRACE(std::string(place.column) + " at " + std::to_string(int(place.y)) + ", the start line");
        ASSERT_TRUE(NextCardReady());
        GameScene* scene = EnterLevel(kRaces[0].level, kRaces[0].mode);
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(CardShown());
        addedButton = {place.column, place.x, place.y};
        engine::Node* button = AddButton(scene);
        ASSERT_NE(button, nullptr);
        Frames(30);
        Toast();
        EXPECT_EQ(Join(ButtonClashes(button)), "");
    }
}

// The bridge of a run, with the calls the game makes to the native side.
class NativeCallsApp : public PanelApp {
public:
    std::vector<std::string> nativeCalls;
    void CallAndroid(const std::string& method, const std::vector<AnalyticsValue>&) override {
        nativeCalls.push_back(method);
    }
};

// The arvel edition's own home page, its store entry shown by the edition.
class ArvelEntry : public HomeLayout {
protected:
    NativeCallsApp* app = nullptr;
    startuptest::RoadApp* MakeApp(engine::Node* node) override {
        app = node->AddComponent<NativeCallsApp>();
        bridge = app;
        bridge->log = &calls;
        return app;
    }
};

// With the cross-promotion card up, the entry lies clear of the card: a press anywhere on it (a quarter
// in from each corner, and the middle) reaches the entry, and one on its lower half goes to the native
// side rather than to the card's ad.
TEST_P(ArvelEntry, TheStoreEntryIsWholeAndTakesItsTapsWithTheCrossPromotionCardUp) {
    ASSERT_NE(ReachWithTheCard("arvel"), nullptr);
    GameScene* scene = Home(10);
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(CardShown()) << "no card on the page";
    engine::Node* entry = scene->FindNode("arvelEnter");
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->activeInHierarchy()) << "the edition does not show its entry";
    engine::UiSystem::Of(*engine)->UpdateLayout();
    const Box box = BoxOf(entry);
    EXPECT_FALSE(box.Overlaps(BoxOf(MoreGameViewNative::Active()->node()))) << "the entry under the card";
    const auto at = [&](float fx, float fy) {
        return engine::Vec2(box.x0 + (box.x1 - box.x0) * fx, box.y0 + (box.y1 - box.y0) * fy);
    };
    for (float fx : {0.25f, 0.5f, 0.75f})
        for (float fy : {0.25f, 0.5f, 0.75f})
            EXPECT_EQ(Name(Answering(at(fx, fy))), "arvelEnter") << "a press at " << fx << ", " << fy;
    Tap(at(0.5f, 0.25f));  // y grows upwards: its lower half
    Frames(1);
    EXPECT_EQ(app->nativeCalls, std::vector<std::string>{"JumpLeisureSubject"});
}

INSTANTIATE_TEST_SUITE_P(Screens, ArvelEntry, ::testing::ValuesIn(kScreens), ScreenName);

}  // namespace
}  // namespace racetest
