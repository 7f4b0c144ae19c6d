// Headless replays of level 15, held pieces: the walkthrough to level 16 (the lift and the heavy
// door dragged up and held with the pointer, the wall between them swiped away), the lift let go
// over the shaft, and the door let go overhead after the continue point.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "support/level_replay.h"
#include "support/tolerance.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// The macro has to expand to a string literal: it is joined to the folder literal at compile time,
// and only then is the name appended.
std::string script(const std::string& name) { return TRAP_SOURCE_DIR "/tests/drag/replays/" + name; }

// Filled in by recordPieces during a run and read after it. The starting values fail the checks
// below, so a replay that never records cannot pass: -10 is far under every expected height, and a
// scale of 1 is not the -1 of a turned wall.
struct Level15Pieces {
    float liftHighest = -10.0f;
    float doorHighest = -10.0f;
    float wallHighest = -10.0f;
    float wallScaleX = 1.0f;
};

// Records into `seen`, while Level15 is the scene, the highest the lift and the door have been, and (with
// `wall`) the highest the swipe wall has been and its last horizontal scale.
std::function<void(Engine&, int)> recordPieces(Level15Pieces& seen, bool wall) {
    // Holds a reference to the caller's pieces, so they must outlive the playReplay call that runs
    // this hook.
    return [&seen, wall](Engine& e, int) {
        // Once the exit has loaded Level16 these ids are no longer looked up, and the record keeps
        // what Level15 last gave. Each lookup is dereferenced at once, so the ids must exist in
        // Level15.
        if (e.sceneName() != "Level15") return;
        Scene& s = e.scene();
        seen.liftHighest = std::max(seen.liftHighest, s.findById("lift")->transform().position().y);
        seen.doorHighest = std::max(seen.doorHighest, s.findById("door")->transform().position().y);
        // Without `wall` the two wall fields keep their starting values, so a test that passes
        // false must not check them.
        if (!wall) return;
        SceneObject* w = s.findById("swipe_wall");
        seen.wallHighest = std::max(seen.wallHighest, w->transform().position().y);
        // Overwritten each frame instead of kept as a maximum, so what remains is the scale on the
        // last Level15 frame.
        seen.wallScaleX = w->transform().localScale().x;
    };
}

TEST(Level15Replay, WalkthroughHoldsTheLiftAndTheDoorAndTheExitLoadsLevel16) {
    Level15Pieces seen;
    const Replay r = playReplay({.scene = "Level15",
                                 .script = script("level15_walkthrough.json"),
                                 .frames = 330,
                                 .look = recordPieces(seen, true)});
    ASSERT_EQ(r.result.exitCode, 0) << messagesOf(r.result);
    EXPECT_EQ(r.result.scenesVisited, (std::vector<std::string>{"Level15", "Level16"}));
    // Bounds both loops over the frames below. Requiring more than 200 rules out an early exit and
    // a loop that checks nothing.
    const int left = r.firstOutside("Level15");
    ASSERT_GT(left, 200);
    EXPECT_EQ(seen.wallScaleX, -1.0f) << "the swipe turned the wall back";
    EXPECT_GT(seen.wallHighest, 4.0f) << "and its mover lifted it away";
    // The assert stops at the first frame with a dead player or a game over, since later frames
    // would only repeat the failure. The height loop at the end uses EXPECT and reports each low
    // frame.
    for (int k = 0; k < left; ++k) ASSERT_TRUE(r.frames[k].alive && !r.frames[k].gameOver) << "frame " << k;
    // Checked to be positive before it is used as an index into the frames.
    const int saved = r.firstSaved();
    ASSERT_GT(saved, 0);
    EXPECT_NEAR(r.frames[saved].player.x, -0.5f, 1.0f);
    // These are maxima over the whole stay in Level15, so a piece dragged too far fails as well as
    // one not lifted enough: the lift must peak between -0.28 and -0.24. A maximum does not show
    // that the lift stayed up, which is why the player's height is checked frame by frame below.
    EXPECT_NEAR(seen.liftHighest, -0.26f, 0.02f) << "the lift was held level with the floor";
    EXPECT_NEAR(seen.doorHighest, 4.9f, 0.02f) << "the door was held up";
    // The player never sank into the shaft: it walked the held lift at floor height.
    for (int k = 0; k < left; ++k) EXPECT_GT(r.frames[k].player.y, 0.3f) << "frame " << k;
}

