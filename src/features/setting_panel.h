#pragma once
// The settings popup of the home page: the settings block, the rows that edition switches and remote
// values turn on (redeem code, fan page, players' group, quit), the agreement links, the support line,
// the version label and, behind nine taps on it, the debug box. Rows are decided once, at creation;
// the frame grows with those shown. The redeem row and the hidden entry close the panel before their
// box opens, so the caller's close callback has run by then.
#include <functional>
#include <string>

#include "ui/panel_factory.h"
#include "ui/popup_panel.h"

namespace engine {
class Node;
}

class SettingPanel : public PopupPanel {
public:
    using Callback = std::function<void()>;
    static constexpr const char* kLayout = "UI/Prefabs/SettingPanel";
    // Each shown row adds this much to the frame; it is the single-precision value of 133.333.
    static constexpr float kRowHeight = 133.333f;

    // Under parent (the race scene's popup layer). Without a parent or a layout nothing opens and
    // closeCallback runs at once, so the caller's home page comes back.
    static SettingPanel* Create(engine::Node* parent, Callback closeCallback) {
        return factory(parent, std::move(closeCallback));
    }

    // Taps on the version label in this panel's life.
    int mClickVersionTimes = 0;

    void OnRefreshUI();
    void OnClickVersion();
    void OnShowCheating();
    void OnClickPrivacy();
    void OnClickHealthMsg();
    void OnClickUser();
    void OnClickRedeem();
    void OnClickFacebook();
    void OnClickQQGroup();
    void OnClickQuit();

    // The addresses of the en_gp edition's agreement pages (build settings).
    static const char* termsUrl();
    static const char* privacyUrl();

protected:
    void Awake() override;

private:
    // True for the edition whose agreement links open web pages; the tag is compared lower-cased.
    static bool OpensWebPages();
    void OpenPage(const std::string& url, const char* what);

    static SettingPanel* Build(engine::Node* parent, Callback closeCallback);

public:
    static inline PanelFactory<SettingPanel*(engine::Node*, Callback)> factory{&Build};
};
