#pragma once
// The player's HP bar under the top layer: the number and the fill, punched on every change. The scene
// hands it the racer when the racer is made and again whenever the race resumes with a new one.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "ui/bound.h"

namespace engine {
class CanvasGroup;
class Image;
class Text;
}  // namespace engine

class Motorcycle;

class GameSceneBloodGroove : public engine::Component {
public:
    static constexpr const char* kLayout = "UI/Prefabs/GameScene/GameSceneBloodGroove";

    // The layout under parent, invisible until Show; none (logged) without the layout.
    static GameSceneBloodGroove* Create(engine::Node* parent);

    // 0.15 s fades on unscaled time; a hidden bar keeps following the racer.
    void Show();
    void Hide();

    // Whose HP is shown; a racer that is gone is skipped.
    engine::Weak<Motorcycle> player;
    int mLastHP = -1;

    Bound<engine::CanvasGroup> ccGameSceneBloodGroove_CanvasGroup{this};
    Bound<engine::Node> ccrootNode{this, "rootNode"};
    Bound<engine::Image> ccHPImage_Image{this, "HPImage"};
    Bound<engine::Text> ccHP_Text{this, "HP"};

protected:
    void Awake() override;
    void Update() override;

private:
    void Fade(float alpha);
};
