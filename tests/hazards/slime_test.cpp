/*
 * Builds one slime beside a player in a small level and checks how attacks, contact and time
 * change it. The tests drive it with an attack area that is switched on and off over the slime,
 * stepping the engine between the changes, then read its flags, animator, scale and velocity.
 * Three counted hits kill a calm slime or turn an angry one into a charger. A separate blocker
 * sensor can hold that outcome back. Since behaviours act as frames are stepped, a result is read
 * only after stepping.
 */
#include <gtest/gtest.h>

#include <array>

#include "hazards/hazard_scene.h"
#include "hazards/slime.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

struct SlimeTest : ::testing::Test {
    TestEngine t{playerPhysics()};
    Level l;
    SceneObject* slime = nullptr;
    SceneObject* hit = nullptr;
    SceneObject* blocker = nullptr;
    float knock = 0.0f;  // the slime's x velocity right after the latest strike

    // Objects are made in the order they depend on each other: the level first, since addSlime
    // takes it, then the slime and the two areas placed on it. The pointers are kept for the
    // tests, and two frames are stepped so that these start from a running scene. A startScale
    // other than 1 lets a test see whether a hit rewrote the scale.
    void build(SlimeOptions o = {}, PlayerOptions p = {}, Vec3 startScale = {1.0f, 1.0f, 1.0f}) {
        SceneBuilder b = t.builder();
        l = buildLevel(b, p);
        slime = &addSlime(b, l, o);
        slime->transform().setLocalScale(startScale);
        hit = &addHitArea(b, o.position);
        // Starts inactive, so it has no effect until a test switches it on. As a sensor it reports
        // the overlap without pushing the slime away.
        blocker = &b.object("Blocker", {.layer = kBlockLayer, .position = o.position, .active = false})
                       .with<Collider>({.size = {1.5f, 1.5f}, .isSensor = true})
                       .object();
        t.start(b);
        frames(2);
    }
    void frames(int n = 1) { t.step(n, kDt); }
    SHIlaimu& s() { return *slime->get<SHIlaimu>(); }
    Body& body() { return *slime->get<Body>(); }
    Animator& anim() { return *slime->get<Animator>(); }
    int deathSounds() { return slime->sound("die")->playCount(); }
    bool lost() { return gameOver(t.engine(), *l.manager); }

    // The attack area appears on the slime for one frame and goes again; a knock-back is read and
    // then stopped, as friction would.
    void strike() {
        // The order matters. The speed is read after the first frame, while the knock-back is
        // still there, and is then zeroed so that the slime does not drift out of the area, which
        // stays where it was put. The second frame runs with the area gone, so that the next
        // strike counts as a new hit. One strike therefore takes two frames.
        hit->activate();
        frames();
        knock = body().velocity().x;
        body().setVelocityX(0.0f);
        hit->deactivate();
        frames();
    }
};

struct HitCase {
    const char* name;
    bool angry;
    float slimeX;
    float facing;                // x scale after any hit
    // The sign points away from the player: +4 for a slime on the right, -4 for one on the left.
    std::array<float, 3> knock;  // x velocity right after hits 1, 2, 3
    bool aliveAfterThird;
};
void PrintTo(const HitCase& c, std::ostream* os) { *os << c.name; }

// One class gives the fixture and the other the parameter. Both bases are public without saying so
// because this is a struct.
struct SlimeHits : SlimeTest, ::testing::WithParamInterface<HitCase> {};

TEST_P(SlimeHits, HitsTurnTowardsThePlayerAndKnockBackOnlyAnAngrySlimeOnHitsOneAndTwo) {
    const HitCase& c = GetParam();
    // The starting scale differs from the expected one in x and y, so the first hit has to write
    // both. The knock-back strength of 4 is the size of the values expected in the table.
    build({.position = {c.slimeX, 0.5f, 0.0f}, .canBeAngry = c.angry, .back = 4.0f}, {}, {2.0f, 1.5f, 1.0f});
    for (int i = 0; i < 3; ++i) {
        strike();
        EXPECT_EQ(slime->transform().localScale(), (Vec3{c.facing, 1.0f, 1.0f})) << "hit " << i + 1;
        EXPECT_FLOAT_EQ(knock, c.knock[i]) << "hit " << i + 1;
        // The third count is left out because that hit can kill, and the count of a slime killed
        // this way is back at 0 afterwards.
        if (i < 2) {
            EXPECT_FLOAT_EQ(s().hitTime, static_cast<float>(i + 1));
        }
    }
    EXPECT_EQ(s().isAlive, c.aliveAfterThird);
}

