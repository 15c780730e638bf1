#pragma once
// The single toast line under the root canvas: slides in from the right, stays `duration` seconds and
// fades out, all on unscaled time. A toast asked for while one is up takes the new text and restarts
// its countdown in place, unless the scene has a place for toasts (SetPlacer), which it goes to.
#include <functional>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "ui/bound.h"

namespace engine {
class CanvasGroup;
class RectTransform;
class Text;
}  // namespace engine

class Tips : public engine::Component {
public:
    static inline engine::Weak<Tips> sLastTips;

    // Panels call it with (GameManager::GetText(key), 500, 32, 2). Nothing without a root canvas (logged).
    static void Show(const std::string& text, float posY, int fontSize, float duration);

    // A scene whose HUD lies where posY puts toasts names their place while it lives: the local y of the
    // toast's pivot under the root canvas for the toast as sized, or none for posY. Read at each Show; a
    // new owner replaces the last. With none for the toast as wide as it goes, the placer is asked again
    // for narrower ones in more lines, down to a third of the canvas, and the first place found holds.
    using Placer = std::function<std::optional<float>(const engine::RectTransform& toast)>;
    static void SetPlacer(engine::Component* owner, Placer placer);
    // The toast up, if any, moves to the live placer's place for the HUD as it is now: for a scene
    // whose HUD changed under it.
    static void PlaceAgain();

    Bound<engine::CanvasGroup> ccTips_CanvasGroup{this};
    Bound<engine::RectTransform> ccTips_RectTransform{this};
    Bound<engine::Text> ccText_Text{this, "Text"};

protected:
    void OnDestroy() override;

private:
    // Sized to the text in one line, or wrapped in `room` when wider.
    void Fit(float room);
    // The caller's posY, or the live placer's place for this toast, narrowed when it must be.
    float Place(float posY);
    // Laid out anew, then moved to its place (x kept).
    void MoveToPlace();

    static constexpr float kNarrowStep = 16.f;
    // Narrower than the width rule gives, to fit the placer's room.
    bool mNarrowed = false;

    static inline engine::Weak<engine::Component> sPlacerOwner;
    static inline Placer sPlacer;
};
