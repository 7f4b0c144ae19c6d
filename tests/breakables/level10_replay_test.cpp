// Headless replays of level 10: the walkthrough (down the step onto the glass, bump the loose
// block, up through the hole, harden the last glass on the plate and drop onto it), the glass
// that a jump from the start shatters, and the last glass that shatters when the plate is skipped.
#include <gtest/gtest.h>

#include <string>

#include "breakables/platforms.h"
#include "support/level_replay.h"
#include "support/tolerance.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// Runs scripted input through the level and follows glass and blocks by their active flag, since
// breaking one makes it inactive. The callbacks note the first frame of such a change during the
// replay, and the tests then read the player's position in that frame to learn where it happened.
// Checks follow the order of events, so a frame number is asserted before it serves as an index.
// Two replays end in a restart of the same scene, and the last test repeats the walkthrough 40
// times.
std::string script(const std::string& name) { return TRAP_SOURCE_DIR "/tests/breakables/replays/" + name; }

TEST(Level10Replay, WalkthroughBumpsTheBlockAndHardensTheLastGlassOnThePlate) {
    int bumped = -1;
    int hardened = -1;
    bool glassHeld = true;
    bool lastGlassBreakable = true;
    const Replay r = playReplay({.scene = "Level10",
                                 .script = script("level10_walkthrough.json"),
                                 .frames = 520,
                                 .look = [&](Engine& e, int frame) {
                                     // The replay runs on into Level11 after the exit, so without
                                     // this return the lookups below would be made in the wrong
                                     // scene.
                                     if (e.sceneName() != "Level10") return;
                                     Scene& s = e.scene();
                                     // Once false this stays false, so a break in any single frame
                                     // is remembered.
                                     glassHeld = glassHeld && s.findById("glass")->activeSelf() &&
                                                 s.findById("last_glass")->activeSelf();
                                     if (!s.findById("loose_block")->activeSelf() && bumped < 0)
                                         bumped = frame;
                                     if (s.findById("last_glass_hard")->activeSelf() && hardened < 0)
                                         hardened = frame;
                                     // Overwritten each frame, so the value of the last frame in
                                     // Level10 is kept. It starts as true, so the final check
                                     // fails if the callback never gets this far.
                                     lastGlassBreakable =
                                         s.findById("last_glass")->get<DestoryWithJump>()->CanDestroy;
                                 }});
    ASSERT_EQ(r.result.exitCode, 0) << messagesOf(r.result);
    EXPECT_EQ(r.result.scenesVisited, (std::vector<std::string>{"Level10", "Level11"}));
    const int left = r.firstOutside("Level10");
    ASSERT_GT(left, 0);
    for (int k = 0; k < left; ++k) ASSERT_TRUE(r.frames[k].alive && !r.frames[k].gameOver) << "frame " << k;
    EXPECT_TRUE(glassHeld) << "the step keeps the first landing soft and the plate hardens the last glass";
    // Together the two limits allow frames 209 to 211, so a block that needs a second jump goes
    // too late.
    ASSERT_GT(bumped, 208);
    EXPECT_LE(bumped, 211) << "gone at the first bump from below";
    EXPECT_NEAR(r.frames[bumped].player.x, 11.7f, 0.3f);
    EXPECT_NEAR(r.frames[bumped].player.y, -2.5f, 0.3f) << "bumped from the glass";
    // Hardening must follow the bump, which also rules out -1 before the index below.
    ASSERT_GT(hardened, bumped);
    EXPECT_NEAR(r.frames[hardened].player.x, 8.6f, 0.8f) << "on the plate at the room's far end";
    EXPECT_FALSE(lastGlassBreakable);
    EXPECT_NEAR(r.frames[left - 1].player.y, -5.5f, 0.1f) << "walked out along the last glass";
}

TEST(Level10Replay, JumpingDownOntoTheGlassShattersItAndRRestarts) {
    int shattered = -1;
    const Replay r = playReplay({.scene = "Level10",
                                 .script = script("level10_glass.json"),
                                 .frames = 280,
                                 .look = [&shattered](Engine& e, int frame) {
                                     // The test of shattered comes first, so after the first break
                                     // the glass of the restarted level is not looked up.
                                     if (shattered < 0 && !e.scene().findById("glass")->activeSelf())
                                         shattered = frame;
                                 }});
    ASSERT_EQ(r.result.exitCode, 0) << messagesOf(r.result);
    // A restart counts as another visit, so the same name appears twice.
    EXPECT_EQ(r.result.scenesVisited, (std::vector<std::string>{"Level10", "Level10"}));
    ASSERT_GT(shattered, 0);
    const int death = r.firstDeath();
    ASSERT_GT(death, shattered);
    EXPECT_LT(r.frames[death].player.y, -8.0f) << "fell through into the pit";
    // From above -3 at the break to below -8 at the death, the player fell at least 5 units.
    EXPECT_GT(r.frames[shattered].player.y, -3.0f) << "broke it on landing, above the glass";
    expectMenuOneSecondAfter(r, "Level10", death);
    EXPECT_EQ(r.firstReload(), 260);
    EXPECT_NEAR(r.frames[261].player.x, -8.0f, 0.01f);
}

TEST(Level10Replay, SkippingThePlateLeavesTheLastGlassToShatter) {
    int shattered = -1;
    const Replay r = playReplay({.scene = "Level10",
                                 .script = script("level10_last_glass.json"),
                                 .frames = 500,
                                 .look = [&shattered](Engine& e, int frame) {
                                     if (shattered < 0 && !e.scene().findById("last_glass")->activeSelf())
                                         shattered = frame;
                                 }});
    ASSERT_EQ(r.result.exitCode, 0) << messagesOf(r.result);
    EXPECT_EQ(r.result.scenesVisited, (std::vector<std::string>{"Level10", "Level10"}));
    ASSERT_GT(shattered, 0);
    // The break happens above -6 and the death below -11, so the player dies of the fall and not
    // on the glass.
    EXPECT_GT(r.frames[shattered].player.y, -6.0f);
    const int death = r.firstDeath();
    ASSERT_GT(death, shattered);
    EXPECT_LT(r.frames[death].player.y, -11.0f) << "fell into the second pit";
    EXPECT_LT(r.frames[death].player.x, 24.0f) << "short of the exit ground";
    EXPECT_EQ(r.firstReload(), 480);
}

TEST(Level10Replay, WalkthroughWinsWithHumanTiming) {
    const ToleranceResult t = measureTolerance({.scene = "Level10",
                                                .script = script("level10_walkthrough.json"),
                                                .frames = 520,
                                                .tries = 40,
                                                .seed = 10});
    // At least 36 of the 40 tries must win.
    EXPECT_GE(t.winRate(), 0.9) << describeLosses(t);
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
