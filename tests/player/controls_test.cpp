// The on-screen buttons, the sound hub and the camera follower.
#include <gtest/gtest.h>

#include "player/follow_main.h"
#include "player/player_scene.h"
#include "player/source.h"
#include "player/touch_buttons.h"
#include "triggers/trigger.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

constexpr float kDt = 0.02f;

// A player scene with the two on-screen buttons. The links to the player are not set here, because
// the buttons look for it when they are created.
struct ButtonsTest : ::testing::Test {
    TestEngine t{playerPhysics()};
    PlayerScene s;
    // Filled by build(). A test that sets up its own scene leaves both pointers null.
    ButtonPlayerJump* jump = nullptr;
    ButtonPlayerAttact* attack = nullptr;

    // The setup function is applied to the player while the scene is being built, so a test can
    // lock its actions before any hook runs.
    void build(std::function<void(Player&)> setup = {}) {
        SceneBuilder b = t.builder();
        s = buildPlayerScene(b, {.computer = false, .setup = std::move(setup)});
        jump =
            &b.object("JumpButton").with<OverlayRect>().behaviour<ButtonPlayerJump>().get<ButtonPlayerJump>();
        attack = &b.object("AttackButton")
                      .with<OverlayRect>()
                      .behaviour<ButtonPlayerAttact>()
                      .get<ButtonPlayerAttact>();
        t.start(b);
        // The frames before the test's own calls let the scene settle. The jump test relies on the
        // player standing on the ground after them.
        t.step(3, kDt);
    }
};

TEST_F(ButtonsTest, CreationFindsThePlayer) {
    build();
    EXPECT_EQ(jump->Player, s.player);
    EXPECT_EQ(attack->Player, s.player);
    EXPECT_FALSE(jump->isDown);
    EXPECT_FALSE(attack->isDown);
}

TEST_F(ButtonsTest, JumpButtonJumpsFromGroundOnly) {
    build();
    // Calls the method by its registered name, the way a button click does, so the test also fails
    // if the name is not registered.
    ASSERT_TRUE(t.engine().callMethod(*jump, "isJumping"));
    EXPECT_FLOAT_EQ(s.body().velocity().y, 10.0f);
    // Eight frames are 0.16 s, after which the player must have left the ground. The assertion
    // below makes sure that the second press really happens in the air.
    t.step(8, kDt);
    ASSERT_FALSE(s.behaviour().isGround);
    t.engine().callMethod(*jump, "isJumping");
    // The list holds every sound played on the player, so a single entry shows that the second
    // press was refused.
    EXPECT_EQ(t.playedOn(*s.player), std::vector<std::string>{"jump"});
}

TEST_F(ButtonsTest, ButtonsForwardButThePlayerRefusesWhileLocked) {
    build([](Player& p) {
        p.CantJump = true;
        p.CantAttact = true;
    });
    // The locks are on the player and not on the buttons, so both calls go through and it is the
    // player's state that must stay unchanged.
    t.engine().callMethod(*jump, "isJumping");
    t.engine().callMethod(*attack, "isAttacting");
    EXPECT_FALSE(s.anim().getBool("Jump"));
    EXPECT_FALSE(s.behaviour().isAttact);
}

TEST_F(ButtonsTest, AttackButtonAttacks) {
    build();
    t.engine().callMethod(*attack, "isAttacting");
    EXPECT_TRUE(s.behaviour().isAttact);
    EXPECT_EQ(s.anim().triggerCount("Attact"), 1);
}

TEST_F(ButtonsTest, ClickOnTheOverlayButtonReachesThePlayer) {
    // This test does not use build(), because it needs a real overlay button with a click link and
    // a rectangle of known place and size.
    SceneBuilder b = t.builder();
    s = buildPlayerScene(b, {.computer = false});
    ObjectBuilder button = b.object("JumpButton");
    // The rectangle is 100 by 100 and anchored at the middle of the screen, so that the click
    // below lands on it.
    button.with<OverlayRect>({.anchor = {0.5f, 0.5f}, .size = {100.0f, 100.0f}})
        .behaviour<ButtonPlayerJump>();
    OverlayButton::Desc d;
    // The link names the behaviour and the method as text. Renaming either one compiles without
    // error and shows up only when the button is clicked.
    d.onClick.push_back({.target = &button.object(), .behaviour = "ButtonPlayerJump", .method = "isJumping"});
    button.with<OverlayButton>(d);
    t.start(b);
    t.step(3, kDt);
    t.clickAt({640.0f, 360.0f});
    EXPECT_EQ(t.playedOn(*s.player), std::vector<std::string>{"jump"});
}

