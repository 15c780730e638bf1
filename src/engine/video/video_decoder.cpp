/*
 * Decodes a video on a detached thread that opens the file, decodes the sound whole, then loops
 * over the pictures, converting each to RGBA. The decoder object and the thread share one Worker:
 * frames pass through its bounded queue, where Push blocks while it is full and TakeDue hands out
 * the last one due, and used pixel buffers travel back as spares. One mutex and one condition
 * variable cover the queue, the status and the stop request. Info and sounds are read without the
 * lock, so callers must see Ready first. Destruction asks the thread to stop and does not join it.
 */
#include "engine/video/video_decoder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

#include "engine/video/av_library.h"

namespace engine {

namespace {

// What an ad can come as; everything else (playlists, image sequences, raw streams) is refused unread.
constexpr const char* kContainers = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm";
constexpr const char* kCodecs = "h264,hevc,mpeg4,vp8,vp9,av1,libdav1d,aac,mp3,mp3float,opus,vorbis";
// Granted twice in Open, once to open the container and once to probe its streams, so the two
// steps may take six seconds together.
constexpr double kOpenSeconds = 3;
constexpr double kReadSeconds = 2;
// Real time the sound pass may take; what it has by then is the sound.
constexpr double kSoundPassSeconds = 4;
// Packets in a row that do not decode, or read without a picture, before the file counts as broken.
constexpr int kBadPackets = 64;
constexpr int kPacketsWithoutPicture = 2000;
// Audio streams beyond this many are discarded and get no entry in the list of sounds.
constexpr int kMaxSoundTracks = 16;
// A pass ends at the first packet this far past the length: what lies beyond is never shown.
constexpr double kPastLengthSeconds = 0.25;
// Frames' pixels kept for the worker to decode into again.
constexpr size_t kSpareFrames = 2;

// A plain integer, so that the deadline fits in an atomic which Interrupted can read without a
// lock.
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

// Never freed: detached workers may still end after the statics are gone.
struct Running {
    // Guards count. It is separate from the workers' own mutexes because the count outlives each
    // of them.
    std::mutex mutex;
    std::condition_variable ended;
    int count = 0;
};
Running& RunningWorkers() {
    static Running* running = new Running;
    return *running;
}

}  // namespace

// Owned jointly by the decoder and its thread, so it lives until the later of the two lets go. The
// thread alone uses ff; what both sides touch is under the mutex or atomic.
struct VideoDecoder::Worker {
    struct Ff {
        // Set, with the packet and the frame, once the libraries are open.
        const AvLibrary* av = nullptr;
        AVFormatContext* format = nullptr;
        AVCodecContext* video = nullptr;
        int videoStream = -1;
        // One audio stream of the file. A null codec marks a track that stays silent, and the
        // later steps test for just that.
        struct Track {
            int stream = -1;
            AVCodecContext* codec = nullptr;
            SwrContext* resampler = nullptr;
            int channels = 0, frequency = 0;
            std::vector<int16_t> samples;
            // Set once the track's sample limit is reached; it is sent no more packets, and the
            // sound pass ends when no decoded track is still open.
            bool full = false;
        };
        std::vector<Track> sound;
        SwsContext* scaler = nullptr;
        AVPacket* packet = nullptr;
        AVFrame* frame = nullptr;

        // With av null nothing was ever allocated and there are no functions to free with.
        // Otherwise Open may have stopped at any step, which is fine since the free functions
        // accept pointers that are still null.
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

    Worker(std::string path, Options options) : path(std::move(path)), options(options) {}

    void Run();
    bool Open(std::string& error);
    void OpenSoundTracks();
    bool DecodeSounds(std::string& error);
    bool DecodePictures(std::string& error);
    bool Rewind(std::string& error);
    bool Push(Frame frame);
    std::vector<uint8_t> SpareFrame();
    void Fail(const std::string& error, bool fileAtFault);
    static int Interrupted(void* self);
    // Seconds from the stream's start of the packet read last.
    double PacketTime(const AVStream* stream) const;

    // Only the worker touches these, and the results only once Ready.
    std::unique_ptr<Ff> ff = std::make_unique<Ff>();
    const std::string path;
    const Options options;
    Info info;
    std::vector<Sound> sounds;

