// Headless replays of level 5: the walkthrough with the key fetched from behind the start, the
// four coins that open the gold gate, the first note piece and the door; and the pit's death
// with the restart.
#include <gtest/gtest.h>

#include <string>

#include "progress/collectibles.h"
#include "support/level_replay.h"
#include "support/tolerance.h"
#include "triggers/relays.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// Built from the source directory, so the scripts are found whatever directory the tests are run
// from.
std::string script(const std::string& name) { return TRAP_SOURCE_DIR "/tests/progress/replays/" + name; }

// What the look callback noticed during a replay. The frame fields start at -1, which means "never
// seen", so a test must rule that out before using one as an index into the frames.
struct Level5Seen {
    int gateGone = -1;  // first frame without the gold gate
    int doorGone = -1;
    int keyTaken = -1;
    int coinsAtGate = 0;  // coins counted when the gate went
};

// Plays a script on level 5 and fills seen as it goes. Each frame field is written only while it
// is negative, so it keeps the first frame of its event even if the level is restarted later.
Replay walk(Level5Seen& seen, const std::string& name, int frames) {
    return playReplay(
        {.scene = "Level5", .script = script(name), .frames = frames, .look = [&seen](Engine& e, int k) {
             // The ids below belong to level 5 and their results are dereferenced at once, so the
             // callback must stop as soon as the replay has moved on to another scene.
             if (e.sceneName() != "Level5") return;
             Scene& s = e.scene();
             if (seen.keyTaken < 0 && s.findById("key")->get<progress::Key>()->GetKey) seen.keyTaken = k;
             if (seen.gateGone < 0 && !s.findById("coin_gate")->activeSelf()) {
                 seen.gateGone = k;
                 // Read on the very frame the gate is found gone, so coins taken later cannot
                 // raise the count.
                 seen.coinsAtGate = s.findById("player")->get<NumberTrigger>()->Number;
             }
             if (seen.doorGone < 0 && !s.findById("door")->activeSelf()) seen.doorGone = k;
         }});
}

TEST(Level05Replay, WalkthroughFetchesTheKeyOpensTheGateAndTheDoorAndLoadsLevel6) {
    Level5Seen seen;
    const Replay r = walk(seen, "level05_walkthrough.json", 640);
    ASSERT_EQ(r.result.exitCode, 0) << messagesOf(r.result);
    EXPECT_EQ(r.result.scenesVisited, (std::vector<std::string>{"Level5", "Level6"}));
    const int left = r.firstOutside("Level5");
    ASSERT_GT(left, 0);
    // Checks the frames up to the exit one by one, because a death followed by a restart could
    // still end in level 6.
    for (int k = 0; k < left; ++k) ASSERT_TRUE(r.frames[k].alive && !r.frames[k].gameOver) << "frame " << k;

    ASSERT_GE(seen.keyTaken, 0);
    // The level starts the player near x = -7, so a key taken left of -9 means walking away from
    // the exit first.
    EXPECT_LT(r.frames[seen.keyTaken].player.x, -9.0f) << "behind the start";
    ASSERT_GT(seen.gateGone, seen.keyTaken);
    EXPECT_EQ(seen.coinsAtGate, 4);
    EXPECT_LT(r.frames[seen.gateGone].player.x, 21.0f) << "the fourth coin, over the pit, opened it";
    ASSERT_GT(seen.doorGone, seen.gateGone);
    EXPECT_NEAR(r.frames[seen.doorGone].player.x, 29.6f, 0.5f) << "opened at the bump";

    const auto& dump = r.result.dump;
    EXPECT_EQ(dump["store"]["Note1"], 1);
    // Level 5 gives one of the three pieces, so "AllNotes" must be absent from the store, not
    // merely 0.
    EXPECT_FALSE(dump["store"].contains("AllNotes"));
}

TEST(Level05Replay, SoundsOfTheCoinsTheKeyAndTheDoor) {
    Level5Seen seen;
    // The first run only measures on which frame the level is left. The second plays the same
    // script for exactly that many frames, which relies on a replay running the same way each
    // time.
    const int left = walk(seen, "level05_walkthrough.json", 640).firstOutside("Level5");
    ASSERT_GT(left, 0);
    // Stopped on the frame before the exit, so the dump is still of level 5.
    const Replay r = walk(seen, "level05_walkthrough.json", left);
    ASSERT_EQ(r.result.exitCode, 0) << messagesOf(r.result);
    ASSERT_EQ(r.result.scenesVisited, (std::vector<std::string>{"Level5"}));
    const auto& dump = r.result.dump;
    EXPECT_EQ(soundsPlayed(dump, "sfx", "coin"), 4);
    EXPECT_EQ(soundsPlayed(dump, "key", "pickup"), 1);
    EXPECT_EQ(soundsPlayed(dump, "sfx", "door"), 1);
}

TEST(Level05Replay, ThePitEndsTheGameAndRRestartsTheLevel) {
    Level5Seen seen;
    const Replay r = walk(seen, "level05_pit.json", 470);
    int death = -1;
    // A fatal failure inside the helper ends only the helper. The wrapper ends this test too,
    // since death could otherwise still be -1 when it is used as an index below.
    ASSERT_NO_FATAL_FAILURE(expectDeathAndRestart(r, "Level5", death));
    EXPECT_LT(r.frames[death].player.y, -6.0f) << "fell into the pit";
    EXPECT_GT(r.frames[death].player.x, 17.0f);
    EXPECT_EQ(seen.gateGone, -1) << "three coins leave the gate shut";
    expectMenuOneSecondAfter(r, "Level5", death);
    const int restart = r.firstReload();
    EXPECT_EQ(restart, 440);
    EXPECT_NEAR(r.frames[restart + 1].player.x, -7.0f, 0.2f) << "back at the start";
    EXPECT_TRUE(r.frames[restart + 1].alive);
}

// The fixed seed makes the same 40 shifted runs come up each time. A rate of 0.9 means at least 36
// of them must win.
TEST(Level05Replay, WalkthroughWinsWithEveryInputMovedByUpToThreeFrames) {
    const ToleranceResult t = measureTolerance({.scene = "Level5",
                                                .script = script("level05_walkthrough.json"),
                                                .frames = 640,
                                                .tries = 40,
                                                .seed = 5});
    EXPECT_GE(t.winRate(), 0.9) << describeLosses(t);
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
