#include "engine/video/video_decoder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <mutex>

#include "engine/resources/texture.h"
#include "engine/video/av_library.h"

namespace engine {

namespace {

// What an ad can come as; everything else (playlists, image sequences, raw streams) is refused unread.
constexpr const char* kContainers = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm";
constexpr const char* kCodecs = "h264,hevc,mpeg4,vp8,vp9,av1,libdav1d,aac,mp3,mp3float,opus,vorbis";
constexpr double kOpenSeconds = 3;
constexpr double kReadSeconds = 2;
// Packets in a row that do not decode, or read without a picture, before the file counts as broken.
constexpr int kBadPackets = 64;
constexpr int kPacketsWithoutPicture = 2000;
constexpr int kMaxSoundTracks = 16;

int64_t SteadyNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string AvError(const AvLibrary& av, int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av.av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace

struct VideoDecoder::Ff {
    // Set, with the packet and the frame, once the libraries are open.
    const AvLibrary* av = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    int videoStream = -1;
    struct Track {
        int stream = -1;
        AVCodecContext* codec = nullptr;
        SwrContext* resampler = nullptr;
        int channels = 0, frequency = 0;
        std::vector<int16_t> samples;
        bool full = false;
    };
    std::vector<Track> sound;
    SwsContext* scaler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;

    ~Ff() {
        if (!av) return;
        const AvLibrary& av = *this->av;
        for (Track& t : sound) {
            av.avcodec_free_context(&t.codec);
            av.swr_free(&t.resampler);
        }
        av.avcodec_free_context(&video);
        av.sws_freeContext(scaler);
        av.av_packet_free(&packet);
        av.av_frame_free(&frame);
        if (format) av.avformat_close_input(&format);
    }
};

VideoDecoder::VideoDecoder(std::string path) : ff_(std::make_unique<Ff>()), path_(std::move(path)) {
    worker_ = std::thread([this] { Run(); });
}

VideoDecoder::~VideoDecoder() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    stopping_ = true;
    changed_.notify_all();
    if (worker_.joinable()) worker_.join();
}

VideoDecoder::Status VideoDecoder::status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

VideoDecoder::Status VideoDecoder::WaitOpened(double seconds) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::duration<double>(seconds),
                      [this] { return status_ != Status::Opening; });
    return status_;
}

std::string VideoDecoder::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

long long VideoDecoder::droppedFrames() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}

bool VideoDecoder::TakeDue(int pass, double time, bool wait, double waitSeconds, Frame& out) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(waitSeconds);
    std::unique_lock lock(mutex_);
    bool found = false;
    for (;;) {
        while (!queue_.empty() && (queue_.front().pass < pass ||
                                   (queue_.front().pass == pass && queue_.front().time <= time + 1e-6))) {
            if (found) ++dropped_;
            out = std::move(queue_.front());
            queue_.pop_front();
            found = true;
        }
        changed_.notify_all();
        // Decoded past `time`, or nothing more will come.
        if (!wait || !queue_.empty() || status_ == Status::Failed || stop_) break;
        if (changed_.wait_until(lock, until) == std::cv_status::timeout) break;
    }
    return found;
}

int VideoDecoder::Interrupted(void* self) {
    auto* d = static_cast<VideoDecoder*>(self);
    return d->stopping_ || SteadyNanos() > d->deadline_ ? 1 : 0;
}

void VideoDecoder::Fail(const std::string& error) {
    std::lock_guard lock(mutex_);
    if (status_ == Status::Failed) return;
    status_ = Status::Failed;
    error_ = error;
    changed_.notify_all();
}

void VideoDecoder::Run() {
    std::string error;
    if (!Open(error) || !DecodeSounds(error)) {
        if (!stopping_) Fail(error);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        status_ = Status::Ready;
    }
    changed_.notify_all();
    if (!DecodePictures(error) && !stopping_) Fail(error);
}

