#pragma once
// The data of a 2D skeletal animation, read from a JSON document of ours (content/README.md): bones in
// a tree with their setup pose, slots that show one sprite each on a bone with a colour, skins that name
// the sprite of each attachment, and named animations that key bone positions, rotations and scales,
// slot colours and attachments, and the draw order. Pose evaluates all of it at a time.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/mathx.h"

namespace engine {

class Resources;
class Sprite;
class SpriteAtlas;

class SkeletonData2D {
public:
    struct Bone {
        std::string name;
        int parent = -1;  // always before the bone itself
        Vec2 position{0.f};
        float rotation = 0.f;  // degrees, anticlockwise
        Vec2 scale{1.f};
    };
    struct Slot {
        std::string name;
        int bone = 0;
        std::string attachment;  // empty: shows nothing
        Color color = Color::White();
    };
    template <class T>
    struct Key {
        float time = 0.f;
        T value{};
    };
    struct BoneTimeline {
        int bone = 0;
        std::vector<Key<Vec2>> position;   // added to the setup position
        std::vector<Key<float>> rotation;  // added to the setup rotation
        std::vector<Key<Vec2>> scale;      // times the setup scale
    };
    struct SlotTimeline {
        int slot = 0;
        std::vector<Key<Color>> color;             // replaces the setup colour
        std::vector<Key<std::string>> attachment;  // stepped; empty shows nothing
    };
    struct Animation {
        std::string name;
        float length = 0.f;
        std::vector<BoneTimeline> bones;
        std::vector<SlotTimeline> slots;
        std::vector<Key<std::vector<int>>> drawOrder;  // stepped; slot indices, back first
    };
    // One slot as drawn: its sprite with the sprite's pivot at the origin of `transform`, in the
    // skeleton's units (one sprite pixel is one unit), y up.
    struct Part {
        std::shared_ptr<Sprite> sprite;
        Mat4 transform{1.f};
        Color color = Color::White();
        int slot = 0;
    };

    // Bad entries are logged (with `where`) and left out; none when the document has no bones or the
    // atlas it names is missing.
    static std::shared_ptr<SkeletonData2D> FromJson(const nlohmann::json& doc, const std::string& where,
                                                    std::shared_ptr<SpriteAtlas> atlas);
    // The JSON document at the resource path, with the atlas it names; none (logged) when either is missing.
    static std::shared_ptr<SkeletonData2D> Load(Resources& resources, const std::string& path);
    // The atlas path the document names, empty when it names none.
    static std::string AtlasPath(const nlohmann::json& doc);

    const std::vector<Bone>& bones() const { return bones_; }
    const std::vector<Slot>& slots() const { return slots_; }
    const std::vector<Animation>& animations() const { return animations_; }
    std::vector<std::string> skinNames() const;
    const Animation* FindAnimation(std::string_view name) const;
    int FindBone(std::string_view name) const;
    int FindSlot(std::string_view name) const;

    // The parts of the pose at `time` seconds into the animation (the setup pose for none) with the skin,
    // back first; slots without a sprite are left out.
    void Pose(const Animation* animation, float time, std::string_view skin, std::vector<Part>& out) const;
    // The bones' transforms at that time, in bone order.
    void BoneTransforms(const Animation* animation, float time, std::vector<Mat4>& out) const;

private:
    struct Skin {
        std::string name;
        std::vector<std::pair<std::string, std::string>> sprites;  // attachment, sprite
    };
    std::shared_ptr<Sprite> SpriteFor(std::string_view attachment, std::string_view skin) const;

    std::vector<Bone> bones_;
    std::vector<Slot> slots_;
    std::vector<Skin> skins_;
    std::vector<Animation> animations_;
    std::shared_ptr<SpriteAtlas> atlas_;
};

}  // namespace engine
