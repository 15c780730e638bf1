#pragma once
// The package file of a Downloadable_App video ad. Nothing is fetched until Launch; the download goes
// to a temporary name beside diskPath and is renamed into place only when whole, so a file at diskPath
// is always a complete package. A failed attempt leaves no file and tries again after 2, 4, 8 ... s on
// the game clock, for as long as the object lives; destroying it (with its view) stops the transfer
// and removes what had come so far.
#include <cstddef>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/coroutine.h"
#include "engine/core/event.h"

namespace engine {
class HttpOperation;
class Node;
}  // namespace engine

class MoreGameUrlResObject : public engine::Component {
public:
    enum class State { waitting = 0, downloading = 1, completed = 2 };

    static constexpr const char* kNodeName = "__moregame__urlres__object__";
    static constexpr float kFirstFetchDelay = 2;
    // A package larger than this is refused as a failed download.
    static constexpr size_t kDefaultMaxBytes = size_t{256} << 20;

    engine::Event<MoreGameUrlResObject*> onStart;
    engine::Event<MoreGameUrlResObject*> onCompleted;
    std::string url;
    std::string diskPath;
    State state = State::waitting;
    float progress = 0;
    float mNextFetchDelay = kFirstFetchDelay;
    size_t maxBytes = kDefaultMaxBytes;

    // A node of its own under parent, carrying the object.
    static MoreGameUrlResObject* Create(const std::string& url, const std::string& saveDiskPath,
                                        engine::Node* parent);

    // Waiting: completed at once when the file is there, else the download begins. Otherwise nothing.
    void Launch();
    void StartDownload();
    void DelayDownload();
    // Stops a transfer under way (its partial file goes) and any retry; the state stays as it is.
    void Abort();
    bool requestInFlight() const { return request_ != nullptr; }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Coroutine Download();

    std::shared_ptr<engine::HttpOperation> request_;
};