bool VideoDecoder::Open(std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path_, ec)) {
        error = std::filesystem::exists(path_, ec) ? "not a file" : "no such file";
        return false;
    }
    Ff& ff = *ff_;
    // Opened here, on the worker: the first video's loading of the libraries holds up no frame.
    std::string missing;
    if (!(ff.av = AvLibrary::Open(missing))) {
        error = "the video libraries did not load (" + missing + ")";
        return false;
    }
    const AvLibrary& av = *ff.av;
    ff.packet = av.av_packet_alloc();
    ff.frame = av.av_frame_alloc();
    ff.format = av.avformat_alloc_context();
    if (!ff.packet || !ff.frame || !ff.format) {
        error = "out of memory";
        return false;
    }
    ff.format->interrupt_callback.callback = &VideoDecoder::Interrupted;
    ff.format->interrupt_callback.opaque = this;
    AVDictionary* options = nullptr;
    av.av_dict_set(&options, "probesize", "1048576", 0);
    av.av_dict_set(&options, "formatprobesize", "1048576", 0);
    av.av_dict_set(&options, "analyzeduration", "3000000", 0);
    av.av_dict_set(&options, "protocol_whitelist", "file", 0);
    av.av_dict_set(&options, "format_whitelist", kContainers, 0);
    av.av_dict_set(&options, "codec_whitelist", kCodecs, 0);
    av.av_dict_set(&options, "max_streams", "32", 0);
    deadline_ = SteadyNanos() + int64_t(kOpenSeconds * 1e9);
    const std::string url = "file:" + path_;
    int r = av.avformat_open_input(&ff.format, url.c_str(), nullptr, &options);
    av.av_dict_free(&options);
    if (r < 0) {
        ff.format = nullptr;  // freed by the failed open
        error = "not a video the game plays (" + AvError(av, r) + ")";
        return false;
    }
    deadline_ = SteadyNanos() + int64_t(kOpenSeconds * 1e9);
    if ((r = av.avformat_find_stream_info(ff.format, nullptr)) < 0) {
        error = "its streams cannot be read (" + AvError(av, r) + ")";
        return false;
    }
    const AVCodec* codec = nullptr;
    ff.videoStream = av.av_find_best_stream(ff.format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (ff.videoStream < 0 || !codec) {
        error =
            ff.videoStream == AVERROR_DECODER_NOT_FOUND ? "no decoder for its pictures" : "no picture stream";
        return false;
    }
    AVStream* stream = ff.format->streams[ff.videoStream];
    const AVCodecParameters* par = stream->codecpar;
    if (par->width <= 0 || par->height <= 0 || par->width > kMaxSide || par->height > kMaxSide) {
        error = "pictures of " + std::to_string(par->width) + "x" + std::to_string(par->height) +
                " (at most " + std::to_string(kMaxSide) + " a side)";
        return false;
    }
    ff.video = av.avcodec_alloc_context3(codec);
    if (!ff.video || av.avcodec_parameters_to_context(ff.video, par) < 0) {
        error = "out of memory";
        return false;
    }
    ff.video->thread_count = 1;
    if ((r = av.avcodec_open2(ff.video, codec, nullptr)) < 0) {
        error = "its pictures do not decode (" + AvError(av, r) + ")";
        return false;
    }

    double length = 0;
    if (ff.format->duration > 0)
        length = double(ff.format->duration) / AV_TIME_BASE;
    else if (stream->duration > 0)
        length = double(stream->duration) * av_q2d(stream->time_base);
    if (!(length > 0)) {
        error = "its length is not known";
        return false;
    }
    if (length > kMaxSeconds) {
        error = "longer than " + std::to_string(int(kMaxSeconds)) + " s";
        return false;
    }
    const AVRational rate = av.av_guess_frame_rate(ff.format, stream, nullptr);
    info_.length = length;
    info_.frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 30.0;
    info_.width = par->width;
    info_.height = par->height;

    for (unsigned i = 0; i < ff.format->nb_streams; ++i) {
        AVStream* s = ff.format->streams[i];
        if (int(i) == ff.videoStream) continue;
        if (s->codecpar->codec_type != AVMEDIA_TYPE_AUDIO || ff.sound.size() >= size_t(kMaxSoundTracks)) {
            s->discard = AVDISCARD_ALL;
            continue;
        }
        // A track that cannot be decoded stays in the list, silent, so the tracks keep their numbers.
        Ff::Track& t = ff.sound.emplace_back();
        t.stream = int(i);
        const AVCodec* decoder = av.avcodec_find_decoder(s->codecpar->codec_id);
        const int rateHz = s->codecpar->sample_rate;
        if (!decoder || rateHz < 8000 || rateHz > 192000) continue;
        t.codec = av.avcodec_alloc_context3(decoder);
        if (!t.codec || av.avcodec_parameters_to_context(t.codec, s->codecpar) < 0 ||
            av.avcodec_open2(t.codec, decoder, nullptr) < 0) {
            av.avcodec_free_context(&t.codec);
            continue;
        }
        AVChannelLayout in{};
        if (t.codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC ||
            av.av_channel_layout_check(&t.codec->ch_layout) == 0)
            av.av_channel_layout_default(&in, std::max(1, t.codec->ch_layout.nb_channels));
        else
            av.av_channel_layout_copy(&in, &t.codec->ch_layout);
        t.channels = in.nb_channels == 1 ? 1 : 2;
        t.frequency = t.codec->sample_rate;
        AVChannelLayout out{};
        av.av_channel_layout_default(&out, t.channels);
        if (av.swr_alloc_set_opts2(&t.resampler, &out, AV_SAMPLE_FMT_S16, t.frequency, &in,
                                   t.codec->sample_fmt, t.codec->sample_rate, 0, nullptr) < 0 ||
            av.swr_init(t.resampler) < 0) {
            av.swr_free(&t.resampler);
            av.avcodec_free_context(&t.codec);
        }
        av.av_channel_layout_uninit(&in);
        av.av_channel_layout_uninit(&out);
    }
    return true;
}

