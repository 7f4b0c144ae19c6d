// Headless replays of level 2: death on a hazard and the game-over road, the continue point, the
// crate that shields from the laser, and the exit.
#include <gtest/gtest.h>

#include <string>

#include "support/level_replay.h"
#include "support/tolerance.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// TRAP_SOURCE_DIR must be a string literal, because it is joined to the path by adjacency before
// `name` is appended.
std::string script(const std::string& name) { return TRAP_SOURCE_DIR "/tests/hazards/replays/" + name; }

// The result refers into `dump`, so it is valid only while the dump lives; callers pass the one
// held by their local Replay.
const nlohmann::json& objectIn(const nlohmann::json& dump, const std::string& id) {
    for (const auto& o : dump["objects"])
        if (o["id"] == id) return o;
    // Throwing fails the test with the id in the message, where indexing a missing entry would say
    // nothing useful.
    throw std::logic_error("no object " + id + " in the dump");
}

TEST(Level02Replay, WalkthroughPassesEveryHazardAndTheExitLoadsLevel3) {
    const Replay r = playReplay(
        {.scene = "Level2", .script = script("level02_walkthrough.json"), .frames = 520, .watch = {"crate"}});
    ASSERT_EQ(r.result.exitCode, 0) << messagesOf(r.result);
    EXPECT_EQ(r.result.scenesVisited, (std::vector<std::string>{"Level2", "Level3"}));

    // Frames 0 to left - 1 belong to Level2. The lower bound also keeps the loop below from
    // passing over an empty range.
    const int left = r.firstOutside("Level2");
    ASSERT_GT(left, 400);
    for (int k = 0; k < left; ++k) ASSERT_TRUE(r.frames[k].alive && !r.frames[k].gameOver) << "frame " << k;
    const int saved = r.firstSaved();
    ASSERT_GT(saved, 0);
    EXPECT_NEAR(r.frames[saved].player.x, 17.0f, 1.0f);

    // On the ledge under the beam the crate always stood between the player and the laser.
    int shielded = 0;
    // The position test picks the frames on the ledge: x beyond 22 and y strictly between 2.0 and
    // 3.6. In each of them the crate must be further right than the player.
    for (int k = 0; k < left; ++k) {
        const ReplayFrame& f = r.frames[k];
        if (f.player.x > 22.0f && f.player.y > 2.0f && f.player.y < 3.6f) {
            ASSERT_GT(f.watched.at("crate").x, f.player.x) << "frame " << k;
            ++shielded;
        }
    }
    // A route that missed the ledge would satisfy the loop without checking anything, so about
    // half a second there is required, at 60 frames a second.
    EXPECT_GT(shielded, 30);
    EXPECT_EQ(r.result.dump["store"]["Land1"], 1);
}

TEST(Level02Replay, WalkthroughWinsNineTriesInTenWithEveryInputUpTo3FramesOff) {
    const ToleranceResult t = measureTolerance({.scene = "Level2",
                                                .script = script("level02_walkthrough.json"),
                                                .frames = 520,
                                                .tries = 30,
                                                .seed = 2});
    // A rate of 0.9 over 30 tries means at least 27 wins, so a fourth loss fails the test. The
    // unperturbed run is checked apart, to tell a broken script from one whose timing is too
    // tight.
    ASSERT_EQ(t.exitCode, 0) << describeLosses(t);
    EXPECT_TRUE(t.unperturbedWins);
    EXPECT_GE(t.winRate(), 0.9) << describeLosses(t);
}

TEST(Level02Replay, WalkthroughWinsAt30And144FramesASecond) {
    // The frame count is scaled to keep the run at 520 / 60, about 8.67 s: near 260 frames at 30 a
    // second and near 1248 at 144.
    for (const float dt : {1.0f / 30.0f, 1.0f / 144.0f}) {
        const Replay r = playReplay({.scene = "Level2",
                                     .script = script("level02_walkthrough.json"),
                                     .frames = static_cast<int>(520 / 60.0f / dt),
                                     .dt = dt});
        ASSERT_EQ(r.result.exitCode, 0) << messagesOf(r.result);
        EXPECT_EQ(r.result.scenesVisited, (std::vector<std::string>{"Level2", "Level3"}))
            << "at " << dt << " s a frame";
    }
}

