// Headless replays of level 8: the walkthrough past the patroller, through the barrier the twin's
// attacks open and the gate its death opens, the patroller's death and restart, a death after the
// continue point, and the Back Again achievement earned by watching the patroller turn.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/level_replay.h"
#include "support/tolerance.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// Replays level 8 and checks the order of events as well as their outcome. In the walkthrough a
// look callback notes the first frame in which the twin, the gate, the slime and the barrier are
// each gone, and the assertions then compare those frame numbers: save, slime, barrier, twin,
// gate. The player's positions at chosen frames tie the events to places in the level. The other
// tests cover a death with a full restart, a death that resumes at the continue point, an
// achievement earned over many turns, and the walkthrough's tolerance to shifted inputs.
std::string script(const std::string& name) { return TRAP_SOURCE_DIR "/tests/gadgets/replays/" + name; }

TEST(Level08Replay, WalkthroughJumpsThePatrollerAndTheTwinOpensTheBarrierAndTheGate) {
    // Starts true and is combined with each look by and, so a single frame out of place makes it
    // false for good.
    bool mirrored = true;
    // In this and the next three variables -1 means not seen yet. Each takes the first frame in
    // which its object is inactive and keeps it.
    int twinGone = -1;
    int gateGone = -1;
    int slimeGone = -1;
    int barrierGone = -1;
    int twinAttacks = 0;
    int patrollerTurns = 0;
    float lastScale = 1.0f;
    const Replay r = playReplay({.scene = "Level8",
                                 .script = script("level08_walkthrough.json"),
                                 .frames = 620,
                                 .look = [&](Engine& e, int frame) {
                                     // Frames in level 9 are left out, so objects that are absent
                                     // there can't be taken for ones that were opened or killed.
                                     if (e.sceneName() != "Level8") return;
                                     Scene& s = e.scene();
                                     SceneObject* twin = s.findById("twin");
                                     const Vec3 p = s.findById("player")->transform().position();
                                     // The mirror rule is checked while the twin is active. The
                                     // first inactive frame is recorded instead, and later ones
                                     // change nothing.
                                     if (twin->activeSelf()) {
                                         const Vec3 t = twin->transform().position();
                                         // The twin shares the player's x and is mirrored in the
                                         // line y = -3: a player at y 1 needs a twin at -7, as -6
                                         // - 1 = -7. The small tolerance leaves room for float
                                         // rounding but not for a twin that lags behind a moving
                                         // player.
                                         mirrored = mirrored && std::fabs(t.x - p.x) < 1e-4f &&
                                                    std::fabs(t.y - (-6.0f - p.y)) < 1e-4f;
                                     } else if (twinGone < 0) {
                                         twinGone = frame;
                                     }
                                     if (!s.findById("gate")->activeSelf() && gateGone < 0) gateGone = frame;
                                     if (!s.findById("reflected_slime")->activeSelf() && slimeGone < 0)
                                         slimeGone = frame;
                                     if (!s.findById("barrier")->activeSelf() && barrierGone < 0)
                                         barrierGone = frame;
                                     // This is a running count, so it is overwritten and not added
                                     // up. It is read even when the twin is inactive, which keeps
                                     // the total after its death.
                                     twinAttacks = twin->get<Animator>()->triggerCount("Attact");
                                     const float scale = s.findById("patroller")->transform().localScale().x;
                                     // Each change of the x scale from one look to the next counts
                                     // as one turn.
                                     if (scale != lastScale) ++patrollerTurns;
                                     lastScale = scale;
                                 }});
    ASSERT_EQ(r.result.exitCode, 0) << messagesOf(r.result);
    EXPECT_EQ(r.result.scenesVisited, (std::vector<std::string>{"Level8", "Level9"}));
    const int left = r.firstOutside("Level8");
    // Rules out a run that never left the level before left bounds the loop.
    ASSERT_GT(left, 0);
    for (int k = 0; k < left; ++k) ASSERT_TRUE(r.frames[k].alive && !r.frames[k].gameOver) << "frame " << k;
    const int saved = r.firstSaved();
    ASSERT_GT(saved, 0);
    EXPECT_NEAR(r.frames[saved].player.x, 13.0f, 1.0f);
    EXPECT_TRUE(mirrored) << "the twin stood at the player's mirror image while it lived";
    EXPECT_GE(patrollerTurns, 1);
    EXPECT_EQ(twinAttacks, 3) << "each of the player's attacks started one of the twin's";
    // Fatal because slimeGone - 1 is used as an index below. Since saved is above 0, passing this
    // also makes that index valid.
    ASSERT_GT(slimeGone, saved) << "the twin's three blows killed the reflected slime";
    // The barrier may open in the same look as the slime's end or in the next: a slime gone at
    // frame 300 allows 300 or 301.
    EXPECT_GE(barrierGone, slimeGone);
    EXPECT_LE(barrierGone, slimeGone + 1);
    EXPECT_NEAR(r.frames[slimeGone - 1].player.x, 17.2f, 0.1f) << "the player waited at the barrier";
    // Also fails if the twin stayed to the end, because twinGone would still be -1.
    ASSERT_GT(twinGone, barrierGone) << "the twin died on the reflected spikes and faded";
    EXPECT_GE(gateGone, twinGone);
    EXPECT_LE(gateGone, twinGone + 1) << "the gate opens as soon as the twin is gone";
    // twinGone marks the end of the fade, so the place of death is read 60 frames before it.
    EXPECT_NEAR(r.frames[twinGone - 60].player.x, 24.0f, 1.0f)
        << "it died one second earlier, over the spikes";
    EXPECT_EQ(soundsPlayed(r.result.dump, "twin", "die"), 1);
}

