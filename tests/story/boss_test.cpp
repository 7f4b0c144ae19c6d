// The boss encounter through the engine: the fight's three answers timed frame by frame on a
// player that only carries its charge mover, the boss struck by a hit area before and after its
// marker, the look swap, and the sword walked into or handled with the pointer.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "drag/drag_object.h"
#include "gadgets/movers.h"
#include "hazards/hazard_scene.h"
#include "platform/overlay.h"
#include "story/boss.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// Runs the boss behaviours in small engine scenes and reads the outcome back from the scene
// objects. Three fixtures, Fight, BossScene and SwordScene, build a scene, start it and step it
// inside their constructors, so a test begins with frames already behind it. A test then calls a
// method, lands a blow or taps, steps on, and compares active flags, animator trigger counts,
// played sounds and fields. The timed tests keep the index of the first frame in which an event
// shows, with -1 for not seen yet. Steps given no length run about 60 to the second.
constexpr float kFrame = TestEngine::kFrame;

// The lists are compared as whole vectors, so adding, renaming or reordering a registered field
// fails here even when behaviour is unchanged. The odd spellings are the registered names and have
// to match letter for letter. Each privates list is a subset of its fields list, in the same
// order.
TEST(BossEncounter, RegistersTheFieldsInOrderWithTheirMethods) {
    TestEngine t;
    const Registered fight = registered(t.engine(), "BossFight");
    EXPECT_EQ(fight.fields,
              (std::vector<std::string>{"Trigger", "Player", "isAttact", "AlreadyAttact", "AlreadyTimer",
                                        "Timer", "isDefence", "isBribrey", "TheDefence", "Buttons",
                                        "BribreyTalk", "AlreadyTalk", "BossAttact", "AlreadyBossAttact",
                                        "Denfence", "TakeDefence", "Sword", "STrue"}));
    EXPECT_EQ(fight.privates,
              (std::vector<std::string>{"AlreadyAttact", "AlreadyTimer", "isDefence", "isBribrey",
                                        "AlreadyTalk", "AlreadyBossAttact", "TakeDefence"}));
    EXPECT_EQ(fight.methods, (std::vector<std::string>{"Attact", "Defence", "bribrey"}));
    const Registered boss = registered(t.engine(), "Boss");
    EXPECT_EQ(boss.fields,
              (std::vector<std::string>{"E", "isDie", "Timer", "Boy", "ETrue", "AlreadySet", "BoyTalk",
                                        "TextPlayerAttact", "TextBossAttact", "Book"}));
    // isDie is registered as private, which is why BossScene reads it through fieldOf while ETrue
    // is read straight from the behaviour. ByMouse and number of GodSword are handled the same
    // way.
    EXPECT_EQ(boss.privates, (std::vector<std::string>{"isDie", "Timer", "AlreadySet"}));
    const Registered first = registered(t.engine(), "FirstAttactBoss");
    EXPECT_EQ(first.fields, (std::vector<std::string>{"beAttact"}));
    EXPECT_EQ(first.privates, (std::vector<std::string>{"beAttact"}));
    const Registered sword = registered(t.engine(), "GodSword");
    EXPECT_EQ(sword.fields,
              (std::vector<std::string>{"anim", "ByMouse", "isAttact", "number", "DragObj", "CantDrag"}));
    EXPECT_EQ(sword.privates, (std::vector<std::string>{"ByMouse", "number"}));
    EXPECT_EQ(sword.methods, (std::vector<std::string>{"AttactOver"}));
}

// ---- BossFight ----

enum class Lying { None, Taken, Left };  // the sword or shield: absent, picked up, still lying

// A "Player" with a body, an animator and the charge mover (4 units a second for half a second,
// waiting on the fight's Trigger), and the fight with its pieces. The sword and the shield lie
// active at the start; "Taken" deactivates them after the first frame, as a pickup would.
struct Fight {
    // The raw pointers below refer to objects of this engine's scene and are valid only as long as
    // t lives. sword and shield stay null for Lying::None, which is how a level without the piece
    // is presented to the fight.
    TestEngine t;
    SceneObject* player = nullptr;
    SceneObject* trigger = nullptr;
    SceneObject* buttons = nullptr;
    SceneObject* theDefence = nullptr;
    SceneObject* talk = nullptr;
    SceneObject* fire = nullptr;
    SceneObject* shield = nullptr;
    SceneObject* sword = nullptr;
    SceneObject* fightObject = nullptr;

