/*
 * Opens a debug box whose buttons add currency to the player's balance or move the campaign by a
 * level. Awake wires the close button and a table of node names to their handlers, then draws the
 * level label. The two level handlers set needReloadScene, and OnClickClose reads it to choose
 * between reloading the scene and destroying the box alone.
 */
#include "features/cheating_box.h"

#include <string>

#include "app/game_application.h"
#include "app/loading_scene.h"
#include "data/state/game_manager.h"
#include "data/state/theme_manager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "ui/zp_utils.h"

namespace {
// The {0} has to stay in the text: RefreshLevel looks it up without testing for a miss, and
// replace throws at npos.
constexpr const char* kLevelFormat = "第{0}关";
}

CheatingBox* CheatingBox::Build() {
    engine::Canvas* canvas = ZPUtils::RootCanvas();
    if (!canvas) {
        LOG_ERROR("ui") << "CheatingBox: no root canvas to open under";
        return nullptr;
    }
    engine::Node* n = ZPUtils::Instantiate(kLayout, canvas->node());
    if (!n) {
        LOG_ERROR("ui") << "CheatingBox: no layout " << kLayout;
        return nullptr;
    }
    return n->AddComponent<CheatingBox>();
}

void CheatingBox::Awake() {
    if (CustomButton* close = ccclose_CustomButton.get())
        close->onClick.Subscribe([this] { OnClickClose(); }, this);
    // Pairs the name of a button's node in the layout with the handler it runs; a new button needs
    // one row and one method.
    struct Action {
        const char* node;
        void (CheatingBox::*handler)();
    };
    static constexpr Action kActions[] = {
        {"addcoin100", &CheatingBox::OnClickAddCoin100},
        {"addcoin1000", &CheatingBox::OnClickAddCoin1000},
        {"addcoin10000", &CheatingBox::OnClickAddCoin10000},
        {"addgem100", &CheatingBox::OnClickAddGem100},
        {"addgem1000", &CheatingBox::OnClickAddGem1000},
        {"addgem10000", &CheatingBox::OnClickAddGem10000},
        {"addflag100", &CheatingBox::OnClickAddFlag100},
        {"showaddebugger", &CheatingBox::OnClickShowAdDebugger},
        {"preLevel", &CheatingBox::OnClickPreLevel},
        {"nextLevel", &CheatingBox::OnClickNextLevel},
    };
    for (const Action& a : kActions) {
        auto* button = ZPUtils::FindComponent<engine::Button>(node(), a.node);
        if (!button) {
            // A missing button loses only its own action; the loop goes on to wire the others.
            LOG_ERROR("ui") << "CheatingBox: no button \"" << a.node << "\"";
            continue;
        }
        // The handler is captured by value, so each button keeps the one from its own row.
        button->onClick.Subscribe([this, h = a.handler] { (this->*h)(); }, this);
    }
    RefreshLevel();
}

// The seven grant handlers differ only in currency and amount, and share one source string.
void CheatingBox::OnClickAddCoin100() {
    GameManager::AddCoin(100, "cheating");
}
void CheatingBox::OnClickAddCoin1000() {
    GameManager::AddCoin(1000, "cheating");
}
void CheatingBox::OnClickAddCoin10000() {
    GameManager::AddCoin(10000, "cheating");
}
void CheatingBox::OnClickAddGem100() {
    GameManager::AddGem(100, "cheating");
}
void CheatingBox::OnClickAddGem1000() {
    GameManager::AddGem(1000, "cheating");
}
void CheatingBox::OnClickAddGem10000() {
    GameManager::AddGem(10000, "cheating");
}
void CheatingBox::OnClickAddFlag100() {
    GameManager::AddFlag(100, "cheating");
}

void CheatingBox::OnClickShowAdDebugger() {
    if (GameApplication* bridge = GameApplication::Instance()) bridge->ShowAdDebugger();
}

// The flag is set whether or not the level moves, so closing after a tap here reloads the scene.
void CheatingBox::OnClickPreLevel() {
    needReloadScene = true;
    if (ThemeManager* campaign = ThemeManager::Instance()) campaign->JumpToPreLevel();
    RefreshLevel();
}

// Forward goes through CompleteGame and not a jump, so whatever completing a level sets off
// happens here too.
void CheatingBox::OnClickNextLevel() {
    needReloadScene = true;
    if (ThemeManager* campaign = ThemeManager::Instance()) campaign->CompleteGame();
    RefreshLevel();
}

void CheatingBox::RefreshLevel() {
    engine::Text* label = cclevel_Text.get();
    ThemeManager* campaign = ThemeManager::Instance();
    if (!label || !campaign) return;
    std::string text = kLevelFormat;
    // Replaces the three characters of {0}. playTimes counts from 0, so a value of 4 reads as
    // level 5.
    text.replace(text.find("{0}"), 3, std::to_string(campaign->playTimes + 1));
    label->SetText(text);
}

void CheatingBox::OnClickClose() {
    if (needReloadScene) {
        // The box goes with the old scene; the reloaded home page shows the new level.
        LoadingScene::GotoScene("GameScene", "LoadingScene");
        return;
    }
    // With no level touched the home page is still right, so the box alone goes.
    engine().Destroy(node());
}
