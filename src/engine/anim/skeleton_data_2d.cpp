/*
 * Turns a skeleton's JSON into bones, slots, skins and keyed animations, then works out from them
 * which sprites to draw at a given time. FromJson resolves bone and slot names to indices and
 * sorts the keys by time, and sampling relies on both without checking again. Pose is the drawing
 * side: it gets the bone matrices from BoneTransforms, picks the draw order, and gives each
 * visible slot its colour and sprite. Loading logs a bad entry and leaves it out, while a missing
 * atlas or a lack of usable bones fails the whole skeleton.
 */
#include "engine/anim/skeleton_data_2d.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/resources/json_values.h"
#include "engine/resources/resources.h"
#include "engine/resources/sprite_atlas.h"
#include "engine/resources/text_asset.h"

namespace engine {

namespace {

using Json = nlohmann::json;

// The value at t of keys sorted by time: held before the first and after the last, linear between.
template <class T>
T Sample(const std::vector<SkeletonData2D::Key<T>>& keys, float t, T fallback) {
    if (keys.empty()) return fallback;
    if (t <= keys.front().time) return keys.front().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        const auto& a = keys[i - 1];
        const auto& b = keys[i];
        // The pass before ruled out t < a.time, so a.time <= t < b.time and the divisor is above
        // zero even when keys share a time. Keys (0, 10) and (1, 20) at t 0.25 give f 0.25 and the
        // value 12.5.
        if (t < b.time) {
            float f = (t - a.time) / (b.time - a.time);
            return a.value + (b.value - a.value) * f;
        }
    }
    return keys.back().value;
}

// The last key at or before t; none before the first.
template <class T>
const T* Step(const std::vector<SkeletonData2D::Key<T>>& keys, float t) {
    // Needs keys sorted by time, as it stops at the first later one. Of several keys at the same
    // time the last wins. The result points into the keys, so it lives only as long as they do.
    const T* found = nullptr;
    for (const auto& k : keys) {
        if (k.time > t) break;
        found = &k.value;
    }
    return found;
}

Color Mix(const Color& a, const Color& b, float f) {
    return Color(a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f);
}

template <class T>
void SortKeys(std::vector<SkeletonData2D::Key<T>>& keys) {
    // Stable, so keys with equal times keep their file order; two keys at one time then make a
    // jump from the first value to the second.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
}

// [[time, value...], ...] through `read`, which takes the key's array and fills the value.
template <class T, class Read>
std::vector<SkeletonData2D::Key<T>> ReadKeys(const Json& list, const std::string& where, Read read) {
    // One bad key costs only itself, while a value that is not a list gives no keys, which leaves
    // that property at its setup value.
    std::vector<SkeletonData2D::Key<T>> keys;
    if (!list.is_array()) {
        LOG_ERROR("anim") << where << ": keys should be a list of [time, value]; none read";
        return keys;
    }
    for (const Json& k : list) {
        SkeletonData2D::Key<T> key;
        // The order of the tests matters: k[0] may be read only once k is known to be an array
        // that is not empty. The reader then checks the full size before it touches later
        // elements.
        if (!k.is_array() || k.empty() || !json::ToFloat(k[0], key.time) || key.time < 0.f ||
            !read(k, key.value)) {
            LOG_ERROR("anim") << where << ": key " << k.dump() << " is not [time >= 0, value]; left out";
            continue;
        }
        keys.push_back(std::move(key));
    }
    SortKeys(keys);
    return keys;
}

bool ReadPair(const Json& k, Vec2& v) {
    // The size counts the time as well: [0.5, 10, 20] is time 0.5 and the pair (10, 20).
    return k.size() == 3 && json::ToFloat(k[1], v.x) && json::ToFloat(k[2], v.y);
}

// Scale first, then rotation, then translation, written out as matrix columns: m[0] and m[1] are
// the turned and scaled x and y axes, m[3] the position. At 90 degrees with scale (2, 1) the x
// axis becomes (0, 2) and the y axis (-1, 0).
Mat4 Local(Vec2 position, float degrees, Vec2 scale) {
    float r = degrees * math::kDeg2Rad, c = std::cos(r), s = std::sin(r);
    Mat4 m(1.f);
    m[0] = Vec4(c * scale.x, s * scale.x, 0.f, 0.f);
    m[1] = Vec4(-s * scale.y, c * scale.y, 0.f, 0.f);
    m[3] = Vec4(position, 0.f, 1.f);
    return m;
}

}  // namespace

