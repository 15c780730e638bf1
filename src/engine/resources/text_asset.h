#pragma once
// Text resources: the whole file as text (.txt, .json, .bytes), or a parsed JSON document (.json).
// The documents are held by pointer so that this header needs only the JSON declarations.
#include <memory>
#include <string>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "engine/resources/asset.h"

namespace engine {

class TextAsset : public Asset {
public:
    static constexpr AssetKind kAssetKind = AssetKind::Text;
    explicit TextAsset(std::string text) : text_(std::move(text)) {}
    AssetKind kind() const override { return AssetKind::Text; }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

class JsonAsset : public Asset {
public:
    static constexpr AssetKind kAssetKind = AssetKind::Json;
    explicit JsonAsset(nlohmann::json document);
    ~JsonAsset() override;
    AssetKind kind() const override { return AssetKind::Json; }
    const nlohmann::json& json() const { return *document_; }

private:
    std::unique_ptr<const nlohmann::json> document_;
};

// The data of an animator controller (states, transitions, parameters); the animator reads it.
class AnimatorControllerData : public Asset {
public:
    static constexpr AssetKind kAssetKind = AssetKind::AnimatorController;
    explicit AnimatorControllerData(nlohmann::json document);
    ~AnimatorControllerData() override;
    AssetKind kind() const override { return AssetKind::AnimatorController; }
    const nlohmann::json& json() const { return *document_; }

private:
    std::unique_ptr<const nlohmann::json> document_;
};

}  // namespace engine
