/*
 * Plays voices on SDL2_mixer channels. Each clip becomes a chunk once, cached by its file name,
 * and Start puts that chunk, or the tail of it after a seek, on a channel under a new voice id.
 * Channels are reused as sounds end, so channelVoice_ records the last voice put on each, and a
 * voice counts as sounding only while that record and the mixer agree. Update clears out the
 * voices that have ended. The summed mix passes through the limiter before it reaches the device.
 */
#include "engine/audio/mixer_audio_backend.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/mix_limiter.h"
#include "engine/core/log.h"
#include "engine/resources/audio_clip.h"

namespace engine {

namespace {
// PlayOn doubles the pool from here when every channel is busy: 32, 64, 128, 256, 512.
constexpr int kFirstChannels = 32;
constexpr int kMaxChannels = 512;

// Builds a complete WAV in memory: a 44-byte header, then the samples.
std::string PcmAsWav(const std::vector<int16_t>& pcm, int frequency, int channels) {
    std::string out;
    // Writes the low byte first, as WAV wants: 16 in four bytes is 10 00 00 00 in hex.
    auto put = [&out](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out += char((v >> (8 * i)) & 0xff);
    };
    const auto data = uint32_t(pcm.size() * 2);
    const auto ch = uint32_t(std::max(1, channels));
    out.reserve(44 + data);
    out += "RIFF";
    // The RIFF size leaves out its own tag and size field, 8 bytes of the 44.
    put(36 + data, 4);
    out += "WAVEfmt ";
    put(16, 4);
    put(1, 2);  // integer samples
    put(ch, 2);
    put(uint32_t(frequency), 4);
    // Bytes a second, then bytes a frame: 44100 Hz stereo gives 176400 and 4.
    put(uint32_t(frequency) * ch * 2, 4);
    put(ch * 2, 2);
    put(16, 2);
    out += "data";
    put(data, 4);
    // WAV samples are little-endian, as ours are on the machines the game runs on.
    static_assert(SDL_BYTEORDER == SDL_LIL_ENDIAN);
    out.append(reinterpret_cast<const char*>(pcm.data()), pcm.size() * 2);
    return out;
}

// The mixer calls this on its audio thread with each mixed buffer. Process counts single samples,
// not frames or bytes, so 4096 bytes are 2048 samples. The cast holds because the constructor
// accepts only 16-bit output.
void LimitMix(void* limiter, Uint8* stream, int bytes) {
    static_cast<MixLimiter*>(limiter)->Process(reinterpret_cast<int16_t*>(stream), size_t(bytes) / 2);
}
}  // namespace

// MIX_MAX_VOLUME is 128, so full gain gives 32 and half gain 16, which leaves the headroom the
// limiter makes up again. The steps are coarse: a gain under 1/64 rounds to 0 and is silent.
int MixerAudioBackend::ChannelVolume(float gain) {
    return static_cast<int>(std::lround(std::clamp(gain, 0.f, 1.f) * MixLimiter::kHeadroom * MIX_MAX_VOLUME));
}

MixerAudioBackend::MixerAudioBackend(const char* driver) {
    // The driver hint is read when the audio subsystem starts, so it has to be set before that.
    if (driver) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        LOG_ERROR("audio") << "no audio device (" << SDL_GetError() << "); sound is off";
        return;
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        LOG_ERROR("audio") << "cannot open the mixer (" << Mix_GetError() << "); sound is off";
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Uint16 format = 0;
    int channels = 0;
    // Asks what was really opened, since seek offsets, the limiter and in-place playback all
    // depend on the device's own rate and channels.
    Mix_QuerySpec(&frequency_, &format, &channels);
    channels_ = channels;
    if (format != AUDIO_S16SYS) {
        // Mix_OpenAudio keeps the format asked for; the limiter after the mix takes no other.
        LOG_ERROR("audio") << "the mixer opened with other than 16-bit samples; sound is off";
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    nativeSamples_ = true;
    // Bytes in one sample of every channel: 4 for 16-bit stereo.
    frameBytes_ = std::max(1, int(SDL_AUDIO_BITSIZE(format) / 8) * std::max(1, channels));
    channelVoice_.assign(static_cast<size_t>(Mix_AllocateChannels(kFirstChannels)), 0);
    limiter_ = std::make_unique<MixLimiter>(frequency_, channels_);
    // The mixer keeps this raw pointer, so the limiter is built before the hook is set, and the
    // destructor clears the hook before the limiter goes.
    Mix_SetPostMix(LimitMix, limiter_.get());
    open_ = true;
    LOG_INFO("audio") << "mixer open on '" << SDL_GetCurrentAudioDriver() << "', " << frequency_ << " Hz, "
                      << channels << " channels";
}

MixerAudioBackend::~MixerAudioBackend() {
    if (!open_) return;
    // Playback halts before anything is freed. Voices go before chunks, because a voice's tail
    // points into its chunk's samples.
    Mix_HaltChannel(-1);
    for (auto& [id, v] : voices_)
        Release(id, v);
    voices_.clear();
    for (auto& [file, chunk] : chunks_)
        if (chunk) Mix_FreeChunk(chunk);
    Mix_SetPostMix(nullptr, nullptr);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Returns the cached chunk for the clip's file, or makes it from samples in memory or from the
// file itself. Null when it cannot be decoded; the null is cached too.
Mix_Chunk* MixerAudioBackend::ChunkOf(const AudioClip& clip) {
    auto it = chunks_.find(clip.file());
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* chunk = nullptr;
    const std::vector<int16_t>* pcm = clip.pcm();
    int rate = 0, ch = 0;
    if (pcm && !pcm->empty() && NativeFormat(rate, ch) && clip.frequency() == rate && clip.channels() == ch) {
        // Already the device's format (a video's track, converted by its worker): played where it is.
        chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(const_cast<int16_t*>(pcm->data())),
                                  Uint32(pcm->size() * sizeof(int16_t)));
        // The chunk only points at the samples, so inPlace_ holds on to them until Forget, even if
        // the clip goes first.
        if (chunk) inPlace_.emplace(clip.file(), clip.sharedPcm());
    } else if (pcm) {
        // Samples in memory go in as a WAV, so the mixer converts them to the device's format.
        const std::string wav = PcmAsWav(*pcm, clip.frequency(), clip.channels());
        // The loader decodes into a buffer of its own, so the local WAV may go out of scope
        // afterwards.
        chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), int(wav.size())), 1);
    } else {
        chunk = Mix_LoadWAV(clip.file().c_str());
    }
    // Remembered either way, so a file that does not decode is reported once.
    if (!chunk) LOG_ERROR("audio") << "cannot decode '" << clip.file() << "': " << Mix_GetError();
    chunks_.emplace(clip.file(), chunk);
    return chunk;
}

