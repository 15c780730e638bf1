/*
 * Finds asset files under the content roots, decodes them by kind and shares the results through a
 * cache keyed by kind and path. LoadAsset does it all in one call. LoadAssetAsync queues a request
 * that Pump moves along frame by frame: Advance opens the file and reads it in chunks under a
 * shared byte budget, then Finish decodes and completes it. Both ways use the same Decode and the
 * same cache, so an asset loaded by one is found by the other. Failed loads aren't cached and are
 * tried again when next asked for.
 */
#include "engine/resources/resources.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/core/command_line.h"
#include "engine/core/log.h"
#include "engine/prefab/component_registry.h"
#include "engine/prefab/prefab.h"
#include "engine/resources/audio_clip.h"
#include "engine/resources/json_values.h"
#include "engine/resources/material.h"
#include "engine/resources/model.h"
#include "engine/resources/sprite_atlas.h"
#include "engine/resources/text_asset.h"
#include "engine/resources/texture.h"

namespace engine {

namespace fs = std::filesystem;

const char* AssetKindName(AssetKind kind) {
    switch (kind) {
        case AssetKind::Text:
            return "text";
        case AssetKind::Json:
            return "JSON";
        case AssetKind::Prefab:
            return "prefab";
        case AssetKind::Scene:
            return "scene";
        case AssetKind::Texture:
            return "texture";
        case AssetKind::Sprite:
            return "sprite";
        case AssetKind::SpriteAtlas:
            return "sprite atlas";
        case AssetKind::Material:
            return "material";
        case AssetKind::AudioClip:
            return "audio clip";
        case AssetKind::AnimatorController:
            return "animator controller";
        case AssetKind::Model:
            return "model";
    }
    // Reached just for a value outside the enum's list; without a default case the compiler can
    // warn when a new kind has no name.
    return "asset";
}

// The order is the order of search: with icon.png and icon.jpg side by side, "icon" finds the PNG.
// The lists are static, so the returned reference stays valid.
const std::vector<std::string_view>& AssetExtensions(AssetKind kind) {
    static const std::vector<std::string_view> text{".txt", ".json", ".bytes"}, json{".json"},
        prefab{".prefab"}, scene{".scene"}, image{".png", ".jpg", ".jpeg"}, atlas{".atlas"}, material{".mat"},
        audio{".wav", ".ogg"}, controller{".controller"}, model{".gltf", ".glb"};
    switch (kind) {
        case AssetKind::Text:
            return text;
        case AssetKind::Json:
            return json;
        case AssetKind::Prefab:
            return prefab;
        case AssetKind::Scene:
            return scene;
        case AssetKind::Texture:
        case AssetKind::Sprite:
            return image;
        case AssetKind::SpriteAtlas:
            return atlas;
        case AssetKind::Material:
            return material;
        case AssetKind::AudioClip:
            return audio;
        case AssetKind::AnimatorController:
            return controller;
        case AssetKind::Model:
            return model;
    }
    return text;
}

// With no engine nothing is registered, so queued loads don't move until something calls Pump.
Resources::Resources(std::vector<fs::path> contentRoots)
    : roots_(std::move(contentRoots)), components_(std::make_unique<ComponentRegistry>()) {}

Resources::Resources(Engine& engine, std::vector<fs::path> contentRoots)
    : Resources(std::move(contentRoots)) {
    engine_ = &engine;
    // The handler and the scene loaders capture `this`, so the object must stay at its address
    // while they are registered; the destructor takes them out again.
    pumpToken_ = engine.AddPhaseHandler(
        Phase::Input, [this] { Pump(); }, PhaseOrder::kResourcePump);
    engine.scenes().SetLoader(
        [this](const std::string& name, Scene& scene) { return LoadSceneInto(name, scene); },
        [this](const std::string& name) { return HasScene(name); });
}

// Reaches into the engine, which must therefore still be alive at this point.
Resources::~Resources() {
    if (engine_) {
        engine_->RemovePhaseHandler(pumpToken_);
        engine_->scenes().SetLoader({}, {});
    }
}

namespace {

// A template so that both an initializer_list and a kind's vector of extensions will do. The path
// comes without its extension, and any ".." in it is refused, even inside a name such as "a..b".
template <class Extensions>
std::optional<fs::path> ResolveIn(const std::vector<fs::path>& roots, std::string_view path,
                                  const Extensions& exts) {
    // Resource paths are relative and stay inside the content roots.
    if (path.empty() || path.front() == '/' || path.find("..") != std::string_view::npos ||
        path.find('\0') != std::string_view::npos)
        return std::nullopt;
    // Roots go first, then extensions: for roots a and b with .png and .jpg, the tries are a .png,
    // a .jpg, b .png, b .jpg. An earlier root thus hides the same asset in a later one.
    for (const fs::path& root : roots) {
        for (std::string_view ext : exts) {
            fs::path p = root / (std::string(path) + std::string(ext));
            std::error_code ec;
            // The error_code form doesn't throw, so a missing file just moves on to the next try.
            if (!fs::is_regular_file(p, ec)) continue;
            // A link inside the root must not lead a read outside it.
            fs::path real = fs::canonical(p, ec), base = ec ? fs::path() : fs::canonical(root, ec);
            fs::path inside = ec ? fs::path() : real.lexically_relative(base);
            // Both paths have their links resolved before comparing: a file in the root gives
            // something like "ui/icon.png", one outside starts with "..". Empty means that
            // resolving failed, which is refused too. A refusal ends the search; later roots
            // aren't tried.
            if (inside.empty() || *inside.begin() == "..") {
                LOG_ERROR("resources") << "'" << p.string() << "' leads outside its content root '"
                                       << root.string() << "'; refused";
                return std::nullopt;
            }
            return p;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<fs::path> Resources::Resolve(std::string_view path,
                                           std::initializer_list<std::string_view> extensions) const {
    return ResolveIn(roots_, path, extensions);
}

std::optional<fs::path> Resources::Resolve(std::string_view path, AssetKind kind) const {
    return ResolveIn(roots_, path, AssetExtensions(kind));
}

// Binary mode keeps the bytes as they are on disk. An empty file gives an empty string, which
// differs from the nullopt of a file that can't be opened.
std::optional<std::string> Resources::ReadFile(const fs::path& file) const {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        LOG_ERROR("resources") << "cannot read '" << file.string() << "'";
        return std::nullopt;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Goes past the cache: the file is read again on each call, and no TextAsset is made.
std::optional<std::string> Resources::LoadText(std::string_view path) const {
    auto file = Resolve(path, AssetKind::Text);
    if (!file) {
        LOG_WARN("resources") << "missing text resource '" << path << "'";
        return std::nullopt;
    }
    return ReadFile(*file);
}

// `path` is the resource name the asset will carry, `file` the name on disk used in messages. Null
// means that the bytes were refused or, for a sprite, that this is the wrong way to make one.
std::shared_ptr<Asset> Resources::Decode(AssetKind kind, const std::string& path, const std::string& file,
                                         std::string_view bytes) {
    std::shared_ptr<Asset> asset;
    // Logs the reason itself, so the cases below need no message of their own when it returns
    // false.
    auto parse = [&](nlohmann::json& doc) {
        std::string error;
        if (json::Parse(bytes, doc, error)) return true;
        LOG_ERROR("resources") << file << ": " << error;
        return false;
    };
    nlohmann::json doc;
    switch (kind) {
        case AssetKind::Text:
            asset = std::make_shared<TextAsset>(std::string(bytes));
            break;
        case AssetKind::Json:
            if (parse(doc)) asset = std::make_shared<JsonAsset>(std::move(doc));
            break;
        case AssetKind::AnimatorController:
            if (parse(doc)) asset = std::make_shared<AnimatorControllerData>(std::move(doc));
            break;
        case AssetKind::Prefab:
            if (parse(doc)) asset = Prefab::FromJson(doc, file, false);
            break;
        case AssetKind::Scene:
            if (parse(doc)) asset = Prefab::FromJson(doc, file, true);
            break;
        case AssetKind::Texture:
            asset = Texture::DecodeOnRead(bytes, file);
            break;
        case AssetKind::Sprite:
            break;  // made from the texture by LoadAsset
        case AssetKind::SpriteAtlas:
            // The atlas gets this object along with its data, so decoding one may come back in for
            // other assets.
            if (parse(doc)) asset = SpriteAtlas::FromJson(doc, path, file, *this);
            break;
        case AssetKind::Material:
            if (parse(doc)) asset = Material::FromJson(doc, file);
            break;
        case AssetKind::AudioClip:
            asset = AudioClip::FromBytes(bytes, file);
            break;
        case AssetKind::Model:
            asset = Model::FromBytes(bytes, file);
            break;
    }
    if (asset) asset->SetPath(path);
    return asset;
}

std::shared_ptr<Asset> Resources::LoadAsset(AssetKind kind, std::string_view path) {
    // The kind is part of the key, so a sprite and a texture of the same path are two entries.
    if (auto it = cache_.find(Key(kind, std::string(path))); it != cache_.end()) return it->second;
    std::shared_ptr<Asset> asset;
    if (kind == AssetKind::Sprite) {
        auto texture = Load<Texture>(path);
        if (!texture) return nullptr;
        // The sprite covers its whole texture: 64 by 32 pixels give the rectangle {0, 0, 64, 32}.
        // The texture is loaded under its own key and shared.
        asset = std::make_shared<Sprite>(std::string(path), texture,
                                         IntRect{0, 0, texture->width(), texture->height()});
        asset->SetPath(std::string(path));
    } else {
        auto file = Resolve(path, kind);
        if (!file) {
            LOG_WARN("resources") << "missing " << AssetKindName(kind) << " '" << path << "'";
            return nullptr;
        }
        auto bytes = ReadFile(*file);
        if (!bytes) return nullptr;
        asset = Decode(kind, std::string(path), file->string(), *bytes);
        if (!asset) return nullptr;
    }
    cache_[Key(kind, std::string(path))] = asset;
    return asset;
}

// Touches neither the disk nor the cache; even an asset already loaded completes in a later Pump,
// which leaves the caller time to attach to the request.
ResourceRequestPtr Resources::LoadAssetAsync(AssetKind kind, std::string_view path) {
    auto request = std::make_shared<ResourceRequest>(kind, std::string(path));
    requests_.push_back(request);
    return request;
}

void Resources::Pump() {
    if (requests_.empty()) return;
    // Completion handlers may start more loads; those begin on the next pump.
    std::vector<ResourceRequestPtr> batch;
    batch.swap(requests_);
    // One budget for the whole frame, spent in queue order: with 100 bytes left, a request needing
    // 80 takes them and the next gets 20.
    size_t budget = asyncBytesPerFrame_;
    std::vector<ResourceRequestPtr> waiting;
    for (auto& r : batch) {
        if (!r->isDone()) Advance(*r, budget);
        if (!r->isDone()) waiting.push_back(r);
    }
    // Requests made during the loop landed in requests_; they go behind those still waiting, so
    // older loads keep their turn.
    for (auto& r : requests_)
        waiting.push_back(std::move(r));
    requests_.swap(waiting);
}

// One step of a request per pump. The first visit takes a cached asset or opens the file, later
// ones read, and the visit that gets the last byte goes on to Finish. `budget` is lowered for the
// requests after this one.
void Resources::Advance(ResourceRequest& r, size_t& budget) {
    Key key(r.kind_, r.path_);
    if (!r.opened_) {
        // Set before any return below, so the opening is done once.
        r.opened_ = true;
        if (auto it = cache_.find(key); it != cache_.end()) {
            r.asset_ = it->second;
            r.Complete();
            return;
        }
        // Sprites and atlases lean on their texture; they load in one piece when their turn comes.
        if (r.kind_ == AssetKind::Sprite) return;
        auto file = Resolve(r.path_, r.kind_);
        if (!file) {
            LOG_WARN("resources") << "missing " << AssetKindName(r.kind_) << " '" << r.path_ << "'";
            r.Fail("missing " + std::string(AssetKindName(r.kind_)) + " " + r.path_);
            return;
        }
        r.file_ = file->string();
        r.in_.open(*file, std::ios::binary);
        std::error_code ec;
        auto size = fs::file_size(*file, ec);
        if (!r.in_ || ec) {
            LOG_ERROR("resources") << "cannot read '" << r.file_ << "'";
            r.Fail("cannot read " + r.file_);
            return;
        }
        // The size is fixed here: bytes added to the file later aren't read.
        r.size_ = static_cast<size_t>(size);
        r.bytes_.reserve(r.size_);
        r.SetProgress(0.05f);
        return;  // at least one frame goes by before anything completes
    }
    // A sprite has no file open, so its second visit goes straight to Finish; so does that of an
    // empty file, as 0 < 0 is false.
    if (r.kind_ != AssetKind::Sprite && r.bytes_.size() < r.size_) {
        // Nothing left this frame; the request stays queued as it is.
        if (budget == 0) return;
        size_t chunk = std::min(budget, r.size_ - r.bytes_.size());
        size_t old = r.bytes_.size();
        r.bytes_.resize(old + chunk);
        r.in_.read(r.bytes_.data() + old, static_cast<std::streamsize>(chunk));
        size_t got = static_cast<size_t>(r.in_.gcount());
        r.bytes_.resize(old + got);
        budget -= chunk;
        // Lowering size_ ends the reading: if 1000 bytes were expected and 700 came, size_ becomes
        // 700 and the request moves on, where it would otherwise wait for bytes that never come.
        if (got < chunk) r.size_ = r.bytes_.size();  // the file shrank; decode what is there
        // Opening counts for 0.05 and reading for 0.85, the rest being left for decoding: half the
        // bytes give 0.475. The max avoids a division by zero when the file has shrunk to nothing.
        r.SetProgress(0.05f + 0.85f * static_cast<float>(r.bytes_.size()) /
                                  static_cast<float>(std::max<size_t>(r.size_, 1)));
        if (r.bytes_.size() < r.size_) return;
    }
    Finish(r);
}

// Decoding happens here in one go, within the current frame; the byte budget limits reading alone.
void Resources::Finish(ResourceRequest& r) {
    Key key(r.kind_, r.path_);
    r.in_.close();
    // Another load of the same asset may have finished meanwhile: share it.
    if (auto it = cache_.find(key); it != cache_.end()) {
        r.asset_ = it->second;
    } else if (r.kind_ == AssetKind::Sprite) {
        // Loads the texture at once if it isn't cached yet, outside the budget. LoadAsset also
        // puts the sprite in the cache, so there is no store here.
        r.asset_ = LoadAsset(r.kind_, r.path_);
    } else {
        r.asset_ = Decode(r.kind_, r.path_, r.file_, r.bytes_);
        if (r.asset_) cache_[key] = r.asset_;
    }
    // Swapping with an empty string gives the memory back, where clear() could keep it for as long
    // as someone holds the request.
    std::string().swap(r.bytes_);
    // Comes last, so that the asset is set and cached by the time a completion handler runs.
    if (r.asset_)
        r.Complete();
    else
        r.Fail("cannot load " + std::string(AssetKindName(r.kind_)) + " " + r.path_);
}

// Looks at the cache alone: a request still under way doesn't count.
bool Resources::IsLoaded(AssetKind kind, std::string_view path) const {
    return cache_.find(Key(kind, std::string(path))) != cache_.end();
}

// Drops the cache's reference; the asset lives on with whoever else holds it, and loading the path
// again makes a second object.
bool Resources::UnloadAsset(const std::shared_ptr<Asset>& asset) {
    if (!asset) return false;
    for (auto it = cache_.begin(); it != cache_.end(); ++it)
        if (it->second == asset) {
            cache_.erase(it);
            return true;
        }
    return false;
}

bool Resources::UnloadAsset(AssetKind kind, std::string_view path) {
    return cache_.erase(Key(kind, std::string(path))) > 0;
}

size_t Resources::UnloadUnusedAssets() {
    size_t dropped = 0;
    // An atlas holds its texture: freeing the atlas can leave the texture unused, so go round again.
    for (bool again = true; again;) {
        again = false;
        for (auto it = cache_.begin(); it != cache_.end();) {
            // A count of 1 means the cache is the sole owner. If a texture is visited before its
            // atlas, round one frees the atlas, round two the texture, and round three finds
            // nothing and ends the loop.
            if (it->second.use_count() == 1) {
                it = cache_.erase(it);
                ++dropped;
                again = true;
            } else {
                ++it;
            }
        }
    }
    if (dropped) LOG_DEBUG("resources") << "unloaded " << dropped << " unused assets";
    return dropped;
}

// Splits at colons and skips empty parts: "a::b:" gives a and b.
std::vector<fs::path> Resources::SplitRoots(std::string_view list) {
    std::vector<fs::path> out;
    while (!list.empty()) {
        size_t colon = list.find(':');
        std::string_view part = list.substr(0, colon);
        if (!part.empty()) out.emplace_back(std::string(part));
        if (colon == std::string_view::npos) break;
        list.remove_prefix(colon + 1);
    }
    return out;
}

// An explicit choice wins and is taken without checking that its folders exist. After that come
// the folder beside the program, the installed layout and the caller's fallback.
std::vector<fs::path> Resources::FindContentRoots(const CommandLine& cli,
                                                  const std::vector<fs::path>& fallback) {
    std::string chosen = cli.GetOrEnv("--content", "MC_CONTENT_DIR", "");
    if (!chosen.empty()) return SplitRoots(chosen);
    std::error_code ec;
    // The link leads to the running program's real file, so the folders are found whatever the
    // working directory. For /usr/bin/game the installed folder is /usr/share/game/content.
    fs::path exe = fs::canonical("/proc/self/exe", ec);
    if (!ec) {
        fs::path beside = exe.parent_path() / "content";
        if (fs::is_directory(beside, ec)) return {beside};
        // An installed program: <prefix>/bin/<name> with <prefix>/share/<name>/content.
        fs::path installed = exe.parent_path().parent_path() / "share" / exe.filename() / "content";
        if (fs::is_directory(installed, ec)) return {installed};
    }
    return fallback;
}

}  // namespace engine