TEST(Level15Replay, InTouchModeOneFingerHoldsWhileTheOtherWorksTheJoystick) {
    Level15Pieces seen;
    const Replay r = playReplay({.scene = "Level15",
                                 .script = script("level15_touch.json"),
                                 .frames = 330,
                                 .look = recordPieces(seen, false)});
    ASSERT_EQ(r.result.exitCode, 0) << messagesOf(r.result);
    EXPECT_EQ(r.result.scenesVisited, (std::vector<std::string>{"Level15", "Level16"}));
    const int left = r.firstOutside("Level15");
    for (int k = 0; k < left; ++k) ASSERT_TRUE(r.frames[k].alive) << "frame " << k;
    EXPECT_NEAR(seen.liftHighest, -0.26f, 0.02f) << "the joystick finger never moved the held lift";
    EXPECT_NEAR(seen.doorHighest, 4.9f, 0.02f) << "the door followed the second finger down";
    // The same script is played again with varied input. Over 20 tries, a rate of 0.9 leaves room
    // for two losses.
    const ToleranceResult t = measureTolerance({.scene = "Level15",
                                                .script = script("level15_touch.json"),
                                                .frames = 330,
                                                .tries = 20,
                                                .seed = 150});
    EXPECT_GE(t.winRate(), 0.9) << describeLosses(t);
}

TEST(Level15Replay, LettingGoOfTheLiftOverTheShaftKillsAndRRestarts) {
    const Replay r = playReplay(
        {.scene = "Level15", .script = script("level15_shaft.json"), .frames = 240, .watch = {"lift"}});
    int death = -1;
    // A fatal assertion inside the helper only leaves the helper. The wrapper ends this test too,
    // before `death`, still -1, could be used as an index.
    ASSERT_NO_FATAL_FAILURE(expectDeathAndRestart(r, "Level15", death, 78));
    // `at` throws for a name that was not recorded, so the piece has to be listed in `.watch`
    // above.
    EXPECT_FLOAT_EQ(r.frames[80].watched.at("lift").y, -3.75f) << "back at the bottom once let go";
    // Together the two bounds place the death between x = -5 and x = -1.5, and the height check
    // below puts it under the floor.
    EXPECT_GT(r.frames[death].player.x, -5.0f);
    EXPECT_LT(r.frames[death].player.x, -1.5f);
    EXPECT_LT(r.frames[death].player.y, -1.0f) << "down in the shaft";
    expectMenuOneSecondAfter(r, "Level15", death);
    // The run has to go on past the reload: with the restart at 200, frame 201 is read for the
    // starting position, well inside the 240 frames.
    const int restart = r.firstReload();
    EXPECT_EQ(restart, 200);
    EXPECT_NEAR(r.frames[restart + 1].player.x, -9.0f, 0.01f);
}

TEST(Level15Replay, TheDoorLetGoOverheadKillsAndResumesAtTheContinuePoint) {
    const Replay r = playReplay(
        {.scene = "Level15", .script = script("level15_door.json"), .frames = 360, .watch = {"door"}});
    int death = -1;
    ASSERT_NO_FATAL_FAILURE(expectDeathPastContinuePoint(r, "Level15", death, 232));
    // One unit of slack either way, 4.3 to 6.3, because the falling door may shove the player
    // aside before the death is recorded.
    EXPECT_NEAR(r.frames[death].player.x, 5.3f, 1.0f) << "under the door (or pushed out by it)";
    // That is 2.9 below the 4.9 at which the walkthrough holds the door.
    EXPECT_FLOAT_EQ(r.frames[death].watched.at("door").y, 2.0f);
    ASSERT_NO_FATAL_FAILURE(expectResumedAt(r, "Level15", death, 0.0f, 0.01f));
}

TEST(Level15Replay, WalkthroughWinsWithEveryInputMovedByUpToThreeFrames) {
    // Same script and length as the plain walkthrough, so a loss here comes from the shifted
    // input. With 30 tries, 27 have to win.
    const ToleranceResult t = measureTolerance({.scene = "Level15",
                                                .script = script("level15_walkthrough.json"),
                                                .frames = 330,
                                                .tries = 30,
                                                .seed = 15});
    EXPECT_GE(t.winRate(), 0.9) << describeLosses(t);
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