bool VideoDecoder::DecodeSounds(std::string& error) {
    Ff& ff = *ff_;
    const AvLibrary& av = *ff.av;
    bool any = false;
    for (const Ff::Track& t : ff.sound)
        any = any || t.codec;
    if (any) {
        auto drain = [&ff, &av](Ff::Track& t) {
            while (av.avcodec_receive_frame(t.codec, ff.frame) == 0) {
                const size_t cap = size_t(kMaxSoundSeconds * t.frequency) * size_t(t.channels);
                const int room =
                    int(std::min<size_t>((cap - std::min(cap, t.samples.size())) / size_t(t.channels),
                                         size_t(av.swr_get_out_samples(t.resampler, ff.frame->nb_samples))));
                if (room <= 0) {
                    t.full = true;
                    av.av_frame_unref(ff.frame);
                    continue;
                }
                const size_t at = t.samples.size();
                t.samples.resize(at + size_t(room) * size_t(t.channels));
                uint8_t* out[1] = {reinterpret_cast<uint8_t*>(t.samples.data() + at)};
                const int got = av.swr_convert(t.resampler, out, room,
                                               const_cast<const uint8_t**>(ff.frame->extended_data),
                                               ff.frame->nb_samples);
                t.samples.resize(at + size_t(std::max(got, 0)) * size_t(t.channels));
                av.av_frame_unref(ff.frame);
            }
        };
        int bad = 0;
        for (;;) {
            if (stopping_) return false;
            deadline_ = SteadyNanos() + int64_t(kReadSeconds * 1e9);
            const int r = av.av_read_frame(ff.format, ff.packet);
            if (r == AVERROR_EXIT && stopping_) return false;
            if (r < 0) break;  // the end, or as far as a damaged file goes
            for (Ff::Track& t : ff.sound) {
                if (t.stream != ff.packet->stream_index || !t.codec || t.full) continue;
                if (av.avcodec_send_packet(t.codec, ff.packet) < 0) {
                    if (++bad > kBadPackets) {
                        av.av_packet_unref(ff.packet);
                        error = "its sound does not decode";
                        return false;
                    }
                } else {
                    bad = 0;
                }
                drain(t);
            }
            av.av_packet_unref(ff.packet);
        }
        for (Ff::Track& t : ff.sound) {
            if (!t.codec) continue;
            av.avcodec_send_packet(t.codec, nullptr);
            drain(t);
        }
        if (!Rewind(error)) return false;
    }
    for (Ff::Track& t : ff.sound) {
        Sound s;
        s.frequency = t.frequency;
        s.channels = t.channels;
        if (t.codec) s.samples = std::make_shared<const std::vector<int16_t>>(std::move(t.samples));
        sounds_.push_back(std::move(s));
    }
    return true;
}

