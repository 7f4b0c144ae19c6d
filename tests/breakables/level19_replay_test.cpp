// Headless replays of level 19, crumbling ground: the walkthrough to level 20, the floor that
// gives way after its post (with the cracked wall still broken after the restart), and the
// continue point before the quick tiles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/level_replay.h"
#include "support/tolerance.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// Replays input scripts and compares what the player did with which pieces of ground and wall were
// still standing. The first test keeps the state last seen in the level, while the second keeps
// one entry per frame, so that the wall can be compared before the death and after the restart.
// The two death tests rely on helpers that set the frame of death, which then serves as an index
// into the frames. The last test repeats the walkthrough 30 times.
std::string script(const std::string& name) { return TRAP_SOURCE_DIR "/tests/breakables/replays/" + name; }

// A missing object counts as not active, so a caller gets false both for a piece switched off and
// for one that is not in the scene.
bool activeIn(Engine& e, const char* id) {
    SceneObject* o = e.scene().findById(id);
    return o != nullptr && o->activeSelf();
}

TEST(Level19Replay, WalkthroughRunsTheTilesBreaksTheWallJumpsTheGivingFloorAndLoadsLevel20) {
    int tilesGone = 0;
    bool wallGone = false;
    bool floorGone = false;
    const Replay r = playReplay({.scene = "Level19",
                                 .script = script("level19_walkthrough.json"),
                                 .frames = 520,
                                 .look = [&](Engine& e, int) {
                                     if (e.sceneName() != "Level19") return;
                                     // Counted afresh each frame; adding straight to tilesGone
                                     // would count a fallen tile again in every later frame.
                                     int gone = 0;
                                     for (const char* id : {"tile1", "tile2", "tile3", "tile4", "tile5"})
                                         gone += activeIn(e, id) ? 0 : 1;
                                     tilesGone = gone;
                                     wallGone = !activeIn(e, "cracked_wall");
                                     floorGone = !activeIn(e, "giving_floor");
                                 }});
    ASSERT_EQ(r.result.exitCode, 0) << messagesOf(r.result);
    EXPECT_EQ(r.result.scenesVisited, (std::vector<std::string>{"Level19", "Level20"}));
    const int left = r.firstOutside("Level19");
    ASSERT_GT(left, 400);
    for (int k = 0; k < left; ++k) ASSERT_TRUE(r.frames[k].alive && !r.frames[k].gameOver) << "frame " << k;
    EXPECT_EQ(tilesGone, 5) << "every tile crumbled behind the player";
    EXPECT_TRUE(wallGone);
    EXPECT_TRUE(floorGone) << "the floor gave way under the jump";
    const int saved = r.firstSaved();
    // The result of firstSaved can be used as an index only once it is known to be positive.
    ASSERT_GT(saved, 0);
    EXPECT_NEAR(r.frames[saved].player.x, 27.0f, 1.0f);
    EXPECT_EQ(r.result.dump["store"]["isDestory"], 1);
}

TEST(Level19Replay, TheGivingFloorDropsAPlayerWhoDoesNotJumpAndTheWallStaysBrokenOnTheRestart) {
    // The callback has no scene check, so entries go on through the restart and their index stays
    // equal to the frame number.
    std::vector<bool> wallUp;  // per frame
    const Replay r =
        playReplay({.scene = "Level19",
                    .script = script("level19_floor.json"),
                    .frames = 480,
                    .look = [&](Engine& e, int) { wallUp.push_back(activeIn(e, "cracked_wall")); }});
    int death = -1;
    ASSERT_NO_FATAL_FAILURE(expectDeathAndRestart(r, "Level19", death));
    EXPECT_NEAR(r.frames[death].player.x, 25.0f, 1.5f) << "fell where the floor was";
    EXPECT_LT(r.frames[death].player.y, -6.0f);
    expectMenuOneSecondAfter(r, "Level19", death);
    const int restart = r.firstReload();
    ASSERT_GT(restart, death);
    EXPECT_NEAR(r.frames[restart + 1].player.x, -8.0f, 0.01f);
    EXPECT_TRUE(r.frames[restart + 1].alive);
    EXPECT_TRUE(wallUp.front());
    // The frame after the reload shows the new copy of the level, in which the wall is already
    // down; in the first frame of the replay it was up.
    EXPECT_FALSE(wallUp[static_cast<std::size_t>(restart + 1)]) << "remembered as broken";
}

TEST(Level19Replay, StoppingOnAQuickTileAfterTheContinuePointResumesThere) {
    const Replay r =
        playReplay({.scene = "Level19", .script = script("level19_continue.json"), .frames = 600});
    int death = -1;
    ASSERT_NO_FATAL_FAILURE(expectDeathPastContinuePoint(r, "Level19", death));
    EXPECT_NEAR(r.frames[death].player.x, 29.7f, 1.0f) << "on the first quick tile";
    // Resuming at 28 rather than at the level's start at -8 proves that the continue point was
    // used.
    ASSERT_NO_FATAL_FAILURE(expectResumedAt(r, "Level19", death, 28.0f, 0.01f));
}

TEST(Level19Replay, WalkthroughWinsWithEveryInputMovedByUpToThreeFrames) {
    const ToleranceResult t = measureTolerance({.scene = "Level19",
                                                .script = script("level19_walkthrough.json"),
                                                .frames = 520,
                                                .tries = 30,
                                                .seed = 19});
    // At least 27 of the 30 tries must win.
    EXPECT_GE(t.winRate(), 0.9) << describeLosses(t);
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