    // Guards the fields from status down to stop.
    mutable std::mutex mutex;
    // The one signal for a new status, a queued frame, room in the queue and a stop. Both sides
    // wait on it for different things, hence notify_all and a condition checked again after each
    // wake.
    std::condition_variable changed;
    Status status = Status::Opening;
    std::string error;
    // Means something only once status is Failed; fileAtFault() checks both.
    bool fileAtFault = true;
    std::deque<Frame> queue;
    std::vector<std::vector<uint8_t>> spare;
    long long dropped = 0;
    // The stop request as the waits under the mutex see it; stopping is the same request for code
    // that runs without the lock.
    bool stop = false;
    // Steady-clock nanoseconds after which the read in progress gives up.
    std::atomic<int64_t> deadline{0};
    std::atomic<bool> stopping{false};
};

// The worker is counted before its thread starts, so WaitForWorkers cannot see zero while a thread
// is about to run.
VideoDecoder::VideoDecoder(std::string path, Options options)
    : worker_(std::make_shared<Worker>(std::move(path), options)) {
    {
        std::lock_guard lock(RunningWorkers().mutex);
        ++RunningWorkers().count;
    }
    // The lambda holds its own share of the Worker, which keeps it alive after the decoder is
    // destroyed. It is mutable so that the share can be dropped before the thread ends.
    std::thread([worker = worker_]() mutable {
        worker->Run();
        // The libraries' state goes on this thread, not on the player's.
        worker->ff.reset();
        // Dropped before the count goes down: whoever sees zero workers knows that no thread still
        // holds a Worker.
        worker.reset();
        Running& running = RunningWorkers();
        std::lock_guard lock(running.mutex);
        --running.count;
        running.ended.notify_all();
    }).detach();
}

// Returns without waiting for the thread. Clearing the queue and the spares frees their pixels
// now, even if the worker is held up in a library call for a while.
VideoDecoder::~VideoDecoder() {
    {
        std::lock_guard lock(worker_->mutex);
        // Set under the mutex, so a Push between its check and its sleep cannot miss the request
        // and wait forever.
        worker_->stop = true;
        worker_->queue.clear();
        worker_->spare.clear();
    }
    // Makes Interrupted abort a read in progress; the notification then wakes a worker blocked in
    // Push.
    worker_->stopping = true;
    worker_->changed.notify_all();
}

bool VideoDecoder::librariesLoaded() {
    return AvLibrary::Loaded();
}

bool VideoDecoder::LoadLibraries() {
    std::string error;
    return AvLibrary::Open(error) != nullptr;
}

int VideoDecoder::runningWorkers() {
    std::lock_guard lock(RunningWorkers().mutex);
    return RunningWorkers().count;
}

// True at once when no worker runs, false when the time is up with some still running. Workers
// started during the wait are counted too.
bool VideoDecoder::WaitForWorkers(double seconds) {
    Running& running = RunningWorkers();
    std::unique_lock lock(running.mutex);
    return running.ended.wait_for(lock, std::chrono::duration<double>(seconds),
                                  [&] { return running.count == 0; });
}

VideoDecoder::Status VideoDecoder::status() const {
    std::lock_guard lock(worker_->mutex);
    return worker_->status;
}

// Still returns Opening when the time runs out first. A failure ends the wait as well as Ready
// does.
VideoDecoder::Status VideoDecoder::WaitOpened(double seconds) {
    beforeWaitSeam();
    Worker& w = *worker_;
    std::unique_lock lock(w.mutex);
    w.changed.wait_for(lock, std::chrono::duration<double>(seconds),
                       [&w] { return w.status != Status::Opening; });
    return w.status;
}

std::string VideoDecoder::error() const {
    std::lock_guard lock(worker_->mutex);
    return worker_->error;
}

// The field starts out true, so the status is checked too: before any failure the answer is false.
bool VideoDecoder::fileAtFault() const {
    std::lock_guard lock(worker_->mutex);
    return worker_->status == Status::Failed && worker_->fileAtFault;
}

// Takes no lock. The worker fills info before it sets Ready under the mutex, so a caller that has
// seen Ready through status() or WaitOpened() reads finished values; an earlier read would race
// with the worker.
const VideoDecoder::Info& VideoDecoder::info() const {
    return worker_->info;
}

const std::vector<VideoDecoder::Sound>& VideoDecoder::sounds() const {
    return worker_->sounds;
}

long long VideoDecoder::droppedFrames() const {
    std::lock_guard lock(worker_->mutex);
    return worker_->dropped;
}

// Keeps at most kSpareFrames buffers and skips those without memory, such as a vector already
// moved from. A buffer not kept is simply freed.
void VideoDecoder::Recycle(std::vector<uint8_t> rgba) {
    std::lock_guard lock(worker_->mutex);
    if (!worker_->stop && worker_->spare.size() < kSpareFrames && rgba.capacity() > 0)
        worker_->spare.push_back(std::move(rgba));
}

// Takes every due frame off the queue and keeps the last. With 0.00, 0.04 and 0.08 queued in the
// current pass and time 0.05, the first is taken, then replaced by 0.04 and counted as dropped,
// and 0.08 stays queued. When the result is false, out is left as it was.
bool VideoDecoder::TakeDue(int pass, double time, bool wait, double waitSeconds, Frame& out) {
    if (wait) beforeWaitSeam();
    Worker& w = *worker_;
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(waitSeconds);
    std::unique_lock lock(w.mutex);
    bool found = false;
    for (;;) {
        // Pass numbers are compared first, since times start again near zero in each pass. The
        // small tolerance keeps rounding from holding back a frame due exactly now.
        while (!w.queue.empty() && (w.queue.front().pass < pass ||
                                    (w.queue.front().pass == pass && w.queue.front().time <= time + 1e-6))) {
            // Only a frame taken earlier in this same call is dropped here; what the caller had in
            // out before the call is overwritten without being counted.
            if (found) {
                ++w.dropped;
                if (w.spare.size() < kSpareFrames) w.spare.push_back(std::move(out.rgba));
            }
            out = std::move(w.queue.front());
            w.queue.pop_front();
            found = true;
        }
        // The worker may be asleep in Push on a full queue. It must hear of the room made here
        // before this thread waits for its next frame.
        w.changed.notify_all();
        // Decoded past `time`, or nothing more will come.
        if (!wait || !w.queue.empty() || w.status == Status::Failed || w.stop) break;
        // Having found a frame does not end the wait: only a later frame left in the queue proves
        // that it is the last one due. On a timeout the call returns with what it has.
        if (w.changed.wait_until(lock, until) == std::cv_status::timeout) break;
    }
    return found;
}

// The libraries call this during blocking reads and give up when it returns nonzero. The deadline
// starts at zero, which counts as expired, so it must be set before each call that reads.
int VideoDecoder::Worker::Interrupted(void* self) {
    auto* w = static_cast<Worker*>(self);
    return w->stopping || SteadyNanos() > w->deadline ? 1 : 0;
}

// The first failure stands; later ones change nothing. Frames already queued are kept, so TakeDue
// can still hand them out.
void VideoDecoder::Worker::Fail(const std::string& why, bool atFault) {
    std::lock_guard lock(mutex);
    if (status == Status::Failed) return;
    status = Status::Failed;
    error = why;
    fileAtFault = atFault;
    changed.notify_all();
}

// Takes the presentation time, or else the decoding time. For example pts 183000 with a start of
// 3000 and a time base of 1/90000 gives 2.0 s. A packet with neither counts as 0, so it never ends
// a pass.
double VideoDecoder::Worker::PacketTime(const AVStream* stream) const {
    const AVPacket* p = ff->packet;
    const int64_t ts = p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
    if (ts == AV_NOPTS_VALUE) return 0;
    const int64_t first = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    return double(ts - first) * av_q2d(stream->time_base);
}

// The thread's whole life: check the path, load the libraries, open, decode the sound, announce
// Ready, then decode pictures until stopped or broken. An error that comes after a stop request is
// not reported, as it may be only the interrupted read.
void VideoDecoder::Worker::Run() {
    beforeOpenSeam();
    std::string why;
    std::error_code ec;
    // Failures up to the loading of the libraries are reported as not the file's fault; those from
    // Open onwards are.
    if (!std::filesystem::is_regular_file(path, ec)) {
        if (!stopping) Fail(std::filesystem::exists(path, ec) ? "not a file" : "no such file", false);
        return;
    }
    // Loaded here, on the worker, and the stepped clock's players wait only once they are: the first
    // video's loading of the libraries holds up no frame.
    std::string missing;
    if (!(ff->av = AvLibrary::Open(missing))) {
        if (!stopping) Fail("the video libraries did not load (" + missing + ")", false);
        return;
    }
    if (!Open(why) || !DecodeSounds(why)) {
        if (!stopping) Fail(why, true);
        return;
    }
    {
        // Setting Ready under the mutex also publishes info and sounds, which the worker does not
        // write again.
        std::lock_guard lock(mutex);
        status = Status::Ready;
    }
    changed.notify_all();
    // Pictures loop without end, so a return means a stop or an error. A decoder that was Ready
    // can therefore still turn to Failed.
    if (!DecodePictures(why) && !stopping) Fail(why, true);
}

// Opens the container and the picture decoder, checks the declared limits and fills info. On
// failure it only sets why and returns: whatever was allocated stays in ff, whose destructor frees
// it.
bool VideoDecoder::Worker::Open(std::string& why) {
    const AvLibrary& av = *ff->av;
    ff->packet = av.av_packet_alloc();
    ff->frame = av.av_frame_alloc();
    ff->format = av.avformat_alloc_context();
    if (!ff->packet || !ff->frame || !ff->format) {
        why = "out of memory";
        return false;
    }
    // Set before the open, so that a stop or the deadline can cut short the open itself.
    ff->format->interrupt_callback.callback = &Worker::Interrupted;
    ff->format->interrupt_callback.opaque = this;
    AVDictionary* opts = nullptr;
    av.av_dict_set(&opts, "probesize", "1048576", 0);
    av.av_dict_set(&opts, "formatprobesize", "1048576", 0);
    av.av_dict_set(&opts, "analyzeduration", "3000000", 0);
    av.av_dict_set(&opts, "protocol_whitelist", "file", 0);
    av.av_dict_set(&opts, "format_whitelist", kContainers, 0);
    av.av_dict_set(&opts, "codec_whitelist", kCodecs, 0);
    av.av_dict_set(&opts, "max_streams", "32", 0);
    deadline = SteadyNanos() + int64_t(kOpenSeconds * 1e9);
    // The explicit protocol keeps a path that contains a colon from being read as the name of
    // another protocol.
    const std::string url = "file:" + path;
    int r = av.avformat_open_input(&ff->format, url.c_str(), nullptr, &opts);
    // The open takes out the options it used and leaves the rest in the dictionary, which must be
    // freed whether it succeeded or not.
    av.av_dict_free(&opts);
    if (r < 0) {
        ff->format = nullptr;  // freed by the failed open
        why = "not a video the game plays (" + AvError(av, r) + ")";
        return false;
    }
    // A fresh deadline, so a slow open does not use up the time for probing the streams.
    deadline = SteadyNanos() + int64_t(kOpenSeconds * 1e9);
    if ((r = av.avformat_find_stream_info(ff->format, nullptr)) < 0) {
        why = "its streams cannot be read (" + AvError(av, r) + ")";
        return false;
    }
    const AVCodec* codec = nullptr;
    ff->videoStream = av.av_find_best_stream(ff->format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (ff->videoStream < 0 || !codec) {
        why = ff->videoStream == AVERROR_DECODER_NOT_FOUND ? "no decoder for its pictures"
                                                           : "no picture stream";
        return false;
    }
    AVStream* stream = ff->format->streams[ff->videoStream];
    // More than a pass may read: its index alone would have been gigabytes, had the allocation cap
    // not refused it.
    if (stream->nb_frames > kMaxPacketsPerPass) {
        why = "it declares " + std::to_string(stream->nb_frames) + " pictures (at most " +
              std::to_string(kMaxPacketsPerPass) + ")";
        return false;
    }
    const AVCodecParameters* par = stream->codecpar;
    // This is the size the file declares. DecodePictures checks each picture again, because the
    // decoded size can differ or change midway.
    if (par->width <= 0 || par->height <= 0 || par->width > kMaxSide || par->height > kMaxSide) {
        why = "pictures of " + std::to_string(par->width) + "x" + std::to_string(par->height) + " (at most " +
              std::to_string(kMaxSide) + " a side)";
        return false;
    }
    ff->video = av.avcodec_alloc_context3(codec);
    if (!ff->video || av.avcodec_parameters_to_context(ff->video, par) < 0) {
        why = "out of memory";
        return false;
    }
    ff->video->thread_count = 1;
    if ((r = av.avcodec_open2(ff->video, codec, nullptr)) < 0) {
        why = "its pictures do not decode (" + AvError(av, r) + ")";
        return false;
    }

    // The container's duration comes first, in microseconds: 12500000 gives 12.5 s. The picture
    // stream's own, in its time base, is the fallback. An unknown duration is a negative value and
    // fails both tests.
    double length = 0;
    if (ff->format->duration > 0)
        length = double(ff->format->duration) / AV_TIME_BASE;
    else if (stream->duration > 0)
        length = double(stream->duration) * av_q2d(stream->time_base);
    if (!(length > 0)) {
        why = "its length is not known";
        return false;
    }
    // The passes read no packet past this length, so it also bounds what is decoded.
    if (length > kMaxSeconds) {
        why = "longer than " + std::to_string(int(kMaxSeconds)) + " s";
        return false;
    }
    const AVRational rate = av.av_guess_frame_rate(ff->format, stream, nullptr);
    info.length = length;
    // Must be positive, because DecodePictures divides by it to time pictures without a timestamp.
    info.frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 30.0;
    info.width = par->width;
    info.height = par->height;
    OpenSoundTracks();
    return true;
}

// Lists the audio streams in file order and sets up a decoder and a resampler for the first
// options.soundTracks of them. A track that cannot be set up stays silent and does not fail the
// file. Streams not needed are discarded, so the reads skip their packets.
void VideoDecoder::Worker::OpenSoundTracks() {
    const AvLibrary& av = *ff->av;
    for (unsigned i = 0; i < ff->format->nb_streams; ++i) {
        AVStream* s = ff->format->streams[i];
        if (int(i) == ff->videoStream) continue;
        if (s->codecpar->codec_type != AVMEDIA_TYPE_AUDIO || ff->sound.size() >= size_t(kMaxSoundTracks)) {
            s->discard = AVDISCARD_ALL;
            continue;
        }
        // A track that is not decoded stays in the list, silent, so the tracks keep their numbers.
        Ff::Track& t = ff->sound.emplace_back();
        t.stream = int(i);
        s->discard = AVDISCARD_ALL;
        // The new track is already counted in size(): with soundTracks 1 the first track has size
        // 1 and goes on, the second has size 2 and stays silent.
        if (int(ff->sound.size()) > options.soundTracks) continue;
        const AVCodec* decoder = av.avcodec_find_decoder(s->codecpar->codec_id);
        const int rateHz = s->codecpar->sample_rate;
        if (!decoder || rateHz < 8000 || rateHz > 192000) continue;
        t.codec = av.avcodec_alloc_context3(decoder);
        if (!t.codec || av.avcodec_parameters_to_context(t.codec, s->codecpar) < 0 ||
            av.avcodec_open2(t.codec, decoder, nullptr) < 0) {
            // Also sets the pointer back to null, which marks the track as silent.
            av.avcodec_free_context(&t.codec);
            continue;
        }
        // The resampler needs a definite speaker layout. Where the stream names none, or an
        // invalid one, the default for its number of channels is used.
        AVChannelLayout in{};
        if (t.codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC ||
            av.av_channel_layout_check(&t.codec->ch_layout) == 0)
            av.av_channel_layout_default(&in, std::max(1, t.codec->ch_layout.nb_channels));
        else
            av.av_channel_layout_copy(&in, &t.codec->ch_layout);
        // In the device's format when it is known, so playing needs no conversion on the main thread.
        if (options.frequency > 0) {
            // With a frequency given but channels left at 0, this comes out as mono.
            t.channels = std::clamp(options.channels, 1, 2);
            t.frequency = options.frequency;
        } else {
            // Mono stays mono and anything wider is mixed down to stereo. A rate of 44100 is kept,
            // while 96000 becomes 48000.
            t.channels = in.nb_channels == 1 ? 1 : 2;
            t.frequency = std::min(t.codec->sample_rate, kMaxSoundFrequency);
        }
        AVChannelLayout out{};
        av.av_channel_layout_default(&out, t.channels);
        if (av.swr_alloc_set_opts2(&t.resampler, &out, AV_SAMPLE_FMT_S16, t.frequency, &in,
                                   t.codec->sample_fmt, t.codec->sample_rate, 0, nullptr) < 0 ||
            av.swr_init(t.resampler) < 0) {
            av.swr_free(&t.resampler);
            av.avcodec_free_context(&t.codec);
        } else {
            // Packets of this stream are read only now that both its decoder and its resampler
            // work.
            s->discard = AVDISCARD_DEFAULT;
        }
        av.av_channel_layout_uninit(&in);
        av.av_channel_layout_uninit(&out);
    }
}

// Reads the file once for the sound alone, then goes back to the start for the pictures. Without a
// track to decode the pass is skipped, and the file is still at its start. Either way sounds gets
// one entry for each listed track.
bool VideoDecoder::Worker::DecodeSounds(std::string& why) {
    const AvLibrary& av = *ff->av;
    int decoded = 0;
    for (const Ff::Track& t : ff->sound)
        decoded += t.codec ? 1 : 0;
    if (decoded > 0) {
        AVStream* video = ff->format->streams[ff->videoStream];
        // The pictures are not read in this pass.
        video->discard = AVDISCARD_ALL;
        // The limit over all tracks is 23040000 samples. Three decoded tracks get 7680000 each,
        // which is 80 s of stereo at 48 kHz, less than the 120 s that one or two may keep.
        const size_t share = kMaxSoundSamples / size_t(decoded);
        // Takes all frames the decoder has ready and appends them, resampled, to the track. It
        // runs after every packet, so the decoder has room for the next. Once the track is full,
        // remaining frames are discarded.
        auto drain = [this, &av, share](Ff::Track& t) {
            while (av.avcodec_receive_frame(t.codec, ff->frame) == 0) {
                const size_t cap =
                    std::min(share, size_t(kMaxSoundSeconds * t.frequency) * size_t(t.channels));
                // Counted per channel: the smaller of what the limit still allows and the most the
                // resampler could put out for this frame.
                const int room = int(std::min<size_t>(
                    (cap - std::min(cap, t.samples.size())) / size_t(t.channels),
                    size_t(std::max(0, av.swr_get_out_samples(t.resampler, ff->frame->nb_samples)))));
                if (room <= 0) {
                    t.full = true;
                    av.av_frame_unref(ff->frame);
                    continue;
                }
                const size_t at = t.samples.size();
                t.samples.resize(at + size_t(room) * size_t(t.channels));
                uint8_t* out[1] = {reinterpret_cast<uint8_t*>(t.samples.data() + at)};
                const int got = av.swr_convert(t.resampler, out, room,
                                               const_cast<const uint8_t**>(ff->frame->extended_data),
                                               ff->frame->nb_samples);
                // The vector was grown to the upper bound; this cuts it to what was really
                // written. A failed conversion is negative and counts as nothing.
                t.samples.resize(at + size_t(std::max(got, 0)) * size_t(t.channels));
                av.av_frame_unref(ff->frame);
            }
        };
        // Running out of this time is no error: the pass just ends and the sound decoded so far is
        // kept.
        const int64_t passEnds = SteadyNanos() + int64_t(kSoundPassSeconds * 1e9);
        int bad = 0, packets = 0;
        for (;;) {
            if (stopping) return false;
            bool open = false;
            for (const Ff::Track& t : ff->sound)
                open = open || (t.codec && !t.full);
            // Every track full, or as much work as a pass may take.
            if (!open || ++packets > kMaxPacketsPerPass || SteadyNanos() > passEnds) break;
            deadline = SteadyNanos() + int64_t(kReadSeconds * 1e9);
            const int r = av.av_read_frame(ff->format, ff->packet);
            // Only a stop ends the decoding here. A read aborted by its deadline ends the pass
            // like the end of the file.
            if (r == AVERROR_EXIT && stopping) return false;
            if (r < 0) break;  // the end, or as far as a damaged file goes
            const int index = ff->packet->stream_index;
            if (index >= 0 && unsigned(index) < ff->format->nb_streams &&
                PacketTime(ff->format->streams[index]) > info.length + kPastLengthSeconds) {
                av.av_packet_unref(ff->packet);
                break;
            }
            for (Ff::Track& t : ff->sound) {
                if (t.stream != index || !t.codec || t.full) continue;
                if (av.avcodec_send_packet(t.codec, ff->packet) < 0) {
                    // Counts failures in a row over all tracks together; the 65th fails the file,
                    // and one accepted packet starts the count again.
                    if (++bad > kBadPackets) {
                        av.av_packet_unref(ff->packet);
                        why = "its sound does not decode";
                        return false;
                    }
                } else {
                    bad = 0;
                }
                drain(t);
            }
            av.av_packet_unref(ff->packet);
        }
        for (Ff::Track& t : ff->sound) {
            if (!t.codec) continue;
            // A null packet tells the decoder that the input has ended, so it gives out the frames
            // it still held back.
            av.avcodec_send_packet(t.codec, nullptr);
            drain(t);
        }
        // The pictures' pass reads no sound.
        video->discard = AVDISCARD_DEFAULT;
        for (const Ff::Track& t : ff->sound)
            ff->format->streams[t.stream]->discard = AVDISCARD_ALL;
        if (!Rewind(why)) return false;
    }
    for (Ff::Track& t : ff->sound) {
        Sound s;
        s.frequency = t.frequency;
        s.channels = t.channels;
        if (t.codec) {
            t.samples.shrink_to_fit();
            // Shared and constant, so whoever plays the sound can keep the samples after the
            // decoder is gone.
            s.samples = std::make_shared<const std::vector<int16_t>>(std::move(t.samples));
            // Decoded whole: what the sound needed of the libraries goes now.
            av.avcodec_free_context(&t.codec);
            av.swr_free(&t.resampler);
        }
        sounds.push_back(std::move(s));
    }
    return true;
}

// Seeks to the container's start time, or to the key frame before it. The flush is needed because
// a picture decoder that was told its input has ended takes no more packets until then.
bool VideoDecoder::Worker::Rewind(std::string& why) {
    const AvLibrary& av = *ff->av;
    deadline = SteadyNanos() + int64_t(kReadSeconds * 1e9);
    const int64_t start = ff->format->start_time != AV_NOPTS_VALUE ? ff->format->start_time : 0;
    const int r = av.av_seek_frame(ff->format, -1, start, AVSEEK_FLAG_BACKWARD);
    if (r < 0) {
        why = "cannot go back to its start (" + AvError(av, r) + ")";
        return false;
    }
    av.avcodec_flush_buffers(ff->video);
    return true;
}

// Blocks while kQueuedFrames frames wait, which limits how far the worker decodes ahead: at
// 2048x2048 a frame takes 16 MiB, so the queue holds at most 64 MiB. False means stop, and the
// frame is discarded.
bool VideoDecoder::Worker::Push(Frame frame) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return stop || queue.size() < kQueuedFrames; });
    if (stop) return false;
    queue.push_back(std::move(frame));
    changed.notify_all();
    return true;
}

