#pragma once
// The video surface of the cross-promotion views. No video decoder ships with the stack, so this player
// stands in for one: it reads how long the file plays from its header, "plays" for that long on
// unscaled time, loops or ends, and raises the events a real player would. It writes no frames into
// the target texture and plays no sound; both are logged when it starts.
//
// Preparing finishes on the frame after it was asked for, never inside the call.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace engine {

class Texture;

enum class VideoAspectRatio { NoScaling, FitVertically, FitHorizontally, FitInside, FitOutside, Stretch };
enum class VideoAudioOutputMode { None, AudioSource, Direct };

class VideoPlayer : public Component {
public:
    // A file path, or a "file://" URL.
    std::string url;
    bool playOnAwake = true;
    bool isLooping = false;
    VideoAspectRatio aspectRatio = VideoAspectRatio::FitInside;
    std::shared_ptr<Texture> targetTexture;
    VideoAudioOutputMode audioOutputMode = VideoAudioOutputMode::Direct;

    // Audio tracks under control, each enabled or not and muted or not (kept, not played).
    int controlledAudioTrackCount() const { return static_cast<int>(tracks_.size()); }
    void SetControlledAudioTrackCount(int count);
    void EnableAudioTrack(int track, bool enabled);
    bool IsAudioTrackEnabled(int track) const;
    void SetDirectAudioMute(int track, bool mute);
    bool GetDirectAudioMute(int track) const;

    void Prepare();
    // Prepares first when needed; resumes a paused video.
    void Play();
    void Pause();
    // Back to the start, unprepared.
    void Stop();

    bool isPrepared() const { return prepared_; }
    bool isPlaying() const { return state_ == State::Playing; }
    bool isPaused() const { return state_ == State::Paused; }
    // Seconds into the video, and its whole length (0 until prepared).
    double time() const { return time_; }
    double length() const { return length_; }

    Event<VideoPlayer*> prepareCompleted;
    Event<VideoPlayer*> started;
    // At the end of every pass.
    Event<VideoPlayer*> loopPointReached;
    // The file could not be played; the player stays stopped.
    Event<VideoPlayer*, const std::string&> errorReceived;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    enum class State { Stopped, Preparing, Paused, Playing };
    struct Track {
        bool enabled = true;
        bool mute = false;
    };

    void FinishPreparing();
    void BeginPlaying();
    Track* TrackAt(int track);
    const Track* TrackAt(int track) const;

    State state_ = State::Stopped;
    bool playWhenPrepared_ = false;
    bool prepared_ = false;
    int64_t prepareFrame_ = 0;
    std::string preparedUrl_;
    double time_ = 0, length_ = 0;
    std::vector<Track> tracks_ = std::vector<Track>(1);
};

}  // namespace engine
