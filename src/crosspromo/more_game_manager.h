#pragma once
// The cross-promotion client of a run, as far as its ad groups need it: the request headers, the
// device information and the adList address they send, the groups by site, and the cache of the
// groups that are ready to show ("moregame_buffer_v5.0.2" in the key-value store, saved at once).
// Setup, ShowSplash and ShowNativeWithSite are stand-ins: they log and show nothing, so start-up
// and the home page go on as they would with no ad ready.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "crosspromo/more_game_types.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/services/http_request.h"

namespace engine {
class Node;
class Texture;
}  // namespace engine

class MoreGameGroup;
class MoreGameViewNative;

class MoreGameManager : public engine::Component {
public:
    static constexpr const char* kNodeName = "__moregamemanager__";
    static constexpr const char* kAdListPath = "/api/sdk/v5/adList";
    static constexpr const char* version = "v5.0.2";

    // What the groups' requests may take: every request has a time-out, every media file a size cap.
    struct Limits {
        double requestTimeoutSeconds = 15;
        double mediaTimeoutSeconds = 120;
        size_t maxVideoBytes = 48u << 20;
        size_t maxPictureBytes = 4u << 20;
    };

    // The cross-promotion server (ServiceSettings::crossPromoApi) + kAdListPath, read when the
    // manager is made; "" while the server is unset, which fails every fetch with a log line.
    static inline std::string api__AdList;
    static inline engine::Weak<MoreGameManager> sInstance;

    // In the order they go out on every request.
    engine::HttpHeaders httpHeader;
    // Sent as an object in every request body.
    MoreGameJson deviceInfo = MoreGameJson::object();
    bool mHasSetup = false;
    std::string mBufferLocalPrefsKey = std::string("moregame_buffer_") + version;
    // Site -> group, in the order the sites came; groups are never removed.
    std::vector<std::pair<std::string, engine::Weak<MoreGameGroup>>> mAdGroups;
    Limits limits;

    // The manager of the current engine, made on a kept node "__moregamemanager__" when there is
    // none; none without an engine.
    static MoreGameManager* Instance();

    // Stand-ins until the protocol is built: they log, set nothing up and show nothing.
    void Setup(const std::string& deviceInfoJson, std::shared_ptr<engine::Texture> appIcon,
               std::function<void(const std::string&)> presentStoreProductViewCallback,
               std::function<void(const std::string&)> installApkCallback,
               std::function<void(bool)> showFullScreenAdsCallback);
    // Runs the callback at once, when one is given.
    void ShowSplash(const std::function<void()>& closeCallback = {});
    MoreGameViewNative* ShowNativeWithSite(const std::string& site, const std::string& templatePath,
                                           engine::Node* parent);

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

    // No manager, no address, no listener on the groups' event.
    static void ResetForTests();

protected:
    void Awake() override;
    void OnDestroy() override;
};
