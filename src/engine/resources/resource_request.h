#pragma once
// A background load: reads its file over several frames (a byte budget per frame), then decodes it and
// completes with the asset, or fails with the reason. Coroutines can co_await it.
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/async.h"
#include "engine/resources/asset.h"

namespace engine {

class ResourceRequest : public AsyncOperation {
public:
    ResourceRequest(AssetKind kind, std::string path) : kind_(kind), path_(std::move(path)) {}

    AssetKind kind() const { return kind_; }
    const std::string& path() const { return path_; }
    // The loaded asset once done; none while loading or after a failure.
    const std::shared_ptr<Asset>& asset() const { return asset_; }
    template <class T>
    std::shared_ptr<T> As() const {
        return std::dynamic_pointer_cast<T>(asset_);
    }

private:
    friend class Resources;
    AssetKind kind_;
    std::string path_;
    std::shared_ptr<Asset> asset_;
    std::string file_;
    std::ifstream in_;
    std::string bytes_;
    size_t size_ = 0;
    bool opened_ = false;
};

using ResourceRequestPtr = std::shared_ptr<ResourceRequest>;

}  // namespace engine