// Returns the channel, or -1 when none is free even after growing the pool. The caller has to
// enter the voice in channelVoice_. Loops is -1 for endless and 0 for once.
int MixerAudioBackend::PlayOn(Mix_Chunk* chunk, int loops, float gain) {
    int channel = Mix_PlayChannel(-1, chunk, loops);
    if (channel < 0 && channelVoice_.size() < kMaxChannels) {
        // Every channel is busy: the pool grows, as the game's effect pool does.
        channelVoice_.resize(static_cast<size_t>(Mix_AllocateChannels(int(channelVoice_.size()) * 2)), 0);
        channel = Mix_PlayChannel(-1, chunk, loops);
    }
    if (channel < 0) {
        LOG_WARN("audio") << "no free mixer channel (" << Mix_GetError() << "); a sound is dropped";
        return -1;
    }
    // A channel keeps the volume of the sound before, so it is set on every start.
    Mix_Volume(channel, ChannelVolume(gain));
    return channel;
}

int MixerAudioBackend::Start(const AudioClip& clip, double position, bool loop, float gain) {
    if (!open_) return 0;
    Mix_Chunk* chunk = ChunkOf(clip);
    if (!chunk) return 0;
    Voice v;
    v.chunk = chunk;
    v.loop = loop;
    v.gain = gain;
    Uint32 offset = 0;
    if (position > 0 && frequency_ > 0)
        offset = static_cast<Uint32>(std::floor(position * frequency_)) * static_cast<Uint32>(frameBytes_);
    if (offset > 0 && offset < chunk->alen) {
        // Points into the decoded chunk; freeing it frees only the header.
        v.tail = Mix_QuickLoad_RAW(chunk->abuf + offset, chunk->alen - offset);
        // Plays once even for a looping voice, as looping the tail would repeat only the end of
        // the clip. Update goes over to the whole chunk when it runs out.
        v.channel = v.tail ? PlayOn(v.tail, 0, gain) : -1;
    } else if (offset == 0) {
        v.channel = PlayOn(chunk, loop ? -1 : 0, gain);
    }
    if (v.channel < 0) {
        // No channel was taken, so this only frees the tail.
        Release(0, v);
        return 0;
    }
    int id = ++lastVoice_;
    // Takes the channel over from a voice that ended there but has not been cleared out yet.
    channelVoice_[static_cast<size_t>(v.channel)] = id;
    voices_.emplace(id, v);
    return id;
}

