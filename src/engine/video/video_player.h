#pragma once
// The video surface of the cross-promotion views. A worker decodes the file (VideoDecoder); the player
// keeps the video's time on unscaled time, shows the frame whose time has come in the target texture
// (late frames are passed over, never waited for in a window), and plays the sound tracks through the
// engine's audio backend, straight to the device or at the listener's volume.
//
// Preparing finishes on a frame after it was asked for, never inside the call: once the worker has
// opened the file (at once on the stepped clock, where waitForDecoder holds, once the video libraries
// are loaded: the first video of a process loads them on its worker, and no frame waits for that).
// Only the tracks under control are decoded, so their count is set before preparing. The pictures go
// into one texture of the player's, without mipmaps. Stopping never waits for the worker.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace engine {

class AudioClip;
class Texture;
class VideoDecoder;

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
    // On the stepped clock a frame is not real time, so the player waits for the worker (for at most a
    // second of real time) and every frame shows as it would in real time; while the first video of
    // the process loads the libraries, frames go on as in a window. A window never waits.
    bool waitForDecoder = defaultWaitForDecoder;
    static inline bool defaultWaitForDecoder = false;

    VideoPlayer();
    ~VideoPlayer() override;

    // Audio tracks under control, each enabled or not and muted or not; the file's tracks in order.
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
    // The picture shown now (none before the first): one texture, whose pixels and version move on
    // with every picture; its size, and frames passed over as late.
    const std::shared_ptr<Texture>& frame() const { return frame_; }
    int width() const { return width_; }
    int height() const { return height_; }
    double frameRate() const { return frameRate_; }
    long long droppedFrames() const;
    // The backend's voice of a track while it sounds (0: none), and the track's decoded sound.
    int audioVoice(int track) const;
    std::shared_ptr<AudioClip> audioClip(int track) const;

    Event<VideoPlayer*> prepareCompleted;
    Event<VideoPlayer*> started;
    // At the end of every pass.
    Event<VideoPlayer*> loopPointReached;
    // The file could not be played; the player stays stopped.
    Event<VideoPlayer*, const std::string&> errorReceived;
    // Whether the last error was the file's own: it is there and does not play (a broken download), not
    // missing, remote, or without the video libraries.
    bool fileIsBroken() const { return fileIsBroken_; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    enum class State { Stopped, Preparing, Paused, Playing };
    struct Track {
        bool enabled = true;
        bool mute = false;
        int voice = 0;
    };

    void FinishPreparing();
    void Fail(const std::string& error, bool fileIsBroken = false);
    void BeginPlaying();
    void ShowDueFrame();
    void StartSound();
    void StopSound();
    float GainOf(const Track& track) const;
    void Release();
    Track* TrackAt(int track);
    const Track* TrackAt(int track) const;

    State state_ = State::Stopped;
    bool playWhenPrepared_ = false;
    bool prepared_ = false;
    int64_t prepareFrame_ = 0;
    std::string preparedUrl_;
    double time_ = 0, length_ = 0, frameRate_ = 0;
    int width_ = 0, height_ = 0;
    // Passes over the video since it was prepared; frames are asked for by pass and time.
    int pass_ = 0;
    std::vector<Track> tracks_ = std::vector<Track>(1);
    std::unique_ptr<VideoDecoder> decoder_;
    std::vector<std::shared_ptr<AudioClip>> clips_;
    std::shared_ptr<Texture> frame_;
    bool warnedTarget_ = false;
    bool fileIsBroken_ = false;
};

}  // namespace engine
