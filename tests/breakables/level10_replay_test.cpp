// Headless replays of level 10: the walkthrough (down the step onto the glass, bump the loose
// block, up through the hole to the exit) and the glass that a jump from the start shatters.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/level_replay.h"
#include "support/tolerance.h"

namespace trap::test {
namespace {

std::string script(const std::string& name) { return TRAP_SOURCE_DIR "/tests/breakables/replays/" + name; }

TEST(Level10Replay, WalkthroughKeepsTheGlassAndBumpsTheLooseBlock) {
    int bumped = -1;
    bool glassHeld = true;
    float lowest = 0.0f;
    const Replay r = playReplay({.scene = "Level10",
                                 .script = script("level10_walkthrough.json"),
                                 .frames = 300,
                                 .look = [&](Engine& e, int frame) {
                                     if (e.sceneName() != "Level10") return;
                                     Scene& s = e.scene();
                                     glassHeld = glassHeld && s.findById("glass")->activeSelf();
                                     if (!s.findById("loose_block")->activeSelf() && bumped < 0) bumped = frame;
                                     lowest = std::min(lowest, s.findById("player")->transform().position().y);
                                 }});
    ASSERT_EQ(r.result.exitCode, 0) << messagesOf(r.result);
    EXPECT_EQ(r.result.scenesVisited, (std::vector<std::string>{"Level10", "Level11"}));
    const int left = r.firstOutside("Level10");
    ASSERT_GT(left, 0);
    for (int k = 0; k < left; ++k) ASSERT_TRUE(r.frames[k].alive && !r.frames[k].gameOver) << "frame " << k;
    EXPECT_TRUE(glassHeld) << "the step keeps every landing on the glass soft";
    EXPECT_NEAR(lowest, -2.5f, 0.05f) << "stood on the glass";
    ASSERT_GT(bumped, 200);
    EXPECT_LE(bumped, 203) << "gone at the first bump from below";
    EXPECT_NEAR(r.frames[bumped].player.x, 11.2f, 0.3f);
    EXPECT_GT(r.frames[left - 1].player.y, -1.6f) << "left from the room above the glass";
}

TEST(Level10Replay, JumpingDownOntoTheGlassShattersItAndRRestarts) {
    int shattered = -1;
    const Replay r = playReplay({.scene = "Level10",
                                 .script = script("level10_glass.json"),
                                 .frames = 280,
                                 .look = [&shattered](Engine& e, int frame) {
                                     if (shattered < 0 && !e.scene().findById("glass")->activeSelf())
                                         shattered = frame;
                                 }});
    ASSERT_EQ(r.result.exitCode, 0) << messagesOf(r.result);
    EXPECT_EQ(r.result.scenesVisited, (std::vector<std::string>{"Level10", "Level10"}));
    ASSERT_GT(shattered, 0);
    const int death = r.firstDeath();
    ASSERT_GT(death, shattered);
    EXPECT_LT(r.frames[death].player.y, -8.0f) << "fell through into the pit";
    EXPECT_GT(r.frames[shattered].player.y, -3.0f) << "broke it on landing, above the glass";
    EXPECT_NEAR(r.firstMenu() - death, 60, 2);
    EXPECT_EQ(r.firstReload(), 260);
    EXPECT_NEAR(r.frames[261].player.x, -8.0f, 0.01f);
}

TEST(Level10Replay, WalkthroughWinsWithHumanTiming) {
    const ToleranceResult t = measureTolerance(
        {.scene = "Level10", .script = script("level10_walkthrough.json"), .frames = 300, .tries = 40, .seed = 10});
    EXPECT_GE(t.winRate(), 0.9) << describeLosses(t);
}

}  // namespace
}  // namespace trap::test