std::string SkeletonData2D::AtlasPath(const nlohmann::json& doc) {
    // An empty result stands for a document that names no atlas; Load then passes on a null atlas,
    // which FromJson refuses.
    if (doc.is_object())
        if (auto it = doc.find("atlas"); it != doc.end() && it->is_string()) return it->get<std::string>();
    return {};
}

std::shared_ptr<SkeletonData2D> SkeletonData2D::FromJson(const nlohmann::json& doc, const std::string& where,
                                                         std::shared_ptr<SpriteAtlas> atlas) {
    if (!doc.is_object() || !doc.contains("bones") || !doc["bones"].is_array() || doc["bones"].empty()) {
        LOG_ERROR("anim") << where << ": a skeleton is an object with a list of \"bones\"";
        return nullptr;
    }
    // Checked before anything is built, because the skins below are tested against the atlas's
    // sprites.
    if (!atlas) {
        LOG_ERROR("anim") << where << ": its atlas '" << AtlasPath(doc) << "' is missing";
        return nullptr;
    }
    auto data = std::make_shared<SkeletonData2D>();
    SkeletonData2D& d = *data;
    d.atlas_ = std::move(atlas);
    for (const Json& b : doc["bones"]) {
        Bone bone;
        if (!b.is_object() || !b.contains("name") || !b["name"].is_string()) {
            LOG_ERROR("anim") << where << ": a bone without a name; left out";
            continue;
        }
        bone.name = b["name"].get<std::string>();
        // Later references go by name and FindBone returns the first match, so a second bone of
        // that name could not be reached.
        if (d.FindBone(bone.name) >= 0) {
            LOG_ERROR("anim") << where << ": bone '" << bone.name << "' comes twice; the second is left out";
            continue;
        }
        const std::string at = where + ": bone '" + bone.name + "'";
        if (auto p = b.find("parent"); p != b.end()) {
            // FindBone sees only the bones accepted so far, so a parent always has a lower index
            // than its child. This rules out cycles and self-parenting, and lets BoneTransforms
            // finish in a single pass.
            bone.parent = p->is_string() ? d.FindBone(p->get<std::string>()) : -1;
            if (bone.parent < 0)
                LOG_ERROR("anim") << at << ": parent " << p->dump() << " is not a bone above it; a root";
        }
        if (b.contains("position") && !json::ToVec2(b["position"], bone.position))
            LOG_ERROR("anim") << at << ": bad \"position\"; [0, 0] used";
        if (b.contains("rotation") && !json::ToFloat(b["rotation"], bone.rotation))
            LOG_ERROR("anim") << at << ": bad \"rotation\"; 0 used";
        if (b.contains("scale") && !json::ToVec2(b["scale"], bone.scale))
            LOG_ERROR("anim") << at << ": bad \"scale\"; [1, 1] used";
        d.bones_.push_back(std::move(bone));
    }
    if (d.bones_.empty()) {
        LOG_ERROR("anim") << where << ": no usable bone";
        return nullptr;
    }
    if (auto slots = doc.find("slots"); slots != doc.end() && slots->is_array()) {
        for (const Json& s : *slots) {
            Slot slot;
            // The bone index is assigned inside the test, so a slot that gets past it has a valid
            // one; Pose indexes the matrices with it unchecked.
            if (!s.is_object() || !s.contains("name") || !s["name"].is_string() || !s.contains("bone") ||
                !s["bone"].is_string() || (slot.bone = d.FindBone(s["bone"].get<std::string>())) < 0) {
                LOG_ERROR("anim") << where << ": slot " << s.dump() << " needs a name and a bone; left out";
                continue;
            }
            slot.name = s["name"].get<std::string>();
            if (auto a = s.find("attachment"); a != s.end() && a->is_string())
                slot.attachment = a->get<std::string>();
            if (s.contains("color") && !json::ToColor(s["color"], slot.color))
                LOG_ERROR("anim") << where << ": slot '" << slot.name << "' has a bad \"color\"; white used";
            d.slots_.push_back(std::move(slot));
        }
    }
    if (auto skins = doc.find("skins"); skins != doc.end() && skins->is_object()) {
        // nlohmann::json keeps object members sorted by key, so skins end up in name order and not
        // in file order. The same holds for the animations below, which decides what counts as the
        // first one.
        for (const auto& [name, map] : skins->items()) {
            Skin skin{name, {}};
            if (map.is_object())
                for (const auto& [attachment, sprite] : map.items()) {
                    // An attachment left out here can still be drawn: SpriteFor goes on to the
                    // \"default\" skin and then to an atlas sprite of the attachment's own name.
                    if (!sprite.is_string() || !d.atlas_->HasSprite(sprite.get<std::string>())) {
                        LOG_ERROR("anim") << where << ": skin '" << name << "': " << attachment << " names "
                                          << sprite.dump() << ", no sprite of the atlas; left out";
                        continue;
                    }
                    skin.sprites.emplace_back(attachment, sprite.get<std::string>());
                }
            d.skins_.push_back(std::move(skin));
        }
    }
    if (auto anims = doc.find("animations"); anims != doc.end() && anims->is_object()) {
        for (const auto& [name, a] : anims->items()) {
            const std::string at = where + ": animation '" + name + "'";
            if (!a.is_object()) {
                LOG_ERROR("anim") << at << " is not an object; left out";
                continue;
            }
            Animation anim;
            anim.name = name;
            float last = 0.f;
            // Tracks the latest key time over the animation's timelines; looking at the last key
            // is enough because ReadKeys returns them sorted.
            auto seen = [&last](const auto& keys) {
                if (!keys.empty()) last = std::max(last, keys.back().time);
            };
            if (auto bones = a.find("bones"); bones != a.end() && bones->is_object())
                for (const auto& [bone, tl] : bones->items()) {
                    BoneTimeline t;
                    // Object keys are unique once parsed and so are bone names, so an animation
                    // has at most one timeline per bone.
                    t.bone = d.FindBone(bone);
                    if (t.bone < 0 || !tl.is_object()) {
                        LOG_ERROR("anim") << at << ": no bone '" << bone << "' to key; left out";
                        continue;
                    }
                    const std::string bw = at + ": bone '" + bone + "'";
                    if (tl.contains("position")) t.position = ReadKeys<Vec2>(tl["position"], bw, ReadPair);
                    if (tl.contains("scale")) t.scale = ReadKeys<Vec2>(tl["scale"], bw, ReadPair);
                    if (tl.contains("rotation"))
                        t.rotation = ReadKeys<float>(tl["rotation"], bw, [](const Json& k, float& v) {
                            return k.size() == 2 && json::ToFloat(k[1], v);
                        });
                    seen(t.position), seen(t.scale), seen(t.rotation);
                    anim.bones.push_back(std::move(t));
                }
            if (auto slots = a.find("slots"); slots != a.end() && slots->is_object())
                for (const auto& [slot, tl] : slots->items()) {
                    SlotTimeline t;
                    t.slot = d.FindSlot(slot);
                    if (t.slot < 0 || !tl.is_object()) {
                        LOG_ERROR("anim") << at << ": no slot '" << slot << "' to key; left out";
                        continue;
                    }
                    const std::string sw = at + ": slot '" + slot + "'";
                    if (tl.contains("color"))
                        t.color = ReadKeys<Color>(tl["color"], sw, [](const Json& k, Color& v) {
                            return k.size() == 2 && json::ToColor(k[1], v);
                        });
                    if (tl.contains("attachment"))
                        t.attachment =
                            ReadKeys<std::string>(tl["attachment"], sw, [](const Json& k, std::string& v) {
                                // A null value is a valid key: it is stored as an empty name,
                                // which hides the slot from that time on.
                                if (k.size() != 2 || !(k[1].is_string() || k[1].is_null())) return false;
                                v = k[1].is_string() ? k[1].get<std::string>() : std::string();
                                return true;
                            });
                    seen(t.color), seen(t.attachment);
                    anim.slots.push_back(std::move(t));
                }
            if (a.contains("drawOrder")) {
                const SkeletonData2D& cd = d;
                anim.drawOrder = ReadKeys<std::vector<int>>(
                    a["drawOrder"], at + ": drawOrder", [&cd](const Json& k, std::vector<int>& v) {
                        if (k.size() != 2 || !k[1].is_array()) return false;
                        for (const Json& n : k[1]) {
                            int s = n.is_string() ? cd.FindSlot(n.get<std::string>()) : -1;
                            // An unknown or repeated slot rejects the whole key, so a key that is
                            // kept lists every slot exactly once after the fill below. With slots
                            // a, b, c, d the key [c, a] becomes 2, 0, 1, 3.
                            if (s < 0 || std::find(v.begin(), v.end(), s) != v.end()) return false;
                            v.push_back(s);
                        }
                        // Slots the key leaves out follow in their setup order.
                        for (int s = 0; s < int(cd.slots_.size()); ++s)
                            if (std::find(v.begin(), v.end(), s) == v.end()) v.push_back(s);
                        return true;
                    });
                seen(anim.drawOrder);
            }
            anim.length = last;
            // A given length may be longer than the last key, to hold the final pose, or shorter,
            // to cut it off. The fallback assigns again because the failed test may already have
            // written a negative value.
            if (a.contains("length") && !(json::ToFloat(a["length"], anim.length) && anim.length >= 0.f)) {
                LOG_ERROR("anim") << at << ": bad \"length\"; its last key's time used";
                anim.length = last;
            }
            d.animations_.push_back(std::move(anim));
        }
    }
    return data;
}

