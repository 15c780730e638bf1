/*
 * Hosts the cross-promotion client: it restores cached ads, asks the server for its sites, picks
 * ads to show and reports what happens to them. Setup must run once; when its checks pass it fills
 * httpHeader, loads the cache and sends the launch request, whose reply becomes groups in
 * mAdGroups. The Show methods go through GroupToShow and hand the chosen group to a view. The
 * views' events come back here as server reports, muting and click actions. Groups signal through
 * onUpdateBuffer, upon which the cache is rebuilt from those that are Completed.
 */
#include "crosspromo/more_game_manager.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <exception>
#include <system_error>

#include <nlohmann/json.hpp>

#include "crosspromo/file_res.h"
#include "crosspromo/more_game_group.h"
#include "crosspromo/more_game_view.h"
#include "crosspromo/more_game_view_native.h"
#include "crosspromo/more_game_view_splash.h"
#include "crosspromo/more_game_view_video.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/process_reset.h"
#include "engine/resources/json_values.h"
#include "engine/services/device.h"
#include "engine/services/http_client.h"
#include "engine/services/key_value_store.h"
#include "engine/services/service_settings.h"
#include "engine/services/web_url.h"
#include "ui/zp_utils.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kLaunchFailed = "failed to get moregame data : ";

// The formats that mute the game while shown; a Native card sits within the game's own screen and
// leaves the sound alone.
bool IsFullScreen(MoreGameFormat format) {
    return format == MoreGameFormat::Splash || format == MoreGameFormat::RewardVideo ||
           format == MoreGameFormat::Interstitial;
}

// The server may send a name or message that is not a string; get<std::string> would throw on it,
// so such a value is turned into its JSON text.
std::string AsText(const MoreGameJson& value) {
    return value.is_string() ? value.get<std::string>() : MoreGameJsonText(value);
}

}  // namespace

// Starts as an empty object, so request bodies can copy *deviceInfo even when Setup has not run.
MoreGameManager::MoreGameManager() : deviceInfo(std::make_unique<MoreGameJson>(MoreGameJson::object())) {}

MoreGameManager::~MoreGameManager() = default;

// Reuses the registered manager only if it belongs to the current engine and is not being
// destroyed; otherwise it builds a new one on its own node. The registration itself is made in
// Awake. Returns null only when there is no engine or the new component could not be added.
MoreGameManager* MoreGameManager::Instance() {
    engine::Engine* current = engine::Engine::Current();
    if (!current) {
        LOG_ERROR("moregame") << "no engine to host the cross-promotion manager";
        return nullptr;
    }
    if (sInstance && &sInstance->engine() == current && !sInstance->isBeingDestroyed())
        return sInstance.get();
    engine::Node* node = current->CreateNode(kNodeName);
    current->DontDestroyOnLoad(node);
    return node->AddComponent<MoreGameManager>();
}

void MoreGameManager::Awake() {
    // The registration, the addresses and the views' slots and events live for the process.
    static engine::ProcessResetOnce once;
    once.Arm([] { ResetForTests(); });
    sInstance = this;
    engine().DontDestroyOnLoad(node()->root());
    const engine::ServiceSettings* settings = engine::ServiceSettings::Of(engine());
    const std::string base = settings ? settings->crossPromoApi : std::string();
    // Without a base the addresses stay empty instead of becoming bare paths. Setup and
    // TrackMoreGame test for empty to know that there is no server.
    auto address = [&base](const char* path) { return base.empty() ? std::string() : base + path; };
    api__AdList = address(kAdListPath);
    api__Click = address(kClickPath);
    api__Display = address(kDisplayPath);
    api__Feedback = address(kFeedbackPath);
    api__AppLaunch = address(kAppLaunchPath);
    RegisterMethod("OnLaunch", &MoreGameManager::OnLaunch);
    // The lambdas capture this, so each subscription names this as its owner and OnDestroy can
    // remove them all; one left behind would call into a destroyed manager.
    MoreGameView::onClick.Subscribe([this](MoreGameGroup* group) { OnTrackClick(group); }, this);
    MoreGameView::onFeedback.Subscribe(
        [this](MoreGameGroup* group, const std::string& text) { OnTrackFeedback(group, text); }, this);
    MoreGameView::onDisplay.Subscribe([this](MoreGameGroup* group) { OnTrackDisplay(group); }, this);
    MoreGameView::onClosed.Subscribe([this](MoreGameGroup* group) { OnTrackClosed(group); }, this);
    MoreGameGroup::onUpdateBuffer.Subscribe([this] { UpdateBuffer(); }, this);
}

