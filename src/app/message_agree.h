#pragma once
// The privacy agreement of the consent step: a scrollable text with a confirm and a decline button.
// Agreeing is stored on the device ("MessageAgree_agreed" = 1) and the dialog never shows again;
// declining quits the application.
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "ui/bound.h"
#include "ui/custom_button.h"

namespace engine {
class RectTransform;
class Text;
}  // namespace engine

class MessageAgree : public engine::Component {
public:
    static constexpr const char* kAgreedKey = "MessageAgree_agreed";
    static constexpr const char* kPrefab = "UI/Prefabs/MessageAgree";
    static constexpr float kContentMargin = 100.f;

    // Only a stored 1 is an agreement.
    static bool agreed();
    // Stored and saved at once.
    static void SetAgreed(bool value);

    engine::Event<> onAgree;

    Bound<engine::Node> ccbg{this, "bg"};
    Bound<engine::Node> ccframe{this, "frame"};
    Bound<engine::Node> ccScrollView{this, "ScrollView"};
    Bound<engine::Node> ccViewport{this, "Viewport"};
    Bound<engine::RectTransform> ccContent_RectTransform{this, "Content"};
    Bound<engine::Text> ccText_Text{this, "Text"};
    Bound<CustomButton> ccconfirm_CustomButton{this, "confirm"};
    Bound<CustomButton> ccdisagree_CustomButton{this, "disagree"};

    // Agreed before: the callback runs at once and nothing opens. Otherwise the dialog under parent,
    // or none (logged) when the layout is missing.
    static MessageAgree* Create(const std::string& description, engine::Node* parent,
                                std::function<void()> agreeCallback);

    // The text, and the scroll content as tall as the text plus a margin.
    void SetContent(const std::string& text);
    void OnClickConfirm();
    void OnClickDisagreeAndQuit();

protected:
    void Awake() override;

private:
    bool answered_ = false;
};
