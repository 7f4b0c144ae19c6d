// Headless replays of level 23, keep running: the walkthrough that never stops, and the stop in
// the crusher's area that ends against the landed crusher and goes on from the continue point.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/level_replay.h"
#include "support/tolerance.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

std::string script(const std::string& name) { return TRAP_SOURCE_DIR "/tests/story/replays/" + name; }

TEST(Level23Replay, WalkthroughOutrunsTheBoulderAndTheCrusherAndLoadsLevel24) {
    const Replay r = playReplay({.scene = "Level23",
                                 .script = script("level23_walkthrough.json"),
                                 .frames = 420,
                                 .watch = {"boulder", "crusher"}});
    ASSERT_EQ(r.result.exitCode, 0) << messagesOf(r.result);
    EXPECT_EQ(r.result.scenesVisited, (std::vector<std::string>{"Level23", "Level24"}));
    const int left = r.firstOutside("Level23");
    for (int k = 0; k < left; ++k) ASSERT_TRUE(r.frames[k].alive && !r.frames[k].gameOver) << "frame " << k;
    // The boulder rolls level over the pit once the planks are gone, and the spike block stops it.
    const ReplayFrame& over = r.frames[left - 1];
    EXPECT_NEAR(over.watched.at("boulder").x, 5.9f, 0.2f);
    EXPECT_NEAR(over.watched.at("boulder").y, 0.6f, 0.05f);
    const int passed = r.first([](const ReplayFrame& f) { return f.player.x > 17.7f; });
    ASSERT_GT(passed, 0);
    EXPECT_GT(r.frames[passed].watched.at("crusher").y, 2.0f) << "the runner is under it before it lands";
    EXPECT_NEAR(over.watched.at("crusher").y, 0.7f, 0.1f) << "landed behind";
}

TEST(Level23Replay, StoppingUnderTheCrusherWalksIntoItAndTheContinueSceneGoesOn) {
    const Replay r = playReplay(
        {.scene = "Level23", .script = script("level23_crusher.json"), .frames = 700, .watch = {"crusher"}});
    ASSERT_EQ(r.result.exitCode, 0) << messagesOf(r.result);
    EXPECT_EQ(r.result.scenesVisited, (std::vector<std::string>{"Level23", "Level23b", "Level24"}));
    const int death = r.firstDeath();
    ASSERT_GT(death, 0);
    EXPECT_NEAR(r.frames[death].player.x, 16.1f, 0.3f) << "against the landed crusher";
    EXPECT_NEAR(r.frames[death].watched.at("crusher").y, 0.7f, 0.1f);
    const int resumed = r.firstIn("Level23b");
    ASSERT_GT(resumed, death);
    EXPECT_NEAR(r.frames[resumed].player.x, 10.5f, 0.2f);
}

TEST(Level23Tolerance, WalkthroughWinsWithEveryInputMovedByUpToThreeFrames) {
    const ToleranceResult t = measureTolerance({.scene = "Level23",
                                                .script = script("level23_walkthrough.json"),
                                                .frames = 420,
                                                .tries = 30,
                                                .seed = 23});
    EXPECT_GE(t.winRate(), 0.9) << describeLosses(t);
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
