#pragma once
// The button on a "download" node of the video view: its "value" fill and "desc" text follow the
// package download, and a tap drives it. Both buttons of a view share the one package object.
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/subscriptions.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

class MoreGameUrlResObject;

class MoreGameViewVideoDownloadButton : public engine::Component {
public:
    using InstallCallback = std::function<void(MoreGameUrlResObject*)>;

    engine::Image* mValue = nullptr;
    engine::Text* mDesc = nullptr;
    InstallCallback mInstallCallback;
    engine::Weak<MoreGameUrlResObject> mUrlApk;
    std::string mDownloadingStr;
    std::string mCompletedStr;

    void Init(MoreGameUrlResObject* urlApk, const std::string& downloadingStr,
              const std::string& completedStr, InstallCallback installCallback);
    // Starts the download, or installs a package that was already whole before the tap: one install
    // per tap, since a package found or fetched by Launch is installed through onCompleted.
    void OnClick();
    void OnStartDownload(MoreGameUrlResObject* object);
    void OnDownloadCompleted(MoreGameUrlResObject* object);

protected:
    void Update() override;
    void OnDestroy() override;

private:
    // The package's progress, shown on the button.
    engine::Subscriptions package_;
};
