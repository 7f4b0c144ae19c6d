// Fuzzes input scripts: parsing, then feeding the parsed events into an engine with an empty scene.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/input_script.h"
#include "platform/scene.h"

// Text that does not parse ends the run at once; a parsed script is played on a fresh engine, its
// input fed ahead of each frame.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<trap::LoadProblem> problems;
    std::optional<trap::InputScript> script = trap::parseInputScript(text, "script.json", problems);
    if (!script) return 0;
    trap::Engine engine;
    auto scene = std::make_unique<trap::Scene>(engine, "Fuzz", 0);
    // Added before the move below, which leaves `scene` unusable here.
    scene->create("button").setId("b");
    engine.setScene(std::move(scene));
    trap::ScriptPlayer player(std::move(*script));
    // Frames 0 to 7 at most, however large the frame numbers in the script.
    for (long long frame = 0; frame < 8; ++frame) {
        // A true result stops before this frame is run.
        if (player.feed(engine, frame)) break;
        engine.frame(1.0f / 60.0f);
    }
    return 0;
}
