/*
 * Ties a node's tap and its progress display to one package download. Init must run first: it
 * finds the display children and subscribes to the tap and to the package's start and completion
 * events. Those events then set the ends of the fill and the text, while Update copies the
 * progress in between. The package is held weakly and looked up again at each use, so a button
 * without one stays idle.
 */
#include "crosspromo/more_game_view_video_download_button.h"

#include "crosspromo/more_game_url_res_object.h"
#include "crosspromo/more_game_view.h"
#include "engine/core/node.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "ui/zp_utils.h"

void MoreGameViewVideoDownloadButton::Init(MoreGameUrlResObject* urlApk, const std::string& downloadingStr,
                                           const std::string& completedStr, InstallCallback installCallback) {
    mInstallCallback = std::move(installCallback);
    if (engine::Node* value = ZPUtils::FindSceneNodeByName(node(), "value"))
        mValue = value->GetComponent<engine::Image>();
    if (engine::Node* desc = ZPUtils::FindSceneNodeByName(node(), "desc"))
        mDesc = desc->GetComponent<engine::Text>();
    auto* button = GetComponent<engine::Button>();
    if (!button) button = node()->AddComponent<engine::Button>();
    button->onClick.Subscribe([this] { OnClick(); }, this);
    if (mValue) mValue->raycastTarget = true;
    mUrlApk = urlApk;
    if (urlApk) {
        package_.Add(urlApk, urlApk->onStart, [this](MoreGameUrlResObject* o) { OnStartDownload(o); });
        package_.Add(urlApk, urlApk->onCompleted,
                     [this](MoreGameUrlResObject* o) { OnDownloadCompleted(o); });
    }
    mDownloadingStr = downloadingStr;
    mCompletedStr = completedStr;
}

void MoreGameViewVideoDownloadButton::OnClick() {
    MoreGameUrlResObject* package = mUrlApk.get();
    if (!package) return;
    // Read before Launch, which can change the state. Tested afterwards, a package completed by
    // this very tap could be installed twice, here and through onCompleted.
    const bool wasComplete = package->state == MoreGameUrlResObject::State::completed;
    package->Launch();
    if (wasComplete && mInstallCallback) mInstallCallback(package);
}

void MoreGameViewVideoDownloadButton::OnStartDownload(MoreGameUrlResObject*) {
    if (mValue) mValue->SetFillAmount(0);
    MoreGameView::ShowServerText(mDesc, mDownloadingStr);
}

void MoreGameViewVideoDownloadButton::OnDownloadCompleted(MoreGameUrlResObject*) {
    if (mValue) mValue->SetFillAmount(1);
    MoreGameView::ShowServerText(mDesc, mCompletedStr);
}

// Copies progress only in the downloading state, so a later frame doesn't overwrite the full fill
// set on completion.
void MoreGameViewVideoDownloadButton::Update() {
    MoreGameUrlResObject* package = mUrlApk.get();
    if (package && package->state == MoreGameUrlResObject::State::downloading && mValue)
        mValue->SetFillAmount(package->progress);
}

void MoreGameViewVideoDownloadButton::OnDestroy() {
    // The handlers hold this button itself, and the package outlives it and can still report.
    package_.Clear();
    if (auto* button = GetComponent<engine::Button>()) button->onClick.UnsubscribeOwner(this);
}