// Calm slimes are not knocked back and die on the third hit. Angry ones are knocked back twice,
// then take the third hit without moving and live on.
INSTANTIATE_TEST_SUITE_P(Cases, SlimeHits,
                         ::testing::Values(HitCase{"CalmRightOfPlayer", false, 3.0f, 1.0f, {0, 0, 0}, false},
                                           HitCase{"CalmLeftOfPlayer", false, -3.0f, -1.0f, {0, 0, 0}, false},
                                           HitCase{"AngryRightOfPlayer", true, 3.0f, 1.0f, {4, 4, 0}, true},
                                           HitCase{
                                               "AngryLeftOfPlayer", true, -3.0f, -1.0f, {-4, -4, 0}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SlimeTest, ThirdHitKillsACalmSlimeWhichFadesAfterOneSecond) {
    build();
    strike();
    strike();
    EXPECT_TRUE(s().isAlive);
    EXPECT_TRUE(anim().getBool("Alive"));
    strike();
    EXPECT_FALSE(s().isAlive);
    EXPECT_FALSE(anim().getBool("Alive"));
    EXPECT_TRUE(anim().getBool("Die"));
    EXPECT_FALSE(anim().getBool("Angry"));
    EXPECT_EQ(s().hitTime, 0.0f);
    // The two runs bracket the one second: still there after 0.8 s, gone after 1.1 s. Checking
    // both sides catches a fade that comes too early as well as one that comes too late.
    t.run(0.8f, kDt);
    EXPECT_TRUE(slime->activeSelf());
    t.run(0.3f, kDt);
    EXPECT_FALSE(slime->activeSelf());
}

TEST_F(SlimeTest, DeathSoundPlaysOnceWhileTheDeadBranchRunsEveryFrame) {
    // With activeNotFalse the dead slime stays in the scene, so its dead branch can run through
    // all 30 frames and would have the chance to repeat the sound.
    build({.activeNotFalse = true});
    s().isAlive = false;
    frames(30);
    EXPECT_EQ(deathSounds(), 1);
}

TEST_F(SlimeTest, DeadSlimeStopsHorizontallyAndKeepsItsFall) {
    // Placed 5 up so that touching the ground cannot end the fall during the frame that is
    // measured.
    build({.position = {3.0f, 5.0f, 0.0f}});
    body().setVelocity({3.0f, -2.0f});
    s().isAlive = false;
    frames();
    EXPECT_EQ(body().velocity().x, 0.0f);
    EXPECT_FLOAT_EQ(body().velocity().y, -2.0f);
}

TEST_F(SlimeTest, AngrySlimeWaitsOneSecondThenChargesTheWayItFaces) {
    build({.canBeAngry = true});
    strike();
    strike();
    strike();
    EXPECT_TRUE(anim().getBool("Angry"));
    // Anger shows at once but the charge does not: nothing moves after 0.85 s, and after 1.05 s
    // the slime is at full speed.
    t.run(0.85f, kDt);
    EXPECT_EQ(body().velocity().x, 0.0f);
    t.run(0.2f, kDt);
    EXPECT_FLOAT_EQ(body().velocity().x, -5.0f);  // faces left, towards the player at x 0
    EXPECT_TRUE(s().isAlive);
}

TEST_F(SlimeTest, LaterHitTurnsAChargingSlimeSoItsChargeFollowsThePlayer) {
    build({.canBeAngry = true});
    strike();
    strike();
    strike();
    // Puts the player on the slime's other side without a hit, to show that the charge goes by the
    // way the slime faces and not by where the player is.
    l.p.player->transform().setPosition({8.0f, 0.5f, 0.0f});
    t.run(1.1f, kDt);
    ASSERT_FLOAT_EQ(body().velocity().x, -5.0f);  // still the way it faced, away from the player
    // The charging slime has left the place where the area was built, so without this move the
    // strike would miss it.
    hit->transform().setPosition(slime->transform().position());
    strike();
    EXPECT_EQ(slime->transform().localScale().x, -1.0f);
    // strike() sets the x velocity to 0 before its second frame, so reading 5 here shows that the
    // charge writes its speed again in that frame.
    EXPECT_FLOAT_EQ(body().velocity().x, 5.0f);
}

TEST_F(SlimeTest, SlimeKilledDuringItsChargeVanishesInItsFirstDeadFrame) {
    build({.canBeAngry = true});
    strike();
    strike();
    strike();
    t.run(1.1f, kDt);
    // Makes sure that the charge is under way, since this is the state in which death takes a
    // single frame instead of the second a calm slime gets.
    ASSERT_LT(body().velocity().x, 0.0f);
    s().isAlive = false;
    frames();
    EXPECT_FALSE(slime->activeSelf());
}

TEST_F(SlimeTest, HitAtTheSameXOnlyCounts) {
    // Without gravity the player hangs straight above the slime, at the same x and clear of
    // contact, so there is no side to turn to or be knocked away from.
    build({.canBeAngry = true}, {.gravityScale = 0.0f, .position = {3.0f, 4.0f, 0.0f}}, {2.0f, 1.0f, 1.0f});
    strike();
    EXPECT_EQ(s().hitTime, 1.0f);
    EXPECT_EQ(slime->transform().localScale().x, 2.0f);
    EXPECT_EQ(knock, 0.0f);
}

TEST_F(SlimeTest, GodAttackKillsInOneHitWithoutTurningTheSlime) {
    // The slime can be angry, so ordinary hits would not kill it even at the third. The scale of 2
    // would become 1 or -1 if the hit turned it.
    build({.canBeAngry = true}, {.setup = [](Player& p) { p.GodAttact = true; }}, {2.0f, 1.0f, 1.0f});
    strike();
    EXPECT_FALSE(s().isAlive);
    EXPECT_EQ(slime->transform().localScale().x, 2.0f);
}

struct CrackedSlime : SlimeTest, ::testing::WithParamInterface<bool> {};

TEST_P(CrackedSlime, DiesFromOneAttackWhetherOrNotItCanBeAttacked) {
    // canBeAngry is on as well, so this also shows that a cracked slime dies at once instead of
    // becoming angry.
    build({.canBeAttact = GetParam(), .canBeAngry = true, .isCrack = true});
    strike();
    EXPECT_FALSE(s().isAlive);
}

INSTANTIATE_TEST_SUITE_P(CanBeAttact, CrackedSlime, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Attackable" : "NotAttackable"; });

TEST_F(SlimeTest, UncrackedSlimeThatCannotBeAttackedIgnoresAttacks) {
    build({.canBeAttact = false});
    strike();
    strike();
    strike();
    // A fourth strike goes one past the number that kills an ordinary slime, so a late count would
    // show too.
    strike();
    EXPECT_TRUE(s().isAlive);
    EXPECT_EQ(s().hitTime, 0.0f);
}

// A hit is counted when the area appears and not for each frame it overlaps, which is why strike()
// has to take it away again.
TEST_F(SlimeTest, HitAreaThatStaysCountsOneHit) {
    build();
    hit->activate();
    frames(10);
    EXPECT_EQ(s().hitTime, 1.0f);
}

TEST_F(SlimeTest, TouchingThePlayerMaskHoldsTheThirdHitBack) {
    build();
    // The blocker goes on before the strikes, so the third hit lands while the slime is touching
    // it. The death then waits for the 20 frames and comes within two frames of the blocker going
    // away.
    blocker->activate();
    strike();
    strike();
    strike();
    frames(20);
    EXPECT_TRUE(s().isAlive);
    blocker->deactivate();
    frames(2);
    EXPECT_FALSE(s().isAlive);
}

TEST_F(SlimeTest, TouchingThePlayerMaskHoldsAnAngrySlimesCountdownAndCharge) {
    build({.canBeAngry = true});
    blocker->activate();
    strike();
    strike();
    strike();
    // Twice the usual wait passes under the blocker. Once it is gone, 0.5 s brings anger but no
    // movement, and 1.1 s brings the charge, so the second is counted from the release and not
    // from the third hit.
    t.run(2.0f, kDt);
    EXPECT_FALSE(anim().getBool("Angry"));
    EXPECT_EQ(body().velocity().x, 0.0f);
    blocker->deactivate();
    t.run(0.5f, kDt);
    EXPECT_TRUE(anim().getBool("Angry"));
    EXPECT_EQ(body().velocity().x, 0.0f);
    t.run(0.6f, kDt);
    EXPECT_FLOAT_EQ(body().velocity().x, -5.0f);
}

TEST_F(SlimeTest, LivingSlimeKillsThePlayerOnContact) {
    build({.position = {1.5f, 0.5f, 0.0f}});
    t.press(Key::D);
    t.run(0.5f, kDt);
    EXPECT_TRUE(lost());
}

TEST_F(SlimeTest, SlimeThatStaysDeadLiesForGoodAndNoLongerKills) {
    build({.position = {1.5f, 0.5f, 0.0f}, .activeNotFalse = true});
    s().isAlive = false;
    t.run(3.0f, kDt);
    EXPECT_TRUE(slime->activeSelf());
    t.press(Key::D);
    // Half a second of walking has to bring the player up against the slime. The distance check
    // below proves that they met, since otherwise the missing game over would mean nothing.
    t.run(0.5f, kDt);
    // They touch: the player's right edge meets the slime's left edge.
    EXPECT_NEAR(slime->transform().position().x - l.p.player->transform().position().x, 0.75f, 0.05f);
    EXPECT_FALSE(lost());
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
