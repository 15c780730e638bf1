#pragma once
// The key hook the application installs for SampleSound2D: a key is a row of the sound table.
//   SampleSound2D::OnKey2Audio = Sound2DKey2AudioProxy::OnKey2Audio;
//   SampleSound2D::OnKey2AudioNoParam = Sound2DKey2AudioProxy::OnKey2AudioNoParam;
#include <optional>
#include <string>

#include "ui/sample_sound2d.h"

class Sound2DKey2AudioProxy {
public:
    Sound2DKey2AudioProxy() = delete;

    // The row's ClipPath, IsLoop, Delay and volume; none, logged, for a key without a row.
    static std::optional<SampleSound2D::AudioInfo> OnKey2Audio(const std::string& key);
    // The row's ClipPath; "" for a key without a row.
    static std::string OnKey2AudioNoParam(const std::string& key);
};