std::shared_ptr<SkeletonData2D> SkeletonData2D::Load(Resources& resources, const std::string& path) {
    auto doc = resources.Load<JsonAsset>(path);
    if (!doc) {
        LOG_ERROR("anim") << "no skeleton '" << path << "'";
        return nullptr;
    }
    const std::string atlas = AtlasPath(doc->json());
    return FromJson(doc->json(), path, atlas.empty() ? nullptr : resources.Load<SpriteAtlas>(atlas));
}

std::vector<std::string> SkeletonData2D::skinNames() const {
    std::vector<std::string> names;
    for (const Skin& s : skins_)
        names.push_back(s.name);
    return names;
}

// The pointer is into this skeleton's own list, so it must not outlive the skeleton. Null is a
// usable answer: Pose and BoneTransforms take it as the setup pose.
const SkeletonData2D::Animation* SkeletonData2D::FindAnimation(std::string_view name) const {
    for (const Animation& a : animations_)
        if (a.name == name) return &a;
    return nullptr;
}

int SkeletonData2D::FindBone(std::string_view name) const {
    for (size_t i = 0; i < bones_.size(); ++i)
        if (bones_[i].name == name) return int(i);
    return -1;
}

int SkeletonData2D::FindSlot(std::string_view name) const {
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].name == name) return int(i);
    return -1;
}

