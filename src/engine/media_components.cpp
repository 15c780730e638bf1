/*
 * Fills sound, animation and video components from the fields of prefab and scene data.
 * Registration pairs a type name with a reader function, which pulls values through a FieldReader.
 * Plain fields are read in place, while values behind a setter go into a local first and are
 * passed on when the read succeeds. Assets are named by path and loaded through the engine's
 * Resources; a path that gives nothing is reported on the reader and its setter is skipped.
 */
#include "engine/media_components.h"

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/animator.h"
#include "engine/anim/skeletal_animation_2d.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/prefab/component_registry.h"
#include "engine/resources/audio_clip.h"
#include "engine/resources/json_values.h"
#include "engine/resources/resources.h"
#include "engine/resources/text_asset.h"
#include "engine/video/video_player.h"

namespace engine {

namespace {

// Null has two causes: a field that is missing or empty, which is silent, and a path that gives no
// asset, which is reported under its key. An engine without Resources counts as the second.
// Callers set the asset on a non-null result, so either way the component keeps what it had.
template <class T>
std::shared_ptr<T> LoadField(Component& c, FieldReader& r, const char* key, const char* what) {
    std::string path;
    if (!r.Read(key, path) || path.empty()) return nullptr;
    Resources* res = Resources::Of(c.engine());
    std::shared_ptr<T> asset = res ? res->Load<T>(path) : nullptr;
    if (!asset) r.Error(key, std::string("names no ") + what + " '" + path + "'; left empty");
    return asset;
}

void ReadAudioSource(AudioSource& s, FieldReader& r) {
    if (auto clip = LoadField<AudioClip>(s, r, "clip", "audio clip")) s.SetClip(std::move(clip));
    r.Read("loop", s.loop);
    r.Read("playOnAwake", s.playOnAwake);
    // Starts from the current value, and the setter runs only if the field was read, so data
    // without a volume does not reach SetVolume.
    float volume = s.volume();
    if (r.Read("volume", volume)) s.SetVolume(volume);
    bool mute = s.mute();
    if (r.Read("mute", mute)) s.SetMute(mute);
}

void ReadAnimator(Animator& a, FieldReader& r) {
    if (auto data = LoadField<AnimatorControllerData>(a, r, "controller", "animator controller"))
        a.SetController(std::move(data));
    r.Read("applyRootMotion", a.applyRootMotion);
    r.Read("speed", a.speed);
}

// Without the field the component's animations stay untouched, but a list whose entries are all
// bad still replaces them with an empty one. With {"name": "run", "length": 1.2} and {"name":
// "idle", "length": 0}, "run" is kept and "idle" is reported, as 0 is no usable length.
void ReadAnimations(SkeletalAnimation2D& s, FieldReader& r) {
    const nlohmann::json* list = r.Raw("animations");
    if (!list) return;
    if (!list->is_array()) {
        r.Error("animations", "should be a list of {\"name\", \"length\"}; none read");
        return;
    }
    std::vector<SkeletalAnimation2D::Animation> animations;
    for (const nlohmann::json& j : *list) {
        SkeletalAnimation2D::Animation a;
        // The contains test has to come before the lookup: operator[] on a const json object needs
        // the key to exist.
        const bool named = j.is_object() && j.contains("name") && j["name"].is_string();
        const bool timed = j.is_object() && j.contains("length") && json::ToFloat(j["length"], a.length);
        if (!named || !timed || a.length <= 0.f) {
            r.Error("animations", "holds an entry without a name or a length above 0; left out");
            continue;
        }
        a.name = j["name"].get<std::string>();
        animations.push_back(std::move(a));
    }
    s.SetAnimations(std::move(animations));
}

void ReadSkeletal(SkeletalAnimation2D& s, FieldReader& r) {
    ReadAnimations(s, r);
    std::vector<std::string> skins;
    if (r.Read("skins", skins)) s.SetSkins(std::move(skins));
    std::string skeleton;
    if (r.Read("skeleton", skeleton) && !skeleton.empty()) {
        // SkeletonData2D has its own Load that takes the Resources, so LoadField does not fit, but
        // the outcome matches it: an empty path is silent and a failed load is reported.
        Resources* res = Resources::Of(s.engine());
        if (auto data = res ? SkeletonData2D::Load(*res, skeleton) : nullptr)
            s.SetSkeleton(std::move(data));
        else
            r.Error("skeleton", "names no usable skeleton '" + skeleton + "'; nothing drawn");
    }
    Color color = s.color();
    if (r.Read("color", color)) s.SetColor(color);
    std::string skin;
    if (r.Read("skin", skin)) s.SetSkin(skin);
    r.Read("animation", s.startingAnimation);
    r.Read("loop", s.startingLoop);
    r.Read("timeScale", s.timeScale);
    r.Read("unscaledTime", s.unscaledTime);
}

void ReadVideoPlayer(VideoPlayer& v, FieldReader& r) {
    r.Read("url", v.url);
    r.Read("playOnAwake", v.playOnAwake);
    r.Read("isLooping", v.isLooping);
    // The strings are listed by hand, so a new enumerator can't be named in data until it is added
    // here.
    r.ReadEnum("aspectRatio", v.aspectRatio,
               {{"NoScaling", VideoAspectRatio::NoScaling},
                {"FitVertically", VideoAspectRatio::FitVertically},
                {"FitHorizontally", VideoAspectRatio::FitHorizontally},
                {"FitInside", VideoAspectRatio::FitInside},
                {"FitOutside", VideoAspectRatio::FitOutside},
                {"Stretch", VideoAspectRatio::Stretch}});
    r.ReadEnum("audioOutputMode", v.audioOutputMode,
               {{"None", VideoAudioOutputMode::None},
                {"AudioSource", VideoAudioOutputMode::AudioSource},
                {"Direct", VideoAudioOutputMode::Direct}});
    int tracks = v.controlledAudioTrackCount();
    if (r.Read("controlledAudioTrackCount", tracks)) v.SetControlledAudioTrackCount(tracks);
}

}  // namespace

void RegisterMediaComponents(ComponentRegistry& registry) {
    registry.Register<AudioSource>("AudioSource", ReadAudioSource);
    // Registered without a reader, so no fields are read for it here.
    registry.Register<AudioListener>("AudioListener");
    registry.Register<Animator>("Animator", ReadAnimator);
    registry.Register<SkeletalAnimation2D>("SkeletalAnimation2D", ReadSkeletal);
    registry.Register<VideoPlayer>("VideoPlayer", ReadVideoPlayer);
}

}  // namespace engine