    Fight(Lying swordState, Lying shieldState) {
        SceneBuilder b = t.builder();
        trigger = &b.object("ChargeTrigger").behaviour<Trigger>().object();
        ObjectBuilder p = b.object("Player", {.tag = "Player"});
        SceneObject* tr = trigger;
        // Gravity is off and there is no floor, so nothing but the mover changes the player's
        // velocity and the tests can compare velocity().x with the mover's speed directly.
        p.with<Body>({.gravityScale = 0.0f})
            .with<Animator>()
            .behaviour<MoveWithTimeX>([tr](MoveWithTimeX& m) {
                m.SpeedX = 4.0f;
                m.Timer = 0.5f;
                m.Trigger = tr;
            });
        player = &p.object();
        buttons = &b.object("Buttons").object();
        theDefence = &b.object("TheDefence", {.active = false}).object();
        talk = &b.object("BribreyTalk", {.active = false}).object();
        fire = &b.object("BossAttact", {.active = false}).object();
        if (shieldState != Lying::None) shield = &b.object("Shield").object();
        if (swordState != Lying::None) sword = &b.object("Sword").object();
        ObjectBuilder f = b.object("Fight");
        // Both sources play the same clip, so the names "hit" and "fire" are what tells a strike
        // from the boss's attack when sounds() counts them.
        f.with<SoundSource>(SoundSource::Desc{.name = "hit", .clip = "preset:attack"})
            .with<SoundSource>(SoundSource::Desc{.name = "fire", .clip = "preset:attack"});
        SceneObject* fo = &f.object();
        f.behaviour<Source>([fo](Source& s) {
            s.audioBeAttactSource = fo->sound("hit");
            s.audioFireAttactSource = fo->sound("fire");
        });
        // Player is not wired here, and the attack test checks that the fight has found it by
        // itself. The lambda reads the members through this, so every piece has to be created
        // above this call; one made later would be handed over as null.
        f.behaviour<BossFight>([this](BossFight& bf) {
            bf.Trigger = trigger;
            bf.TheDefence = theDefence;
            bf.Buttons = buttons;
            bf.BribreyTalk = talk;
            bf.BossAttact = fire;
            bf.Denfence = shield;
            bf.Sword = sword;
        });
        fightObject = fo;
        t.start(b);
        // This frame runs with the sword and shield still lying, so the fight meets them active
        // before a Taken one disappears. The second step lets it see the change before a test
        // picks an answer. Deactivating before the first step would give a piece that was never
        // seen lying.
        t.step();
        if (swordState == Lying::Taken) sword->deactivate();
        if (shieldState == Lying::Taken) shield->deactivate();
        t.step();
    }
    BossFight& fight() { return *fightObject->get<BossFight>(); }
    Animator& anim() { return *player->get<Animator>(); }
    // Adds both kinds of strike. Together with a count of 1 for the expected trigger, a total of 1
    // proves that the other trigger did not fire as well.
    int strikes() { return anim().triggerCount("Attact") + anim().triggerCount("GodAttact"); }
    int sounds(const std::string& name) {
        int n = 0;
        for (const std::string& s : t.playedOn(*fightObject)) n += s == name ? 1 : 0;
        return n;
    }
};

// One row for each state of the sword. With no sword in the level the player strikes with
// "Attact", with the sword taken with "GodAttact", and with the sword left lying there is neither
// a strike nor a hit sound, though the charge, recoil and boss attack keep the same timing.
struct StrikeCase {
    const char* name;
    Lying sword;
    const char* trigger;  // the player's animator trigger of the strike, "" for none
    int hitSounds;
};
// GoogleTest finds this overload by its argument type and prints the case name in failure messages
// in place of the raw bytes of the struct.
void PrintTo(const StrikeCase& c, std::ostream* os) { *os << c.name; }

class AttackSequence : public ::testing::TestWithParam<StrikeCase> {};

