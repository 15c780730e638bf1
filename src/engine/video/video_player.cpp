/*
 * Plays a video by keeping its own clock, asking a decoder for the picture due at that time, and
 * starting the sound tracks on the audio backend at the same position. Prepare creates the
 * decoder, Update waits until the file is open, and FinishPreparing takes over size, length and
 * sounds. From then on each Update advances time_ and ShowDueFrame puts the due picture into the
 * texture and the target. Pictures are asked for by pass and time, so going back to the start on a
 * live decoder must also raise pass_.
 */
#include "engine/video/video_player.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/render_system.h"
#include "engine/render/render_texture.h"
#include "engine/resources/audio_clip.h"
#include "engine/resources/texture.h"
#include "engine/ui/rect_layout.h"
#include "engine/video/video_decoder.h"

namespace engine {

namespace {
constexpr int kMaxTracks = 64;
// Real time the stepped clock waits for the worker: to open a file, and for each frame.
constexpr double kWaitOpenSeconds = 5;
constexpr double kWaitFrameSeconds = 1;

std::filesystem::path LocalPath(const std::string& url) {
    constexpr std::string_view kFile = "file://";
    if (url.rfind(kFile, 0) == 0) return std::filesystem::path(url.substr(kFile.size()));
    return std::filesystem::path(url);
}

bool IsRemote(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

// Where the picture goes in a target of w x h, in pixels from its top left.
Rect Placement(VideoAspectRatio mode, float w, float h, float vw, float vh) {
    float sx = 1, sy = 1;
    switch (mode) {
        case VideoAspectRatio::NoScaling:
            break;
        case VideoAspectRatio::FitVertically:
            sx = sy = h / vh;
            break;
        case VideoAspectRatio::FitHorizontally:
            sx = sy = w / vw;
            break;
        case VideoAspectRatio::FitInside:
            sx = sy = std::min(w / vw, h / vh);
            break;
        case VideoAspectRatio::FitOutside:
            sx = sy = std::max(w / vw, h / vh);
            break;
        case VideoAspectRatio::Stretch:
            sx = w / vw;
            sy = h / vh;
            break;
    }
    // A 1920x1080 picture in a 1080x1920 target: FitInside takes the smaller ratio, 0.5625, for
    // 1080x607.5 placed 656.25 down. FitOutside takes the larger, 1.78, so the picture is wider
    // than the target and x turns negative, cutting both sides evenly.
    const float pw = vw * sx, ph = vh * sy;
    return Rect((w - pw) * 0.5f, (h - ph) * 0.5f, pw, ph);
}

// Decoded tracks are named apart, so the backend's cache never mixes two showings of one file.
std::string ClipName(const std::string& url, size_t track) {
    // Shared by all players and atomic, so no two clips get the same number: track 0 of a.mp4 is
    // a.mp4#0@1 at one showing and could be a.mp4#0@2 at the next.
    static std::atomic<long long> serial{0};
    return url + "#" + std::to_string(track) + "@" + std::to_string(++serial);
}
}  // namespace

VideoPlayer::VideoPlayer() = default;

VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::SetControlledAudioTrackCount(int count) {
    // Voices stop before the resize, because a track that is cut off takes its voice number with
    // it and could no longer be stopped. The remaining tracks start again at the current time.
    StopSound();
    tracks_.resize(static_cast<size_t>(std::clamp(count, 0, kMaxTracks)));
    if (state_ == State::Playing) StartSound();
}

// An index out of range gives null, which the public track methods take as nothing to do, so
// callers may pass any number.
VideoPlayer::Track* VideoPlayer::TrackAt(int track) {
    return track >= 0 && track < controlledAudioTrackCount() ? &tracks_[static_cast<size_t>(track)] : nullptr;
}

const VideoPlayer::Track* VideoPlayer::TrackAt(int track) const {
    return track >= 0 && track < controlledAudioTrackCount() ? &tracks_[static_cast<size_t>(track)] : nullptr;
}

// A disabled or muted track is still started, at gain 0, so switching it on later is only a change
// of gain on its running voice.
float VideoPlayer::GainOf(const Track& track) const {
    if (!track.enabled || track.mute) return 0.f;
    // Direct sound skips the listener, which the ad's caller has at 0 while the ad shows.
    if (audioOutputMode == VideoAudioOutputMode::AudioSource)
        if (auto* audio = engine().GetSubsystem<AudioSystem>()) return audio->listenerVolume();
    return 1.f;
}

void VideoPlayer::EnableAudioTrack(int track, bool enabled) {
    Track* t = TrackAt(track);
    if (!t) return;
    t->enabled = enabled;
    if (t->voice) AudioSystem::Of(engine()).backend().SetGain(t->voice, GainOf(*t));
}

bool VideoPlayer::IsAudioTrackEnabled(int track) const {
    const Track* t = TrackAt(track);
    return t && t->enabled;
}

void VideoPlayer::SetDirectAudioMute(int track, bool mute) {
    Track* t = TrackAt(track);
    if (!t) return;
    t->mute = mute;
    if (t->voice) AudioSystem::Of(engine()).backend().SetGain(t->voice, GainOf(*t));
}

bool VideoPlayer::GetDirectAudioMute(int track) const {
    const Track* t = TrackAt(track);
    return t && t->mute;
}

int VideoPlayer::audioVoice(int track) const {
    const Track* t = TrackAt(track);
    return t ? t->voice : 0;
}

std::shared_ptr<AudioClip> VideoPlayer::audioClip(int track) const {
    return track >= 0 && size_t(track) < clips_.size() ? clips_[size_t(track)] : nullptr;
}

long long VideoPlayer::droppedFrames() const {
    return decoder_ ? decoder_->droppedFrames() : 0;
}

// Voices stop before the backend forgets their clips, and the clips are forgotten before the
// player lets go of them. State, time and the prepared flag are left alone, so each caller sets
// them for its own case.
void VideoPlayer::Release() {
    StopSound();
    if (!clips_.empty()) {
        if (auto* audio = engine().GetSubsystem<AudioSystem>())
            for (const auto& clip : clips_)
                if (clip) audio->backend().Forget(*clip);
        clips_.clear();
    }
    decoder_.reset();
    frame_.reset();
}

void VideoPlayer::Prepare() {
    // A no-op only for the url already prepared. A changed url, or a call while still preparing,
    // starts over with a new decoder.
    if (prepared_ && preparedUrl_ == url) return;
    Release();
    prepared_ = false;
    time_ = 0;
    pass_ = 0;
    state_ = State::Preparing;
    fileIsBroken_ = false;
    // Update does not finish on this same frame, so code that calls Play and then subscribes still
    // gets the events.
    prepareFrame_ = engine().time().frameCount();
    // No decoder is made for these, yet the state stays Preparing: FinishPreparing reports the
    // error on a later frame, through the same event as a failed open.
    if (url.empty() || IsRemote(url)) return;
    VideoDecoder::Options options;
    options.soundTracks = audioOutputMode == VideoAudioOutputMode::None ? 0 : controlledAudioTrackCount();
    if (auto* audio = engine().GetSubsystem<AudioSystem>())
        audio->backend().NativeFormat(options.frequency, options.channels);
    decoder_ = std::make_unique<VideoDecoder>(LocalPath(url).string(), options);
}

void VideoPlayer::Play() {
    if (!isActiveAndEnabled()) {
        LOG_WARN("video") << "video player on '" << name() << "' is disabled or inactive; not played";
        return;
    }
    if (prepared_ && preparedUrl_ == url) {
        if (state_ == State::Playing) return;
        if (time_ >= length_) {
            // Played out: from the start again, on the worker's next pass.
            time_ = 0;
            ++pass_;
        }
        BeginPlaying();
        return;
    }
    // FinishPreparing reads this flag. Prepare called alone leaves the video paused at its start.
    playWhenPrepared_ = true;
    Prepare();
}

void VideoPlayer::Pause() {
    if (state_ == State::Playing) {
        state_ = State::Paused;
        StopSound();
    }
    // A pause while preparing keeps it from starting when ready.
    if (state_ == State::Preparing) playWhenPrepared_ = false;
}

void VideoPlayer::Stop() {
    Release();
    state_ = State::Stopped;
    playWhenPrepared_ = false;
    prepared_ = false;
    time_ = 0;
    pass_ = 0;
}

// The first picture is asked for before the event goes out, and the event comes last because a
// handler may pause or stop the player.
void VideoPlayer::BeginPlaying() {
    state_ = State::Playing;
    StartSound();
    ShowDueFrame();
    started.Raise(this);
}

void VideoPlayer::StartSound() {
    if (audioOutputMode == VideoAudioOutputMode::None) return;
    AudioBackend& backend = AudioSystem::Of(engine()).backend();
    // The two lists can differ in length: the file may hold fewer tracks than are controlled, and
    // the count can change after preparing.
    for (size_t i = 0; i < tracks_.size() && i < clips_.size(); ++i) {
        Track& t = tracks_[i];
        const AudioClip* clip = clips_[i].get();
        // A track that already sounds is not started twice, and a sound shorter than the video
        // stays silent past its end: an 8 second track is skipped when playing resumes at 9.
        if (t.voice || !clip || time_ >= clip->length()) continue;
        t.voice = backend.Start(*clip, time_, false, GainOf(t));
    }
}

// The audio system is looked up only once a live voice is found, so stopping a silent player does
// not need one. The voice is zeroed even when the system is gone.
void VideoPlayer::StopSound() {
    AudioSystem* audio = nullptr;
    for (Track& t : tracks_) {
        if (!t.voice) continue;
        if (!audio) audio = engine().GetSubsystem<AudioSystem>();
        if (audio) audio->backend().Stop(t.voice);
        t.voice = 0;
    }
}

// The player is already stopped and unprepared when the event is raised, so a handler can set
// another url and play it.
void VideoPlayer::Fail(const std::string& error, bool fileIsBroken) {
    LOG_ERROR("video") << "cannot play '" << url << "' on '" << name() << "': " << error;
    fileIsBroken_ = fileIsBroken;
    Release();
    state_ = State::Stopped;
    prepared_ = false;
    playWhenPrepared_ = false;
    errorReceived.Raise(this, error);
}

// Called by Update once the decoder is no longer opening, or when there is none, so the refusals
// of Prepare end here too.
void VideoPlayer::FinishPreparing() {
    if (url.empty()) return Fail("no url");
    if (IsRemote(url)) return Fail("only local files play");
    if (!decoder_) return Fail("not prepared");
    if (decoder_->status() == VideoDecoder::Status::Failed)
        return Fail(decoder_->error(), decoder_->fileAtFault());
    const VideoDecoder::Info info = decoder_->info();
    prepared_ = true;
    preparedUrl_ = url;
    length_ = info.length;
    frameRate_ = info.frameRate;
    width_ = info.width;
    height_ = info.height;
    time_ = 0;
    pass_ = 0;
    const auto& sounds = decoder_->sounds();
    // A track without samples still adds a null entry, so an index means the same track in clips_,
    // in tracks_ and in the file.
    for (size_t i = 0; i < sounds.size(); ++i)
        clips_.push_back(sounds[i].samples
                             ? std::make_shared<AudioClip>(ClipName(url, i), sounds[i].frequency,
                                                           sounds[i].channels, sounds[i].samples)
                             : nullptr);
    // Paused is the resting state of a prepared video. If a handler of the event below calls Play,
    // the state is Playing afterwards and the check does not begin a second time.
    state_ = State::Paused;
    LOG_INFO("video") << "'" << url << "': " << width_ << "x" << height_ << " at " << frameRate_
                      << " frames/s, " << length_ << " s, " << sounds.size() << " sound track(s)";
    prepareCompleted.Raise(this);
    // Handlers may have stopped or paused it.
    if (prepared_ && state_ == State::Paused && playWhenPrepared_) {
        playWhenPrepared_ = false;
        BeginPlaying();
    }
}

void VideoPlayer::ShowDueFrame() {
    if (!decoder_) return;
    VideoDecoder::Frame due;
    // With no new picture due, the last one stays in the texture and in the target.
    if (!decoder_->TakeDue(pass_, time_, waitForDecoder, kWaitFrameSeconds, due)) return;
    // One texture for every picture: a new one each frame, with mipmaps, kept by the renderer until it
    // next sweeps, took gigabytes for a large video.
    if (frame_ && frame_->width() == due.width && frame_->height() == due.height) {
        frame_->SwapPixels(due.rgba);
        decoder_->Recycle(std::move(due.rgba));
    } else {
        // Only the first picture or a change of size gets here. Whoever kept the pointer from
        // frame() before a change of size still holds the old texture.
        frame_ = std::make_shared<Texture>(due.width, due.height, std::move(due.rgba));
        frame_->wrapMode = TextureWrapMode::Clamp;  // no bleed of the far edge into the near one
        frame_->mipmaps = false;
    }
    if (!targetTexture) return;
    auto* target = dynamic_cast<RenderTexture*>(targetTexture.get());
    RenderSystem* rs = RenderSystem::Of(engine());
    if (!target || !rs) {
        // Logged once per player, as this is reached again with each picture.
        if (!warnedTarget_)
            LOG_WARN("video") << "the target of '" << name()
                              << "' is not a render texture: its frames are not shown";
        warnedTarget_ = true;
        return;
    }
    // Black bars where the picture does not cover the target.
    rs->Clear(target, Color::Black());
    rs->DrawTexture(target,
                    Placement(aspectRatio, float(target->width()), float(target->height()),
                              float(frame_->width()), float(frame_->height())),
                    frame_);
}

void VideoPlayer::OnEnable() {
    // An empty url is passed over quietly here, since playing it would end in an error. The owner
    // can set one and call Play later.
    if (playOnAwake && !url.empty()) Play();
}

// The decoder goes too, so enabling the player again starts from the beginning and not from where
// it was.
void VideoPlayer::OnDisable() {
    Stop();
}

void VideoPlayer::Update() {
    if (state_ == State::Preparing) {
        if (engine().time().frameCount() <= prepareFrame_) return;
        if (decoder_) {
            // The open of a file, not the first video's load of the libraries, is what a frame waits for.
            const bool wait = waitForDecoder && VideoDecoder::librariesLoaded();
            const auto status = wait ? decoder_->WaitOpened(kWaitOpenSeconds) : decoder_->status();
            // Also reached when the wait runs out: the next frame asks again.
            if (status == VideoDecoder::Status::Opening) return;
        }
        FinishPreparing();
        return;
    }
    if (state_ != State::Playing) return;
    if (decoder_ && decoder_->status() == VideoDecoder::Status::Failed)
        return Fail(decoder_->error(), decoder_->fileAtFault());
    // Unscaled, so the video runs on while the game's time scale is 0.
    time_ += engine().time().unscaledDeltaTime();
    if (time_ < length_) {
        ShowDueFrame();
        return;
    }
    // The last pictures of the pass, then the loop point.
    const double end = time_;
    // Time is held at the length for one last request, and the overshoot carries into the next
    // pass: with a length of 10 and a time of 10.02, pictures are asked for at 10 and then at 0.02
    // of the new pass.
    time_ = length_;
    ShowDueFrame();
    StopSound();
    // A length of 0 would make fmod return NaN, so such a video ends instead of looping.
    if (isLooping && length_ > 0) {
        time_ = std::fmod(end, length_);
        ++pass_;
        StartSound();
        ShowDueFrame();
    } else {
        // time_ stays at length_, which is how Play knows to begin a new pass.
        state_ = State::Stopped;  // still prepared
    }
    loopPointReached.Raise(this);
}

}  // namespace engine
