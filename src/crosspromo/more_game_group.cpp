/*
 * Runs one site's ad from fetch to display as a small state machine. Update takes a Waiting group
 * to Processing and starts Fetch, whose reply goes through Load into the fields. VerifyFile and
 * Download then call each other until material reports no missing file and the state becomes
 * Completed. Failed requests come back through Invoke by method name, so the names registered in
 * Awake must match those given to RetryLater. State changes made through SetState can reach the
 * manager's cache, while direct writes to mState stay silent.
 */
#include "crosspromo/more_game_group.h"

#include <nlohmann/json.hpp>

#include "crosspromo/more_game_manager.h"
#include "crosspromo/more_game_record.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/resources/json_values.h"
#include "engine/services/http_client.h"

MoreGameGroup::MoreGameGroup() : data(std::make_unique<MoreGameJson>()) {}

// Defaulted here and not in the header, because deleting the JSON behind data needs its full type
// and the header only has the forward declaration.
MoreGameGroup::~MoreGameGroup() = default;

void MoreGameGroup::Awake() {
    RegisterMethod("OnFetchMoreGame", &MoreGameGroup::OnFetchMoreGame);
    RegisterMethod("OnDownloadVideo", &MoreGameGroup::OnDownloadVideo);
}

void MoreGameGroup::Update() {
    if (mState != MoreGameState::Waiting) return;
    // With 2 frames to wait, two updates only count down and the third starts the fetch; with 0
    // the first update does.
    if (mFramesBeforeFetch > 0) {
        --mFramesBeforeFetch;
        return;
    }
    // Leaving Waiting before the coroutine starts keeps the next Update from starting a second
    // fetch.
    mState = MoreGameState::Processing;
    mNextFetchDelay = kFirstFetchDelay;
    FetchMoreGame();
}

void MoreGameGroup::SetState(MoreGameState state) {
    mState = state;
    if (state == MoreGameState::Completed || state == MoreGameState::Displaying) onUpdateBuffer.Raise();
}

void MoreGameGroup::Init(const std::string& siteName) {
    mSiteName = siteName;
    mState = MoreGameState::Waiting;
}

void MoreGameGroup::Init(const std::string& siteName, const MoreGameJson& record) {
    mSiteName = siteName;
    // Must come before Load: with all media on disk, Load ends in Completed at once, and a later
    // write would undo that.
    mState = MoreGameState::Processing;
    Load(record);
}

MoreGameManager* MoreGameGroup::Manager() const {
    if (auto* manager = GetComponent<MoreGameManager>()) return manager;
    return MoreGameManager::Instance();
}

bool MoreGameGroup::Load(const MoreGameJson& record) {
    MoreGameManager* manager = Manager();
    std::string error;
    std::optional<MoreGameRecord> read;
    if (!manager)
        error = "no cross-promotion manager";
    else if (std::filesystem::path folder = manager->MediaFolder(); folder.empty())
        error = "no data folder for the media files";
    else
        read = MoreGameRecord::Read(record, folder, error);
    if (!read) {
        // The site stays Processing for the run: the next start fetches it again.
        LOG_ERROR("moregame") << "the ad of site '" << mSiteName << "' cannot be read: " << error;
        return false;
    }
    *data = record;
    // A package belongs to the ad it was downloaded for.
    apkDiskPath.reset();
    siteId = read->siteId;
    adFormat = read->adFormat;
    targetType = read->targetType;
    appid = std::move(read->appid);
    url = std::move(read->url);
    material = std::move(read->material);
    if (read->adFormatInfo) adFormatInfo = std::move(read->adFormatInfo);
    // Runs last because it may raise onUpdateBuffer at once, and the manager then reads the
    // group's state and data for the cache.
    VerifyFile();
    return true;
}

// Each finished download returns here, so two missing files mean two rounds of Download and then
// Completed.
void MoreGameGroup::VerifyFile() {
    if (material.GetMissingRes())
        DownloadVideo();
    else
        SetState(MoreGameState::Completed);
}

void MoreGameGroup::Display() {
    SetState(MoreGameState::Displaying);
}

// Writes the state without raising onUpdateBuffer, so a caller that needs the cache rewritten has
// to do it itself.
void MoreGameGroup::Release() {
    mState = MoreGameState::Waiting;
}

void MoreGameGroup::FetchMoreGame() {
    StartCoroutine(Fetch());
}

void MoreGameGroup::OnFetchMoreGame() {
    FetchMoreGame();
}

void MoreGameGroup::DownloadVideo() {
    StartCoroutine(Download());
}

void MoreGameGroup::OnDownloadVideo() {
    DownloadVideo();
}

// The current delay is used before it is doubled, so failures in a row wait 2, 4 and 8 seconds.
void MoreGameGroup::RetryLater(const char* method) {
    Invoke(method, mNextFetchDelay);
    mNextFetchDelay *= 2;
}

engine::Coroutine MoreGameGroup::Fetch() {
    MoreGameManager* manager = Manager();
    if (!manager) {
        LOG_ERROR("moregame") << "site '" << mSiteName << "' cannot fetch: no manager";
        co_return;
    }
    MoreGameJson body = MoreGameJson::object();
    body["site"] = mSiteName;
    body["deviceInfo"] = *manager->deviceInfo;
    std::shared_ptr<engine::HttpOperation> op = manager->SendWebRequest(MoreGameManager::api__AdList, body);
    if (!op) co_return;
    co_await op;
    if (!op->succeeded()) {
        RetryLater("OnFetchMoreGame");
        co_return;
    }
    MoreGameJson reply;
    std::string why;
    // Points either to a literal or into why, so why must stay unchanged until the log line below
    // has used it.
    const char* unreadable = nullptr;
    if (!engine::json::Parse(op->body(), reply, why))
        unreadable = (why = "it is not a JSON object (" + why + ")").c_str();
    else if (!reply.is_object())
        unreadable = "it is not a JSON object";
    else if (!reply.contains("code") || !reply["code"].is_number_integer())
        unreadable = "its \"code\" is missing or not an integer";
    else if (!reply.contains("data"))
        unreadable = "it has no \"data\"";
    if (unreadable) {
        LOG_ERROR("moregame") << "the ad reply of site '" << mSiteName << "' cannot be read: " << unreadable;
        co_return;
    }
    // A busy server or no ad for now: ask again later.
    if (reply["code"] != 0 || reply["data"].is_null()) {
        RetryLater("OnFetchMoreGame");
        co_return;
    }
    Load(reply["data"]);
}

engine::Coroutine MoreGameGroup::Download() {
    MoreGameManager* manager = Manager();
    engine::HttpClient* http = engine::HttpClient::Of(engine());
    // Points into material, so it is used only before the co_await, during which the group could
    // load another record.
    const FileRes* missing = material.GetMissingRes();
    if (!missing) {
        VerifyFile();
        co_return;
    }
    if (!manager || !http) {
        LOG_ERROR("moregame") << "site '" << mSiteName << "' cannot download: no manager or no web client";
        co_return;
    }
    const bool isVideo = material.video && *missing == *material.video;
    // No headers of ours go with a media file: it may live on anybody's server.
    engine::HttpRequest request = engine::HttpRequest::Download(missing->url, missing->diskPath);
    request.timeoutSeconds = manager->limits.mediaTimeoutSeconds;
    request.maxBytes = isVideo ? manager->limits.maxVideoBytes : manager->limits.maxPictureBytes;
    std::shared_ptr<engine::HttpOperation> op = http->Send(std::move(request));
    co_await op;
    if (!op->succeeded()) {
        RetryLater("OnDownloadVideo");
        co_return;
    }
    VerifyFile();
}
