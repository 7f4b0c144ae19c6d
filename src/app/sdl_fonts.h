// The window's text font, found through fontconfig.
#pragma once

#include <string>

namespace trap::sdl {

// A font file whose characters cover `sample` (UTF-8), preferring the system's sans-serif face;
// "" with `problem` saying why when fontconfig has none (or is not usable).
[[nodiscard]] std::string findFont(const std::string& sample, std::string& problem);

}  // namespace trap::sdl
