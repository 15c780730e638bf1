#pragma once
// The question whether the player likes the game: like or unlike, no other way out. It closes on either
// button and hands the answer to its creator, the rating rule (GameManager::RateInGame), exactly once.
#include <functional>

#include "ui/bound.h"
#include "ui/custom_button.h"
#include "ui/panel_factory.h"
#include "ui/popup_panel.h"

class RatePanel : public PopupPanel {
public:
    std::function<void(bool)> onChoose;

    // Opened under the root canvas. Without one (logged) the answer is unlike at once; without a
    // callback (logged) nothing opens.
    static void Create(std::function<void(bool)> chooseCallback) { factory(std::move(chooseCallback)); }

private:
    static void Build(std::function<void(bool)> chooseCallback);

public:
    static inline PanelFactory<void(std::function<void(bool)>)> factory{&Build};
    void OnClickLike();
    void OnClickUnlike();

    Bound<engine::Node> ccbg{this, "bg"};
    Bound<engine::Node> ccframe{this, "frame"};
    Bound<engine::Node> cclight{this, "light"};
    Bound<CustomButton> cclike_CustomButton{this, "like"};
    Bound<CustomButton> ccunlike_CustomButton{this, "unlike"};

protected:
    void Awake() override;

private:
    void Choose(bool like);
    bool answered_ = false;
};
