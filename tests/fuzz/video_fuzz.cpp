// Video files: the bytes go to a file and through the decoder the player uses, with its bounds, for one
// whole pass of pictures and every sound track it would keep.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/video/video_decoder.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::Quiet();
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("mc_video_fuzz_" + std::to_string(getpid()) + ".mp4");
    static const bool removedAtExit = [] {
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove(file, ec);
        });
        return true;
    }();
    (void)removedAtExit;
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    {
        engine::VideoDecoder::Options options;
        options.soundTracks = 16;
        engine::VideoDecoder decoder(file.string(), options);
        if (decoder.WaitOpened(10) == engine::VideoDecoder::Status::Ready) {
            engine::VideoDecoder::Frame frame;
            // Every picture of the first pass, until the second begins or the file gives out.
            decoder.TakeDue(0, 1e9, true, 10, frame);
        }
    }
    // The worker of this input ends before the next input is written over its file.
    engine::VideoDecoder::WaitForWorkers(30);
    return 0;
}
