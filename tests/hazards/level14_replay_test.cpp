// Headless replays of level 14, timber and the giant: the walkthrough to level 15, the tree struck
// from the wrong side, and the giant that a small missile cannot stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "hazards/huge_man.h"
#include "hazards/missile.h"
#include "hazards/slime.h"
#include "player/player.h"
#include "support/level_replay.h"
#include "support/tolerance.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// Takes the bare file name, extension included, and gives the full path that playReplay and
// measureTolerance are handed.
std::string script(const std::string& name) { return TRAP_SOURCE_DIR "/tests/hazards/replays/" + name; }

// What the tree, the missile and the giant did while level 14 was the scene.
struct Seen {
    // Both extremes start at 0 and can only move outwards, so a tree that never turned a given way
    // leaves that side at exactly 0. This is why the tests below can compare it with EXPECT_EQ.
    float treeLeftmost = 0.0f;   // its greatest counter-clockwise turn (falling left)
    float treeRightmost = 0.0f;  // its greatest clockwise turn (falling right), negative
    bool bridgeUp = false;
    bool missileBig = false;
    bool playerBig = false;
    bool giantDead = false;
    bool giantSwung = false;
    bool giantDeathSound = false;
};

// The callback keeps a reference to s, so the Seen must live until playReplay has returned. The
// frame number is not needed, since what is gathered is whether things happened and not when.
std::function<void(Engine&, int)> watch(Seen& s) {
    return [&s](Engine& e, int) {
        // Readings from Level14 and Level14b go into the same Seen, so a replay that passes
        // through both is judged as a whole. Other scenes are skipped because the lookups below
        // are used without a null check.
        if (e.sceneName() != "Level14" && e.sceneName() != "Level14b") return;
        Scene& sc = e.scene();
        const float turn = sc.findById("tree")->transform().rotation();
        s.treeLeftmost = std::max(s.treeLeftmost, turn);
        s.treeRightmost = std::min(s.treeRightmost, turn);
        // Each flag is joined with its old value, so something true in a single frame is still
        // known at the end. An EXPECT_FALSE on a flag therefore means that it was not true in any
        // watched frame.
        s.bridgeUp = s.bridgeUp || sc.findById("bridge")->activeSelf();
        s.missileBig = s.missileBig || sc.findById("missile")->get<Missile>()->isBig;
        s.playerBig = s.playerBig || sc.findById("player")->get<Player>()->isBig;
        SceneObject* giant = sc.findById("giant");
        // The giant carries both a SHIlaimu, which holds whether it is alive, and a HugeMan, which
        // holds its swing and its death flag.
        s.giantDead = s.giantDead || !giant->get<SHIlaimu>()->isAlive;
        s.giantSwung = s.giantSwung || giant->get<HugeMan>()->isAttact;
        s.giantDeathSound = s.giantDeathSound || giant->get<HugeMan>()->isDie;
    };
}

TEST(Level14Replay, WalkthroughFellsTheTreeOverThePitAndBringsTheGiantDownWithAGrownMissile) {
    Seen s;
    const Replay r = playReplay(
        {.scene = "Level14", .script = script("level14_walkthrough.json"), .frames = 1080, .look = watch(s)});
    ASSERT_EQ(r.result.exitCode, 0) << messagesOf(r.result);
    EXPECT_EQ(r.result.scenesVisited, (std::vector<std::string>{"Level14", "Level15"}));

    const int left = r.firstOutside("Level14");
    // More than 900 of the 1080 frames must be spent in the level, which gives the loop below a
    // real stretch to check.
    ASSERT_GT(left, 900);
    for (int k = 0; k < left; ++k) ASSERT_TRUE(r.frames[k].alive && !r.frames[k].gameOver) << "frame " << k;
    const int saved = r.firstSaved();
    ASSERT_GT(saved, 0);
    EXPECT_NEAR(r.frames[saved].player.x, 16.0f, 1.0f);

    // Clockwise is negative, so a tree lying to the right reads near -90. The next check demands
    // that it never leaned left at all.
    EXPECT_NEAR(s.treeRightmost, -89.0f, 2.0f) << "the tree lies across the pit";
    EXPECT_EQ(s.treeLeftmost, 0.0f);
    EXPECT_TRUE(s.bridgeUp);
    EXPECT_FALSE(s.playerBig) << "the pickup was left for the missile";
    EXPECT_TRUE(s.missileBig);
    EXPECT_TRUE(s.giantDead);
    EXPECT_FALSE(s.giantSwung);
    EXPECT_TRUE(s.giantDeathSound);
    // The dump belongs to the finished replay, by then in the next scene, so this shows that the
    // stored value outlived the level.
    EXPECT_EQ(r.result.dump["store"]["HugeManKiller"], 1);
    EXPECT_EQ(soundsPlayed(r.result.dump, "achievements", "banner"), 1);
}

TEST(Level14Replay, WalkthroughWinsWithHumanTiming) {
    // Uses the same script and frame count as the exact walkthrough, and the two should be changed
    // together.
    const ToleranceResult t = measureTolerance({.scene = "Level14",
                                                .script = script("level14_walkthrough.json"),
                                                .frames = 1080,
                                                .tries = 24,
                                                .seed = 14});
    EXPECT_GE(t.winRate(), 0.9) << describeLosses(t);
}

TEST(Level14Replay, TheTreeStruckFromItsLeftFallsOnThePlayerAndRRestarts) {
    Seen s;
    const Replay r = playReplay(
        {.scene = "Level14", .script = script("level14_tree.json"), .frames = 430, .look = watch(s)});
    int death = -1;
    // Stops here if the helper failed, because death would otherwise be no valid index into the
    // frames below.
    ASSERT_NO_FATAL_FAILURE(expectDeathAndRestart(r, "Level14", death, 234));
    EXPECT_NEAR(r.frames[death].player.x, 5.7f, 0.3f) << "left of the tree";
    EXPECT_GT(s.treeLeftmost, 30.0f) << "it turned towards the player";
    // The tree's two extremes mirror the walkthrough: there the left one stays at 0, here the
    // right one does, and so the bridge must not appear.
    EXPECT_EQ(s.treeRightmost, 0.0f);
    EXPECT_FALSE(s.bridgeUp);
    const int restart = r.firstReload();
    EXPECT_EQ(restart, 400);
    // This death came before the continue point, so the restart puts the player back near x -8 and
    // not at a resume position.
    EXPECT_NEAR(r.frames[restart + 1].player.x, -8.0f, 0.2f);
    EXPECT_TRUE(r.frames[restart + 1].alive);
}

TEST(Level14Replay, TakingThePickupYourselfLeavesTheMissileSmallTheGiantSwingsAndRResumesAtTheContinuePoint) {
    Seen s;
    const Replay r = playReplay(
        {.scene = "Level14", .script = script("level14_continue.json"), .frames = 1040, .look = watch(s)});
    int death = -1;
    // The flags checked after this cover the watched frames of the whole replay, those after the
    // resume included.
    ASSERT_NO_FATAL_FAILURE(expectDeathPastContinuePoint(r, "Level14", death));
    EXPECT_TRUE(s.playerBig);
    EXPECT_FALSE(s.missileBig);
    EXPECT_FALSE(s.giantDead) << "the small missile passed through";
    EXPECT_TRUE(s.giantSwung);
    // Asks with contains() because r is const, and reading a missing key through [] on a const
    // JSON object is undefined.
    EXPECT_FALSE(r.result.dump["store"].contains("HugeManKiller"));
    ASSERT_NO_FATAL_FAILURE(expectResumedAt(r, "Level14", death, 17.0f, 0.2f));
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
