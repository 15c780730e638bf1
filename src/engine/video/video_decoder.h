#pragma once
// A video file decoded on a worker thread. Opening reads the container and decodes every sound track
// whole (they are short ads); the pictures then come as RGBA frames through a small queue, pass after
// pass: at the end of the file the worker starts over, so a loop never waits for the decoder.
//
// A broken file costs bounded work: the probe reads at most a megabyte, every read has a deadline,
// pictures larger than kMaxSide, runs of undecodable packets and passes without a picture are errors.
// Only local files, and only the containers and codecs listed in the .cpp, are opened.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class Texture;

class VideoDecoder {
public:
    static constexpr int kMaxSide = 2048;
    static constexpr double kMaxSeconds = 600;
    // Longer sound is cut here: the whole track is kept in memory.
    static constexpr double kMaxSoundSeconds = 120;
    static constexpr size_t kQueuedFrames = 4;

    struct Info {
        double length = 0;  // seconds
        double frameRate = 0;
        int width = 0, height = 0;
    };
    struct Sound {
        int frequency = 0, channels = 0;
        std::shared_ptr<const std::vector<int16_t>> samples;  // interleaved
    };
    struct Frame {
        int pass = 0;
        double time = 0;  // from the start of the pass
        std::shared_ptr<Texture> picture;
    };
    enum class Status { Opening, Ready, Failed };

    // Starts the worker on the file at `path`.
    explicit VideoDecoder(std::string path);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    Status status() const;
    // Waits up to `seconds` of real time for opening to end; the status after.
    Status WaitOpened(double seconds);
    // One line; set once the status is Failed.
    std::string error() const;
    // Set once Ready.
    const Info& info() const { return info_; }
    // The file's sound tracks in order, once Ready.
    const std::vector<Sound>& sounds() const { return sounds_; }

    // The last frame due at `time` of `pass` (frames of earlier passes, or earlier in this one, are due).
    // Frames passed over count as dropped. With `wait`, it waits up to `waitSeconds` of real time for the
    // worker to decode past `time`. False when no new frame is due.
    bool TakeDue(int pass, double time, bool wait, double waitSeconds, Frame& out);
    long long droppedFrames() const;

private:
    void Run();
    bool Open(std::string& error);
    bool DecodeSounds(std::string& error);
    bool DecodePictures(std::string& error);
    bool Rewind(std::string& error);
    bool Push(Frame frame);
    void Fail(const std::string& error);
    static int Interrupted(void* self);

    struct Ff;
    std::unique_ptr<Ff> ff_;
    std::string path_;
    Info info_;
    std::vector<Sound> sounds_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    Status status_ = Status::Opening;
    std::string error_;
    std::deque<Frame> queue_;
    long long dropped_ = 0;
    bool stop_ = false;
    // Steady-clock nanoseconds after which the read in progress gives up.
    std::atomic<int64_t> deadline_{0};
    std::atomic<bool> stopping_{false};
    std::thread worker_;
};

}  // namespace engine
