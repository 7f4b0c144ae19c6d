// Fuzzes the scene loader: any bytes as a scene file must give a scene or problems, never a crash;
// a scene that loads must also run a few frames and dump.
#include "scene_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    trap::fuzz::loadAndPlay(data, size, "scene.json");
    return 0;
}