bool VideoDecoder::Rewind(std::string& error) {
    Ff& ff = *ff_;
    const AvLibrary& av = *ff.av;
    deadline_ = SteadyNanos() + int64_t(kReadSeconds * 1e9);
    const int64_t start = ff.format->start_time != AV_NOPTS_VALUE ? ff.format->start_time : 0;
    const int r = av.av_seek_frame(ff.format, -1, start, AVSEEK_FLAG_BACKWARD);
    if (r < 0) {
        error = "cannot go back to its start (" + AvError(av, r) + ")";
        return false;
    }
    av.avcodec_flush_buffers(ff.video);
    return true;
}

bool VideoDecoder::Push(Frame frame) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return stop_ || queue_.size() < kQueuedFrames; });
    if (stop_) return false;
    queue_.push_back(std::move(frame));
    changed_.notify_all();
    return true;
}

bool VideoDecoder::DecodePictures(std::string& error) {
    Ff& ff = *ff_;
    const AvLibrary& av = *ff.av;
    AVStream* stream = ff.format->streams[ff.videoStream];
    const double timeBase = av_q2d(stream->time_base);
    const int64_t first = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    for (int pass = 0;; ++pass) {
        int pictures = 0, bad = 0, withoutPicture = 0;
        // False: stop (asked to, or broken).
        auto receive = [&]() -> bool {
            while (av.avcodec_receive_frame(ff.video, ff.frame) == 0) {
                AVFrame* f = ff.frame;
                if (f->width <= 0 || f->height <= 0 || f->width > kMaxSide || f->height > kMaxSide) {
                    av.av_frame_unref(f);
                    error = "a picture of " + std::to_string(f->width) + "x" + std::to_string(f->height);
                    return false;
                }
                ff.scaler = av.sws_getCachedContext(ff.scaler, f->width, f->height, AVPixelFormat(f->format),
                                                    f->width, f->height, AV_PIX_FMT_RGBA, SWS_BILINEAR,
                                                    nullptr, nullptr, nullptr);
                if (!ff.scaler) {
                    av.av_frame_unref(f);
                    error = "its pictures cannot be converted";
                    return false;
                }
                std::vector<uint8_t> rgba(size_t(f->width) * size_t(f->height) * 4);
                uint8_t* planes[1] = {rgba.data()};
                const int strides[1] = {f->width * 4};
                av.sws_scale(ff.scaler, f->data, f->linesize, 0, f->height, planes, strides);
                const int64_t ts = f->best_effort_timestamp;
                const double t =
                    ts != AV_NOPTS_VALUE ? double(ts - first) * timeBase : double(pictures) / info_.frameRate;
                auto picture = std::make_shared<Texture>(f->width, f->height, std::move(rgba));
                picture->wrapMode = TextureWrapMode::Clamp;  // no bleed of the far edge into the near one
                Frame out{pass, std::max(0.0, t), std::move(picture)};
                av.av_frame_unref(f);
                ++pictures;
                withoutPicture = 0;
                if (!Push(std::move(out))) return false;
            }
            return true;
        };
        for (;;) {
            if (stopping_) return false;
            deadline_ = SteadyNanos() + int64_t(kReadSeconds * 1e9);
            const int r = av.av_read_frame(ff.format, ff.packet);
            if (r == AVERROR_EXIT && stopping_) return false;
            if (r < 0) break;
            if (ff.packet->stream_index != ff.videoStream) {
                av.av_packet_unref(ff.packet);
                continue;
            }
            const int sent = av.avcodec_send_packet(ff.video, ff.packet);
            av.av_packet_unref(ff.packet);
            if (sent < 0 && sent != AVERROR(EAGAIN)) {
                if (++bad > kBadPackets) {
                    error = "its pictures do not decode";
                    return false;
                }
            } else {
                bad = 0;
            }
            if (!receive()) return false;
            if (++withoutPicture > kPacketsWithoutPicture) {
                error = "no picture in " + std::to_string(kPacketsWithoutPicture) + " packets";
                return false;
            }
        }
        av.avcodec_send_packet(ff.video, nullptr);
        if (!receive()) return false;
        if (pictures == 0) {
            error = "no picture decodes";
            return false;
        }
        if (!Rewind(error)) return false;
    }
}

}  // namespace engine
