#pragma once
// The hidden debug box of the home page, under the root canvas: coins, gems and flags added, the
// campaign moved a level back or on, the ad network's debugger. A plain component, not a popup: no
// entrance, no "@" labels, nothing reported to its opener. Its root catches the pointer over the whole
// screen, so nothing of the home page behind it answers a tap.
#include "engine/core/component.h"
#include "ui/bound.h"
#include "ui/custom_button.h"
#include "ui/panel_factory.h"

namespace engine {
class Text;
}

class CheatingBox : public engine::Component {
public:
    static constexpr const char* kLayout = "UI/Prefabs/CheatingBox";

    // Opened under the root canvas; none, logged, without one or without its layout.
    static CheatingBox* Create() { return factory(); }

    // A level was changed here: closing reloads the race scene, whose home page then shows it.
    bool needReloadScene = false;

    void OnClickAddCoin100();
    void OnClickAddCoin1000();
    void OnClickAddCoin10000();
    void OnClickAddGem100();
    void OnClickAddGem1000();
    void OnClickAddGem10000();
    void OnClickAddFlag100();
    void OnClickShowAdDebugger();
    void OnClickPreLevel();
    void OnClickNextLevel();
    void OnClickClose();
    // "第{0}关" with the number of the level to play next; fixed text, in every language.
    void RefreshLevel();

    Bound<CustomButton> ccclose_CustomButton{this, "close"};
    Bound<engine::Text> cclevel_Text{this, "level"};

protected:
    void Awake() override;

private:
    static CheatingBox* Build();

public:
    static inline PanelFactory<CheatingBox*()> factory{&Build};
};