TEST_P(AttackSequence, ChargeStrikeRecoilThenTheBossAttacks) {
    const StrikeCase& c = GetParam();
    Fight f(c.sword, Lying::None);
    // Two frames have already run in the constructor, so a Timer still at 1 shows that the
    // countdown waits for an answer to be chosen.
    EXPECT_FLOAT_EQ(f.fight().Timer, 1.0f);
    EXPECT_EQ(f.fight().Player, f.player);
    f.fight().Attact();
    int strike = -1, recoil = -1, recoilEnd = -1, attack = -1;
    // 300 frames hold the whole chain with room to spare: strike near 30, recoil near 90, its end
    // near 150 and the boss's attack near 210. The remaining 90 frames would reveal a second
    // strike or a second fire sound in the counts below.
    for (int k = 0; k < 300; ++k) {
        f.t.step();
        if (k == 0) {
            EXPECT_FALSE(f.buttons->activeSelf());
            EXPECT_TRUE(f.trigger->get<Trigger>()->isTrigger) << "the charge waits on the fight's Trigger";
        }
        const float vx = f.player->get<Body>()->velocity().x;
        const MoveWithTimeX& charge = *f.player->get<MoveWithTimeX>();
        // The mover's own timer marks the strike here, so the frame is found even in the case
        // where the sword lies untouched and no animator trigger fires.
        if (strike < 0 && charge.Timer <= 0.0f) strike = k;
        // An exact float comparison works because -7 is a set speed, not a computed one. The
        // charge runs at 4, so the value cannot appear before the recoil.
        if (recoil < 0 && charge.SpeedX == -7.0f) recoil = k;
        // The timer is also at or below zero from the strike until the recoil begins, hence the
        // wait for recoil >= 0. The recoil has to refill the timer in the frame that sets the
        // speed, or this line would record its end in that same frame.
        if (recoil >= 0 && recoilEnd < 0 && charge.Timer <= 0.0f) recoilEnd = k;
        // Half way through the recoil's 60 frames, well clear of the frames in which the speed
        // changes.
        if (recoil >= 0 && k == recoil + 30) {
            EXPECT_NEAR(vx, -7.0f, 1e-3f) << "recoiling leftwards";
        }
        if (attack < 0 && f.fire->activeSelf()) attack = k;
        // The window leaves out the first two frames, in which the charge gets going, and stops
        // short of the strike near frame 30.
        if (k >= 2 && k < 25) {
            ASSERT_NEAR(vx, 4.0f, 1e-3f) << "charging at frame " << k;
        }
    }
    ASSERT_GT(strike, 0);
    EXPECT_NEAR(strike, 30, 1) << "half a second of charge";
    if (*c.trigger != '\0') {
        EXPECT_EQ(f.anim().triggerCount(c.trigger), 1);
    }
    EXPECT_EQ(f.strikes(), *c.trigger != '\0' ? 1 : 0);
    EXPECT_EQ(f.sounds("hit"), c.hitSounds);
    // Frame lengths of a sixtieth are not exact in binary, so a countdown may end a frame early or
    // late. Each gap is measured from the previous event, which keeps such slips from adding up
    // along the chain.
    EXPECT_NEAR(recoil - strike, 60, 2) << "the recoil comes a second after the strike";
    EXPECT_NEAR(recoilEnd - recoil, 60, 2) << "leftwards for a second";
    EXPECT_NEAR(attack - recoilEnd, 60, 2) << "the boss attacks a second after the recoil";
    EXPECT_FALSE(f.player->get<MoveWithTimeX>()->enabled()) << "the mover is switched off";
    EXPECT_EQ(f.sounds("fire"), 1);
    EXPECT_FALSE(f.buttons->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(BossFight, AttackSequence,
                         ::testing::Values(StrikeCase{"NoSwordInTheLevel", Lying::None, "Attact", 1},
                                           StrikeCase{"SwordTaken", Lying::Taken, "GodAttact", 1},
                                           StrikeCase{"SwordLeftLying", Lying::Left, "", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The state of the shield decides only whether TheDefence shows. The boss's attack comes at the
// same time in all three rows.
struct DefenceCase {
    const char* name;
    Lying shield;
    bool shown;
};
void PrintTo(const DefenceCase& c, std::ostream* os) { *os << c.name; }

class DefenceSequence : public ::testing::TestWithParam<DefenceCase> {};

TEST_P(DefenceSequence, TheShieldShowsOnlyWhenTakenAndTheBossAttacksASecondLater) {
    const DefenceCase& c = GetParam();
    Fight f(Lying::None, c.shield);
    f.fight().Defence();
    int attack = -1;
    // The attack is due near frame 60. The 30 frames after it would expose a second fire sound.
    for (int k = 0; k < 90; ++k) {
        f.t.step();
        // The activation comes after the step of frame 1, so the buttons are rightly on at the end
        // of that frame and the check below skips it. The step of frame 2 has to hide them again,
        // which proves that hiding is repeated and not done once.
        if (k == 1) f.buttons->activate();  // put back by something else: hidden again
        if (k == 0 || k > 1) {
            ASSERT_FALSE(f.buttons->activeSelf()) << "frame " << k;
        }
        if (attack < 0 && f.fire->activeSelf()) attack = k;
    }
    EXPECT_EQ(f.theDefence->activeSelf(), c.shown);
    EXPECT_NEAR(attack, 60, 1);
    EXPECT_EQ(f.sounds("fire"), 1);
    EXPECT_EQ(f.sounds("hit"), 0);
    // A defence must leave the charge alone: its trigger stays off, no strike is made and no hit
    // sound is played.
    EXPECT_FALSE(f.trigger->get<Trigger>()->isTrigger);
    EXPECT_EQ(f.strikes(), 0);
}

INSTANTIATE_TEST_SUITE_P(BossFight, DefenceSequence,
                         ::testing::Values(DefenceCase{"ShieldTaken", Lying::Taken, true},
                                           DefenceCase{"ShieldStillLying", Lying::Left, false},
                                           DefenceCase{"NoShieldInTheLevel", Lying::None, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Frames of a quarter second land every countdown exactly on its boundary. Attack: the charge's
// 0.5 s is used up in frame 1 (0.25 left after frame 1, 0 after frame 2, "no time left" counts
// 0 itself), so the strike is in frame 2; the fight's 1 s reaches exactly 0 in frame 5, the
// recoil's start; the recoil's second stops it until frame 9, and it is exactly -1 in frame 12.
// Defence: 1 s reaches 0 in frame 3, which is not yet below zero; the boss attacks in frame 4.
struct BoundaryCase {
    const char* name;
    bool attack;
    int strikeFrame;  // -1: none
    int recoilFrame;  // -1: none
    int attackFrame;
};
void PrintTo(const BoundaryCase& c, std::ostream* os) { *os << c.name; }

class FightBoundaries : public ::testing::TestWithParam<BoundaryCase> {};

TEST_P(FightBoundaries, EachStepComesOnTheFrameItsTimerMeetsItsBound) {
    const BoundaryCase& c = GetParam();
    Fight f(Lying::None, Lying::None);
    if (c.attack) {
        f.fight().Attact();
    } else {
        f.fight().Defence();
    }
    // -1 doubles as the expected value for events that must not happen, so the Defence row also
    // proves that there was no strike and no recoil in 20 frames.
    int strike = -1, recoil = -1, attack = -1;
    for (int k = 0; k < 20; ++k) {
        // A quarter is exact in binary, so the countdowns meet their bounds without rounding.
        // After the strike in frame 2 the fight's second reads 0.75, 0.5, 0.25 and 0 at the ends
        // of frames 2 to 5. For a defence the same values fall in frames 0 to 3, and -0.25 in
        // frame 4 brings the attack.
        f.t.step(1, 0.25f);
        // The strike is taken from the animator here, not from the mover's timer, so this pins the
        // frame in which the blow is really made.
        if (strike < 0 && f.strikes() > 0) strike = k;
        if (recoil < 0 && f.player->get<MoveWithTimeX>()->SpeedX == -7.0f) recoil = k;
        if (attack < 0 && f.fire->activeSelf()) attack = k;
    }
    EXPECT_EQ(strike, c.strikeFrame);
    EXPECT_EQ(recoil, c.recoilFrame);
    EXPECT_EQ(attack, c.attackFrame);
}

INSTANTIATE_TEST_SUITE_P(BossFight, FightBoundaries,
                         ::testing::Values(BoundaryCase{"Attack", true, 2, 5, 12},
                                           BoundaryCase{"Defence", false, -1, -1, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BossFightTest, TheBribeTalkOpensOnceAndTheBossAttacksWhenItCloses) {
    Fight f(Lying::None, Lying::None);
    f.fight().bribrey();
    f.t.step();
    EXPECT_FALSE(f.buttons->activeSelf());
    EXPECT_TRUE(f.talk->activeSelf());
    // Twice the one-second wait of a defence, so an attack driven by a timer and not by the
    // closing talk would show up here.
    f.t.step(120);
    EXPECT_FALSE(f.fire->activeSelf()) << "no attack while the talk is on screen";
    f.talk->deactivate();
    f.t.step();
    EXPECT_TRUE(f.fire->activeSelf());
    EXPECT_EQ(f.sounds("fire"), 1);
    f.t.step(30);
    EXPECT_FALSE(f.talk->activeSelf()) << "opened once only";
    EXPECT_EQ(f.sounds("fire"), 1) << "the boss attacks once";
}

TEST(BossFightTest, AttackWinsOverDefenceAndTheBribe) {
    // The shield is taken so that a defence would show TheDefence. With no shield, finding it
    // hidden below would prove nothing.
    Fight f(Lying::None, Lying::Taken);
    f.fight().bribrey();
    f.fight().Defence();
    f.fight().Attact();
    // All three answers are given before a frame runs, so the fight has to choose among them.
    // After 90 frames the charge has struck, near frame 30, while its boss attack is not due until
    // about frame 210.
    f.t.step(90);
    EXPECT_TRUE(f.trigger->get<Trigger>()->isTrigger);
    EXPECT_FALSE(f.theDefence->activeSelf());
    EXPECT_FALSE(f.talk->activeSelf());
    EXPECT_FALSE(f.fire->activeSelf()) << "a defence would have brought the attack by now";
    EXPECT_EQ(f.strikes(), 1);
}

TEST(BossFightTest, ABossAttackThatStaysHiddenPlaysNoFire) {
    Fight f(Lying::None, Lying::None);
    SceneObject& parent = *f.t.findAny("Buttons");
    // The fight hides the buttons in its first frame. When it later activates the attack object,
    // that object's own flag turns on but the parent keeps it out of the scene, and the fire sound
    // follows the second state.
    f.fire->setParent(&parent);  // hidden with the buttons
    f.fight().Defence();
    f.t.step(90);
    EXPECT_TRUE(f.fire->activeSelf());
    EXPECT_FALSE(f.fire->activeInHierarchy());
    EXPECT_EQ(f.sounds("fire"), 0);
}

// ---- Boss and FirstAttactBoss ----

// The boss's sensor at x 3 with the new look "Shrem01" as its hidden child; a dynamic hit area
// tagged "PlayerAttact" that each blow switches on over the boss and off again.
struct BossScene {
    TestEngine t;
    SceneObject* boss = nullptr;
    SceneObject* look = nullptr;
    SceneObject* e = nullptr;
    SceneObject* boy = nullptr;
    SceneObject* boyTalk = nullptr;
    SceneObject* book = nullptr;
    SceneObject* hit = nullptr;
    OverlayText* playerText = nullptr;
    OverlayText* bossText = nullptr;

    explicit BossScene(const std::string& hitTag = "PlayerAttact") {
        SceneBuilder b = t.builder();
        e = &b.object("E", {.active = false}).object();
        boy = &b.object("Boy", {.active = false}).with<Animator>().object();
        boyTalk = &b.object("BoyTalk", {.active = false}).object();
        book = &b.object("Book").object();
        ObjectBuilder pt = b.object("PlayerFigure");
        pt.with<OverlayRect>().with<OverlayText>();
        playerText = &pt.get<OverlayText>();
        ObjectBuilder bt = b.object("BossFigure");
        bt.with<OverlayRect>().with<OverlayText>();
        bossText = &bt.get<OverlayText>();
        ObjectBuilder o = b.object("Boss", {.position = {3.0f, 1.0f, 0.0f}});
        o.with<Collider>({.size = {2.0f, 2.0f}, .isSensor = true}).with<Renderer>();
        o.behaviour<Boss>([this](Boss& bo) {
            bo.E = e;
            bo.Boy = boy;
            bo.BoyTalk = boyTalk;
            bo.Book = book;
            bo.TextPlayerAttact = playerText;
            bo.TextBossAttact = bossText;
        });
        o.behaviour<FirstAttactBoss>();
        boss = &o.object();
        // FirstAttactBoss gets no reference to this object, so its name and its place as a child
        // of the boss are all that links the two. Renaming or moving it may break the look swap.
        ObjectBuilder l = o.child("Shrem01");
        l.with<Renderer>();
        look = &l.object();
        look->get<Renderer>()->setEnabled(false);
        // The hit area waits inactive in the boss's place, so switching it on makes the two
        // overlap at once. Without gravity it stays there for the length of the blow.
        hit = &b.object("Hit", {.tag = hitTag, .position = {3.0f, 1.0f, 0.0f}, .active = false})
                   .with<Body>({.gravityScale = 0.0f})
                   .with<Collider>({.size = {0.5f, 0.5f}, .isSensor = true})
                   .object();
        t.start(b);
        t.step();
    }
    // Three frames give the physics time to report the overlap. Switching the area off and
    // stepping once more ends the contact, so the next blow counts as a new entry.
    void blow() {
        hit->activate();
        t.step(3);
        hit->deactivate();
        t.step();
    }
    Boss& behaviour() { return *boss->get<Boss>(); }
    bool isDie() { return fieldOf<bool>(t.engine(), behaviour(), "isDie"); }
};

TEST(BossTest, BlowsDoNothingUntilTheMarkerHasAppearedThenOneIsFatalEvenAfterItWent) {
    BossScene s;
    s.blow();
    s.blow();
    EXPECT_FALSE(s.isDie());
    EXPECT_FALSE(s.behaviour().ETrue);
    EXPECT_EQ(s.playerText->desc.text, "") << "no figures before the marker";
    s.e->activate();
    s.t.step();
    EXPECT_TRUE(s.behaviour().ETrue);
    EXPECT_EQ(s.playerText->desc.text, " -99999");
    EXPECT_EQ(s.bossText->desc.text, "-2.50");
    // Overwriting the figure tells a text that is written again each frame from one written once
    // when the marker appeared.
    s.playerText->setText("changed");
    s.t.step();
    EXPECT_EQ(s.playerText->desc.text, " -99999") << "rewritten every frame while E is on";
    s.e->deactivate();
    s.t.step();
    s.playerText->setText("changed");
    s.t.step();
    EXPECT_EQ(s.playerText->desc.text, "changed") << "left alone once E has gone";
    EXPECT_TRUE(s.behaviour().ETrue) << "latched";
    EXPECT_FALSE(s.isDie());
    s.blow();
    EXPECT_TRUE(s.isDie());
}

TEST(BossTest, TheBoyTakesTheBossPlaceOneAndAHalfSecondsAfterTheFatalBlow) {
    BossScene s;
    s.e->activate();
    s.t.step();
    s.hit->activate();
    int struck = -1;
    // The loop ends with the frame in which the boss vanishes, so the engine time read afterwards
    // is the moment of the swap. Within the loop the boy must not show while the boss is still
    // active.
    for (int k = 0; k < 200 && s.boss->activeSelf(); ++k) {
        s.t.step();
        if (struck < 0 && s.isDie()) struck = k;
        if (k == 5) s.hit->deactivate();
        if (s.boss->activeSelf()) {
            ASSERT_FALSE(s.boy->activeSelf()) << "frame " << k;
        }
    }
    ASSERT_GE(struck, 0);
    ASSERT_FALSE(s.boss->activeSelf());
    EXPECT_TRUE(s.boy->activeSelf());
    EXPECT_TRUE(s.boyTalk->activeSelf());
    EXPECT_FALSE(s.book->activeSelf());
    EXPECT_EQ(s.boy->get<Animator>()->triggerCount("Die"), 1);
    // Two frames passed before the loop, one in the constructor and one for the marker, and struck
    // is the zero-based frame of the blow. With struck at 0 the swap is expected after 2 + 90
    // frames, give or take two.
    EXPECT_NEAR(s.t->time(), (1.0f + 1 + struck) * kFrame + 1.5f, 2 * kFrame);
}

// With half-second frames the boss's 1.5 s runs 1, 0.5, 0 from the frame of the blow: at exactly
// 0 the boss is still there, and the boy comes in the frame after.
TEST(BossTest, AtExactlyZeroTheBossIsStillThere) {
    BossScene s;
    s.e->activate();
    s.t.step();
    s.hit->activate();
    // Halves are exact in binary, so the countdown really lands on 0; ordinary frames would round
    // past the case. The blow has to register within this single long frame, which the assertion
    // below makes sure of.
    s.t.step(1, 0.5f);
    ASSERT_TRUE(s.isDie());
    s.hit->deactivate();
    s.t.step(2, 0.5f);
    EXPECT_TRUE(s.boss->activeSelf()) << "1.5 s run down to exactly 0";
    EXPECT_FALSE(s.boy->activeSelf());
    s.t.step(1, 0.5f);
    EXPECT_FALSE(s.boss->activeSelf());
    EXPECT_TRUE(s.boy->activeSelf());
}

struct LookCase {
    const char* name;
    std::string hitTag;
    bool swapped;
};
void PrintTo(const LookCase& c, std::ostream* os) { *os << c.name; }

class LookSwap : public ::testing::TestWithParam<LookCase> {};

TEST_P(LookSwap, TheFirstHitOfThePlayerSwapsTheLookForGood) {
    const LookCase& c = GetParam();
    BossScene s(c.hitTag);
    // The marker E is never switched on in this test, so the look changes on a blow that does the
    // boss no harm yet. The tag of the hit area is the sole difference between the two rows.
    s.blow();
    EXPECT_EQ(!s.boss->get<Renderer>()->enabled(), c.swapped);
    EXPECT_EQ(s.look->get<Renderer>()->enabled(), c.swapped);
    // Puts the old look back by force. In the swapped row the next frame has to hide it again; in
    // the other row it simply stays visible, and the same expression covers both.
    s.boss->get<Renderer>()->setEnabled(true);
    s.t.step();
    EXPECT_EQ(!s.boss->get<Renderer>()->enabled(), c.swapped) << "kept every frame after";
}

INSTANTIATE_TEST_SUITE_P(FirstAttactBoss, LookSwap,
                         ::testing::Values(LookCase{"PlayerAttack", "PlayerAttact", true},
                                           LookCase{"SomethingElse", "Enemy", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- GodSword ----

// A camera at the origin; the sword lying at (3, 1) with its sensor, animator and the drag
// behaviour on itself; the player of the player tests at x 0; a slime at (-3, 1).
struct SwordScene {
    TestEngine t{playerPhysics()};
    Level l;
    SceneObject* sword = nullptr;
    SceneObject* slime = nullptr;

    explicit SwordScene(bool cantDrag = false) {
        SceneBuilder b = t.builder();
        b.object("Camera", {.position = {0.0f, 0.0f, -10.0f}}).with<Camera>();
        l = buildLevel(b);
        slime = &addSlime(b, l, {.position = {-3.0f, 1.0f, 0.0f}});
        ObjectBuilder o = b.object("Sword", {.position = {3.0f, 1.0f, 0.0f}});
        o.with<Collider>({.size = {0.6f, 1.6f}, .isSensor = true})
            .with<Animator>()
            .behaviour<DragObjectAlways>();
        SceneObject* so = &o.object();
        // DragObj is the sword itself, which carries the drag behaviour. anim is left unset, and
        // the first test checks that the sword finds its own animator.
        o.behaviour<GodSword>([so, cantDrag](GodSword& g) {
            g.DragObj = so;
            g.CantDrag = cantDrag;
        });
        sword = so;
        t.start(b);
        t.step();
    }
    GodSword& god() { return *sword->get<GodSword>(); }
    bool byMouse() { return fieldOf<bool>(t.engine(), god(), "ByMouse"); }
    int swings() { return sword->get<Animator>()->triggerCount("GodAttact"); }
    // Press and release fall in separate frames, so the behaviours see both changes. The world
    // point is turned into a pixel first, for which the scene needs its camera.
    void tapAt(Vec2 world) {
        t.pointerPress(t.pixelOf(world));
        t.step();
        t.pointerRelease();
        t.step();
    }
    // Places the player on the sword wherever it is now, which may be far from its start once it
    // has been dragged, and gives the contact three frames to be reported.
    void walkInto() {
        l.p.player->transform().setPosition(sword->transform().position());
        t.step(3);
    }
};

TEST(GodSwordTest, WalkedIntoBeforeAnyTapItGrantsTheGodAttack) {
    SwordScene s;
    EXPECT_EQ(s.god().anim, s.sword->get<Animator>());
    // The sword's collider spans x 2.7 to 3.3 and y 0.2 to 1.8, so this tap is well outside it.
    s.tapAt({-6.0f, 3.0f});  // a tap beside the sword starts no drag
    EXPECT_FALSE(s.byMouse());
    s.walkInto();
    EXPECT_TRUE(s.l.p.behaviour().GodAttact);
    EXPECT_FALSE(s.sword->activeSelf());
}

TEST(GodSwordTest, TheTapThatGrabsMarksItAndEachLaterTapSwingsUnlessOneIsUnderWay) {
    SwordScene s;
    s.tapAt({3.0f, 1.0f});
    // tapAt has already released the pointer, so the drag outlives the release. That is what lets
    // the later taps land away from the sword's first place and still count.
    ASSERT_TRUE(s.sword->get<DragObjectAlways>()->isDragging);
    EXPECT_TRUE(s.byMouse());
    EXPECT_EQ(s.swings(), 0) << "the first tap only marks the sword as handled";
    s.tapAt({0.0f, 2.0f});
    EXPECT_TRUE(s.god().isAttact);
    EXPECT_EQ(s.swings(), 1);
    s.tapAt({0.0f, 2.0f});
    EXPECT_EQ(s.swings(), 1) << "a swing is under way";
    // The test ends the swing itself. Without this call the next tap would be ignored like the one
    // before it.
    s.god().AttactOver();
    EXPECT_FALSE(s.god().isAttact);
    s.tapAt({0.0f, 2.0f});
    EXPECT_EQ(s.swings(), 2);
    // Four taps were made and number stands at 4, so the grabbing tap and the one ignored during a
    // swing are counted too.
    EXPECT_FLOAT_EQ(fieldOf<float>(s.t.engine(), s.god(), "number"), 4.0f);
    // Handled by finger: walking into it no longer picks it up.
    s.walkInto();
    EXPECT_FALSE(s.l.p.behaviour().GodAttact);
    EXPECT_TRUE(s.sword->activeSelf());
}

TEST(GodSwordTest, ASlimeInsideTheSwordDiesOnlyWhileItSwings) {
    SwordScene s;
    s.tapAt({3.0f, 1.0f});
    s.t.pointerAt(s.t.pixelOf({-3.0f, 1.0f}));  // the grabbed sword follows onto the slime
    // The sword already overlaps the slime for several frames before the swing begins, so the kill
    // below cannot depend on the sword entering the slime during the swing.
    s.t.step(5);
    ASSERT_NEAR(s.sword->transform().position().x, -3.0f, 1e-3f);
    EXPECT_TRUE(s.slime->get<SHIlaimu>()->isAlive) << "resting on the slime";
    s.tapAt({-3.0f, 1.0f});
    ASSERT_TRUE(s.god().isAttact);
    s.t.step(2);
    EXPECT_FALSE(s.slime->get<SHIlaimu>()->isAlive);
}

TEST(GodSwordTest, CantDragIgnoresTapsSoTheSwordStaysAPickup) {
    SwordScene s(true);
    // Without CantDrag the first tap would mark the sword and the second would swing it, so three
    // taps cover both effects before the pickup is tried.
    s.tapAt({3.0f, 1.0f});
    s.tapAt({3.0f, 1.0f});
    s.tapAt({3.0f, 1.0f});
    EXPECT_FALSE(s.byMouse());
    EXPECT_EQ(s.swings(), 0);
    s.walkInto();
    EXPECT_TRUE(s.l.p.behaviour().GodAttact);
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
