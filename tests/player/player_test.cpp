/*
 * Steps an engine frame by frame around one player and compares its body, animator flags, sounds
 * and fields after each change. PlayerTest holds the engine and the scene handles, which are null
 * until build() or a scene assembled in the test fills them; the parameterised suites derive from
 * it to share both. Keys, joystick values and fields are set first and take effect in the next
 * frames() call. Several cases plant a value beforehand, so that a write, or the lack of one, can
 * be seen. Gravity is switched off where falling would blur the result.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "player/player.h"
#include "player/player_scene.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// One physics step per frame keeps the jump sequences readable.
constexpr float kDt = 0.02f;

struct PlayerTest : ::testing::Test {
    TestEngine t{playerPhysics()};
    PlayerScene s;

    // Builds and starts the scene without running a frame, so a test can still change the scene
    // before the player's first update.
    void build(PlayerOptions opt = {}) {
        SceneBuilder b = t.builder();
        s = buildPlayerScene(b, opt);
        t.start(b);
    }
    Player& p() { return s.behaviour(); }
    // The death latch is private, so it is read through the type registry by name.
    bool isDie() { return fieldOf<bool>(t.engine(), p(), "isDie"); }
    void frames(int n = 1) { t.step(n, kDt); }
};

TEST_F(PlayerTest, CreationSetsDistancesLinksAndLife) {
    build();
    frames();
    EXPECT_TRUE(p().isAlive);
    EXPECT_FLOAT_EQ(p().footDistance, 0.15f);
    EXPECT_FLOAT_EQ(p().distanceDown, 0.7f);
    EXPECT_FLOAT_EQ(p().distanceGround, 0.6f);  // the first frame already shortened it
    EXPECT_EQ(p().speedLocation, 0);
    EXPECT_EQ(p().Joystick, &s.joystick());
    EXPECT_EQ(p().Gamemanager, s.controller);
    EXPECT_EQ(p().anim, &s.anim());
}

TEST_F(PlayerTest, NoInputStopsThePlayerDeadAndSetsRunZero) {
    build({.gravityScale = 0.0f});
    frames();
    // Plants a speed and a Run value that differ from zero, so the zeros below must have been
    // written by the frame and are not just the starting values.
    s.body().setVelocity({4.0f, 0.0f});
    s.anim().setFloat("Run", 1.0f);
    frames();
    EXPECT_EQ(s.body().velocity().x, 0.0f);
    EXPECT_EQ(s.anim().getFloat("Run"), 0.0f);
}

TEST_F(PlayerTest, KeyboardRunsAndTurnsToTheKey) {
    build({.gravityScale = 0.0f});
    t.press(Key::A);
    frames();
    EXPECT_FLOAT_EQ(s.body().velocity().x, -5.0f);
    EXPECT_FLOAT_EQ(s.anim().getFloat("Run"), 1.0f);
    EXPECT_LT(s.player->transform().localScale().x, 0.0f);
    // A has to be let go first: both keys together cancel to 0 and the player would not turn.
    t.release(Key::A);
    t.press(Key::D);
    frames();
    EXPECT_FLOAT_EQ(s.body().velocity().x, 5.0f);
    EXPECT_GT(s.player->transform().localScale().x, 0.0f);
}

TEST_F(PlayerTest, TurningWritesOnlyTheSignOfTheXScale) {
    build({.gravityScale = 0.0f});
    // Three different sizes show that x goes from 2 to -2 while y and z are left alone; writing a
    // plain -1 would shrink the player.
    s.player->transform().setLocalScale({2.0f, 3.0f, 4.0f});
    t.press(Key::Left);
    frames();
    const Vec3 scale = s.player->transform().localScale();
    EXPECT_FLOAT_EQ(scale.x, -2.0f);
    EXPECT_FLOAT_EQ(scale.y, 3.0f);
    EXPECT_FLOAT_EQ(scale.z, 4.0f);
}

TEST_F(PlayerTest, CantMoveXBlocksTurningAndVelocity) {
    build({.gravityScale = 0.0f, .setup = [](Player& pl) { pl.CantMoveX = true; }});
    frames();
    // The lock means that velocity and Run are not written at all, which is different from setting
    // them to zero: 1.5 and 0.25 must survive two frames with A held.
    s.body().setVelocity({1.5f, 0.0f});
    s.anim().setFloat("Run", 0.25f);
    t.press(Key::A);
    frames(2);
    EXPECT_GT(s.player->transform().localScale().x, 0.0f);
    EXPECT_FLOAT_EQ(s.body().velocity().x, 1.5f);
    EXPECT_FLOAT_EQ(s.anim().getFloat("Run"), 0.25f);
}

TEST_F(PlayerTest, CantMoveXDoesNotBlockSpaceOrJ) {
    build({.gravityScale = 0.0f, .setup = [](Player& pl) { pl.CantMoveX = true; }});
    frames();
    t.press(Key::A);
    t.tap(Key::Space);
    t.tap(Key::J);
    frames();
    // Exactly 10, since the player stands on the floor and no gravity takes anything off.
    EXPECT_FLOAT_EQ(s.body().velocity().y, 10.0f);
    EXPECT_TRUE(s.anim().getBool("Jump"));
    EXPECT_TRUE(p().isAttact);
    EXPECT_EQ(s.anim().triggerCount("Attact"), 1);
    EXPECT_EQ(t.playedOn(*s.player), (std::vector<std::string>{"jump", "attack"}));
}

TEST_F(PlayerTest, LocksRefuseJumpAndAttack) {
    build({.setup = [](Player& pl) {
        pl.CantJump = true;
        pl.CantAttact = true;
    }});
    // The player must be on the ground first, otherwise the jump would be refused for that reason
    // and not because of the lock.
    frames(3);
    t.tap(Key::Space);
    t.tap(Key::J);
    frames();
    EXPECT_FALSE(s.anim().getBool("Jump"));
    EXPECT_FALSE(p().isAttact);
    EXPECT_TRUE(t.playedOn(*s.player).empty());
}

TEST_F(PlayerTest, StandingOnTheFloorMeansGround) {
    build();
    frames(3);
    EXPECT_TRUE(p().isGround);
    EXPECT_TRUE(s.anim().getBool("Idel"));
    EXPECT_FALSE(s.anim().getBool("Fall"));
}

TEST_F(PlayerTest, JumpRisesFallsAndLands) {
    build();
    frames(3);
    // The jump sets the speed after the frame's physics step, so 10 is still whole at the end of
    // that frame. Each later frame takes 0.6: after 20 frames the speed is -2 and the fall has
    // begun. The flight lasts about 33 frames, and 50 have passed at the last checks.
    t.tap(Key::Space);
    frames();
    EXPECT_FLOAT_EQ(s.body().velocity().y, 10.0f);
    EXPECT_TRUE(s.anim().getBool("Jump"));
    EXPECT_EQ(t.playedOn(*s.player), std::vector<std::string>{"jump"});
    frames(5);
    EXPECT_FALSE(p().isGround);             // both feet left the floor while rising
    EXPECT_TRUE(s.anim().getBool("Idel"));  // the controller never clears it
    frames(15);                             // 10 up at 30 down: the top comes after a third of a second
    EXPECT_FALSE(s.anim().getBool("Jump"));
    EXPECT_TRUE(s.anim().getBool("Fall"));
    frames(30);
    EXPECT_TRUE(p().isGround);
    EXPECT_FALSE(s.anim().getBool("Fall"));
    EXPECT_TRUE(s.anim().getBool("Idel"));
}

TEST_F(PlayerTest, NoJumpInTheAirAfterAJump) {
    build();
    frames(3);
    t.tap(Key::Space);
    // The frame of the jump and seven more: the feet are about 1 unit up, well out of the foot
    // rays' reach, and the speed is down to about 5.8.
    frames(8);
    ASSERT_FALSE(p().isGround);
    t.tap(Key::Space);
    frames();
    EXPECT_EQ(t.playedOn(*s.player), std::vector<std::string>{"jump"});
    EXPECT_LT(s.body().velocity().y, 10.0f);
}

TEST_F(PlayerTest, WalkingOffALedgeAllowsOneJump) {
    build({.floorHalfWidth = 1.0f});
    frames(3);
    ASSERT_TRUE(p().isGround);
    t.press(Key::D);
    frames(40);  // 5 per second: well past the edge at x 1 and falling
    t.release(Key::D);
    ASSERT_LT(s.player->transform().position().y, 0.0f);
    // Walking off the edge leaves isGround as it was on the floor; the jump that follows is what
    // clears it, and so a second one is refused.
    EXPECT_TRUE(p().isGround);
    t.tap(Key::Space);
    frames();
    // The jump replaces the vertical speed. Added to the speed of the fall it would end up below
    // 10.
    EXPECT_FLOAT_EQ(s.body().velocity().y, 10.0f);
    EXPECT_FALSE(p().isGround);  // nothing under the feet while the jump rises
    t.tap(Key::Space);
    frames();
    EXPECT_EQ(t.playedOn(*s.player), (std::vector<std::string>{"jump"}));
}

TEST_F(PlayerTest, SecondJumpRequestWhileAFootStillReachesGroundRestartsTheJump) {
    build();
    frames(3);
    t.tap(Key::Space);
    frames();
    ASSERT_TRUE(p().isGround);  // the feet still touched the floor in the jump's own frame
    t.tap(Key::Space);
    frames();  // gravity took some speed in this frame's step before the request
    // With the second request ignored, one step of gravity would have left about 9.4 (10 - 30 *
    // 0.02), so a full 10 shows that the jump began again.
    EXPECT_FLOAT_EQ(s.body().velocity().y, 10.0f);
    EXPECT_EQ(t.playedOn(*s.player), (std::vector<std::string>{"jump", "jump"}));
}

TEST_F(PlayerTest, IsBigLengthensTheFootRaysFromTheSameFrame) {
    build();
    frames();
    EXPECT_FLOAT_EQ(p().distanceGround, 0.6f);
    // The distance is worked out anew each frame from isBig, so the change needs no other call and
    // is undone as soon as the flag is cleared.
    p().isBig = true;
    frames();
    EXPECT_FLOAT_EQ(p().distanceGround, 1.0f);
    p().isBig = false;
    frames();
    EXPECT_FLOAT_EQ(p().distanceGround, 0.6f);
}

TEST_F(PlayerTest, BigPlayerFindsGroundFurtherDown) {
    // Feet 0.3 above the floor: out of reach of 0.6 from the centre, within 1.0.
    build({.gravityScale = 0.0f, .position = {0.0f, 0.8f, 0.0f}});
    frames();
    EXPECT_FALSE(s.anim().getBool("Idel"));
    // Nothing else changes between the two frames, so the longer reach alone makes the difference.
    p().isBig = true;
    frames();
    EXPECT_TRUE(s.anim().getBool("Idel"));
}

TEST_F(PlayerTest, RaysAreDrawnGreenOnHitAndRedOnMiss) {
    build({.gravityScale = 0.0f});
    frames();
    // The order of the entries is the order in which the player casts its rays, and the checks
    // below index by it.
    const auto& rays = t.log().rays();
    ASSERT_EQ(rays.size(), 4u);                // up, down, left foot, right foot
    EXPECT_EQ(rays[0].color, Color::red());    // nothing above
    EXPECT_EQ(rays[1].color, Color::green());  // the floor below
    EXPECT_EQ(rays[2].color, Color::green());
    EXPECT_EQ(rays[3].color, Color::green());
    // The foot rays start footDistance to either side of the player's centre, which is at x 0
    // here.
    EXPECT_FLOAT_EQ(rays[2].origin.x, -0.15f);
    EXPECT_FLOAT_EQ(rays[3].origin.x, 0.15f);
    EXPECT_EQ(rays[1].direction, (Vec2{0.0f, -1.0f}));
    EXPECT_TRUE(p().Down.hit);
    EXPECT_FALSE(p().Up.hit);
}

// A floor below and a ceiling above the floating player, both `gap` from its centre.
struct RayCase {
    const char* name;
    // The foot rays reach 0.6 and the vertical ones 0.7, so 0.55, 0.65 and 0.75 fall on each side
    // of both limits without touching one.
    float gap;
    int layer;
    bool upAndDown;  // the 0.7 rays
    bool feet;       // the 0.6 foot rays
};

class RayReachTest : public PlayerTest, public ::testing::WithParamInterface<RayCase> {};

TEST_P(RayReachTest, UpAndDownReach07TheFeet06OnlyGroundLayersCount) {
    const RayCase& c = GetParam();
    SceneBuilder b = t.builder();
    // The scene's own floor is left out because its distance and layer are fixed; the case brings
    // its own.
    s = buildPlayerScene(b, {.floor = false, .gravityScale = 0.0f, .position = {0.0f, 5.0f, 0.0f}});
    // Half the floor's height is 0.5, so its top is at 5 - gap: 4.45 for a gap of 0.55. The
    // ceiling mirrors this, with its underside at 5 + gap.
    b.object("Floor", {.layer = c.layer, .position = {0.0f, 4.5f - c.gap, 0.0f}})
        .with<Collider>({.size = {4.0f, 1.0f}});
    b.object("Ceiling", {.layer = c.layer, .position = {0.0f, 5.5f + c.gap, 0.0f}})
        .with<Collider>({.size = {4.0f, 1.0f}});
    t.start(b);
    frames();
    EXPECT_EQ(p().Up.hit, c.upAndDown);
    EXPECT_EQ(p().Down.hit, c.upAndDown);
    EXPECT_EQ(p().isGround, c.feet);
    EXPECT_EQ(s.anim().getBool("Idel"), c.feet);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RayReachTest,
    ::testing::Values(RayCase{"WithinEveryRay", 0.55f, kGroundLayer, true, true},
                      RayCase{"PastTheFeetWithinUpAndDown", 0.65f, kGroundLayer, true, false},
                      RayCase{"PastEveryRay", 0.75f, kGroundLayer, false, false},
                      RayCase{"OtherLayerIsNotGround", 0.55f, 0, false, false}),
    [](const ::testing::TestParamInfo<RayCase>& info) { return std::string(info.param.name); });

TEST_F(PlayerTest, FallBeginsOnlyOnceTheVerticalVelocityIsBelowZero) {
    build({.floor = false, .gravityScale = 0.0f});
    frames();
    // There is no floor to set this, and Jumping() refuses without it.
    p().isGround = true;  // as after walking off a ledge
    p().Jumping();
    // Overwrites the 10 the jump has just set. Without gravity the speed stays at exactly 0, the
    // boundary at which the fall must not have begun.
    s.body().setVelocityY(0.0f);  // the very top of the jump
    frames();
    EXPECT_TRUE(s.anim().getBool("Jump"));
    EXPECT_FALSE(s.anim().getBool("Fall"));
    EXPECT_TRUE(fieldOf<bool>(t.engine(), p(), "isJumpping"));
    s.body().setVelocityY(-0.01f);
    frames();
    EXPECT_FALSE(s.anim().getBool("Jump"));
    EXPECT_TRUE(s.anim().getBool("Fall"));
    EXPECT_FALSE(fieldOf<bool>(t.engine(), p(), "isJumpping"));
}

TEST_F(PlayerTest, AttackPlaysOnceUntilAttactOver) {
    build({.gravityScale = 0.0f});
    frames();
    t.tap(Key::J);
    frames();
    // The first attack has not been ended yet, so this press must be swallowed: no second trigger
    // and no second sound.
    t.tap(Key::J);
    frames();
    EXPECT_EQ(s.anim().triggerCount("Attact"), 1);
    // The method is private and is called by name, the way the end event of the attack clip
    // reaches it. Until it runs, isAttact blocks further attacks.
    EXPECT_TRUE(t.engine().callMethod(p(), "AttactOver"));
    EXPECT_FALSE(p().isAttact);
    t.tap(Key::J);
    frames();
    EXPECT_EQ(s.anim().triggerCount("Attact"), 2);
    EXPECT_EQ(t.playedOn(*s.player), (std::vector<std::string>{"attack", "attack"}));
}

TEST_F(PlayerTest, GodAttactUsesItsOwnTrigger) {
    build({.gravityScale = 0.0f, .setup = [](Player& pl) { pl.GodAttact = true; }});
    frames();
    t.tap(Key::J);
    frames();
    EXPECT_EQ(s.anim().triggerCount("GodAttact"), 1);
    EXPECT_EQ(s.anim().triggerCount("Attact"), 0);
}

TEST_F(PlayerTest, DuringAnAttackThePlayerRunsButDoesNotTurn) {
    build({.gravityScale = 0.0f});
    frames();
    t.tap(Key::J);
    frames();
    // The key moves the player left at once, while the scale keeps its sign: the attack holds the
    // facing and not the motion.
    t.press(Key::A);
    frames();
    EXPECT_GT(s.player->transform().localScale().x, 0.0f);
    EXPECT_FLOAT_EQ(s.body().velocity().x, -5.0f);
}

TEST_F(PlayerTest, DeathPlaysOnceHoweverLongIsAliveStaysFalse) {
    build();
    frames(3);
    s.music().play();
    // The player has to be running when it dies, so that the zero speed after the death is seen to
    // be set by it.
    t.press(Key::D);
    frames();
    ASSERT_FLOAT_EQ(s.body().velocity().x, 5.0f);
    p().isAlive = false;
    frames();
    EXPECT_TRUE(isDie());
    EXPECT_EQ(s.music().stopCount(), 1);
    EXPECT_FALSE(s.music().isPlaying());
    EXPECT_EQ(s.sound("death").playCount(), 1);
    EXPECT_EQ(s.anim().triggerCount("Die"), 1);
    EXPECT_EQ(s.body().velocity().x, 0.0f);
    s.body().setVelocityX(2.0f);  // something else pushes the body: the dead player leaves it be
    t.tap(Key::Space);
    t.tap(Key::J);
    // 60 frames with isAlive still false would repeat the death 60 times if the latch did not
    // hold; the two key taps must leave no sound either.
    frames(60);
    EXPECT_EQ(s.music().stopCount(), 1);
    EXPECT_EQ(s.sound("death").playCount(), 1);
    EXPECT_EQ(s.anim().triggerCount("Die"), 1);
    EXPECT_FLOAT_EQ(s.body().velocity().x, 2.0f);
    EXPECT_EQ(t.playedOn(*s.player), std::vector<std::string>{"death"});
}

TEST_F(PlayerTest, DeadPlayerRefusesJumpingAndAttactCalls) {
    build();
    frames(3);
    p().isAlive = false;
    frames();
    // Called directly and not through keys, so the refusal is shown to sit in the methods
    // themselves, where other callers meet it as well.
    p().Jumping();
    p().Attact();
    EXPECT_FALSE(s.anim().getBool("Jump"));
    EXPECT_FALSE(p().isAttact);
}

TEST_F(PlayerTest, UpAndDownKeepTheLastLivingFrameWhileDead) {
    build({.gravityScale = 0.0f});
    frames();
    ASSERT_TRUE(p().Down.hit);
    p().isAlive = false;
    // Nothing is within reach below y 5, so a hit that is still reported can only be the old
    // result from the last living frame.
    s.player->transform().setPosition({0.0f, 5.0f, 0.0f});
    frames(3);
    EXPECT_TRUE(p().Down.hit);
}

TEST_F(PlayerTest, DeadPlayerStillFollowsLandings) {
    build();
    frames(3);
    t.tap(Key::Space);
    frames();
    // Dies just after take-off, so the rise, the fall and the landing all happen while dead. 60
    // frames are ample for a flight of about 33.
    p().isAlive = false;
    frames(60);
    EXPECT_TRUE(p().isGround);
    EXPECT_FALSE(s.anim().getBool("Fall"));
    EXPECT_TRUE(s.anim().getBool("Idel"));
}

TEST_F(PlayerTest, DeathStopsOnlyTheGameControllersMusic) {
    SceneBuilder b = t.builder();
    s = buildPlayerScene(b);
    ObjectBuilder other = b.object("Radio");
    other.with<SoundSource>(SoundSource::Desc{.name = "bgm", .loop = true});
    SoundSource* radio = other->sound("bgm");
    // The radio has a Source with music of its own, just like the game controller. A search for
    // any Source in the scene could stop the wrong one; the tag decides.
    other.behaviour<Source>([radio](Source& src) { src.audioBGMSource = radio; });
    t.start(b);
    frames();
    radio->play();
    p().isAlive = false;
    frames();
    // Counts calls of stop, so it holds even though this music was not playing.
    EXPECT_EQ(s.music().stopCount(), 1);
    EXPECT_TRUE(radio->isPlaying());
}

TEST_F(PlayerTest, MissingGameControllerEndsTheDeathAfterTheLatch) {
    SceneBuilder b = t.builder();
    s = buildPlayerScene(b);
    // Done before the start, because the player looks up its links by tag when it is created.
    s.controller->setTag("Untagged");
    t.start(b);
    frames();
    p().isAlive = false;
    frames(3);
    // The latch was set before the missing link ended the hook, so nothing else of the death
    // ever plays.
    EXPECT_TRUE(isDie());
    EXPECT_EQ(s.sound("death").playCount(), 0);
    EXPECT_EQ(s.anim().triggerCount("Die"), 0);
}

struct TouchCase {
    const char* name;
    Joystick::Desc desc;
    Vec2 input;
    float velocityX;
    // Compared through copysign, so the size of the scale does not matter.
    float scaleSign;  // sign of the x scale afterwards (starting at +1)
};

class TouchModeTest : public PlayerTest, public ::testing::WithParamInterface<TouchCase> {};

TEST_P(TouchModeTest, JoystickValueDrivesVelocityAndFacing) {
    const TouchCase& c = GetParam();
    build({.computer = false, .gravityScale = 0.0f});
    // Replaces the two-axis joystick of the scene with the case's own settings; an empty desc
    // means the defaults.
    s.joystick().desc = c.desc;
    s.joystick().setInput(c.input);
    frames();
    EXPECT_NEAR(s.body().velocity().x, c.velocityX, 1e-4f);
    // Run is the size of the axis without its sign: -2.5 at a Speed of 5 gives 0.5.
    EXPECT_NEAR(s.anim().getFloat("Run"), std::fabs(c.velocityX) / 5.0f, 1e-4f);
    EXPECT_EQ(std::copysign(1.0f, s.player->transform().localScale().x), c.scaleSign);
}

// A stick 30 degrees away from straight up has x = sin 30 and y = cos 30. Snapping turns that x of
// 0.5 into 1, so the player runs at 5 and not at 2.5.
const float kSin30 = 0.5f;
const float kCos30 = std::sqrt(3.0f) / 2.0f;

// With both axes the snap goes by direction, so an x of 0.0001 beside a y of 1 becomes 0. With the
// horizontal axis alone the sign decides, and -0.2 becomes a full -1.
INSTANTIATE_TEST_SUITE_P(Cases, TouchModeTest,
                         ::testing::Values(TouchCase{"AtRest", {}, {0.0f, 0.0f}, 0.0f, 1.0f},
                                           TouchCase{"HalfLeftWithoutSnap", {}, {-0.5f, 0.0f}, -2.5f, -1.0f},
                                           TouchCase{"StraightUpSnapsToZero",
                                                     {.axes = Joystick::Axes::Both, .snapX = true},
                                                     {0.0001f, 1.0f},
                                                     0.0f,
                                                     1.0f},
                                           TouchCase{"ThirtyDegreesRightSnapsToFull",
                                                     {.axes = Joystick::Axes::Both, .snapX = true},
                                                     {kSin30, kCos30},
                                                     5.0f,
                                                     1.0f},
                                           TouchCase{"HorizontalOnlySnapsBySign",
                                                     {.axes = Joystick::Axes::Horizontal, .snapX = true},
                                                     {-0.2f, 0.0f},
                                                     -5.0f,
                                                     -1.0f}),
                         [](const ::testing::TestParamInfo<TouchCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(PlayerTest, TouchModeIgnoresTheKeyboard) {
    build({.computer = false, .gravityScale = 0.0f});
    frames();
    // The same three inputs move, jump and attack in keyboard mode; here each must be without
    // effect.
    t.press(Key::A);
    t.tap(Key::Space);
    t.tap(Key::J);
    frames();
    EXPECT_EQ(s.body().velocity().x, 0.0f);
    EXPECT_GT(s.player->transform().localScale().x, 0.0f);
    EXPECT_FALSE(p().isAttact);
    EXPECT_TRUE(t.playedOn(*s.player).empty());
}

TEST_F(PlayerTest, TouchModeAttackKeepsTheFacingButNotTheMotion) {
    build({.computer = false, .gravityScale = 0.0f});
    frames();
    // J is not read in touch mode, so the attack is started by a direct call.
    p().Attact();
    s.joystick().setInput({-1.0f, 0.0f});
    frames();
    EXPECT_GT(s.player->transform().localScale().x, 0.0f);
    EXPECT_FLOAT_EQ(s.body().velocity().x, -5.0f);
    ASSERT_TRUE(t.engine().callMethod(p(), "AttactOver"));
    // The stick is still held to the left, so the turn that the attack held back follows in the
    // next frame.
    frames();
    EXPECT_LT(s.player->transform().localScale().x, 0.0f);
}

TEST_F(PlayerTest, TouchModeCantMoveXLeavesFacingAndVelocity) {
    build({.computer = false, .gravityScale = 0.0f, .setup = [](Player& pl) { pl.CantMoveX = true; }});
    frames();
    s.body().setVelocityX(1.0f);
    s.joystick().setInput({-1.0f, 0.0f});
    frames();
    EXPECT_GT(s.player->transform().localScale().x, 0.0f);
    EXPECT_FLOAT_EQ(s.body().velocity().x, 1.0f);
}

TEST_F(PlayerTest, MissingJoystickStopsTheWholeFrameHookInBothModes) {
    // The keyboard mode does not steer by the joystick, yet it needs the link too: without it the
    // frame's work ends early in either mode.
    for (const bool computer : {true, false}) {
        SCOPED_TRACE(computer ? "keyboard" : "touch");
        SceneBuilder b = t.builder();
        s = buildPlayerScene(b, {.computer = computer});
        s.rocker->setTag("Untagged");
        t.start(b);
        t.press(Key::D);
        frames(3);
        EXPECT_EQ(s.body().velocity().x, 0.0f);
        EXPECT_FALSE(p().isGround);  // the ground check never ran either
        // The engine and its input serve both rounds, so the key is let go before the next scene
        // is built.
        t.release(Key::D);
    }
}

TEST(PlayerRegistrationTest, FieldsInDeclarationOrderWithTheTwoLatchesPrivate) {
    TestEngine t;
    const Registered r = registered(t.engine(), "Player");
    // The whole list is compared in order, so a field added to, removed from or moved within the
    // player must be changed here as well.
    EXPECT_EQ(r.fields, (std::vector<std::string>{
                            "Ground",         "jumpForce",     "isGround",     "rb",         "anim",
                            "coll",           "isAttact",      "Down",         "Up",         "distanceDown",
                            "distanceGround", "isAlive",       "footDistance", "isJumpping", "GodAttact",
                            "isBig",          "speedLocation", "Speed",        "Computer",   "CantMoveX",
                            "CantAttact",     "CantJump",      "isDie",        "Joystick",   "Gamemanager"}));
    EXPECT_EQ(r.privates, (std::vector<std::string>{"isJumpping", "isDie"}));
    // AttactOver is private to code but bound by name as the attack clips' end event.
    EXPECT_EQ(r.methods, (std::vector<std::string>{"Jumping", "Attact", "AttactOver"}));
}

TEST(PlayerDataTest, CopiesTheWorldPosition) {
    TestEngine t;
    SceneBuilder b = t.builder();
    ObjectBuilder root = b.object("Root", {.position = {1.0f, -1.0f, 0.0f}});
    // The child's position is local: 1 + 2.5 = 3.5 and -1 - 1 = -2. Copying the local values would
    // give 2.5 and -1.
    ObjectBuilder child = root.child("Player", {.position = {2.5f, -1.0f, 7.0f}});
    child.behaviour<Player>();
    t.start(b);
    // Built straight after the start with no frame run, so this bare player needs no body,
    // joystick or controller.
    const PlayerData data(*child->get<Player>());
    EXPECT_FLOAT_EQ(data.PlayerPositionX, 3.5f);
    EXPECT_FLOAT_EQ(data.PlayerPositionY, -2.0f);
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
