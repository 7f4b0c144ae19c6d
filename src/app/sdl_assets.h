// `check` opens the images and sounds a campaign names with the libraries play uses (SDL_image,
// SDL_mixer), so a file that only looks right is caught before play.
#pragma once

#include "platform/loader.h"

namespace trap::sdl {

// Decodes images with SDL_image and sounds with SDL_mixer (on a silent audio driver, so no sound
// device is needed); where the mixer cannot start, sounds get the header check instead.
[[nodiscard]] AssetDecoder assetDecoder();

}  // namespace trap::sdl
