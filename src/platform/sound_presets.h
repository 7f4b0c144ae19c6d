// The sounds the window synthesises instead of loading a file: a sound source whose clip is
// "preset:NAME" plays preset NAME. The names live here, in the engine layer, so that `check` can
// tell a misspelt preset without the window; the window synthesises exactly these.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace trap {

inline constexpr std::string_view kSoundPresetPrefix = "preset:";

// The preset names (without the prefix), in the order docs/window.md lists them.
[[nodiscard]] const std::vector<std::string>& soundPresetNames();

}  // namespace trap
