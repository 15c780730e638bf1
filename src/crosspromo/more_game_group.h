#pragma once
// The promotion slot of one site: it fetches the site's ad record whenever it has none, downloads
// the record's media files one by one into the media folder and tells its readiness by its state.
// Only a Completed group can be shown; showing it (Display) and letting it go (Release) start the
// round again. Retries of the fetch and of the downloads share one delay on the game clock: 2 s
// when the group leaves Waiting, doubled after each failure. The group lives on the manager's node.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "crosspromo/more_game_ad_format_info.h"
#include "crosspromo/more_game_material.h"
#include "crosspromo/more_game_types.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/process_reset.h"

class MoreGameManager;

class MoreGameGroup : public engine::Component {
public:
    static constexpr float kFirstFetchDelay = 2;

    // Raised whenever a group becomes Completed or Displaying through SetState.
    static inline engine::ProcessEvent<> onUpdateBuffer;

    MoreGameGroup();
    ~MoreGameGroup() override;

    MoreGameState mState = MoreGameState::None;
    int64_t siteId = 0;
    MoreGameFormat adFormat = MoreGameFormat::Native;
    MoreGameTargetType targetType = MoreGameTargetType::Url;
    MoreGameMaterial material;
    std::optional<MoreGameAdFormatInfo> adFormatInfo;
    std::string url;
    // Where the video view downloads a Downloadable_App ad's package; nothing here sets it.
    std::optional<std::string> apkDiskPath;
    std::string appid;
    // The record exactly as received: what the cache keeps. Held by pointer so that this header needs
    // only the JSON declarations.
    std::unique_ptr<MoreGameJson> data;
    std::string mSiteName;
    float mNextFetchDelay = kFirstFetchDelay;
    // Frames a Waiting site lets pass before it fetches, so that the sites of one reply do not all ask
    // on the same frame.
    int mFramesBeforeFetch = 0;

    MoreGameState state() const { return mState; }
    void SetState(MoreGameState state);

    // A site of the launch reply: Waiting, so the next frame fetches.
    void Init(const std::string& siteName);
    // A site of the cache: Processing, then Load.
    void Init(const std::string& siteName, const MoreGameJson& record);
    // Reads the record into the group whole, or changes nothing and logs why; then VerifyFile.
    bool Load(const MoreGameJson& record);
    // Downloads the first missing file, or makes the group Completed.
    void VerifyFile();
    void Display();
    void Release();

    void FetchMoreGame();
    void OnFetchMoreGame();
    void DownloadVideo();
    void OnDownloadVideo();
    void Log(std::string_view) {}

    // No subscribers to onUpdateBuffer.
    static void ResetForTests() { onUpdateBuffer.Clear(); }

protected:
    void Awake() override;
    void Update() override;

private:
    MoreGameManager* Manager() const;
    engine::Coroutine Fetch();
    engine::Coroutine Download();
    void RetryLater(const char* method);
};