// ---- the sound hub ----

struct HubCase {
    const char* method;
    SoundSource* Source::*field;
};

class SourceMethodTest : public ::testing::TestWithParam<HubCase> {};

// The hub's object carries two sounds, "mine" and "other". The field under test points to the
// first and the rest to the second, so the list of played sounds tells which field the method
// used.
TEST_P(SourceMethodTest, MethodPlaysItsOwnField) {
    const HubCase& c = GetParam();
    TestEngine t;
    SceneBuilder b = t.builder();
    ObjectBuilder o = b.object("Hub");
    o.with<SoundSource>(SoundSource::Desc{.name = "mine"})
        .with<SoundSource>(SoundSource::Desc{.name = "other"});
    SceneObject* obj = &o.object();
    // Copied to a local so that the setup function can capture it by value.
    const auto field = c.field;
    o.behaviour<Source>([obj, field](Source& src) {
        // Every other link gets a decoy, so a method that plays the wrong field shows.
        for (SoundSource* Source::*f :
             {&Source::audioJumpSource,     &Source::audioDieSource,        &Source::audioAttactSource,
              &Source::audioCoinSource,     &Source::audioLevelSource,      &Source::audioLevelBreakSource,
              &Source::audioSpringSource,   &Source::audioLevelBoomSource,  &Source::audioShilaimuSource,
              &Source::audioSwitchSource,   &Source::audioBrigeSource,      &Source::audioDestroySource,
              &Source::audioBoxSource,      &Source::audioHugemanDieSource, &Source::audioWordsSource,
              &Source::audioBeAttactSource, &Source::audioFireAttactSource, &Source::audioAchievementSource,
              &Source::audioOpenDoorSource, &Source::audioBigBoomSource,    &Source::audioBGMSource})
            src.*f = obj->sound("other");
        // This has to follow the loop, which also sets the field under test to the decoy.
        src.*field = obj->sound("mine");
    });
    t.start(b);
    t.step();
    Source& hub = *obj->get<Source>();
    ASSERT_TRUE(t.engine().callMethod(hub, c.method));
    EXPECT_EQ(t.playedOn(*obj), std::vector<std::string>{"mine"});
    // The music link is a decoy too, so this catches a method that stops the music as well as
    // playing its own sound.
    EXPECT_EQ(obj->sound("other")->stopCount(), 0);
}

// BGMStopSource is left out because it stops a sound instead of playing one, and it has a test of
// its own below. A new method that plays a sound needs a line here, and its field needs a place in
// the decoy list above.
INSTANTIATE_TEST_SUITE_P(AllSounds, SourceMethodTest,
                         ::testing::Values(HubCase{"PlayerJumpSource", &Source::audioJumpSource},
                                           HubCase{"PlayerDieSource", &Source::audioDieSource},
                                           HubCase{"PlayerAttactSource", &Source::audioAttactSource},
                                           HubCase{"CoinSource", &Source::audioCoinSource},
                                           HubCase{"LevelSource", &Source::audioLevelSource},
                                           HubCase{"LevelBreakSource", &Source::audioLevelBreakSource},
                                           HubCase{"SpringSource", &Source::audioSpringSource},
                                           HubCase{"LevelBoomSource", &Source::audioLevelBoomSource},
                                           HubCase{"ShilaimuSource", &Source::audioShilaimuSource},
                                           HubCase{"SwitchSource", &Source::audioSwitchSource},
                                           HubCase{"BrigeSource", &Source::audioBrigeSource},
                                           HubCase{"DestroySource", &Source::audioDestroySource},
                                           HubCase{"BoxSource", &Source::audioBoxSource},
                                           HubCase{"HugemanDieSource", &Source::audioHugemanDieSource},
                                           HubCase{"WordsSource", &Source::audioWordsSource},
                                           HubCase{"BeAttactSource", &Source::audioBeAttactSource},
                                           HubCase{"FireAttactSource", &Source::audioFireAttactSource},
                                           HubCase{"AchievementSource", &Source::audioAchievementSource},
                                           HubCase{"OpenDoorSource", &Source::audioOpenDoorSource},
                                           HubCase{"BigBoomSource", &Source::audioBigBoomSource}),
                         [](const ::testing::TestParamInfo<HubCase>& info) {
                             return std::string(info.param.method);
                         });

struct HubTest : ::testing::Test {
    TestEngine t;
};

