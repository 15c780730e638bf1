/*
 * Answers the key hooks of SampleSound2D by looking the key up in SoundTemplate.
 */
#include "ui/sound2d_key2audio_proxy.h"

#include "data/tables/sound_template.h"
#include "engine/core/log.h"

std::optional<SampleSound2D::AudioInfo> Sound2DKey2AudioProxy::OnKey2Audio(const std::string& key) {
    const SoundTemplate* row = SoundTemplate::Tem(key);
    if (!row) {
        LOG_ERROR("sound") << "no row '" << key << "' in SoundTemplate; nothing plays";
        return std::nullopt;
    }
    // The values fill AudioInfo by position, so their order must follow its fields: clip path,
    // loop flag, delay, volume.
    return SampleSound2D::AudioInfo{row->ClipPath, row->IsLoop, row->Delay, row->volume};
}

std::string Sound2DKey2AudioProxy::OnKey2AudioNoParam(const std::string& key) {
    const SoundTemplate* row = SoundTemplate::Tem(key);
    if (!row) LOG_ERROR("sound") << "no row '" << key << "' in SoundTemplate";
    return row ? row->ClipPath : std::string();
}
