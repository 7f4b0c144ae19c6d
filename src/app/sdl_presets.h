// Sounds synthesised from a preset name ("preset:jump" in a sound source's clip), so a campaign
// plays with sound without shipping audio files. Pure computation: mono samples in -1..1.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trap::sdl {

inline constexpr int kPresetSampleRate = 44100;

// The preset names (soundPresetNames(): `check` knows them too); each one synthesises.
[[nodiscard]] const std::vector<std::string>& presetNames();

// The samples of a preset at kPresetSampleRate, or nothing for an unknown name. "music" is a
// loop: it ends exactly on a bar line so it repeats without a seam.
[[nodiscard]] std::optional<std::vector<float>> synthesisePreset(std::string_view name);

// A 16-bit mono PCM WAV file image of the samples (what SDL_mixer loads from memory).
[[nodiscard]] std::vector<unsigned char> encodeWav(const std::vector<float>& samples, int sampleRate);

}  // namespace trap::sdl