std::shared_ptr<Sprite> SkeletonData2D::SpriteFor(std::string_view attachment, std::string_view skin) const {
    // The chosen skin goes first, then the one named \"default\", so a skin needs to list only the
    // attachments it changes. Failing both, the attachment name is tried as a sprite name.
    for (std::string_view name : {skin, std::string_view("default")})
        for (const Skin& s : skins_)
            if (s.name == name)
                for (const auto& [a, sprite] : s.sprites)
                    if (a == attachment) return atlas_->GetSprite(sprite);
    return atlas_->HasSprite(attachment) ? atlas_->GetSprite(attachment) : nullptr;
}

void SkeletonData2D::BoneTransforms(const Animation* animation, float time, std::vector<Mat4>& out) const {
    out.assign(bones_.size(), Mat4(1.f));
    // Indexed by bone, so the loop below finds each bone's timeline without a search; bones the
    // animation does not key stay null.
    std::vector<const BoneTimeline*> keyed(bones_.size(), nullptr);
    if (animation)
        for (const BoneTimeline& t : animation->bones)
            keyed[size_t(t.bone)] = &t;
    for (size_t i = 0; i < bones_.size(); ++i) {
        const Bone& b = bones_[i];
        Vec2 position = b.position, scale = b.scale;
        float rotation = b.rotation;
        if (const BoneTimeline* t = keyed[i]) {
            // Keys are relative to the setup pose: position and rotation are added, scale is
            // multiplied, and the fallbacks 0 and 1 change nothing. A setup rotation of 30 with a
            // key of 15 gives 45. Angles are mixed as plain numbers, so keys 350 and 10 turn back
            // through 180 and not across 360.
            position += Sample(t->position, time, Vec2(0.f));
            rotation += Sample(t->rotation, time, 0.f);
            scale *= Sample(t->scale, time, Vec2(1.f));
        }
        Mat4 local = Local(position, rotation, scale);
        // The parent's matrix is already final here, as parents come earlier in the list.
        out[i] = b.parent >= 0 ? out[size_t(b.parent)] * local : local;
    }
}

