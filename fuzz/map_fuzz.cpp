// Fuzzes the Tiled map front end: any bytes as a .tmj scene file must give a scene or problems,
// never a crash; a scene that loads must also run a few frames and dump.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "game.h"
#include "platform/dump.h"
#include "platform/loader.h"

namespace {

trap::EngineSettings mapFuzzSettings() {
    trap::EngineSettings s;
    s.physics.layerNames[9] = "Ground";
    s.physics.layerNames[10] = "Player";
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    trap::Engine engine(mapFuzzSettings());
    trap::installGame(engine);
    const std::string text(reinterpret_cast<const char*>(data), size);
    trap::SceneBuild build =
        trap::loadSceneText(engine, "fuzz/corpus/campaign_dir", "scenes/scene.tmj", text, nullptr, "Fuzz", 0);
    if (build.scene) {
        engine.setScene(std::move(build.scene));
        for (int i = 0; i < 3; ++i) engine.frame(1.0f / 60.0f);
        (void)trap::dumpState(engine).dump();
    }
    return 0;
}
