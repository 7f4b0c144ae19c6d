// The window's particle bursts and shake are drawing only: replays of the demo levels played with
// the effects watching every frame dump exactly what they dump without them, and the effects saw
// the deaths, pickups, breaks and explosions of those runs.
#include <gtest/gtest.h>

#include <string>

#include "app/effects.h"
#include "support/level_replay.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

struct EffectsCase {
    const char* name;
    const char* scene;
    const char* script;  // under tests/
    int frames;
    int deaths;
    int minPickups;
    int minBreaks;
    int explosions;
};

// clang-format off
const EffectsCase kCases[] = {
    // the pit: one death
    {"level1_pit", "Level1", "player/replays/level01_pit.json", 300, 1, 0, 0, 0},
    // level 1 won: its coins are picked up on the way, the crate wall is broken
    {"level1_walkthrough", "Level1", "player/replays/level01_walkthrough.json", 660, 0, 3, 1, 0},
    // the charge struck: it blows up and takes the player with it
    {"level7_charge", "Level7", "triggers/replays/level07_charge.json", 500, 1, 0, 0, 1},
};
// clang-format on

void PrintTo(const EffectsCase& c, std::ostream* os) { *os << c.name; }

class EffectsReplay : public ::testing::TestWithParam<EffectsCase> {};

TEST_P(EffectsReplay, DumpsAreUnchangedAndTheBurstsMatchThePlay) {
    const EffectsCase& c = GetParam();
    ReplayRun run{.scene = c.scene,
                  .script = std::string(TRAP_SOURCE_DIR) + "/tests/" + c.script,
                  .frames = c.frames,
                  .dumpEvery = 30};
    const Replay plain = playReplay(run);

    Effects effects;
    int framesShaking = 0;
    std::size_t mostParticles = 0;
    int lastBurst = -1000;
    int lingering = 0;  // frames with particles more than a second after the last burst
    int burstsSoFar = 0;
    run.look = [&](Engine& e, int frame) {
        effects.observe(e, 1.0f / 60.0f);
        const Effects::Counts& n = effects.counts();
        if (const int bursts = n.deaths + n.pickups + n.breaks + n.explosions; bursts != burstsSoFar) {
            burstsSoFar = bursts;
            lastBurst = frame;
        }
        if (effects.shake() != Vec2{}) ++framesShaking;
        mostParticles = std::max(mostParticles, effects.particles().size());
        if (!effects.particles().empty() && frame - lastBurst > 60) ++lingering;
    };
    const Replay watched = playReplay(run);

    ASSERT_EQ(plain.result.exitCode, 0) << messagesOf(plain.result);
    ASSERT_EQ(watched.result.dumps.size(), plain.result.dumps.size());
    ASSERT_FALSE(plain.result.dumps.empty());
    for (std::size_t i = 0; i < plain.result.dumps.size(); ++i)
        EXPECT_EQ(watched.result.dumps[i], plain.result.dumps[i]) << "dump " << i;
    EXPECT_EQ(watched.result.dump, plain.result.dump);

    EXPECT_EQ(effects.counts().deaths, c.deaths);
    EXPECT_GE(effects.counts().pickups, c.minPickups);
    EXPECT_GE(effects.counts().breaks, c.minBreaks);
    EXPECT_EQ(effects.counts().explosions, c.explosions);
    // A death or an explosion shakes the view for a moment (a third of a second or more), and
    // nothing else does.
    if (c.deaths + c.explosions > 0) {
        EXPECT_GE(framesShaking, 20);
        EXPECT_LE(framesShaking, 60 * (c.deaths + c.explosions));
    } else {
        EXPECT_EQ(framesShaking, 0);
    }
    if (c.deaths + c.minPickups + c.minBreaks + c.explosions > 0) {
        EXPECT_GT(mostParticles, 0u);
    }
    EXPECT_EQ(lingering, 0) << "particles live a second at most";
}

INSTANTIATE_TEST_SUITE_P(Levels, EffectsReplay, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
