// The packaged layouts of the views hold every node their class needs, with the components it uses,
// and the splashes come as screens of their own over the game and the loading cover.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "crosspromo/more_game_view_native.h"
#include "crosspromo/more_game_view_splash_full_screen.h"
#include "crosspromo/more_game_view_splash_half_screen.h"
#include "crosspromo/view_fixture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/text.h"
#include "ui/zp_utils.h"

namespace crosspromotest {
namespace {

class Layouts : public ViewTest {};

// The checks here are EXPECT and not ASSERT because a function that returns a value cannot use
// ASSERT. A failed load therefore comes back as null, and the caller has to test for it before
// using the view.
template <class View>
View* Made(const char* path, engine::Node* parent) {
    engine::Node* root = ZPUtils::Instantiate(path, parent);
    EXPECT_NE(root, nullptr) << path;
    return root ? root->AddComponent<View>() : nullptr;
}

TEST_F(Layouts, EveryTemplateHoldsWhatItsViewNeeds) {
    // The loading scene's cover, which the splash shows over while the game scene loads behind it.
    const auto loading = res->Resolve("Scenes/LoadingScene", {".scene"});
    ASSERT_TRUE(loading);
    std::ifstream in(*loading);
    const auto scene = nlohmann::json::parse(in);
    int loadingCover = 0;
    // Only the components of the scene's first root are searched. If no canvas is found the order
    // stays 0, and the check after the loop fails, so the splashes are never compared with a
    // meaningless value.
    for (const auto& c : scene["roots"][0]["components"])
        if (c["type"] == "Canvas") loadingCover = c.value("sortingOrder", 0);
    EXPECT_GT(loadingCover, 0);

    // The capture spans the loading of all four templates, so one warning from any of them fails
    // the last check.
    engine::LogCapture log;
    for (const char* card : {"UI/Prefabs/MoreGame", MoreGameViewNative::kDefaultTemplate}) {
        SCOPED_TRACE(card);
        auto* view = Made<MoreGameViewNative>(card, canvas);
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->CheckLayout());
        EXPECT_NE(view->FindComponent<engine::Text>("Title"), nullptr);
        EXPECT_NE(view->FindComponent<engine::Text>("Description"), nullptr);
        EXPECT_EQ(view->GetComponent<engine::Canvas>(), nullptr) << "a card draws with its parent's canvas";
        view->Discard();
    }
    for (const char* splash :
         {MoreGameViewSplash::kFullScreenTemplate, MoreGameViewSplash::kHalfScreenTemplate}) {
        SCOPED_TRACE(splash);
        // The two splash classes are different types, so one branch is cast to the common base to
        // give the conditional a single type. The std::string makes the comparison one of text and
        // not of pointers.
        MoreGameView* view =
            splash == std::string(MoreGameViewSplash::kFullScreenTemplate)
                ? static_cast<MoreGameView*>(Made<MoreGameViewSplashFullScreen>(splash, nullptr))
                : Made<MoreGameViewSplashHalfScreen>(splash, nullptr);
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->CheckLayout());
        auto* own = view->GetComponent<engine::Canvas>();
        // A splash is made without a parent, so it has no canvas to borrow and must bring its own,
        // with the scaler and the raycaster checked below.
        ASSERT_NE(own, nullptr);
        EXPECT_GT(own->sortingOrder, loadingCover) << "over the game's popups and the loading cover";
        EXPECT_NE(view->GetComponent<engine::CanvasScaler>(), nullptr);
        EXPECT_NE(view->GetComponent<engine::GraphicRaycaster>(), nullptr);
        view->Discard();
    }
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u) << "the layouts and their sprites load cleanly";
}

}  // namespace
}  // namespace crosspromotest
