// Headless replays of level 6: the walkthrough (the crate on the plate, the lever jumped, the
// true key from the ledge), the lever that sinks the bridge, the lying key whose door raises
// spikes (and the continue point), and the true key remembered by a second run of the program.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/render.h"
#include "progress/collectibles.h"
#include "support/level_replay.h"
#include "support/tolerance.h"
#include "triggers/switches.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

std::string script(const std::string& name) { return TRAP_SOURCE_DIR "/tests/triggers/replays/" + name; }

struct Level6Seen {
    bool gateShutAfterCrate = false;  // the gate came back while the crate rested on the plate
    int gateOpened = -1;
    float crateX = 0.0f;  // where the crate is, at the last frame seen
    int leverTouches = 0;
    float bridgeLowest = 0.0f;
    bool trueKeyShown = false;  // the true key's renderer was on at some frame
    bool spikes = false;
};

Replay play(Level6Seen& seen, const std::string& scene, const std::string& name, int frames,
            const std::string& store = "") {
    return playReplay(
        {.scene = scene,
         .script = script(name),
         .frames = frames,
         .storePath = store,
         .look = [&seen](Engine& e, int k) {
             if (e.sceneName() != "Level6" && e.sceneName() != "Level6b") return;
             Scene& s = e.scene();
             const bool gateOpen = !s.findById("plate_gate")->activeSelf();
             if (gateOpen && seen.gateOpened < 0) seen.gateOpened = k;
             seen.crateX = s.findById("crate")->transform().position().x;
             if (seen.gateOpened >= 0 && !gateOpen && e.sceneName() == "Level6")
                 seen.gateShutAfterCrate = true;
             seen.leverTouches =
                 std::max(seen.leverTouches, s.findById("lever")->get<trap::Level>()->TouchNumber);
             seen.bridgeLowest = std::min(seen.bridgeLowest, s.findById("bridge")->transform().position().y);
             seen.trueKeyShown = seen.trueKeyShown || s.findById("true_key")->get<Renderer>()->enabled();
             seen.spikes = seen.spikes || s.findById("door_spikes")->activeSelf();
         }});
}

TEST(Level06Replay, WalkthroughPushesTheCrateJumpsTheLeverTakesTheTrueKeyAndLoadsLevel7) {
    Level6Seen seen;
    const Replay r = play(seen, "Level6", "level06_walkthrough.json", 640);
    ASSERT_EQ(r.result.exitCode, 0) << messagesOf(r.result);
    EXPECT_EQ(r.result.scenesVisited, (std::vector<std::string>{"Level6", "Level7"}));
    const int left = r.firstOutside("Level6");
    ASSERT_GT(left, 0);
    for (int k = 0; k < left; ++k) ASSERT_TRUE(r.frames[k].alive && !r.frames[k].gameOver) << "frame " << k;
    const int saved = r.firstSaved();
    ASSERT_GT(saved, 0);
    EXPECT_NEAR(r.frames[saved].player.x, 19.0f, 0.6f);

    ASSERT_GE(seen.gateOpened, 0);
    EXPECT_NEAR(seen.crateX, 2.4f, 0.3f) << "the curb stopped the crate on the plate";
    EXPECT_FALSE(seen.gateShutAfterCrate) << "the crate keeps the plate pressed";
    EXPECT_EQ(seen.leverTouches, 0);
    EXPECT_GT(seen.bridgeLowest, -0.5f);
    EXPECT_FALSE(seen.spikes);
    const auto& store = r.result.dump["store"];
    EXPECT_EQ(store["Note2"], 1);
    EXPECT_EQ(store["HideKey"], 1);
}

TEST(Level06Replay, WalkthroughWinsWithEveryInputMovedByUpToThreeFrames) {
    const ToleranceResult t = measureTolerance({.scene = "Level6",
                                                .script = script("level06_walkthrough.json"),
                                                .frames = 640,
                                                .tries = 40,
                                                .seed = 6});
    EXPECT_GE(t.winRate(), 0.9) << describeLosses(t);
}

TEST(Level06Replay, TouchingTheLeverSinksTheBridgeIntoThePitAndRRestarts) {
    Level6Seen seen;
    const Replay r = play(seen, "Level6", "level06_lever.json", 560);
    int death = -1;
    ASSERT_NO_FATAL_FAILURE(expectDeathAndRestart(r, "Level6", death));
    EXPECT_EQ(r.frames[death].loadNumber, 1) << "before the continue point";
    EXPECT_LT(r.frames[death].player.y, -3.0f) << "went down with the bridge";
    EXPECT_EQ(seen.leverTouches, 1);
    EXPECT_LT(seen.bridgeLowest, -4.0f);
    expectMenuOneSecondAfter(r, "Level6", death);
    const int restart = r.firstReload();
    EXPECT_EQ(restart, 520);
    EXPECT_NEAR(r.frames[restart + 1].player.x, -8.0f, 0.2f);
}

TEST(Level06Replay, TheKeyOnTheFloorMakesTheDoorRaiseSpikesAndRResumesAtTheContinuePoint) {
    Level6Seen seen;
    const Replay r = play(seen, "Level6", "level06_false_key.json", 680);
    int death = -1;
    ASSERT_NO_FATAL_FAILURE(expectDeathPastContinuePoint(r, "Level6", death));
    EXPECT_NEAR(r.frames[death].player.x, 34.1f, 0.3f) << "at the door";
    EXPECT_TRUE(seen.spikes);
    ASSERT_NO_FATAL_FAILURE(expectResumedAt(r, "Level6", death, 20.0f, 0.2f));
    EXPECT_FALSE(r.result.dump["store"].contains("HideKey")) << "the key on the floor is not remembered";
}

// The true key taken in one run of the program opens the door in the next, from the continue
// scene, for a player who never climbs to the ledge; the key itself no longer shows.
TEST(Level06Replay, TheTrueKeyIsRememberedByTheNextRunOfTheProgram) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("trapworks-level06-key-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string store = (dir / "store.json").string();
    std::ofstream(store) << "{}";

    Level6Seen first;
    ASSERT_EQ(play(first, "Level6", "level06_walkthrough.json", 640, store).result.exitCode, 0);
    Level6Seen second;
    const Replay r = play(second, "Level6b", "level06_remembered.json", 300, store);
    ASSERT_EQ(r.result.exitCode, 0) << messagesOf(r.result);
    EXPECT_EQ(r.result.scenesVisited, (std::vector<std::string>{"Level6b", "Level7"}));
    EXPECT_FALSE(second.trueKeyShown);
    EXPECT_FALSE(second.spikes);
    EXPECT_LT(r.firstDeath(), 0);

    std::ofstream(store) << "{}";
    Level6Seen fresh;
    const Replay without = play(fresh, "Level6b", "level06_remembered.json", 300, store);
    EXPECT_EQ(without.result.scenesVisited, (std::vector<std::string>{"Level6b"}))
        << "a new store: the door keeps shut";
    EXPECT_TRUE(fresh.trueKeyShown);
    std::filesystem::remove_all(dir);
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