// Leaves both arguments untouched when it returns false, which includes devices with more than two
// channels.
bool MixerAudioBackend::NativeFormat(int& frequency, int& channels) const {
    if (!open_ || !nativeSamples_ || frequency_ <= 0 || channels_ < 1 || channels_ > 2) return false;
    frequency = frequency_;
    channels = channels_;
    return true;
}

bool MixerAudioBackend::PlaysInPlace(const AudioClip& clip) const {
    auto it = chunks_.find(clip.file());
    return it != chunks_.end() && it->second && clip.pcm() && !clip.pcm()->empty() &&
           it->second->abuf == reinterpret_cast<const Uint8*>(clip.pcm()->data());
}

bool MixerAudioBackend::IsSounding(int voice) const {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return false;
    int ch = it->second.channel;
    // Mix_Playing alone is not enough: if voice 5 ended on channel 3 and voice 9 took it, the
    // channel is playing, but not for voice 5. Voices in the map have a valid channel, so the
    // index holds.
    return channelVoice_[static_cast<size_t>(ch)] == voice && Mix_Playing(ch);
}

void MixerAudioBackend::SetGain(int voice, float gain) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    // Stored even when the voice is not sounding, because Update restarts a seeked loop at this
    // gain.
    it->second.gain = gain;
    if (IsSounding(voice)) Mix_Volume(it->second.channel, ChannelVolume(gain));
}

void MixerAudioBackend::Stop(int voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    Release(voice, it->second);
    voices_.erase(it);
}

void MixerAudioBackend::Forget(const AudioClip& clip) {
    auto it = chunks_.find(clip.file());
    if (it == chunks_.end()) return;
    // Every voice of this chunk is released before the chunk is freed, and the samples it may
    // point at are let go last. A later Start with the same file makes a new chunk.
    for (auto v = voices_.begin(); v != voices_.end();) {
        if (v->second.chunk != it->second) {
            ++v;
            continue;
        }
        Release(v->first, v->second);
        v = voices_.erase(v);
    }
    if (it->second) Mix_FreeChunk(it->second);
    chunks_.erase(it);
    inPlace_.erase(clip.file());
}

// Frees the voice's channel and tail but leaves its map entry to the caller. The shared chunk
// stays cached.
void MixerAudioBackend::Release(int id, Voice& v) {
    // The channel may already carry another voice when this one ran out first.
    if (v.channel >= 0 && channelVoice_[static_cast<size_t>(v.channel)] == id) {
        if (Mix_Playing(v.channel)) Mix_HaltChannel(v.channel);
        channelVoice_[static_cast<size_t>(v.channel)] = 0;
    }
    if (v.tail) Mix_FreeChunk(v.tail);
    v.tail = nullptr;
    v.channel = -1;
}

void MixerAudioBackend::Update() {
    if (!open_) return;
    for (auto it = voices_.begin(); it != voices_.end();) {
        if (IsSounding(it->first)) {
            ++it;
            continue;
        }
        Voice& v = it->second;
        // The loop goes on under the same id, so the source's handle stays good. If no channel is
        // free, the voice is dropped below like one that has ended.
        if (v.tail && v.loop) {
            // The tail after a seek has played out: loop the whole clip from here on.
            Mix_FreeChunk(v.tail);
            v.tail = nullptr;
            v.channel = PlayOn(v.chunk, -1, v.gain);
            if (v.channel >= 0) {
                channelVoice_[static_cast<size_t>(v.channel)] = it->first;
                ++it;
                continue;
            }
        }
        // v refers into the map entry, so it is released before the erase.
        Release(it->first, v);
        it = voices_.erase(it);
    }
}

}  // namespace engine