TEST(Level02Replay, SpikeDeathShowsTheMenuOneSecondLaterAndRRestarts) {
    const Replay r = playReplay({.scene = "Level2", .script = script("level02_spikes.json"), .frames = 200});
    int death = -1;
    // A fatal failure inside a helper only leaves that helper. The wrapper ends the test as well,
    // so `death` is not used as an index while it is still -1.
    ASSERT_NO_FATAL_FAILURE(expectDeathAndRestart(r, "Level2", death));

    EXPECT_NEAR(r.frames[death].player.x, -4.0f, 1.2f);  // at the spikes
    // The player's own flag is read one frame after the death, by which time it must have cleared.
    EXPECT_FALSE(r.frames[death + 1].alive);
    const int menu = r.firstMenu();
    ASSERT_GT(menu, death);
    expectMenuOneSecondAfter(r, "Level2", death);
    // Time stops in the same frame that the menu appears: the scale is 1 up to menu - 1, then 0
    // from `menu` to 129, the last frame before R.
    for (int k = death; k < menu; ++k) EXPECT_EQ(r.frames[k].timeScale, 1.0f) << "frame " << k;
    for (int k = menu; k < 130; ++k) EXPECT_EQ(r.frames[k].timeScale, 0.0f) << "frame " << k;

    // R, held from frame 130, loads the scene again at the end of that frame; the new scene is
    // created at the start of the next one.
    const int restart = r.firstReload();
    EXPECT_EQ(restart, 130);
    const ReplayFrame& again = r.frames[restart + 1];
    EXPECT_TRUE(again.alive);
    EXPECT_FALSE(again.gameOver);
    EXPECT_EQ(again.timeScale, 1.0f);
    EXPECT_NEAR(again.player.x, -8.0f, 0.01f);
    EXPECT_FALSE(again.menu);

    // The death road: the music stopped and the death sound played, each once.
    const auto& dump = r.result.dump;
    int stops = 0;
    // An event with `play` false is a stop. Matching object and source leaves out stops of other
    // sounds.
    for (const auto& e : dump["soundEvents"])
        if (e["object"] == "game_controller" && e["source"] == "bgm" && e["play"] == false) ++stops;
    EXPECT_GE(stops, 1);
    EXPECT_EQ(soundsPlayed(dump, "player", "death"), 1);
}

TEST(Level02Replay, DeathAfterTheContinuePointResumesInTheSecondScene) {
    const Replay r =
        playReplay({.scene = "Level2", .script = script("level02_continue.json"), .frames = 430});
    int death = -1;
    ASSERT_NO_FATAL_FAILURE(expectDeathPastContinuePoint(r, "Level2", death));

    EXPECT_NEAR(r.frames[death].player.x, 20.2f, 0.5f) << "fell back into the updraft";
    EXPECT_LT(r.frames[death].player.y, 2.4f) << "the body's lower half is back inside it";
    // Comparing with a frame 20 earlier tells a fall into the updraft from a rise through it.
    EXPECT_GT(r.frames[death - 20].player.y, r.frames[death].player.y) << "falling";

    int resumed = -1;
    // The helper reports the frame of the resume in `resumed`; as with a restart, the new scene is
    // first seen one frame later.
    ASSERT_NO_FATAL_FAILURE(expectResumedAt(r, "Level2", death, 17.5f, 0.01f, resumed));
    const ReplayFrame& start = r.frames[resumed + 1];
    EXPECT_NEAR(start.player.y, 0.5f, 0.01f);
    EXPECT_EQ(start.loadNumber, 1);
}

TEST(Level02Replay, HiddenSpikesKillAndShowThemselves) {
    const Replay r =
        playReplay({.scene = "Level2", .script = script("level02_hidden_spikes.json"), .frames = 260});
    ASSERT_EQ(r.result.exitCode, 0) << messagesOf(r.result);
    const int death = r.firstDeath();
    ASSERT_GT(death, 0);
    EXPECT_NEAR(r.frames[death].player.x, 15.0f, 1.2f);
    // The dump is read after the last frame, so the spikes must stay visible after the kill and
    // not just flash up.
    EXPECT_EQ(objectIn(r.result.dump, "hidden_spikes")["renderer"]["visible"], true);
}

TEST(Level02Replay, FromTheContinueSceneTheExitLoadsLevel3) {
    const Replay r = playReplay({.scene = "Level2b", .script = script("level02b_exit.json"), .frames = 240});
    ASSERT_EQ(r.result.exitCode, 0) << messagesOf(r.result);
    EXPECT_EQ(r.result.scenesVisited, (std::vector<std::string>{"Level2b", "Level3"}));
    // -1 means that no frame recorded a death.
    EXPECT_EQ(r.firstDeath(), -1);
}

TEST(Level02Replay, JumpingOverTheCrateIntoTheBeamKills) {
    const Replay r = playReplay(
        {.scene = "Level2b", .script = script("level02b_laser.json"), .frames = 160, .watch = {"crate"}});
    ASSERT_EQ(r.result.exitCode, 0) << messagesOf(r.result);
    const int death = r.firstDeath();
    ASSERT_GT(death, 0);
    const ReplayFrame& f = r.frames[death];
    EXPECT_GT(f.player.x, f.watched.at("crate").x) << "out of the crate's shelter";
    EXPECT_NEAR(f.player.y, 2.6f, 0.6f) << "at the height of the beam";
    const auto& beam = objectIn(r.result.dump, "laser")["line"];
    // The dump holds the beam as it was at the end of the run, so it is compared with the player's
    // last frame and not with the death frame. The beam comes from the right, hence the positive
    // offset: a player at x 25 would end it at 25.35.
    EXPECT_NEAR(beam["end"][0].get<float>(), r.frames.back().player.x + 0.35f, 0.02f)
        << "the beam ends on the player";
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
