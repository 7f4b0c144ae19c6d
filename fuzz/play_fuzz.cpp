// Plays the demo campaign with random input: nothing a player can do may crash the game. The first
// byte picks the scene; then every frame takes two bytes, the keys held (A, D, Space, J, R, O,
// Left, Right) and the pointer (held or not, and where on the screen), for a few dozen frames.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game.h"
#include "platform/dump.h"
#include "platform/input.h"
#include "platform/loader.h"

namespace {

constexpr int kFrames = 48;
constexpr trap::Key kKeys[8] = {trap::Key::A, trap::Key::D, trap::Key::Space, trap::Key::J,
                                trap::Key::R, trap::Key::O, trap::Key::Left,  trap::Key::Right};

// Read once: the fuzzer runs from the repository root.
const trap::Campaign& demo() {
    static const trap::CampaignLoad load = trap::loadCampaign("levels");
    return load.campaign;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const trap::Campaign& campaign = demo();
    if (size == 0 || campaign.scenes.empty()) return 0;
    trap::Engine engine(campaign.settings);
    trap::installGame(engine);
    engine.setSceneList(campaign.scenes);
    if (!engine.loadSceneNow(static_cast<int>(data[0] % campaign.scenes.size())).empty()) return 0;
    std::size_t at = 1;
    auto next = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
    trap::Input& input = engine.input();
    for (int frame = 0; frame < kFrames; ++frame) {
        const std::uint8_t keys = next();
        const std::uint8_t pointer = next();
        for (int k = 0; k < 8; ++k) input.setKey(kKeys[k], ((keys >> k) & 1u) != 0);
        const trap::Vec2 screen = engine.screenSize();
        input.setPointer({screen.x * static_cast<float>(pointer & 0x0fu) / 15.0f,
                          screen.y * static_cast<float>((pointer >> 4) & 0x07u) / 7.0f});
        input.setPointerButton((pointer & 0x80u) != 0);
        engine.frame(1.0f / 60.0f);
    }
    (void)trap::dumpState(engine).dump();
    return 0;
}
