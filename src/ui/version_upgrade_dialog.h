#pragma once
// The update prompt: offered once per run when the remote configuration's "lastVersion" names a newer
// version than the app's, with the remote release text and a button that opens the download address.
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "ui/bound.h"
#include "ui/custom_button.h"

namespace engine {
class RectTransform;
class Text;
}  // namespace engine

class VersionUpgradeDialog : public engine::Component {
public:
    static inline bool hasShowed = false;
    // The download address.
    std::string url;

    // Never fails to its caller: every problem is one line starting "VersionUpgradeDialog => ", and the
    // next call tries again.
    static void Show();
    // 1 when v2 is newer than v1, -1 when not, 0 for equal texts. Parts compare as whole numbers; with all
    // common parts equal, the one with more parts is newer. A part that is not a number gives 0 and, when
    // asked for, the reason in error.
    static int CompareVersion(std::string_view v1, std::string_view v2, std::string* error = nullptr);

    Bound<engine::Node> ccbg{this, "bg"};
    Bound<engine::Node> ccframe{this, "frame"};
    Bound<CustomButton> ccclose_CustomButton{this, "close"};
    Bound<CustomButton> ccupgrade_CustomButton{this, "upgrade"};
    Bound<engine::Node> ccScrollView{this, "ScrollView"};
    Bound<engine::Node> ccViewport{this, "Viewport"};
    Bound<engine::Text> ccContent_Text{this, "Content"};
    Bound<engine::RectTransform> ccContent_RectTransform{this, "Content"};

protected:
    void Awake() override;

private:
    void Upgrade();
};
