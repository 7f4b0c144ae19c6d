/*
 * Builds the fixed list of preset names on the first call and returns that same list afterwards.
 */
#include "platform/sound_presets.h"

namespace trap {

const std::vector<std::string>& soundPresetNames() {
    static const std::vector<std::string> names = {
        "jump",   "attack", "coin",        "death", "spring", "switch", "explosion",
        "typing", "door",   "achievement", "hit",   "break",  "music",  "slime",
    };
    return names;
}

}  // namespace trap
