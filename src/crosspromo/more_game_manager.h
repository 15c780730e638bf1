#pragma once
// The cross-promotion client of a run. Setup (once per run) builds the request headers, restores
// the groups of the cache ("moregame_buffer_v5.0.2" in the key-value store) and announces the app
// to the server (appLaunch), which names the sites to keep a group for. The views' static events
// become display, click and feedback reports, a click's action and the full-screen switch of the
// listener volume and the banner. Without a server address or with a key of the wrong form the
// client stays idle: no request goes out.
// The show operations of the native card, the splash and the video put the views of the groups on
// screen.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "crosspromo/more_game_types.h"
#include "engine/core/component.h"
#include "engine/core/coroutine.h"
#include "engine/core/object.h"
#include "engine/services/http_request.h"

namespace engine {
class HttpOperation;
class Node;
class Texture;
}  // namespace engine

class MoreGameGroup;
class MoreGameViewNative;

class MoreGameManager : public engine::Component {
public:
    static constexpr const char* kNodeName = "__moregamemanager__";
    static constexpr const char* kAdListPath = "/api/sdk/v5/adList";
    static constexpr const char* kClickPath = "/api/sdk/v5/click";
    static constexpr const char* kDisplayPath = "/api/sdk/v5/display";
    static constexpr const char* kFeedbackPath = "/api/sdk/v5/feedback";
    static constexpr const char* kAppLaunchPath = "/api/sdk/v5/appLaunch";
    static constexpr const char* version = "v5.0.2";
    static constexpr int kFirstLaunchDelay = 2;
    static constexpr size_t kApiKeyLength = 40;

    using TextCallback = std::function<void(const std::string&)>;
    using FullScreenCallback = std::function<void(bool)>;

    // What the requests may take: every request has a time-out, every media file a size cap.
    struct Limits {
        double requestTimeoutSeconds = 15;
        double mediaTimeoutSeconds = 120;
        size_t maxVideoBytes = 48u << 20;
        size_t maxPictureBytes = 4u << 20;
        // Sites one launch reply (or the cache) can make: the game shows a handful, and each costs a
        // group and its fetches.
        size_t maxSites = 5;
    };

    // The cross-promotion server (ServiceSettings::crossPromoApi) + the paths above, read when the
    // manager is made; "" while the server is unset.
    static inline std::string api__AdList;
    static inline std::string api__Click;
    static inline std::string api__Display;
    static inline std::string api__Feedback;
    static inline std::string api__AppLaunch;
    static inline engine::Weak<MoreGameManager> sInstance;

    // In the order they go out on every request.
    engine::HttpHeaders httpHeader;
    // Sent as an object in every request body; held by pointer so that this header needs only the
    // JSON declarations.
    std::unique_ptr<MoreGameJson> deviceInfo;
    std::shared_ptr<engine::Texture> appIcon;
    bool mHasSetup = false;
    // Seconds before the next launch attempt; doubles after each transport failure and stops at the
    // largest int rather than overflowing.
    int mNextFetchDelay = kFirstLaunchDelay;
    std::string mBufferLocalPrefsKey = std::string("moregame_buffer_") + version;
    // Site -> group, in the order the sites came; groups are never removed.
    std::vector<std::pair<std::string, engine::Weak<MoreGameGroup>>> mAdGroups;
    TextCallback onPresentStoreProductView;
    TextCallback onInstallApk;
    FullScreenCallback onShowFullScreenAds;
    Limits limits;
    // Sees every protocol request as it is handed to the web client; for tests.
    std::function<void(const engine::HttpRequest&)> requestObserver;

    MoreGameManager();
    ~MoreGameManager() override;

    // The manager of the current engine, made on a kept node "__moregamemanager__" when there is
    // none; none without an engine.
    static MoreGameManager* Instance();

    // Acts on its first call of the run only. The key must be 40 letters and digits. The device
    // information should be a JSON object's text; anything else is sent as {}.
    void Setup(const std::string& apiKey, const std::string& deviceInfoJson,
               std::shared_ptr<engine::Texture> appIcon, TextCallback presentStoreProductViewCallback,
               TextCallback installApkCallback, FullScreenCallback showFullScreenAdsCallback);
    // The same with the key of the settings (--crosspromo-key); the form the bridge calls.
    void Setup(const std::string& deviceInfoJson, std::shared_ptr<engine::Texture> appIcon,
               TextCallback presentStoreProductViewCallback, TextCallback installApkCallback,
               FullScreenCallback showFullScreenAdsCallback);
    static bool IsApiKey(std::string_view key);

