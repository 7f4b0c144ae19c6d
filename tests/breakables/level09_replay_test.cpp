// Headless replays of level 9: the walkthrough (grow, break the bridge from the ledge, jump the
// slime that runs against you onto the boards that only creak, shrink for the low corridor) and
// the death at that slime.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/level_replay.h"
#include "support/tolerance.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// Plays input scripts through the engine and judges the frames that come back. Where a test needs
// object state beyond those frames, a look callback runs during the replay and keeps what it saw
// in local variables, which are checked after playReplay has returned. The exit code is checked
// before them, and a frame index found in this way is asserted to be valid before it is used. The
// last test repeats the walkthrough with varied timing.
std::string script(const std::string& name) { return TRAP_SOURCE_DIR "/tests/breakables/replays/" + name; }

TEST(Level09Replay, WalkthroughGrowsBreaksTheBridgeAndShrinksForTheCorridor) {
    // Minus one stands for not seen yet; the callback fills each of these three once, at the first
    // frame that qualifies.
    int grown = -1;
    int bridgeGone = -1;
    int shrunk = -1;
    int bridgeCracks = 0;
    int plankCracks = 0;
    bool plankHeld = true;
    bool followerRanAgainst = true;
    bool followerMoved = false;
    Vec3 bigScale{};
    const Replay r =
        playReplay({.scene = "Level9",
                    .script = script("level09_walkthrough.json"),
                    .frames = 460,
                    .look = [&](Engine& e, int frame) {
                        // After the exit the callback would meet Level10, where these ids need not
                        // exist; returning keeps the last values seen in Level9.
                        if (e.sceneName() != "Level9") return;
                        Scene& s = e.scene();
                        SceneObject* player = s.findById("player");
                        const bool big = player->get<Player>()->isBig;
                        if (big && grown < 0) {
                            grown = frame;
                            bigScale = player->transform().localScale();
                        }
                        // The player starts small, so being small counts as shrunk only after
                        // growth has been seen.
                        if (!big && grown >= 0 && shrunk < 0) shrunk = frame;
                        if (!s.findById("bridge_body")->activeSelf() && bridgeGone < 0) bridgeGone = frame;
                        // The counts are overwritten each frame, so the totals at the last Level9
                        // frame remain. An inactive bridge is still found by its id.
                        bridgeCracks = s.findById("bridge_body")->get<Animator>()->triggerCount("Brake");
                        plankCracks = s.findById("plank_body")->get<Animator>()->triggerCount("Brake");
                        plankHeld = plankHeld && s.findById("plank_body")->activeSelf();
                        SceneObject* follower = s.findById("follower");
                        const float own = follower->get<Body>()->velocity().x;
                        const float theirs = player->get<Body>()->velocity().x;
                        // Frames in which the slime stands still are left out. In the others its
                        // speed must be the exact negative, such as -5 against 5.
                        if (own != 0.0f) {
                            followerMoved = true;
                            followerRanAgainst = followerRanAgainst && own == -theirs;
                        }
                    }});
    ASSERT_EQ(r.result.exitCode, 0) << messagesOf(r.result);
    EXPECT_EQ(r.result.scenesVisited, (std::vector<std::string>{"Level9", "Level10"}));
    const int left = r.firstOutside("Level9");
    ASSERT_GT(left, 0);
    for (int k = 0; k < left; ++k) ASSERT_TRUE(r.frames[k].alive && !r.frames[k].gameOver) << "frame " << k;
    ASSERT_GT(grown, 0);
    EXPECT_NEAR(r.frames[grown].player.x, -5.0f, 1.0f) << "grown at the first pickup";
    EXPECT_EQ(bigScale, (Vec3{2.0f, 2.0f, 2.0f}));
    ASSERT_GT(bridgeGone, grown);
    EXPECT_EQ(bridgeCracks, 0) << "a drop from the ledge is a hard landing: removed at once";
    EXPECT_EQ(soundsPlayed(r.result.dump, "bridge", "brige"), 1);
    EXPECT_EQ(plankCracks, 1) << "the landing after the jump over the slime is a moderate one";
    EXPECT_TRUE(plankHeld);
    EXPECT_EQ(soundsPlayed(r.result.dump, "plank", "brige"), 1);
    EXPECT_TRUE(followerMoved);
    EXPECT_TRUE(followerRanAgainst);
    // Since bridgeGone is already known to be positive, this also rules out the -1 of a player who
    // never shrank, before shrunk is used as an index.
    ASSERT_GT(shrunk, bridgeGone);
    EXPECT_NEAR(r.frames[shrunk].player.x, 27.0f, 1.0f);
    // The frame at left is already outside the level, so the one before it shows where the player
    // went out.
    EXPECT_LT(r.frames[left - 1].player.y, -4.5f) << "left through the low corridor";
}

TEST(Level09Replay, TheGrownPlayerDoesNotFitInTheLowTunnel) {
    const Replay r = playReplay({.scene = "Level9", .script = script("level09_tunnel.json"), .frames = 180});
    ASSERT_EQ(r.result.exitCode, 0) << messagesOf(r.result);
    const ReplayFrame& last = r.frames.back();
    EXPECT_TRUE(last.alive);
    EXPECT_NEAR(last.player.x, -0.7f, 0.1f) << "stopped at the tunnel's mouth, its half width short of it";
    EXPECT_NEAR(last.player.y, 0.9f, 0.05f) << "standing on the start ground, twice the size";
}

TEST(Level09Replay, RunningIntoTheSlimeBelowKillsAndRRestarts) {
    const Replay r =
        playReplay({.scene = "Level9", .script = script("level09_follower.json"), .frames = 430});
    int death = -1;
    // An ASSERT inside the helper ends only the helper; the wrapper ends the test as well, before
    // death is used as an index.
    ASSERT_NO_FATAL_FAILURE(expectDeathAndRestart(r, "Level9", death));
    EXPECT_LT(r.frames[death].player.y, -4.0f) << "on the lower floor";
    EXPECT_NEAR(r.frames[death].player.x, 16.0f, 1.5f)
        << "met the slime halfway: it came at the player's speed";
    expectMenuOneSecondAfter(r, "Level9", death);
    EXPECT_EQ(r.firstReload(), 400);
    EXPECT_NEAR(r.frames[401].player.x, -8.0f, 0.01f);
}

TEST(Level09Replay, WalkthroughWinsWithHumanTiming) {
    const ToleranceResult t = measureTolerance({.scene = "Level9",
                                                .script = script("level09_walkthrough.json"),
                                                .frames = 460,
                                                .tries = 40,
                                                .seed = 9});
    // With 40 tries a rate of 0.9 means at least 36 wins.
    EXPECT_GE(t.winRate(), 0.9) << describeLosses(t);
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
