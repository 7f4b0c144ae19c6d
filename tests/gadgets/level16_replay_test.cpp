// Headless replays of level 16, springs and belts: the walkthrough to level 17, the second
// spring throwing the player into the ceiling spikes, and a slime brought by the belt after the
// continue point.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/level_replay.h"
#include "support/tolerance.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// Plays level 16 by script and checks how far the springs and the belt carry things. The
// walkthrough's look callback collects extremes and last states in a Level16Pieces, which are
// judged after the run together with the frame record and the scenes visited. Two further scripts
// end in a death, one returning to the start and the other to the continue point, and both need
// the death frame from a helper before they can look at the place. The last test repeats the
// walkthrough with shifted inputs.
std::string script(const std::string& name) { return TRAP_SOURCE_DIR "/tests/gadgets/replays/" + name; }

// The heights, the slime's x and slimesShown gather over the whole stay in the level, while
// pickupTaken and jumpForce are overwritten and end with the last frame there.
struct Level16Pieces {
    float highest = 0.0f;  // the player's highest y
    float highestOverTheLedge = 0.0f;
    bool slimesShown = false;
    // Starts to the right of the action so that the first position read becomes the minimum.
    float slimeLowestX = 100.0f;
    bool pickupTaken = false;
    float jumpForce = 0.0f;
};

TEST(Level16Replay, WalkthroughRidesTheSpringJumpsTheBeltSlimesAndTheExitLoadsLevel17) {
    Level16Pieces seen;
    const Replay r =
        playReplay({.scene = "Level16",
                    .script = script("level16_walkthrough.json"),
                    .frames = 700,
                    .look = [&seen](Engine& e, int) {
                        // Keeps the values from the last frame in level 16 once the exit has
                        // loaded the next scene.
                        if (e.sceneName() != "Level16") return;
                        Scene& s = e.scene();
                        const Vec3 p = s.findById("player")->transform().position();
                        seen.highest = std::max(seen.highest, p.y);
                        // Heights count here between x -2 and 6, with both ends left out. This
                        // keeps a high point reached elsewhere from standing in for the jump over
                        // the ledge.
                        if (p.x > -2.0f && p.x < 6.0f)
                            seen.highestOverTheLedge = std::max(seen.highestOverTheLedge, p.y);
                        // One active frame is enough, even if the slimes are switched off again
                        // later.
                        seen.slimesShown = seen.slimesShown || s.findById("belt_slimes")->activeSelf();
                        seen.slimeLowestX =
                            std::min(seen.slimeLowestX, s.findById("slime_near")->transform().position().x);
                        seen.pickupTaken = !s.findById("pickup")->activeSelf();
                        seen.jumpForce = s.findById("player")->get<Player>()->jumpForce;
                    }});
    ASSERT_EQ(r.result.exitCode, 0) << messagesOf(r.result);
    EXPECT_EQ(r.result.scenesVisited, (std::vector<std::string>{"Level16", "Level17"}));
    const int left = r.firstOutside("Level16");
    // Over 600 of the 700 frames must be spent in the level, which also gives the loop below a
    // valid bound.
    ASSERT_GT(left, 600);
    for (int k = 0; k < left; ++k) ASSERT_TRUE(r.frames[k].alive && !r.frames[k].gameOver) << "frame " << k;
    const int saved = r.firstSaved();
    ASSERT_GT(saved, 0);
    EXPECT_NEAR(r.frames[saved].player.x, 17.0f, 1.0f);
    EXPECT_GT(seen.highest, 5.0f) << "the first spring threw the player above the ledge";
    // Accepts 5.1 to 6.1, so a throw that is too strong fails as well as one that is too weak.
    EXPECT_NEAR(seen.highestOverTheLedge, 5.6f, 0.5f);
    EXPECT_TRUE(seen.slimesShown);
    // The save happens near x 17, so a slime below 20 has come most of the way back to that point.
    EXPECT_LT(seen.slimeLowestX, 20.0f) << "the belt carried the slime back past the player";
    EXPECT_TRUE(seen.pickupTaken);
    // An exact comparison works because 16 has an exact float value. It is the force in the last
    // frame of the level, after the pickup was taken.
    EXPECT_EQ(seen.jumpForce, 16.0f);
}

TEST(Level16Replay, TheSecondSpringThrowsIntoTheCeilingSpikesAndRRestarts) {
    const Replay r = playReplay({.scene = "Level16", .script = script("level16_spring.json"), .frames = 360});
    int death = -1;
    // Without the wrapper a failed search would let the test go on and index the frames with -1.
    ASSERT_NO_FATAL_FAILURE(expectDeathAndRestart(r, "Level16", death));
    EXPECT_NEAR(r.frames[death].player.x, 13.0f, 1.0f) << "over the second spring";
    EXPECT_GT(r.frames[death].player.y, 3.5f) << "up at the spikes";
    expectMenuOneSecondAfter(r, "Level16", death);
    const int restart = r.firstReload();
    // The reload frame is fixed by the script's timing, so moving an input there can mean changing
    // this number.
    EXPECT_EQ(restart, 320);
    EXPECT_NEAR(r.frames[restart + 1].player.x, -10.0f, 0.01f);
}

TEST(Level16Replay, ASlimeFromTheBeltKillsAndRResumesAtTheContinuePoint) {
    const Replay r = playReplay({.scene = "Level16", .script = script("level16_belt.json"), .frames = 520});
    int death = -1;
    ASSERT_NO_FATAL_FAILURE(expectDeathPastContinuePoint(r, "Level16", death));
    // The death has to lie well past the 17.5 checked next, so that resuming there is a clear jump
    // back and not the player standing still.
    EXPECT_GT(r.frames[death].player.x, 21.0f) << "on the belt";
    ASSERT_NO_FATAL_FAILURE(expectResumedAt(r, "Level16", death, 17.5f, 0.01f));
}

TEST(Level16Replay, WalkthroughWinsWithEveryInputMovedByUpToThreeFrames) {
    const ToleranceResult t = measureTolerance({.scene = "Level16",
                                                .script = script("level16_walkthrough.json"),
                                                .frames = 700,
                                                .tries = 30,
                                                .seed = 16});
    // At least 27 of the 30 tries must win.
    EXPECT_GE(t.winRate(), 0.9) << describeLosses(t);
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