// Gives an empty vector when there is no spare; the caller sizes the buffer in either case.
std::vector<uint8_t> VideoDecoder::Worker::SpareFrame() {
    std::lock_guard lock(mutex);
    if (spare.empty()) return {};
    std::vector<uint8_t> out = std::move(spare.back());
    spare.pop_back();
    return out;
}

// Each round of the outer loop is one pass over the file, with its own counters. It never returns
// true: it ends only with a stop, which leaves why empty, or with an error in why.
bool VideoDecoder::Worker::DecodePictures(std::string& why) {
    const AvLibrary& av = *ff->av;
    AVStream* stream = ff->format->streams[ff->videoStream];
    const double timeBase = av_q2d(stream->time_base);
    const int64_t first = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    for (int pass = 0;; ++pass) {
        int pictures = 0, bad = 0, withoutPicture = 0, packets = 0;
        // False: stop (asked to, or broken).
        auto receive = [&]() -> bool {
            while (av.avcodec_receive_frame(ff->video, ff->frame) == 0) {
                AVFrame* f = ff->frame;
                if (f->width <= 0 || f->height <= 0 || f->width > kMaxSide || f->height > kMaxSide) {
                    av.av_frame_unref(f);
                    why = "a picture of " + std::to_string(f->width) + "x" + std::to_string(f->height);
                    return false;
                }
                // Returns the same context while size and pixel format stay as they are, and
                // replaces it when they change. Input and output sizes are equal, so only the
                // format is converted.
                ff->scaler = av.sws_getCachedContext(
                    ff->scaler, f->width, f->height, AVPixelFormat(f->format), f->width, f->height,
                    AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
                if (!ff->scaler) {
                    av.av_frame_unref(f);
                    why = "its pictures cannot be converted";
                    return false;
                }
                Frame out{pass, 0, f->width, f->height, SpareFrame()};
                // Four bytes a pixel, with rows packed without padding. A spare from an equally
                // large picture already has the memory.
                out.rgba.resize(size_t(f->width) * size_t(f->height) * 4);
                uint8_t* planes[1] = {out.rgba.data()};
                const int strides[1] = {f->width * 4};
                av.sws_scale(ff->scaler, f->data, f->linesize, 0, f->height, planes, strides);
                const int64_t ts = f->best_effort_timestamp;
                // Without a timestamp the picture's number gives the time: picture 45 at 30 frames
                // a second is at 1.5 s.
                const double t =
                    ts != AV_NOPTS_VALUE ? double(ts - first) * timeBase : double(pictures) / info.frameRate;
                // A picture stamped before the stream's start is shown at the start.
                out.time = std::max(0.0, t);
                av.av_frame_unref(f);
                ++pictures;
                withoutPicture = 0;
                if (!Push(std::move(out))) return false;
            }
            return true;
        };
        for (;;) {
            if (stopping) return false;
            if (++packets > kMaxPacketsPerPass) {
                why = "more than " + std::to_string(kMaxPacketsPerPass) + " packets in one pass";
                return false;
            }
            // Set anew for each read, so the time spent blocked in Push, for instance while nobody
            // takes frames, counts against no read.
            deadline = SteadyNanos() + int64_t(kReadSeconds * 1e9);
            const int r = av.av_read_frame(ff->format, ff->packet);
            if (r == AVERROR_EXIT && stopping) return false;
            // Any other failed read ends the pass like the end of the file; whether that is an
            // error depends on the pictures it gave.
            if (r < 0) break;
            if (ff->packet->stream_index != ff->videoStream) {
                av.av_packet_unref(ff->packet);
                continue;
            }
            // Packets past the length (an edit list that repeats the clip, timestamps that run on) are
            // never shown: the pass ends as at the end of the file.
            if (PacketTime(stream) > info.length + kPastLengthSeconds) {
                av.av_packet_unref(ff->packet);
                break;
            }
            const int sent = av.avcodec_send_packet(ff->video, ff->packet);
            av.av_packet_unref(ff->packet);
            // EAGAIN says that the decoder wants its pictures taken first, not that the packet is
            // bad.
            if (sent < 0 && sent != AVERROR(EAGAIN)) {
                if (++bad > kBadPackets) {
                    why = "its pictures do not decode";
                    return false;
                }
            } else {
                bad = 0;
            }
            if (!receive()) return false;
            // A picture sets the count to 0 inside receive, before this adds the current packet.
            if (++withoutPicture > kPacketsWithoutPicture) {
                why = "no picture in " + std::to_string(kPacketsWithoutPicture) + " packets";
                return false;
            }
        }
        // Gets the last pictures out of the decoder, which can hold some back to put them in
        // display order.
        av.avcodec_send_packet(ff->video, nullptr);
        if (!receive()) return false;
        // Without this a file that yields nothing would be read over and over, with no Push to
        // slow the loop.
        if (pictures == 0) {
            why = "no picture decodes";
            return false;
        }
        if (!Rewind(why)) return false;
    }
}

}  // namespace engine