TEST_F(HubTest, BGMStopSourceStopsTheMusicAndIsHarmlessWhenSilent) {
    SceneBuilder b = t.builder();
    ObjectBuilder o = b.object("Hub");
    o.with<SoundSource>(SoundSource::Desc{.name = "bgm", .loop = true});
    SoundSource* bgm = o->sound("bgm");
    o.behaviour<Source>([bgm](Source& src) { src.audioBGMSource = bgm; });
    t.start(b);
    t.step();
    Source& hub = *o->get<Source>();
    // The test has not played the music yet, so this call covers stopping a silent sound. The
    // second call comes after play() and covers the real stop.
    hub.BGMStopSource();
    EXPECT_FALSE(bgm->isPlaying());
    bgm->play();
    hub.BGMStopSource();
    EXPECT_FALSE(bgm->isPlaying());
}

TEST_F(HubTest, TwoHubsMayShareOneSoundSource) {
    SceneBuilder b = t.builder();
    // The sound sits on a third object and both hubs merely point to it. Plays are therefore
    // counted on the speaker, whichever hub asked for them.
    ObjectBuilder speaker = b.object("Speaker");
    speaker.with<SoundSource>(SoundSource::Desc{.name = "coin"});
    SoundSource* coin = speaker->sound("coin");
    ObjectBuilder a = b.object("A");
    a.behaviour<Source>([coin](Source& src) { src.audioCoinSource = coin; });
    ObjectBuilder c = b.object("B");
    c.behaviour<Source>([coin](Source& src) { src.audioCoinSource = coin; });
    t.start(b);
    t.step();
    a->get<Source>()->CoinSource();
    c->get<Source>()->CoinSource();
    EXPECT_EQ(coin->playCount(), 2);
    EXPECT_EQ(t.playedOn(speaker.object()), (std::vector<std::string>{"coin", "coin"}));
}

TEST_F(HubTest, EmptyLinkEndsTheCallInsteadOfCrashing) {
    SceneBuilder b = t.builder();
    ObjectBuilder o = b.object("Hub");
    // No setup function is given, so the sound links are left empty.
    o.behaviour<Source>();
    t.start(b);
    t.step();
    Source& hub = *o->get<Source>();
    // Called directly, the method leaves by an exception, so code that calls the hub itself has to
    // be ready for it.
    EXPECT_THROW(hub.CoinSource(), HookAborted);
    // The result is true although the method was cut short, so it does not tell a caller that the
    // sound was played.
    EXPECT_TRUE(t.engine().callMethod(hub, "CoinSource"));  // through a button: caught, noted
}

// ---- the camera follower ----

struct FollowTest : ::testing::Test {
    TestEngine t;
    SceneObject* target = nullptr;
    SceneObject* follower = nullptr;
    Trigger* flag = nullptr;

    // Starts the scene but runs no frame, so a test can still change things before the follower
    // first moves.
    void build() {
        SceneBuilder b = t.builder();
        target = &b.object("Target", {.position = {1.0f, 2.0f, 0.0f}}).object();
        follower = &b.object("Camera", {.position = {0.0f, 0.0f, -10.0f}}).object();
        ObjectBuilder area = b.object("StopArea");
        area.behaviour<Trigger>();
        flag = area->get<Trigger>();
        SceneObject* areaObject = &area.object();
        b.object("Follow").behaviour<FollowMain>([this, areaObject](FollowMain& f) {
            f.obj = target;
            f.obj2 = follower;
            // The link holds the scene object and not the Trigger behaviour on it, so it can also
            // point to an object that has none, as the last test here does.
            f.Trigger = areaObject;
        });
        t.start(b);
    }
};

TEST_F(FollowTest, FollowerTakesTargetXYAndZeroDepth) {
    build();
    t.step();
    // The target's depth of 4 and the follower's starting depth of -10 both differ from the
    // expected 0, so neither keeping the old depth nor copying the target's would pass.
    target->transform().setPosition({12.5f, -3.0f, 4.0f});
    t.step();
    EXPECT_EQ(follower->transform().position(), (Vec3{12.5f, -3.0f, 0.0f}));
}

TEST_F(FollowTest, FollowerTakesThePositionWrittenInTheSameFrame) {
    build();
    // Builds into the scene that is already running, before its first frame.
    SceneBuilder extra(t.scene());
    struct Mover : Behaviour {
        SceneObject* what = nullptr;
        void onFrame() override { what->transform().setPosition({7.0f, 8.0f, 0.0f}); }
    };
    // Attached last, the mover's frame hook runs after every other one: only a follower that
    // moves after the frame hooks sees its write in this same frame.
    extra.behaviour<Mover>(*target, [this](Mover& m) { m.what = target; });
    t.step();
    EXPECT_EQ(follower->transform().position(), (Vec3{7.0f, 8.0f, 0.0f}));
}

