/*
 * Brings one package file to disk and reports it through onStart and onCompleted. Launch either
 * finds the file already there or starts the Download coroutine, which sends one request and waits
 * for it. A failed attempt schedules DelayDownload, which starts the coroutine again while state
 * stays downloading. They share request_: Update reads the progress from it, and Abort takes it
 * away to stop the transfer.
 */
#include "crosspromo/more_game_url_res_object.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/services/files.h"
#include "engine/services/http_client.h"
#include "engine/services/http_operation.h"
#include "engine/services/http_request.h"
#include "engine/services/web_url.h"

MoreGameUrlResObject* MoreGameUrlResObject::Create(const std::string& url, const std::string& saveDiskPath,
                                                   engine::Node* parent) {
    engine::Engine* owner = parent ? &parent->engine() : engine::Engine::Current();
    if (!owner) return nullptr;
    engine::Node* node = parent ? parent->CreateChild(kNodeName) : owner->CreateNode(kNodeName);
    auto* object = node->AddComponent<MoreGameUrlResObject>();
    object->diskPath = saveDiskPath;
    object->url = url;
    return object;
}

void MoreGameUrlResObject::Awake() {
    // Invoke finds its target by name, so the retry in Download depends on this registration and
    // on both strings being the same.
    RegisterMethod("DelayDownload", &MoreGameUrlResObject::DelayDownload);
}

void MoreGameUrlResObject::Launch() {
    if (state != State::waitting) return;
    if (!diskPath.empty() && engine::Files::IsFile(diskPath)) {
        state = State::completed;
        onCompleted.Raise(this);
        return;
    }
    // The address comes from the server: nothing but the web is fetched, and nothing without a place.
    if (!engine::IsWebUrl(url) || diskPath.empty()) {
        LOG_WARN("moregame") << "the package address is not http or https, or has no place on disk: "
                                "not downloaded";
        // The state is still waitting, so a later Launch can begin once url and diskPath are
        // usable.
        return;
    }
    StartDownload();
    state = State::downloading;
    onStart.Raise(this);
}

void MoreGameUrlResObject::StartDownload() {
    StartCoroutine(Download());
}

void MoreGameUrlResObject::DelayDownload() {
    StartDownload();
}

engine::Coroutine MoreGameUrlResObject::Download() {
    engine::HttpClient* http = engine::HttpClient::Of(engine());
    if (!http) {
        LOG_ERROR("moregame") << "no web client: the package is not downloaded";
        co_return;
    }
    engine::HttpRequest request = engine::HttpRequest::Download(url, diskPath);
    request.timeoutSeconds = engine::HttpRequest::kDefaultDownloadTimeout;
    request.maxBytes = maxBytes;
    std::shared_ptr<engine::HttpOperation> op = http->Send(std::move(request));
    request_ = op;
    co_await op;
    // During the wait Abort may have emptied request_ or a newer download replaced it, so only
    // this attempt's own request is cleared.
    if (request_ == op) request_.reset();
    // A cancelled transfer plans no retry, otherwise Abort would not be final.
    if (op->cancelled()) co_return;
    if (!op->succeeded()) {
        LOG_WARN("moregame") << "the package download failed (status " << op->status() << "): again in "
                             << mNextFetchDelay << " s";
        Invoke("DelayDownload", mNextFetchDelay);
        progress = 0;
        // Doubled after Invoke has taken the current value: the first failure waits 2 s and leaves
        // 4 for the next.
        mNextFetchDelay *= 2;
        co_return;
    }
    state = State::completed;
    progress = 1;
    onCompleted.Raise(this);
}

void MoreGameUrlResObject::Update() {
    if (state != State::downloading || !request_) return;
    const int64_t expected = request_->bytesExpected();
    // Without an announced size progress keeps its last value. 64 MiB of 256 MiB gives 0.25, and
    // min holds it at 1 if more arrives than announced.
    if (expected > 0) progress = std::min(1.f, float(double(request_->bytesReceived()) / double(expected)));
}

void MoreGameUrlResObject::Abort() {
    // Comes before the early return because between attempts there is no request, yet a retry is
    // pending.
    CancelInvoke();
    if (!request_) return;
    std::shared_ptr<engine::HttpOperation> op = std::move(request_);
    if (engine::HttpClient* http = engine::HttpClient::Of(engine())) http->Cancel(op);
}

void MoreGameUrlResObject::OnDestroy() {
    Abort();
}
