/*
 * Holds the members that need the complete nlohmann::json type: the constructors move a document
 * to the heap, and the destructors free it.
 */
#include "engine/resources/text_asset.h"

#include <nlohmann/json.hpp>

namespace engine {

JsonAsset::JsonAsset(nlohmann::json document)
    : document_(std::make_unique<const nlohmann::json>(std::move(document))) {}
JsonAsset::~JsonAsset() = default;

AnimatorControllerData::AnimatorControllerData(nlohmann::json document)
    : document_(std::make_unique<const nlohmann::json>(std::move(document))) {}
AnimatorControllerData::~AnimatorControllerData() = default;

}  // namespace engine