void MoreGameManager::OnDestroy() {
    MoreGameView::onClick.UnsubscribeOwner(this);
    MoreGameView::onFeedback.UnsubscribeOwner(this);
    MoreGameView::onDisplay.UnsubscribeOwner(this);
    MoreGameView::onClosed.UnsubscribeOwner(this);
    MoreGameGroup::onUpdateBuffer.UnsubscribeOwner(this);
    // A newer manager may have registered itself since; only the registration of this one is
    // dropped.
    if (sInstance.Is(this)) sInstance.reset();
}

// Accepts only the exact length, with letters and digits throughout. The cast matters because
// std::isalnum is undefined for negative char values.
bool MoreGameManager::IsApiKey(std::string_view key) {
    if (key.size() != kApiKeyLength) return false;
    for (char c : key)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

// Takes the key from the service settings and leaves every check to the overload that receives it
// as an argument.
void MoreGameManager::Setup(const std::string& deviceInfoJson, std::shared_ptr<engine::Texture> icon,
                            TextCallback presentStoreProductViewCallback, TextCallback installApkCallback,
                            FullScreenCallback showFullScreenAdsCallback) {
    const engine::ServiceSettings* settings = engine::ServiceSettings::Of(engine());
    Setup(settings ? settings->crossPromoKey : std::string(), deviceInfoJson, std::move(icon),
          std::move(presentStoreProductViewCallback), std::move(installApkCallback),
          std::move(showFullScreenAdsCallback));
}

// Only the first call counts. mHasSetup is set before the checks, so a call refused for its key or
// server is not tried again by a second one. The callbacks are stored before those checks as well,
// and each refusal leaves httpHeader empty, which TrackMoreGame reads as an idle client.
void MoreGameManager::Setup(const std::string& apiKey, const std::string& deviceInfoJson,
                            std::shared_ptr<engine::Texture> icon,
                            TextCallback presentStoreProductViewCallback, TextCallback installApkCallback,
                            FullScreenCallback showFullScreenAdsCallback) {
    if (mHasSetup) return;
    appIcon = std::move(icon);
    mHasSetup = true;
    std::string error;
    if (!engine::json::Parse(deviceInfoJson, *deviceInfo, error) || !deviceInfo->is_object()) {
        LOG_WARN("moregame") << "the device information is not a JSON object: the server gets {}";
        *deviceInfo = MoreGameJson::object();
    }
    onPresentStoreProductView = std::move(presentStoreProductViewCallback);
    onInstallApk = std::move(installApkCallback);
    onShowFullScreenAds = std::move(showFullScreenAdsCallback);

    // The key itself never goes into a log line, not even a refused one.
    if (api__AppLaunch.empty()) {
        LOG_WARN("moregame") << "no cross-promotion server is set (--crosspromo-api): no ads this run";
        return;
    }
    if (!IsApiKey(apiKey)) {
        LOG_WARN("moregame") << "the cross-promotion key (--crosspromo-key) is "
                             << (apiKey.empty() ? "not set" : "not 40 letters and digits")
                             << ": no ads this run";
        return;
    }
    // The ad hosts are HTTPS; over plain http the key could be read on the way (a test server on
    // this machine aside).
    if (engine::IsPlainHttpOffMachine(api__AppLaunch)) {
        LOG_WARN("moregame") << "the cross-promotion server " << engine::RedactUrl(api__AppLaunch)
                             << " is a plain http address off this machine: the key is not sent there; no "
                                "ads this run";
        return;
    }
    const engine::Device* device = engine::Device::Of(engine());
    const engine::ServiceSettings* settings = engine::ServiceSettings::Of(engine());
    // The running device knows the identifier best; the settings stand in for it, and the built-in
    // default serves when neither exists.
    const std::string bundleId = device     ? device->bundleIdentifier()
                                 : settings ? settings->bundleIdentifier
                                            : std::string(engine::ServiceSettings::kDefaultBundleIdentifier);
    // Filled only once the server and key have passed. SendWebRequest adds these headers to each
    // request it sends; the groups' media downloads do not go through it and so never carry the
    // key.
    httpHeader = {{"Content-Type", "application/json"},
                  {"bundleId", bundleId},
                  {"version", version},
                  {"apiKey", apiKey}};
    // Start-up goes on to the splash and the game scene whatever the cache holds.
    try {
        // Comes before Launch so that restored sites already own their entries: AddGroup then
        // refuses them when the launch reply names them, and their cached ads are not replaced by
        // a fresh fetch.
        LoadBuffer();
    } catch (const std::exception& e) {
        LOG_ERROR("moregame") << "the cached ads could not be restored: " << e.what();
    }
    Launch();
}

// An empty site means any site, and the first Completed group of the format in list order wins. A
// named site is judged alone. With A holding a Completed Splash and B a Completed Native, asking
// for Native with "" gives B, while asking for Native with "A" gives null.
MoreGameGroup* MoreGameManager::GetValidMoreGame(const std::string& site, MoreGameFormat format) const {
    for (const auto& [name, weak] : mAdGroups) {
        MoreGameGroup* group = weak.get();
        if (!site.empty() && name != site) continue;
        if (group && group->state() == MoreGameState::Completed && group->adFormat == format) return group;
        // Names are unique in mAdGroups, so once the named site has failed the test no later entry
        // can match.
        if (!site.empty()) return nullptr;
    }
    return nullptr;
}

// The readiness checks look at state and format only. GroupToShow also refuses when a view of that
// kind is open or the media cannot be shown, so a ready site may still show nothing.
bool MoreGameManager::IsNativeReady(const std::string& site) const {
    return GetValidMoreGame(site, MoreGameFormat::Native) != nullptr;
}

bool MoreGameManager::IsSplashReady(const std::string& site) const {
    return GetValidMoreGame(site, MoreGameFormat::Splash) != nullptr;
}

bool MoreGameManager::IsRewardVideoReady(const std::string& site) const {
    return GetValidMoreGame(site, MoreGameFormat::RewardVideo) != nullptr;
}

bool MoreGameManager::IsInterstitialReady(const std::string& site) const {
    return GetValidMoreGame(site, MoreGameFormat::Interstitial) != nullptr;
}

// Picks the group before building anything, so a refusal leaves no nodes behind. Returns null when
// there is no ad, no layout at the path, or a layout that CheckLayout rejects.
MoreGameViewNative* MoreGameManager::ShowNativeWithSite(const std::string& site,
                                                        const std::string& templatePath,
                                                        engine::Node* parent) {
    MoreGameGroup* group = GroupToShow(site, MoreGameFormat::Native);
    if (!group) return nullptr;
    engine::Node* root = ZPUtils::Instantiate(templatePath, parent);
    if (!root) {
        LOG_ERROR("moregame") << "no card layout at '" << templatePath << "': the ad is not shown";
        return nullptr;
    }
    auto* view = root->AddComponent<MoreGameViewNative>();
    // Under an inactive parent the card does not wake yet; it holds the one-card slot all the same.
    view->ClaimSlot();
    if (!view->CheckLayout()) {
        // The whole card was instantiated here, so the whole node goes. ShowNativeInNode works in
        // a node of its caller and destroys only the component.
        view->Discard();
        root->SetActive(false);
        engine().Destroy(root);
        return nullptr;
    }
    view->Display(group);
    return view;
}

MoreGameViewNative* MoreGameManager::ShowNativeWithSite(const std::string& site, engine::Node* parent) {
    return ShowNativeWithSite(site, MoreGameViewNative::kDefaultTemplate, parent);
}

MoreGameViewNative* MoreGameManager::ShowNative(const std::string& templatePath, engine::Node* parent) {
    return ShowNativeWithSite("", templatePath, parent);
}

MoreGameViewNative* MoreGameManager::ShowNative(engine::Node* parent) {
    return ShowNativeWithSite("", MoreGameViewNative::kDefaultTemplate, parent);
}

// Puts the card into a node the caller owns. The node ends up active only if this call added a
// card; on a refusal it is switched off, so no empty frame is left on screen.
MoreGameViewNative* MoreGameManager::ShowNativeInNode(const std::string& site, engine::Node* root) {
    if (!root) return nullptr;
    MoreGameGroup* group = GroupToShow(site, MoreGameFormat::Native);
    MoreGameViewNative* view = nullptr;
    if (group) {
        // Active first, so the card starts (and takes the slot) as it is added.
        root->SetActive(true);
        view = root->AddComponent<MoreGameViewNative>();
        if (view->CheckLayout()) {
            view->Display(group);
        } else {
            // Gives up the card before destroying the component, and clears view so that the node
            // is hidden below and the caller receives null.
            view->Discard();
            engine().Destroy(view);
            view = nullptr;
        }
    }
    root->SetActive(view != nullptr);
    return view;
}

MoreGameViewNative* MoreGameManager::ShowNativeInNode(engine::Node* root) {
    return ShowNativeInNode("", root);
}

void MoreGameManager::HideNative() {
    if (MoreGameViewNative* view = MoreGameViewNative::Active()) view->Close();
}

// The callback also runs when nothing can be shown, at once and within this call, so a caller that
// continues its flow from it is never left waiting.
void MoreGameManager::ShowSplashWithSite(const std::string& site,
                                         const std::function<void()>& closeCallback) {
    MoreGameGroup* group = GroupToShow(site, MoreGameFormat::Splash);
    MoreGameViewSplash* view = group ? MoreGameViewSplash::Create(group) : nullptr;
    if (!view) {
        if (closeCallback) closeCallback();
        return;
    }
    // Set before Display, so the callback is in place from the moment the ad is on screen.
    view->onInstanceClosed = closeCallback;
    view->Display(group);
}

void MoreGameManager::ShowSplash(const std::function<void()>& closeCallback) {
    ShowSplashWithSite("", closeCallback);
}

// Reports false when no video could be shown, so a caller that grants the reward on true gives
// nothing for a missing ad.
void MoreGameManager::ShowRewardVideoWithSite(const std::string& site,
                                              const std::function<void(bool)>& closeCallback) {
    MoreGameGroup* group = GroupToShow(site, MoreGameFormat::RewardVideo);
    MoreGameViewVideo* view = group ? MoreGameViewVideo::Create() : nullptr;
    if (!view) {
        if (closeCallback) closeCallback(false);
        return;
    }
    view->onCloseWithRewards = closeCallback;
    view->Display(group);
}

void MoreGameManager::ShowRewardVideo(const std::function<void(bool)>& closeCallback) {
    ShowRewardVideoWithSite("", closeCallback);
}

// Uses the same view class as the reward video but sets onInstanceClosed, a callback that carries
// no reward result.
void MoreGameManager::ShowInterstitialWithSite(const std::string& site,
                                               const std::function<void()>& closeCallback) {
    MoreGameGroup* group = GroupToShow(site, MoreGameFormat::Interstitial);
    MoreGameViewVideo* view = group ? MoreGameViewVideo::Create() : nullptr;
    if (!view) {
        if (closeCallback) closeCallback();
        return;
    }
    view->onInstanceClosed = closeCallback;
    view->Display(group);
}

void MoreGameManager::ShowInterstitial(const std::function<void()>& closeCallback) {
    ShowInterstitialWithSite("", closeCallback);
}

// Gives the group to show, or null. Each kind of view allows one at a time; RewardVideo and
// Interstitial share the video view, so an open reward video also blocks an interstitial. A card
// and a splash are checked separately and do not block each other here.
MoreGameGroup* MoreGameManager::GroupToShow(const std::string& site, MoreGameFormat format) {
    bool kindShown = false;
    switch (format) {
        case MoreGameFormat::Native:
            kindShown = MoreGameViewNative::Active() != nullptr;
            break;
        case MoreGameFormat::Splash:
            kindShown = MoreGameViewSplash::Active() != nullptr;
            break;
        case MoreGameFormat::RewardVideo:
        case MoreGameFormat::Interstitial:
            kindShown = MoreGameViewVideo::Active() != nullptr;
            break;
    }
    MoreGameGroup* group = kindShown ? nullptr : GetValidMoreGame(site, format);
    if (!group || MoreGameView::HasMediaToShow(*group)) return group;
    // It would be refused at every show and at every start from the cache: the site lets it go, with
    // no display report, and fetches its next ad.
    group->Release();
    // Needed by hand, since Release raises no event. The group is now Waiting, so the rebuilt
    // cache no longer holds its ad.
    UpdateBuffer();
    return nullptr;
}

// Mutes the game or restores the volume to 1, then tells the host's callback if there is one. The
// group must not be null; both callers check that first.
void MoreGameManager::SetFullScreen(MoreGameGroup* group, bool shown) {
    if (!IsFullScreen(group->adFormat)) return;
    engine::AudioSystem::Of(engine()).SetListenerVolume(shown ? 0.f : 1.f);
    if (onShowFullScreenAds) onShowFullScreenAds(shown);
}

void MoreGameManager::OnTrackDisplay(MoreGameGroup* group) {
    if (!group) return;
    TrackMoreGame(group, api__Display);
    SetFullScreen(group, true);
}

void MoreGameManager::OnTrackClosed(MoreGameGroup* group) {
    if (!group) return;
    // A full-screen ad whose close callback showed the next one: the game stays muted under that one.
    for (MoreGameView* next : {static_cast<MoreGameView*>(MoreGameViewSplash::Active()),
                               static_cast<MoreGameView*>(MoreGameViewVideo::Active())})
        if (next && next->moreGameGroup() && IsFullScreen(next->moreGameGroup()->adFormat)) return;
    // Reached once no full-screen view is left. For a closed Native card the call returns at its
    // format check and changes nothing.
    SetFullScreen(group, false);
}

void MoreGameManager::OnTrackFeedback(MoreGameGroup* group, const std::string& text) {
    if (!group) return;
    TrackMoreGame(group, api__Feedback, text);
}

// Acts on the ad's target and then reports the click. The report is sent even if nothing was
// opened, for example when the address is refused, no callback was given or there is no package.
void MoreGameManager::OnTrackClick(MoreGameGroup* group) {
    if (!group) return;
    switch (group->targetType) {
        case MoreGameTargetType::Url:
            // Addresses come from the server: only the web ones are opened, and never through a shell.
            if (!engine::IsWebUrl(group->url)) {
                LOG_WARN("moregame") << "the ad of site '" << group->mSiteName
                                     << "' links to an address that is not http or https: not opened";
            } else if (engine::Device* device = engine::Device::Of(engine())) {
                device->OpenUrl(group->url);
            } else {
                LOG_ERROR("moregame") << "no device to open the ad of site '" << group->mSiteName << "'";
            }
            break;
        case MoreGameTargetType::App_Store_App:
            if (onPresentStoreProductView) onPresentStoreProductView(group->appid);
            break;
        case MoreGameTargetType::Downloadable_App:
            // The package is looked up before the callback is tested, so a missing package is
            // logged even when the host cannot install one.
            if (std::optional<std::string> package = PackageToInstall(*group); package && onInstallApk)
                onInstallApk(*package);
            break;
    }
    TrackMoreGame(group, api__Click);
}

fs::path MoreGameManager::PackageFolder() const {
    const engine::ServiceSettings* settings = engine::ServiceSettings::Of(engine());
    // The folder is deleted whole at each video display: never one that a relative or empty data
    // folder would put somewhere else.
    if (!settings || settings->dataDir.empty() || !settings->dataDir.is_absolute()) return {};
    // Normalised in the same way as the package path in PackageToInstall, so the two compare equal
    // however they were spelled: /data/./temp_apk becomes /data/temp_apk.
    return (settings->dataDir / "temp_apk").lexically_normal();
}

std::optional<std::string> MoreGameManager::PackageToInstall(const MoreGameGroup& group) const {
    // Only the video view downloads a package; a card or a splash of the same app has none to give.
    const bool fromVideo =
        group.adFormat == MoreGameFormat::RewardVideo || group.adFormat == MoreGameFormat::Interstitial;
    // The error-code overloads keep a file problem from throwing. file_size gives a huge value on
    // failure, which would pass the "> 0" test, hence the separate look at ec after it.
    std::error_code ec;
    const fs::path folder = PackageFolder();
    if (fromVideo && group.apkDiskPath && !group.apkDiskPath->empty() && !folder.empty()) {
        // Normalising first makes the parent comparison meaningful: /data/temp_apk/../x.apk
        // becomes /data/x.apk, whose parent is /data, and is refused. A file in a subfolder is
        // refused too, as its parent is not the folder itself.
        const fs::path path = fs::path(*group.apkDiskPath).lexically_normal();
        // The download is renamed into place only when whole, so a file there is a complete package.
        if (path.parent_path() == folder && fs::is_regular_file(path, ec) && fs::file_size(path, ec) > 0 &&
            !ec)
            return path.string();
    }
    LOG_INFO("moregame") << "the ad of site '" << group.mSiteName
                         << "' has no downloaded package: nothing to install";
    return std::nullopt;
}

// The one way out for the ad list, launch and report calls. The result may be null, so callers
// test it before waiting on it; the launch and the fetches then stop without scheduling a retry.
std::shared_ptr<engine::HttpOperation> MoreGameManager::SendWebRequest(const std::string& url,
                                                                       const MoreGameJson& body) {
    engine::HttpClient* http = engine::HttpClient::Of(engine());
    if (!http) {
        LOG_ERROR("moregame") << "no web client: nothing sent";
        return nullptr;
    }
    engine::HttpRequest request = engine::HttpRequest::Post(url, MoreGameJsonText(body));
    for (const auto& header : httpHeader)
        request.headers.push_back(header);
    // A stalled server ends as a failure, so the launch and the fetches retry instead of waiting.
    request.timeoutSeconds = limits.requestTimeoutSeconds;
    request.connectTimeoutSeconds = limits.requestTimeoutSeconds;
    // The observer sees the finished request with headers and timeouts set, and must run before
    // the request is moved into Send.
    if (requestObserver) requestObserver(request);
    return http->Send(std::move(request));
}

void MoreGameManager::Launch() {
    StartCoroutine(LaunchRequest());
}

// The entry that Invoke finds by name, as registered in Awake, when a failed launch request is due
// again.
void MoreGameManager::OnLaunch() {
    Launch();
}

engine::Coroutine MoreGameManager::LaunchRequest() {
    MoreGameJson body = MoreGameJson::object();
    body["deviceInfo"] = *deviceInfo;
    std::shared_ptr<engine::HttpOperation> op = SendWebRequest(api__AppLaunch, body);
    if (!op) co_return;
    co_await op;
    if (!op->succeeded()) {
        LOG_INFO("moregame") << kLaunchFailed << op->error();
        // Waits the current delay and only then doubles it for the next failure.
        Invoke("OnLaunch", static_cast<float>(mNextFetchDelay));
        // Checked before multiplying, because signed overflow is undefined: 1073741823 still
        // doubles to 2147483646, and anything above it is set to INT_MAX.
        mNextFetchDelay = mNextFetchDelay > INT_MAX / 2 ? INT_MAX : mNextFetchDelay * 2;
        co_return;
    }
    // A request that succeeded is not repeated, whatever its reply says; only a failed one is
    // retried.
    OnLaunchReply(op->body());
}

// Checks the reply from the outside in, each test making the next access valid, and logs a warning
// and stops at the first mismatch. A non-zero code is logged with the server's message.
void MoreGameManager::OnLaunchReply(const std::string& body) {
    MoreGameJson reply;
    std::string error;
    auto unreadable = [](std::string_view why) { LOG_WARN("moregame") << kLaunchFailed << why; };
    if (!engine::json::Parse(body, reply, error))
        return unreadable("the reply is not a JSON object (" + error + ")");
    if (!reply.is_object()) return unreadable("the reply is not a JSON object");
    if (!reply.contains("code") || !reply["code"].is_number_integer())
        return unreadable("the reply's \"code\" is missing or not an integer");
    if (reply["code"] != 0) {
        if (!reply.contains("msg")) return unreadable("a non-zero \"code\" without \"msg\"");
        LOG_WARN("moregame") << kLaunchFailed << AsText(reply["msg"]);
        return;
    }
    if (!reply.contains("data") || !reply["data"].is_array())
        return unreadable("the reply's \"data\" is not a list");
    // Each site once, up to the cap, each fetching a frame after the one before.
    std::vector<std::string> taken;
    size_t leftOut = 0;
    int framesBeforeFetch = 0;
    for (const MoreGameJson& entry : reply["data"]) {
        // Ends the whole pass, not just this entry; groups added for earlier entries remain and
        // will fetch.
        if (!entry.is_object() || !entry.contains("site") || entry["site"].is_null())
            return unreadable("a site of the reply has no \"site\"");
        std::string site = AsText(entry["site"]);
        // Tested before the cap, so a repeated site neither uses up a place nor counts as left
        // out.
        if (std::find(taken.begin(), taken.end(), site) != taken.end()) continue;
        if (taken.size() >= limits.maxSites) {
            ++leftOut;
            continue;
        }
        // Null means the site already has a group, usually from the cache; it keeps that group but
        // still takes a place under the cap. For a reply of A, B, A, C with B restored, A waits 0
        // frames, C waits 1, and three sites are taken.
        if (MoreGameGroup* group = AddGroup(site)) {
            group->Init(site);
            group->mFramesBeforeFetch = framesBeforeFetch++;
        }
        taken.push_back(std::move(site));
    }
    if (leftOut > 0)
        LOG_WARN("moregame") << "the launch reply lists " << leftOut << " sites past the first "
                             << limits.maxSites << "; they are left out";
    LOG_INFO("moregame") << "success to get moregame data.";
}

// Builds and sends one report. Without headers or an address the client is idle, so nothing is
// sent and only a log line is written.
void MoreGameManager::TrackMoreGame(MoreGameGroup* group, const std::string& url,
                                    const std::string& content) {
    if (!group) return;
    if (httpHeader.empty() || url.empty()) {
        LOG_INFO("moregame") << "the cross-promotion client is idle: no report for site '" << group->mSiteName
                             << "'";
        return;
    }
    MoreGameJson body = MoreGameJson::object();
    body["siteId"] = group->siteId;
    body["adId"] = group->material.adId;
    // Only feedback passes a text; display and click reports leave the content out, as does
    // feedback with empty text.
    if (!content.empty()) body["content"] = content;
    body["deviceInfo"] = *deviceInfo;
    if (std::shared_ptr<engine::HttpOperation> op = SendWebRequest(url, body)) StartCoroutine(Report(op));
}

// Takes the pointer by value so that the coroutine's own frame keeps the operation alive until it
// ends; the caller's copy is gone as soon as TrackMoreGame returns.
engine::Coroutine MoreGameManager::Report(std::shared_ptr<engine::HttpOperation> request) {
    // Nothing is read of the answer and nothing is retried.
    co_await request;
}

MoreGameGroup* MoreGameManager::GetGroup(const std::string& site) const {
    for (const auto& [name, group] : mAdGroups)
        if (name == site) return group.get();
    return nullptr;
}

// Returns null when the name is already listed, which tells both callers to leave that site alone.
// This keeps names unique, as the lookups expect. The group is added to the manager's own node,
// where its Manager() finds this component first.
MoreGameGroup* MoreGameManager::AddGroup(const std::string& site) {
    for (const auto& entry : mAdGroups)
        if (entry.first == site) return nullptr;
    MoreGameGroup* group = node()->AddComponent<MoreGameGroup>();
    mAdGroups.emplace_back(site, group);
    return group;
}

// An empty path means there is no data folder; a group's Load then refuses the record with an
// error instead of writing somewhere else.
fs::path MoreGameManager::MediaFolder() const {
    const engine::ServiceSettings* settings = engine::ServiceSettings::Of(engine());
    if (!settings || settings->dataDir.empty()) return {};
    return FileRes::Folder(settings->dataDir);
}

void MoreGameManager::LoadBuffer() {
    engine::KeyValueStore* store = engine::KeyValueStore::Of(engine());
    if (!store) {
        LOG_ERROR("moregame") << "no key-value store: no ads restored";
        return;
    }
    const std::string text = store->GetString(mBufferLocalPrefsKey, "");
    if (text.empty()) return;
    MoreGameJson cached;
    std::string error;
    if (!engine::json::Parse(text, cached, error) || !cached.is_object()) {
        // Kept, it would be refused again at every start; the sites are fetched afresh instead.
        LOG_ERROR("moregame") << "the cached ads under " << mBufferLocalPrefsKey << " are not a JSON object"
                              << (error.empty() ? "" : " (" + error + ")")
                              << ": the cache is dropped, none restored";
        store->DeleteKey(mBufferLocalPrefsKey);
        store->Save();
        return;
    }
    // Groups that complete here rewrite the cache while the loop runs; the loop reads its own copy.
    size_t restored = 0;
    for (const auto& [site, record] : cached.items()) {
        // With a cap of 10 and 12 cached sites, the loop stops after ten and the warning counts 12
        // - 10 = 2 left out.
        if (restored == limits.maxSites) {
            LOG_WARN("moregame") << "the cached ads hold " << cached.size() - restored
                                 << " sites past the first " << limits.maxSites << "; they are left out";
            break;
        }
        ++restored;
        // The group reads the record right away: with its media on disk it is Completed before the
        // next site is handled, otherwise it starts downloading.
        if (MoreGameGroup* group = AddGroup(site)) group->Init(site, record);
    }
}

// Rebuilds the cache whole instead of editing it. With A Completed, B Displaying and C Processing
// only A is stored, so an ad leaves the cache as soon as it is shown, and one still downloading
// enters it when its last file is there.
void MoreGameManager::UpdateBuffer() {
    engine::KeyValueStore* store = engine::KeyValueStore::Of(engine());
    if (!store) {
        LOG_ERROR("moregame") << "no key-value store: the ready ads are not cached";
        return;
    }
    MoreGameJson cached = MoreGameJson::object();
    for (const auto& [site, group] : mAdGroups)
        if (group && group->state() == MoreGameState::Completed) cached[site] = *group->data;
    store->SetString(mBufferLocalPrefsKey, MoreGameJsonText(cached));
    store->Save();
}

// Clears process-wide state only: the registration, the addresses, the view slots and the event
// subscribers. A manager's own members, such as mAdGroups and httpHeader, are not touched.
void MoreGameManager::ResetForTests() {
    sInstance.reset();
    for (std::string* api : {&api__AdList, &api__Click, &api__Display, &api__Feedback, &api__AppLaunch})
        api->clear();
    MoreGameView::ResetForTests();
    MoreGameViewNative::active.reset();
    MoreGameViewSplash::active.reset();
    MoreGameViewVideo::active.reset();
    MoreGameGroup::ResetForTests();
}
