// Audio through SDL_mixer: sound sources play files from the campaign's sounds/ folder or
// sounds synthesised from a preset ("preset:jump"). Without an audio device the program falls
// back to the recording backend, so play goes on silently.
#pragma once

#include <memory>
#include <string>

#include "platform/sound.h"

namespace trap::sdl {

// Opens the audio device and returns the mixer backend, or a RecordingSoundBackend when there
// is no device (or `silent` is set).
[[nodiscard]] std::unique_ptr<SoundBackend> openSoundBackend(const std::string& campaignDir, bool silent);

// Mutes or unmutes everything the mixer plays (harmless without an audio device). The game's
// sounds still play and stop as before; only what reaches the speakers changes.
void setMuted(bool muted);

}  // namespace trap::sdl
