#pragma once
// The start-up page: the age-rating badge and the edition's logos for 3 s, then its health and patents
// notices for 2 s where it has them, then the consent step, and last the continuation, called once.
// The page is part of the start-up scene and goes with it.
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "ui/bound.h"
#include "ui/custom_button.h"
#include "ui/widget_event.h"

namespace engine {
class CanvasGroup;
class Image;
}  // namespace engine

class SplashNode : public engine::Component {
public:
    static constexpr const char* kNodeName = "SplashNode";
    static constexpr float kLogoSeconds = 3.f;
    static constexpr float kNoticeSeconds = 2.f;
    static constexpr float kFadeSeconds = 0.3f;
    static constexpr float kATTWaitSeconds = 3.f;

    std::function<void()> onCompleted;
    bool mHasTriggerATTRequest = false;

    Bound<engine::Node> ccCanvas{this, "Canvas"};
    Bound<engine::Image> ccrightAge_Image{this, "rightAge"};
    Bound<CustomButton> ccrightAge_CustomButton{this, "rightAge"};
    Bound<engine::Node> cclogoNode{this, "logoNode"};
    Bound<engine::CanvasGroup> cclogoNode_CanvasGroup{this, "logoNode"};
    Bound<engine::Node> ccyandelLogo{this, "yandelLogo"};
    Bound<engine::Node> ccplindoLogo{this, "plindoLogo"};
    Bound<engine::Node> ccbristaneLogo{this, "bristaneLogo"};
    Bound<engine::Node> ccquillaroLogo{this, "quillaroLogo"};
    Bound<engine::Node> cccalvenorLogo{this, "calvenorLogo"};
    Bound<engine::Node> ccdorrimaxLogo{this, "dorrimaxLogo"};
    Bound<engine::CanvasGroup> cctipsNode_CanvasGroup{this, "tipsNode"};
    Bound<engine::Node> cchealthTips{this, "healthTips"};
    Bound<engine::Node> ccpatents{this, "patents"};
    Bound<engine::Node> ccATT{this, "ATT"};
    Bound<engine::CanvasGroup> ccATT_CanvasGroup{this, "ATT"};
    Bound<WidgetEvent> ccATT_WidgetEvent{this, "ATT"};

    SplashNode();

    // Runs the page; callback is called exactly once, at the end of the consent step.
    void Show(std::function<void()> callback);
    void OnClickRightAge();
    void RequestATT();
    void OnTriggerATTRequest();

    // The age notice for a badge of that age.
    static std::string AgeNotice(int age);
    // The age a badge sprite stands for ("right_age_12" -> 12); 0 when its name holds none.
    static int BadgeAge(std::string_view badge);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void ShowNotices();
    // Calls onCompleted unless it has been called already.
    void Complete();

    int badgeAge_ = 0;
    bool completed_ = false;
};
