#pragma once
// The video libraries, opened with the first video instead of linked into the game. Linked, they and
// the eighty-odd libraries they pull in cost every start-up their loading and relocation and every
// process some 15 MiB of resident pages, though most runs (a race, a test, the benchmark) play no video.
// Only the video decoder's source includes this header.
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace engine {

// Every function the decoder calls, by the library it lives in.
#define MC_AV_FUNCTIONS(X)                    \
    X(avutil, av_channel_layout_check)        \
    X(avutil, av_channel_layout_copy)         \
    X(avutil, av_channel_layout_default)      \
    X(avutil, av_channel_layout_uninit)       \
    X(avutil, av_dict_free)                   \
    X(avutil, av_dict_set)                    \
    X(avutil, av_frame_alloc)                 \
    X(avutil, av_frame_free)                  \
    X(avutil, av_frame_unref)                 \
    X(avutil, av_log_set_level)               \
    X(avutil, av_max_alloc)                   \
    X(avutil, av_strerror)                    \
    X(swresample, swr_alloc_set_opts2)        \
    X(swresample, swr_convert)                \
    X(swresample, swr_free)                   \
    X(swresample, swr_get_out_samples)        \
    X(swresample, swr_init)                   \
    X(swscale, sws_freeContext)               \
    X(swscale, sws_getCachedContext)          \
    X(swscale, sws_scale)                     \
    X(avcodec, av_packet_alloc)               \
    X(avcodec, av_packet_free)                \
    X(avcodec, av_packet_unref)               \
    X(avcodec, avcodec_alloc_context3)        \
    X(avcodec, avcodec_find_decoder)          \
    X(avcodec, avcodec_flush_buffers)         \
    X(avcodec, avcodec_free_context)          \
    X(avcodec, avcodec_open2)                 \
    X(avcodec, avcodec_parameters_to_context) \
    X(avcodec, avcodec_receive_frame)         \
    X(avcodec, avcodec_send_packet)           \
    X(avformat, av_find_best_stream)          \
    X(avformat, av_guess_frame_rate)          \
    X(avformat, av_read_frame)                \
    X(avformat, av_seek_frame)                \
    X(avformat, avformat_alloc_context)       \
    X(avformat, avformat_close_input)         \
    X(avformat, avformat_find_stream_info)    \
    X(avformat, avformat_open_input)

struct AvLibrary {
    // No one allocation of the libraries may be larger. A header can declare millions of samples in a
    // few bytes, and the demuxer would allocate their index before it sees that none are there; the
    // largest a playable ad needs is a frame of kMaxSide squared and its index, a few MiB.
    static constexpr size_t kMaxAllocation = size_t(48) << 20;

#define MC_AV_POINTER(lib, fn) decltype(&::fn) fn = nullptr;
    MC_AV_FUNCTIONS(MC_AV_POINTER)
#undef MC_AV_POINTER

    // The libraries of the versions the game was built against, opened on the first call (from any
    // thread) and kept for the life of the process; none, with `error` saying which part is missing,
    // when they cannot be.
    static const AvLibrary* Open(std::string& error);
    // Whether the first Open has ended (the libraries loaded or not); never waits.
    static bool Loaded();
};

}  // namespace engine