TEST_F(FollowTest, SetFlagHoldsTheFollowerAndClearingResumes) {
    build();
    // Brings the follower to the target's first place, (1, 2, 0), which is where it must stay
    // while the flag is set.
    t.step();
    flag->isTrigger = true;
    target->transform().setPosition({30.0f, 1.0f, 0.0f});
    t.step(5);
    EXPECT_EQ(follower->transform().position(), (Vec3{1.0f, 2.0f, 0.0f}));
    flag->isTrigger = false;
    t.step();
    // One frame is enough to cover the whole way from x = 1 to x = 30, so the follower jumps to
    // its target and does not glide.
    EXPECT_EQ(follower->transform().position(), (Vec3{30.0f, 1.0f, 0.0f}));
}

TEST_F(FollowTest, TriggerLinkWithoutTriggerStopsFollowing) {
    // A separate engine, because the scene here is wired differently from the one that build()
    // makes.
    TestEngine e;
    SceneBuilder b = e.builder();
    SceneObject* tg = &b.object("Target", {.position = {5.0f, 5.0f, 0.0f}}).object();
    SceneObject* fl = &b.object("Camera").object();
    // Has no Trigger behaviour, so the link is set but there is no flag to read from it.
    SceneObject* plain = &b.object("Plain").object();
    b.object("Follow").behaviour<FollowMain>([&](FollowMain& f) {
        f.obj = tg;
        f.obj2 = fl;
        f.Trigger = plain;
    });
    e.start(b);
    e.step(2);
    // The follower stays at the origin although the target is at (5, 5), so a link without a flag
    // is not taken as a clear one.
    EXPECT_EQ(fl->transform().position(), (Vec3{}));
}

// ---- registration ----

struct Registration {
    const char* type;
    std::vector<std::string> fields;
    std::vector<std::string> methods;
};

class ControlsRegistrationTest : public ::testing::TestWithParam<Registration> {};

TEST_P(ControlsRegistrationTest, PublicFieldsInDeclarationOrderAndTheMethods) {
    const Registration& c = GetParam();
    TestEngine t;
    // No scene is needed, since the type's description comes from the engine itself.
    const Registered r = registered(t.engine(), c.type);
    // Comparing vectors checks the order as well as the names, so moving a field in the class
    // without changing its list here fails the test.
    EXPECT_EQ(r.fields, c.fields);
    EXPECT_TRUE(r.privates.empty());
    EXPECT_EQ(r.methods, c.methods);
}

// In the order of declaration, which is not the order of the decoy list above: audioBGMSource
// comes fourth here and last there.
const std::vector<std::string> kHubFields{
    "audioJumpSource",      "audioDieSource",        "audioAttactSource",      "audioBGMSource",
    "audioCoinSource",      "audioLevelSource",      "audioLevelBreakSource",  "audioSpringSource",
    "audioLevelBoomSource", "audioShilaimuSource",   "audioSwitchSource",      "audioBrigeSource",
    "audioDestroySource",   "audioBoxSource",        "audioHugemanDieSource",  "audioWordsSource",
    "audioBeAttactSource",  "audioFireAttactSource", "audioAchievementSource", "audioOpenDoorSource",
    "audioBigBoomSource"};
// Unlike the cases for the sound test, this list includes BGMStopSource, since it too can be
// called by name.
const std::vector<std::string> kHubMethods{
    "PlayerJumpSource", "PlayerDieSource",  "PlayerAttactSource", "BGMStopSource",     "CoinSource",
    "LevelSource",      "LevelBreakSource", "SpringSource",       "LevelBoomSource",   "ShilaimuSource",
    "SwitchSource",     "BrigeSource",      "DestroySource",      "BoxSource",         "HugemanDieSource",
    "WordsSource",      "BeAttactSource",   "FireAttactSource",   "AchievementSource", "OpenDoorSource",
    "BigBoomSource"};

// FollowMain has an empty method list, so the test also fails if a method is registered for it.
// The type name doubles as the test's name.
INSTANTIATE_TEST_SUITE_P(
    Types, ControlsRegistrationTest,
    ::testing::Values(Registration{"ButtonPlayerAttact", {"isDown", "Player"}, {"isAttacting"}},
                      Registration{"ButtonPlayerJump", {"isDown", "Player"}, {"isJumping"}},
                      Registration{"Source", kHubFields, kHubMethods},
                      Registration{"FollowMain", {"obj", "obj2", "Trigger"}, {}}),
    [](const ::testing::TestParamInfo<Registration>& info) { return std::string(info.param.type); });

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
