/*
 * Picks the splash style from the group's creative type, builds that layout and puts the matching
 * view on its root. Both styles derive from one class and so share one slot: a live splash of
 * either style blocks the other.
 */
#include "crosspromo/more_game_view_splash.h"

#include "crosspromo/more_game_ad_format_info.h"
#include "crosspromo/more_game_group.h"
#include "crosspromo/more_game_view_splash_full_screen.h"
#include "crosspromo/more_game_view_splash_half_screen.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "ui/zp_utils.h"

namespace {

template <class View>
MoreGameViewSplash* Make(const char* path) {
    engine::Node* root = ZPUtils::Instantiate(path);
    if (!root) {
        LOG_ERROR("moregame") << "no splash layout at '" << path << "': the ad is not shown";
        return nullptr;
    }
    View* view = root->AddComponent<View>();
    if (view->CheckLayout()) return view;
    // Discard comes first, or the refused view would keep the slot and block later splashes; the
    // root is then hidden because the destroy waits for the end of the frame.
    view->Discard();
    root->SetActive(false);
    root->engine().Destroy(root);
    return nullptr;
}

}  // namespace

MoreGameViewSplash* MoreGameViewSplash::Create(MoreGameGroup* group) {
    const MoreGameAdFormatInfo info =
        group ? group->adFormatInfo.value_or(MoreGameAdFormatInfo{}) : MoreGameAdFormatInfo{};
    if (info.creativeType == MoreGameAdFormatInfo::CreativeType::mintegral)
        return Make<MoreGameViewSplashFullScreen>(kFullScreenTemplate);
    return Make<MoreGameViewSplashHalfScreen>(kHalfScreenTemplate);
}

void MoreGameViewSplash::Awake() {
    MoreGameViewGenericity<MoreGameViewSplash>::Awake();
    if (node()->parent() == nullptr) engine().DontDestroyOnLoad(node());
}
