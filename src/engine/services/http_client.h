#pragma once
// Web requests on libcurl's multi interface, moved on from the engine's input phase: no threads, no
// blocking, and completions handed out on the main thread, never in the frame that sent the
// request. TLS peers are always verified and only http and https are spoken, redirects included.
// The caller's headers go only to the origin of the address it gave: a redirect elsewhere is sent
// as an anonymous request.
// Request headers and bodies are never logged; addresses are logged without their query.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/services/http_operation.h"
#include "engine/services/http_request.h"

namespace engine {

class HttpClient : public Subsystem {
public:
    using Callback = std::function<void(const HttpOperation&)>;

    explicit HttpClient(Engine& engine);
    // Cancels whatever is still under way.
    ~HttpClient() override;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts the request; `done` runs once it completes, failed or not, but never for a cancelled
    // one. A request refused before it starts (bad address or header, no folder for a download) fails
    // the same way on a later frame, with a log line saying why.
    std::shared_ptr<HttpOperation> Send(HttpRequest request, Callback done = {});
    std::shared_ptr<HttpOperation> Get(std::string url, HttpHeaders headers = {}, Callback done = {});
    std::shared_ptr<HttpOperation> Post(std::string url, std::string body, HttpHeaders headers = {},
                                        Callback done = {});

    // Stops the request at once and removes its partial download. Nothing is called back; the
    // operation ends as failed with cancelled() set, so coroutines waiting on it move on.
    void Cancel(const std::shared_ptr<HttpOperation>& operation);
    void CancelAll();

    // Moves transfers on and hands out completions; the engine calls it every frame.
    void Poll();
    // Blocks for up to timeoutMs until a transfer has work to do (a loop with nothing else to do).
    void WaitForActivity(int timeoutMs);
    // Blocks for up to timeoutMs until every transfer under way has its answer or has failed; false
    // when one is still out. The completions still come from the next frame's Poll, so a loop that
    // waits before each frame sees every answer on the same frame, however slow the peer. `keptBack`,
    // asked again as the wait goes on, counts the transfers a peer is holding on purpose (a test's
    // time-outs): that many may stay out.
    bool WaitForAnswers(int timeoutMs, const std::function<size_t()>& keptBack = {});
    size_t pendingCount() const { return transfers_.size(); }

    static HttpClient* Of(Engine& engine) { return engine.GetSubsystem<HttpClient>(); }

private:
    struct Transfer;

    // Moves the transfers on and marks the ones answered.
    void Perform();
    std::string Prepare(Transfer& transfer, const HttpRequest& request);
    std::string Aim(Transfer& transfer);
    bool FollowRedirect(Transfer& transfer);
    std::string Finish(Transfer& transfer);
    void Abandon(HttpOperation& operation);

    Engine& engine_;
    void* multi_ = nullptr;
    EventToken pollToken_ = 0;
    std::vector<std::unique_ptr<Transfer>> transfers_;
};

}  // namespace engine