void SkeletonData2D::Pose(const Animation* animation, float time, std::string_view skin,
                          std::vector<Part>& out) const {
    out.clear();
    std::vector<Mat4> world;
    BoneTransforms(animation, time, world);
    std::vector<int> order(slots_.size());
    // Setup order, used without an animation and before the first drawOrder key. Parts are
    // appended in this order, so the earlier ones lie further back.
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    if (animation)
        if (const std::vector<int>* o = Step(animation->drawOrder, time)) order = *o;
    for (int s : order) {
        const Slot& slot = slots_[size_t(s)];
        Color color = slot.color;
        // Points at the slot's or the key's own string to avoid a copy; both belong to the
        // skeleton and outlast this call.
        const std::string* attachment = &slot.attachment;
        if (animation)
            for (const SlotTimeline& t : animation->slots) {
                if (t.slot != s) continue;
                if (!t.color.empty()) {
                    // Colours mix by channel; Sample's operators are for vectors.
                    const auto& k = t.color;
                    // Unlike bone keys, a colour key replaces the setup colour, and the first
                    // key's colour already holds before its time.
                    if (time <= k.front().time)
                        color = k.front().value;
                    else if (time >= k.back().time)
                        color = k.back().value;
                    else
                        for (size_t i = 1; i < k.size(); ++i)
                            if (time < k[i].time) {
                                // Times at or beyond either end were handled above, so a pair is
                                // found and its two times differ.
                                color = Mix(k[i - 1].value, k[i].value,
                                            (time - k[i - 1].time) / (k[i].time - k[i - 1].time));
                                break;
                            }
                }
                // Before the first attachment key Step gives null and the setup attachment stays.
                if (const std::string* a = Step(t.attachment, time)) attachment = a;
            }
        // An empty name means the slot shows nothing now; a name without a sprite is skipped as
        // well, so there may be fewer parts than slots.
        if (attachment->empty()) continue;
        auto sprite = SpriteFor(*attachment, skin);
        if (!sprite) continue;
        out.push_back(Part{std::move(sprite), world[size_t(slot.bone)], color, s});
    }
}

}  // namespace engine
