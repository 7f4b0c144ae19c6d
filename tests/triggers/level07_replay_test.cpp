// Headless replays of level 7: the walkthrough (the chest struck and jumped, the charge walked
// through), the same with the true key of level 6 remembered (the hidden door and the third note),
// the charge that blows up at a strike, and the chest that bites the player who stays by it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/level_replay.h"
#include "support/tolerance.h"
#include "triggers/switches.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// TRAP_SOURCE_DIR has to expand to a string literal, because it is joined to the path literal at
// compile time; name carries its own .json ending.
std::string script(const std::string& name) { return TRAP_SOURCE_DIR "/tests/triggers/replays/" + name; }

// What the look callback of play gathers over the frames of one replay. The frame numbers start at
// -1 because 0 is a valid frame, so a negative value means the event was not seen.
struct Level7Seen {
    int struck = -1;  // the chest took its hit
    int opened = -1;  // its prize came out
    float gameTimeAtStrike = 0.0f;
    float gameTimeAtOpen = 0.0f;
    bool doorOpened = false;
    int chargeTouches = 0;
    bool bannerShown = false;
    float lastTime = 0.0f;
    bool restarted = false;  // only the first play of the level is followed
};

// The callback writes into seen by reference while the replay runs, so the caller's struct has to
// outlive this call; the tests read it afterwards.
Replay play(Level7Seen& seen, const std::string& name, int frames, const std::string& store = "") {
    return playReplay({.scene = "Level7",
                       .script = script(name),
                       .frames = frames,
                       .storePath = store,
                       .look = [&seen](Engine& e, int k) {
                           // Game time running backwards is taken as a reload: after 5.0 a reading
                           // of 0.02 sets restarted, and it stays set. The comparison has to come
                           // before lastTime is overwritten, and both run ahead of the scene check
                           // so that the clock is followed in other scenes too.
                           seen.restarted = seen.restarted || e.time() < seen.lastTime;
                           seen.lastTime = e.time();
                           // The lookups below use their results without a null check, so they run
                           // only while the scene that holds these ids is loaded.
                           if (e.sceneName() != "Level7" || seen.restarted) return;
                           Scene& s = e.scene();
                           // The test on a negative value keeps the first frame only. The game
                           // time is kept beside the frame number so that the delay can be checked
                           // in seconds.
                           if (seen.struck < 0 && s.findById("chest")->get<Box>()->isOpen) {
                               seen.struck = k;
                               seen.gameTimeAtStrike = e.time();
                           }
                           if (seen.opened < 0 && s.findById("chest_prize")->activeSelf()) {
                               seen.opened = k;
                               seen.gameTimeAtOpen = e.time();
                           }
                           seen.doorOpened = seen.doorOpened || !s.findById("hidden_door")->activeSelf();
                           // Plain assignment, unlike the latched flags around it: the value left
                           // at the end is the count at the last frame followed.
                           seen.chargeTouches = s.findById("charge")->get<trap::Level>()->TouchNumber;
                           seen.bannerShown = seen.bannerShown || s.findById("banner")->activeSelf();
                       }});
}

TEST(Level07Replay, WalkthroughStrikesTheChestJumpsItAndWalksThroughTheChargeToLevel8) {
    Level7Seen seen;
    const Replay r = play(seen, "level07_walkthrough.json", 560);
    ASSERT_EQ(r.result.exitCode, 0) << messagesOf(r.result);
    EXPECT_EQ(r.result.scenesVisited, (std::vector<std::string>{"Level7", "Level8"}));
    const int left = r.firstOutside("Level7");
    ASSERT_GT(left, 0);
    // The check stops at the first frame outside Level7, so only this level has to be survived.
    for (int k = 0; k < left; ++k) ASSERT_TRUE(r.frames[k].alive && !r.frames[k].gameOver) << "frame " << k;

    ASSERT_GE(seen.struck, 0);
    ASSERT_GT(seen.opened, seen.struck);
    EXPECT_NEAR(seen.gameTimeAtOpen - seen.gameTimeAtStrike, 1.0f, 0.05f) << "a second after the strike";
    EXPECT_EQ(seen.chargeTouches, 1) << "walked through, switched on";
    EXPECT_FALSE(seen.bannerShown);
    EXPECT_FALSE(seen.doorOpened) << "no true key remembered";
    const auto& store = r.result.dump["store"];
    EXPECT_FALSE(store.contains("LevelDie"));
    EXPECT_FALSE(store.contains("Note3"));
}

TEST(Level07Replay, WalkthroughWinsWithEveryInputMovedByUpToThreeFrames) {
    const ToleranceResult t = measureTolerance({.scene = "Level7",
                                                .script = script("level07_walkthrough.json"),
                                                .frames = 560,
                                                .tries = 40,
                                                .seed = 7});
    // The bar is a share of the 40 tries: 36 wins give 0.9 and pass, 35 give 0.875 and fail.
    EXPECT_GE(t.winRate(), 0.9) << describeLosses(t);
}

// The true key of level 6, remembered in the store, opens the door behind the start of the next
// level too: the same walkthrough then takes the third note on its way.
TEST(Level07Replay, TheTrueKeyOfLevel6OpensTheDoorToTheThirdNote) {
    // The process id keeps test processes that run at the same time from sharing one store file.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("trapworks-level07-key-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string store = (dir / "store.json").string();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the replay opens it.
    std::ofstream(store) << R"({"HideKey": 1})";
    Level7Seen seen;
    const Replay r = play(seen, "level07_walkthrough.json", 560, store);
    ASSERT_EQ(r.result.exitCode, 0) << messagesOf(r.result);
    EXPECT_EQ(r.result.scenesVisited, (std::vector<std::string>{"Level7", "Level8"}));
    EXPECT_TRUE(seen.doorOpened);
    EXPECT_EQ(r.result.dump["store"]["Note3"], 1);
    EXPECT_EQ(r.result.dump["store"]["HideKey"], 1);
    std::filesystem::remove_all(dir);
}

TEST(Level07Replay, StrikingTheChargeBlowsItUpEarnsLevelDieAndRRestarts) {
    Level7Seen seen;
    const Replay r = play(seen, "level07_charge.json", 500);
    int death = -1;
    // A fatal failure inside the helper returns only from the helper; this wrapper ends the test
    // as well, before death is used as an index.
    ASSERT_NO_FATAL_FAILURE(expectDeathAndRestart(r, "Level7", death));
    EXPECT_NEAR(r.frames[death].player.x, 13.8f, 0.5f) << "struck the charge";
    EXPECT_TRUE(seen.bannerShown);
    EXPECT_EQ(r.result.dump["store"]["LevelDie"], 1);
    expectMenuOneSecondAfter(r, "Level7", death);
    const int restart = r.firstReload();
    EXPECT_EQ(restart, 470);
    EXPECT_NEAR(r.frames[restart + 1].player.x, -8.0f, 0.2f);
}

TEST(Level07Replay, TheChestBitesThePlayerWhoStaysByIt) {
    Level7Seen seen;
    const Replay r = play(seen, "level07_chest.json", 400);
    int death = -1;
    ASSERT_NO_FATAL_FAILURE(expectDeathAndRestart(r, "Level7", death));
    ASSERT_GT(seen.opened, 0);
    EXPECT_GE(death, seen.opened);
    // Together with the line above this allows three frames: with the prize out at frame 100, the
    // death may come at 100, 101 or 102.
    EXPECT_LE(death, seen.opened + 2) << "the spikes came out under the player";
    EXPECT_NEAR(r.frames[death].player.x, -0.86f, 0.1f);
    EXPECT_EQ(r.firstReload(), 360);
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
