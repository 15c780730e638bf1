#pragma once
// A video file decoded on a worker thread. Opening reads the container and decodes the sound tracks
// asked for whole (they are short ads), in the format the device plays; the pictures then come as RGBA
// frames through a small queue, pass after pass: at the end of the file the worker starts over, so a
// loop never waits for the decoder.
//
// A broken file costs bounded work: the probe reads at most a megabyte, no allocation of the libraries
// may pass AvLibrary::kMaxAllocation, every read has a deadline, a pass reads nothing past the length
// and at most kMaxPacketsPerPass packets, pictures larger than kMaxSide, runs of undecodable packets
// and passes without a picture are errors. Only local files, and only the containers and codecs listed
// in the .cpp, are opened.
//
// The decoder goes at once: a worker still inside the libraries (a header's index can take them a
// while) is told to stop and ends by itself.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/test_seam.h"

namespace engine {

class VideoDecoder {
public:
    static constexpr int kMaxSide = 2048;
    static constexpr double kMaxSeconds = 600;
    // Longer sound is cut here: the whole track is kept in memory.
    static constexpr double kMaxSoundSeconds = 120;
    // Sound is kept at this rate at most when the device's is not known.
    static constexpr int kMaxSoundFrequency = 48000;
    // Samples kept over all tracks: two tracks of the longest sound, in stereo at 48 kHz.
    static constexpr size_t kMaxSoundSamples = size_t(2 * kMaxSoundSeconds) * kMaxSoundFrequency * 2;
    // 600 s at 120 frames a second, and room for sound.
    static constexpr int kMaxPacketsPerPass = 100000;
    static constexpr size_t kQueuedFrames = 4;

    struct Options {
        // The first this many sound tracks of the file are decoded; the others stay silent and unread.
        int soundTracks = 1;
        // The device's rate and channels (1 or 2), so that the sound plays as it is; 0: the track's own,
        // the rate at most kMaxSoundFrequency.
        int frequency = 0, channels = 0;
    };
    struct Info {
        double length = 0;  // seconds
        double frameRate = 0;
        int width = 0, height = 0;
    };
    struct Sound {
        int frequency = 0, channels = 0;
        std::shared_ptr<const std::vector<int16_t>> samples;  // interleaved; none for a track not decoded
    };
    struct Frame {
        int pass = 0;
        double time = 0;  // from the start of the pass
        int width = 0, height = 0;
        std::vector<uint8_t> rgba;  // rows from the top
    };
    enum class Status { Opening, Ready, Failed };

    // Starts the worker on the file at `path`.
    VideoDecoder(std::string path, Options options);
    explicit VideoDecoder(std::string path) : VideoDecoder(std::move(path), Options()) {}
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    Status status() const;
    // Waits up to `seconds` of real time for opening to end; the status after.
    Status WaitOpened(double seconds);
    // One line; set once the status is Failed.
    std::string error() const;
    // False when the failure is none of the file's (the libraries did not load, the file is not there).
    bool fileAtFault() const;
    // Set once Ready.
    const Info& info() const;
    // The file's sound tracks in order, once Ready.
    const std::vector<Sound>& sounds() const;

    // The last frame due at `time` of `pass` (frames of earlier passes, or earlier in this one, are due).
    // Frames passed over count as dropped. With `wait`, it waits up to `waitSeconds` of real time for the
    // worker to decode past `time`. False when no new frame is due.
    bool TakeDue(int pass, double time, bool wait, double waitSeconds, Frame& out);
    // A frame's pixels, given back for the worker to decode into again.
    void Recycle(std::vector<uint8_t> rgba);
    long long droppedFrames() const;

    // Workers still running, those of decoders already gone among them; and a wait of up to `seconds` of
    // real time until none is.
    static int runningWorkers();
    static bool WaitForWorkers(double seconds);
    // Passed on the worker before it opens the file (tests hold a worker inside the libraries with it).
    static inline TestSeam<> beforeOpenSeam;
    // Passed on the caller's thread as WaitOpened, or TakeDue with `wait`, begins (tests see what a frame
    // waits for).
    static inline TestSeam<> beforeWaitSeam;

    // The first video of a process loads the video libraries on its worker, for a fraction of a second
    // that the open of any later one does not take. Whether that load has ended (loaded or not), never
    // waiting; and the load itself on the calling thread (a test, before its first frame), whether the
    // libraries loaded.
    static bool librariesLoaded();
    static bool LoadLibraries();

    struct Worker;

private:
    std::shared_ptr<Worker> worker_;
};

}  // namespace engine