    // Site "": the first Completed group of the format in insertion order; else that site's group
    // when it is Completed and of the format; else none.
    MoreGameGroup* GetValidMoreGame(const std::string& site, MoreGameFormat format) const;
    bool IsNativeReady(const std::string& site = "") const;
    bool IsSplashReady(const std::string& site = "") const;
    bool IsRewardVideoReady(const std::string& site = "") const;
    bool IsInterstitialReady(const std::string& site = "") const;

    // The native card: refused (none) while one is shown or when no group of the site is ready;
    // otherwise the template is made under parent and shows the group. A template that cannot be
    // made or lacks a node the card needs refuses too, with one error line.
    MoreGameViewNative* ShowNativeWithSite(const std::string& site, const std::string& templatePath,
                                           engine::Node* parent);
    MoreGameViewNative* ShowNativeWithSite(const std::string& site, engine::Node* parent);
    MoreGameViewNative* ShowNative(const std::string& templatePath, engine::Node* parent);
    MoreGameViewNative* ShowNative(engine::Node* parent);
    // The card on root itself; root is then active exactly when a card was added.
    MoreGameViewNative* ShowNativeInNode(const std::string& site, engine::Node* root);
    MoreGameViewNative* ShowNativeInNode(engine::Node* root);
    // Closes the card that is shown, if any.
    void HideNative();
    // The splash: refused while one is shown or when no group of the site is ready, and then the
    // callback (when given) runs at once; otherwise it runs when the splash closes.
    void ShowSplashWithSite(const std::string& site, const std::function<void()>& closeCallback = {});
    void ShowSplash(const std::function<void()>& closeCallback = {});
    // The video views, one at a time for both formats. A refused rewarded show calls back false at
    // once; a refused interstitial runs its callback at once.
    void ShowRewardVideoWithSite(const std::string& site,
                                 const std::function<void(bool)>& closeCallback = {});
    void ShowRewardVideo(const std::function<void(bool)>& closeCallback = {});
    void ShowInterstitialWithSite(const std::string& site, const std::function<void()>& closeCallback = {});
    void ShowInterstitial(const std::function<void()>& closeCallback = {});

    // The handlers of the views' events.
    void OnTrackClick(MoreGameGroup* group);
    void OnTrackDisplay(MoreGameGroup* group);
    void OnTrackClosed(MoreGameGroup* group);
    void OnTrackFeedback(MoreGameGroup* group, const std::string& text);

    // The launch request, and what its retry calls by name.
    void Launch();
    void OnLaunch();
    // A report: sent once, its answer never read, never retried. Empty content is left out.
    void TrackMoreGame(MoreGameGroup* group, const std::string& url, const std::string& content = "");

    // The group of a site, or none.
    MoreGameGroup* GetGroup(const std::string& site) const;
    // A new group on the manager's node, entered under the site; none when the site has one already.
    MoreGameGroup* AddGroup(const std::string& site);

    // Restores the groups of the cache, in its order, ahead of any other.
    void LoadBuffer();
    // Writes the Completed groups' records to the cache and saves the store.
    void UpdateBuffer();

    // Where the media files live: the data folder's "MoreGame", made when missing; "" without one.
    std::filesystem::path MediaFolder() const;
    // Where the video view keeps the package it downloads: the data folder's "temp_apk".
    std::filesystem::path PackageFolder() const;

    // A protocol request to url with the headers of httpHeader in their order; none without a web
    // client.
    std::shared_ptr<engine::HttpOperation> SendWebRequest(const std::string& url, const MoreGameJson& body);

    // No manager, no addresses, no listener on the groups' and views' events.
    static void ResetForTests();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Coroutine LaunchRequest();
    engine::Coroutine Report(std::shared_ptr<engine::HttpOperation> request);
    void OnLaunchReply(const std::string& body);
    void SetFullScreen(MoreGameGroup* group, bool shown);
    // The ready group of the site an ad of the format shows, or none: none while a view of its kind is
    // up; a ready group whose ad has nothing to show is released (no display report), the cache written
    // without it, and none shows.
    MoreGameGroup* GroupToShow(const std::string& site, MoreGameFormat format);
    // The package to install for a click, or none (logged) when there is no whole file of this ad.
    std::optional<std::string> PackageToInstall(const MoreGameGroup& group) const;
};
