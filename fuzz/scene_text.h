// What the scene fuzz targets share: load any bytes as a scene file of the fuzz campaign, and run
// a scene that loads for a few frames and dump it. Nothing may crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "game.h"
#include "platform/dump.h"
#include "platform/loader.h"

namespace trap::fuzz {

inline EngineSettings sceneFuzzSettings() {
    EngineSettings s;
    s.physics.layerNames[9] = "Ground";
    s.physics.layerNames[10] = "Player";
    return s;
}

inline void loadAndPlay(const std::uint8_t* data, std::size_t size, const std::string& file) {
    Engine engine(sceneFuzzSettings());
    installGame(engine);
    const std::string text(reinterpret_cast<const char*>(data), size);
    SceneBuild build = loadSceneText(engine, "fuzz/corpus/campaign_dir", file, text, nullptr, "Fuzz", 0);
    if (build.scene) {
        engine.setScene(std::move(build.scene));
        for (int i = 0; i < 3; ++i) engine.frame(1.0f / 60.0f);
        (void)dumpState(engine).dump();
    }
}

}  // namespace trap::fuzz
