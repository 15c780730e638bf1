#pragma once
// The settings popup on the race scene's home page, opened as its settings button opens it, with the
// remote document the game API serves at start-up: the remote keys of a case go in front of the panel
// test's own. Pages the game asks to open are recorded, never handed to the system. The redeem box and
// the debug box live under the root canvas; the helpers find them there and type into the code field
// through the engine's text input.
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/input/input.h"
#include "engine/services/device.h"
#include "engine/services/key_value_store.h"
#include "engine/ui/canvas.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "features/cheating_box.h"
#include "features/redeem_box.h"
#include "features/setting_panel.h"
#include "race/game_scene.h"
#include "results/reward_box.h"
#include "support/race_scene_fixture.h"
#include "support/ui_tap.h"
#include "ui/tips.h"
#include "ui/zp_utils.h"

namespace settingtest {

class SettingTest : public racetest::PanelSceneTest {
protected:
    // Addresses handed to the open-URL facility and let through by it.
    std::vector<std::string> opened;
    int settingsClosed = 0;

    // The game started with these remote keys ("\"redeem\": true, ..."; empty: the panel test's own only)
    // and the home page of normal mode reached.
    GameScene* Start(const std::string& remoteKeys = "", const std::string& appTag = "en_gp") {
        remoteValues = OpenPacing();
        if (!remoteKeys.empty()) remoteValues.insert(1, remoteKeys + ", ");
        GameScene* scene = Reach(appTag);
        if (scene) RecordPages();
        return scene;
    }
    // The game without a remote document (the game API never answers): every remote value its default.
    GameScene* StartOffline(const std::string& appTag = "en_gp") {
        remoteValues.clear();
        GameScene* scene = Reach(appTag);
        if (scene) RecordPages();
        return scene;
    }
    void RecordPages() {
        engine::Device::Of(*engine)->SetUrlOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    // Ends the run; the next Start begins another on the same data folder.
    void Restart() {
        if (engine) ReopenStore();
        ResetSceneStatics();
        opened.clear();
        settingsClosed = 0;
        log.Clear();
    }

    // The home page's settings button, as the home page calls it; the panel once its entrance ended.
    SettingPanel* OpenSettings() {
        GameScene* scene = GameScene::instance.get();
        if (!scene) return nullptr;
        scene->home()->OnClickSetting();
        SettingPanel* panel = Opened<SettingPanel>();
        if (panel) panel->onClose.Subscribe([this] { ++settingsClosed; });
        Unscaled(0.6);
        return panel;
    }
    engine::Node* RootCanvas() const {
        engine::Canvas* canvas = ZPUtils::RootCanvas();
        return canvas ? canvas->node() : nullptr;
    }
    // The live component of that class on a child of the root canvas.
    template <class T>
    T* OnRoot() const {
        engine::Node* root = RootCanvas();
        for (size_t i = 0; root && i < root->childCount(); ++i)
            if (T* c = root->child(i)->GetComponent<T>())
                if (!c->isBeingDestroyed() && !root->child(i)->isBeingDestroyed()) return c;
        return nullptr;
    }
    template <class T>
    size_t CountOnRoot() const {
        engine::Node* root = RootCanvas();
        size_t n = 0;
        for (size_t i = 0; root && i < root->childCount(); ++i)
            if (T* c = root->child(i)->GetComponent<T>()) n += !root->child(i)->isBeingDestroyed();
        return n;
    }
    engine::Node* Named(engine::Node* root, const char* name) const {
        return testsupport::FindNamed(root, name);
    }
    void TapIn(engine::Node* root, const char* name) { testsupport::TapNamed(*engine, root, name); }

    // The redeem box through the settings panel's redeem row, its entrance over.
    RedeemBox* OpenRedeemBox() {
        SettingPanel* panel = OpenSettings();
        if (!panel) return nullptr;
        TapIn(panel->node(), "redeem");
        Unscaled(0.6);
        return OnRoot<RedeemBox>();
    }
    // Types into the code field as a player does: a tap focuses it, the keys go in, Return ends it.
    void Type(RedeemBox* box, const std::string& text) {
        engine::InputField* field = box->ccInputField_InputField.get();
        ASSERT_NE(field, nullptr);
        testsupport::TapNode(*engine, field->node());
        auto* input = engine::Input::Of(*engine);
        input->InjectText(text);
        Frames(1);
        PressAndRelease(engine::Key::Return);
    }
    // The toast's text; empty when none is up.
    std::string Toast() const {
        Tips* tips = Tips::sLastTips.get();
        engine::Text* text = tips ? tips->ccText_Text.get() : nullptr;
        return text ? text->text() : std::string();
    }
    // Lets a toast run out so that the next one is told apart.
    void ToastGone() { Unscaled(3.0); }
};

}  // namespace settingtest