TEST(Level08Replay, RunningIntoThePatrollerKillsAndRRestarts) {
    const Replay r =
        playReplay({.scene = "Level8", .script = script("level08_patroller.json"), .frames = 250});
    int death = -1;
    ASSERT_NO_FATAL_FAILURE(expectDeathAndRestart(r, "Level8", death));
    EXPECT_NEAR(r.frames[death].player.x, 0.5f, 1.0f) << "met the slime near its left turning point";
    expectMenuOneSecondAfter(r, "Level8", death);
    EXPECT_EQ(r.firstReload(), 220);
    // Frame 221 is the first after the reload at 220 and shows the player back at the level's
    // start.
    EXPECT_NEAR(r.frames[221].player.x, -8.0f, 0.01f);
}

TEST(Level08Replay, DeathAfterTheContinuePointResumesThere) {
    const Replay r =
        playReplay({.scene = "Level8", .script = script("level08_continue.json"), .frames = 440});
    int death = -1;
    // The frame of the first save is handed over as well, so the helper works with the save found
    // in this run.
    ASSERT_NO_FATAL_FAILURE(expectDeathPastContinuePoint(r, "Level8", death, r.firstSaved()));
    ASSERT_NO_FATAL_FAILURE(expectResumedAt(r, "Level8", death, 13.5f, 0.01f));
}

TEST(Level08Replay, FifthTurnOfThePatrollerEarnsBackAgain) {
    int bannerFrom = -1;
    const Replay r = playReplay({.scene = "Level8",
                                 .script = script("level08_back_again.json"),
                                 .frames = 1000,
                                 .look = [&bannerFrom](Engine& e, int frame) {
                                     // Once the banner has been seen, the first condition skips
                                     // the lookup and the frame stays fixed. Until then the script
                                     // has to keep the player in a scene that holds banner_back,
                                     // as the result is used directly.
                                     if (bannerFrom < 0 && e.scene().findById("banner_back")->activeSelf())
                                         bannerFrom = frame;
                                 }});
    ASSERT_EQ(r.result.exitCode, 0) << messagesOf(r.result);
    EXPECT_EQ(r.result.dump["store"]["BackAgain"], 1);
    // A banner that was never shown leaves -1 and fails here too.
    EXPECT_GT(bannerFrom, 600) << "not before the fifth turn";
    EXPECT_EQ(soundsPlayed(r.result.dump, "back_again", "banner"), 1);
    // The dump lists objects, each with its behaviours, so the patroller is found by id first and
    // its counter by type second.
    for (const auto& o : r.result.dump["objects"]) {
        if (o["id"] != "patroller") continue;
        for (const auto& b : o["behaviours"])
            if (b["type"] == "TrunBack") {
                // At least 5 and not exactly 5, because the patroller can go on turning in the
                // frames after the banner.
                EXPECT_GE(b["fields"]["Number"], 5);
            }
    }
}

TEST(Level08Replay, WalkthroughWinsWithHumanTiming) {
    const ToleranceResult t = measureTolerance({.scene = "Level8",
                                                .script = script("level08_walkthrough.json"),
                                                .frames = 620,
                                                .tries = 40,
                                                .seed = 8});
    // With 40 tries this allows at most 4 losses.
    EXPECT_GE(t.winRate(), 0.9) << describeLosses(t);
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
