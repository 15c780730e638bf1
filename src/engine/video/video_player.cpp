#include "engine/video/video_player.h"

#include <cmath>
#include <filesystem>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/video/video_file_info.h"

namespace engine {

namespace {
constexpr int kMaxTracks = 64;

std::filesystem::path LocalPath(const std::string& url) {
    constexpr std::string_view kFile = "file://";
    if (url.rfind(kFile, 0) == 0) return std::filesystem::path(url.substr(kFile.size()));
    return std::filesystem::path(url);
}
}  // namespace

void VideoPlayer::SetControlledAudioTrackCount(int count) {
    tracks_.resize(static_cast<size_t>(std::clamp(count, 0, kMaxTracks)));
}

VideoPlayer::Track* VideoPlayer::TrackAt(int track) {
    return track >= 0 && track < controlledAudioTrackCount() ? &tracks_[static_cast<size_t>(track)] : nullptr;
}

const VideoPlayer::Track* VideoPlayer::TrackAt(int track) const {
    return track >= 0 && track < controlledAudioTrackCount() ? &tracks_[static_cast<size_t>(track)] : nullptr;
}

void VideoPlayer::EnableAudioTrack(int track, bool enabled) {
    if (Track* t = TrackAt(track)) t->enabled = enabled;
}

bool VideoPlayer::IsAudioTrackEnabled(int track) const {
    const Track* t = TrackAt(track);
    return t && t->enabled;
}

void VideoPlayer::SetDirectAudioMute(int track, bool mute) {
    if (Track* t = TrackAt(track)) t->mute = mute;
}

bool VideoPlayer::GetDirectAudioMute(int track) const {
    const Track* t = TrackAt(track);
    return t && t->mute;
}

void VideoPlayer::Prepare() {
    if (prepared_ && preparedUrl_ == url) return;
    prepared_ = false;
    time_ = 0;
    state_ = State::Preparing;
    prepareFrame_ = engine().time().frameCount();
}

void VideoPlayer::Play() {
    if (!isActiveAndEnabled()) {
        LOG_WARN("video") << "video player on '" << name() << "' is disabled or inactive; not played";
        return;
    }
    if (prepared_ && preparedUrl_ == url) {
        if (state_ == State::Playing) return;
        if (time_ >= length_) time_ = 0;  // played out: from the start again
        BeginPlaying();
        return;
    }
    playWhenPrepared_ = true;
    Prepare();
}

void VideoPlayer::Pause() {
    if (state_ == State::Playing) state_ = State::Paused;
    // A pause while preparing keeps it from starting when ready.
    if (state_ == State::Preparing) playWhenPrepared_ = false;
}

void VideoPlayer::Stop() {
    state_ = State::Stopped;
    playWhenPrepared_ = false;
    prepared_ = false;
    time_ = 0;
}

void VideoPlayer::BeginPlaying() {
    state_ = State::Playing;
    LOG_INFO("video") << "'" << preparedUrl_ << "' plays for " << length_ << " s without a decoder"
                      << (targetTexture ? "; its frames stay blank" : "");
    started.Raise(this);
}

void VideoPlayer::FinishPreparing() {
    double seconds = 0;
    std::string error;
    const std::string wanted = url;
    if (wanted.empty()) {
        error = "no url";
    } else if (wanted.rfind("http://", 0) == 0 || wanted.rfind("https://", 0) == 0) {
        error = "only local files play";
    } else {
        ReadVideoLength(LocalPath(wanted), seconds, error);
    }
    if (!error.empty()) {
        LOG_ERROR("video") << "cannot play '" << wanted << "' on '" << name() << "': " << error;
        state_ = State::Stopped;
        playWhenPrepared_ = false;
        errorReceived.Raise(this, error);
        return;
    }
    prepared_ = true;
    preparedUrl_ = wanted;
    length_ = seconds;
    time_ = 0;
    state_ = State::Paused;
    prepareCompleted.Raise(this);
    // Handlers may have stopped or paused it.
    if (prepared_ && state_ == State::Paused && playWhenPrepared_) {
        playWhenPrepared_ = false;
        BeginPlaying();
    }
}

void VideoPlayer::OnEnable() {
    if (playOnAwake && !url.empty()) Play();
}

void VideoPlayer::OnDisable() {
    Stop();
}

void VideoPlayer::Update() {
    if (state_ == State::Preparing) {
        if (engine().time().frameCount() > prepareFrame_) FinishPreparing();
        return;
    }
    if (state_ != State::Playing) return;
    time_ += engine().time().unscaledDeltaTime();
    if (time_ < length_) return;
    if (isLooping && length_ > 0) {
        time_ = std::fmod(time_, length_);
    } else {
        time_ = length_;
        state_ = State::Stopped;  // still prepared
    }
    loopPointReached.Raise(this);
}

}  // namespace engine
