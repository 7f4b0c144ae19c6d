/*
 * Drives an Animator through a running engine, frame by frame, and looks at the state, triggers,
 * keys and events that result. Most tests build an AttackScene from a controller text, set
 * parameters, step the engine and read the outcome from the animator, the child object or the
 * calls recorded by the Probe. A step without a time is 1/60 s. Parameters take effect in the next
 * step, so each check needs a step after the set.
 */
#include <gtest/gtest.h>

#include "platform/animator.h"
#include "platform/render.h"
#include "presentation/probe.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// The player's attack, as a level file writes it: any state to Attack on the trigger, the hit
// area switched on for the swing, and the end calling AttactOver before going back to Idle.
constexpr const char* kAttack = R"({
  "parameters": {"Run": "float", "Jump": "bool", "Attact": "trigger"},
  "initial": "Idle",
  "states": [
    {"name": "Idle", "duration": 1, "loop": true},
    {"name": "Attack", "duration": 0.3, "loop": false, "keys": [
      {"time": 0, "activate": "hitbox"},
      {"time": 0.3, "deactivate": "hitbox"},
      {"time": 0.3, "event": "AttactOver"}]}
  ],
  "transitions": [
    {"from": "any", "to": "Attack", "when": [{"trigger": "Attact"}]},
    {"from": "Attack", "to": "Idle", "afterEnd": true}
  ]
})";

// Holds the engine together with plain pointers into its scene. The pointers are valid only while
// t lives, so nothing should keep them beyond the scene.
struct AttackScene {
    PresentationEngine t;
    SceneObject* player = nullptr;
    SceneObject* hitbox = nullptr;
    Animator* animator = nullptr;
    Probe* probe = nullptr;

    explicit AttackScene(const char* controller = kAttack) {
        SceneBuilder b = t.builder();
        auto p = b.object("Player", {.tag = "Player"});
        p.with<Animator>(controllerFrom(controller)).behaviour<Probe>();
        // The child starts inactive, so finding it active later shows that a key did it.
        hitbox = &p.child("hitbox", {.active = false}).object();
        player = &p.object();
        animator = player->get<Animator>();
        probe = player->get<Probe>();
        t.start(b);
        // This first step enters the initial state, so the tests begin with the animator already
        // in it and with its keys at time 0 fired.
        t.step();
    }
};

TEST(Animator, TriggerTakesTheAnyStateTransitionAndIsConsumed) {
    AttackScene s;
    ASSERT_EQ(s.animator->currentState(), "Idle");

    s.animator->setTrigger("Attact");
    EXPECT_TRUE(s.animator->isTriggerSet("Attact"));
    s.t.step();

    EXPECT_EQ(s.animator->currentState(), "Attack");
    EXPECT_FALSE(s.animator->isTriggerSet("Attact"));
    // Taking the trigger clears its set flag but leaves the count alone, so a test can still see
    // that it was set.
    EXPECT_EQ(s.animator->triggerCount("Attact"), 1);
}

TEST(Animator, AttackSwitchesTheHitAreaAndCallsAttactOverOnceAtItsEnd) {
    AttackScene s;
    s.animator->setTrigger("Attact");
    s.t.step();  // enters Attack: the time-0 key switches the hit area on
    EXPECT_TRUE(s.hitbox->activeSelf());

    // The step that entered Attack left its clock at 0, so these 17 steps reach about 0.283 s,
    // just short of the end keys.
    s.t.step(17);  // 17/60 s into a 0.3 s swing
    EXPECT_EQ(s.animator->currentState(), "Attack");
    EXPECT_TRUE(s.hitbox->activeSelf());
    EXPECT_EQ(s.probe->count("AttactOver"), 0);

    s.t.step();  // 18/60 s = 0.3 s: the end keys fire, then the afterEnd transition
    EXPECT_FALSE(s.hitbox->activeSelf());
    EXPECT_EQ(s.probe->count("AttactOver"), 1);
    EXPECT_EQ(s.animator->currentState(), "Idle");

    // Two more seconds in Idle would show an end event that fired again.
    s.t.step(120);
    EXPECT_EQ(s.probe->count("AttactOver"), 1);
}

TEST(Animator, ATriggerSetDuringTheAttackWaitsForTheNextOne) {
    AttackScene s;
    s.animator->setTrigger("Attact");
    // The first of the five steps enters Attack and the other four bring it to 4/60 s, so the
    // second trigger is set in mid-swing.
    s.t.step(5);
    s.animator->setTrigger("Attact");
    s.t.step();
    // Any state does not re-enter the running attack: the trigger stays set...
    EXPECT_EQ(s.animator->currentState(), "Attack");
    EXPECT_GT(s.animator->stateTime(), 0.0f);
    EXPECT_TRUE(s.animator->isTriggerSet("Attact"));

    // ...and starts the next attack as soon as this one has returned to Idle.
    s.t.step(13);
    // The swing stood at 5/60 s, and 13 more steps make 18/60 s, its full 0.3 s. The step that
    // ends it takes the transition to Idle and no further one, so the waiting trigger is still
    // unused here.
    EXPECT_EQ(s.probe->count("AttactOver"), 1);
    EXPECT_EQ(s.animator->currentState(), "Idle");
    s.t.step();
    EXPECT_EQ(s.animator->currentState(), "Attack");
    EXPECT_FALSE(s.animator->isTriggerSet("Attact"));
}

TEST(Animator, TimeScaleZeroHoldsStateTriggersAndKeys) {
    AttackScene s;
    // Ten steps move the Idle clock away from 0, so a state restarted during the pause would show
    // a different time.
    s.t.step(10);
    const float idleAt = s.animator->stateTime();

    s.t->setTimeScale(0.0f);
    s.animator->setTrigger("Attact");
    s.t.step(100);
    EXPECT_EQ(s.animator->currentState(), "Idle");
    EXPECT_FLOAT_EQ(s.animator->stateTime(), idleAt);
    // The trigger is neither taken nor lost while time stands still, and one step at normal speed
    // is enough to use it.
    EXPECT_TRUE(s.animator->isTriggerSet("Attact"));
    EXPECT_FALSE(s.hitbox->activeSelf());

    s.t->setTimeScale(1.0f);
    s.t.step();
    EXPECT_EQ(s.animator->currentState(), "Attack");
    EXPECT_FALSE(s.animator->isTriggerSet("Attact"));
    EXPECT_TRUE(s.hitbox->activeSelf());

    s.t->setTimeScale(0.0f);
    // A hundred frames would be about 1.67 s, well past the 0.3 s swing, yet at scale 0 the end
    // keys must not fire.
    s.t.step(100);
    EXPECT_TRUE(s.hitbox->activeSelf());
    EXPECT_EQ(s.probe->count("AttactOver"), 0);
}

TEST(Animator, ParametersReadBackAndUnknownOnesReadFalseOrZero) {
    AttackScene s;
    EXPECT_FALSE(s.animator->getBool("Jump"));
    s.animator->setBool("Jump", true);
    EXPECT_TRUE(s.animator->getBool("Jump"));
    s.animator->setFloat("Run", 0.75f);
    EXPECT_FLOAT_EQ(s.animator->getFloat("Run"), 0.75f);

    // Reading a name that was not declared gives a neutral value instead of an error.
    EXPECT_FALSE(s.animator->getBool("Nothing"));
    EXPECT_FLOAT_EQ(s.animator->getFloat("Nothing"), 0.0f);
    EXPECT_FALSE(s.animator->isTriggerSet("Nothing"));
    EXPECT_EQ(s.animator->triggerCount("Nothing"), 0);

    s.animator->setBool("Idel", true);  // not declared: created on first set
    EXPECT_TRUE(s.animator->getBool("Idel"));
}

TEST(Animator, DeclaredDefaultsAreTheStartingValues) {
    AttackScene s(R"({"parameters": {"Alive": {"type": "bool", "default": true},
                                      "Speed": {"type": "float", "default": 2.5}},
                      "states": [{"name": "Idle"}]})");
    // The constructor has already run one step, so the defaults also have to survive the first
    // frame.
    EXPECT_TRUE(s.animator->getBool("Alive"));
    EXPECT_FLOAT_EQ(s.animator->getFloat("Speed"), 2.5f);
}

// Idle <-> Run on the float, Run -> Jump on the bool and back when it clears.
constexpr const char* kLocomotion = R"({
  "parameters": {"Run": "float", "Jump": "bool"},
  "states": [{"name": "Idle"}, {"name": "Run"}, {"name": "Jump"}],
  "transitions": [
    {"from": "Idle", "to": "Run", "when": [{"greater": "Run", "than": 0.01}]},
    {"from": "Run", "to": "Idle", "when": [{"less": "Run", "than": 0.01}]},
    {"from": "Run", "to": "Jump", "when": [{"true": "Jump"}]},
    {"from": "Jump", "to": "Run", "when": [{"false": "Jump"}]}
  ]
})";

TEST(Animator, FloatAndBoolConditionsChooseTheState) {
    // This controller names no initial state, so it starts in the first one listed, Idle.
    AttackScene s(kLocomotion);
    struct Step {
        float run;
        bool jump;
        const char* state;
    };
    // Each row starts from the state the row before left. With Run at 0 and Jump true the state
    // stays Jump, since its only way out tests Jump. Clearing Jump then leads to Run, and the next
    // row, with the same values, to Idle: one step takes one transition, even when the new state
    // could leave at once.
    const Step steps[] = {
        {0.0f, false, "Idle"}, {0.01f, false, "Idle"},  // greater, not equal
        {0.5f, false, "Run"},  {0.5f, true, "Jump"},   {0.0f, true, "Jump"},
        {0.0f, false, "Run"},  {0.0f, false, "Idle"},
    };
    for (const Step& st : steps) {
        s.animator->setFloat("Run", st.run);
        s.animator->setBool("Jump", st.jump);
        s.t.step();
        EXPECT_EQ(s.animator->currentState(), st.state) << "Run " << st.run << " Jump " << st.jump;
    }
}

TEST(Animator, AnyStateTransitionReentersItsOwnStateOnlyWhenAskedTo) {
    struct Case {
        const char* toSelf;
        int entries;  // over ten frames with the condition holding throughout
    };
    // The first step enters Die in both cases. With toSelf false the other nine steps stay there,
    // giving one Begin. With true each of them enters Die again and fires the key at time 0,
    // giving ten.
    for (const Case& c : {Case{"false", 1}, Case{"true", 10}}) {
        const std::string controller = std::string(R"({
          "parameters": {"Dead": "bool"},
          "states": [{"name": "Idle"}, {"name": "Die", "loop": false, "keys": [{"time": 0, "event": "Begin"}]}],
          "transitions": [{"from": "any", "to": "Die", "when": [{"true": "Dead"}], "toSelf": )") +
                                       c.toSelf + "}]}";
        AttackScene s(controller.c_str());
        s.animator->setBool("Dead", true);
        s.t.step(10);
        EXPECT_EQ(s.animator->currentState(), "Die");
        EXPECT_EQ(s.probe->count("Begin"), c.entries) << "toSelf " << c.toSelf;
    }
}

TEST(Animator, ATriggerWaitsUntilATransitionThatTestsItCanFire) {
    constexpr const char* kSlime = R"({
      "parameters": {"Angry": "bool", "Crack": "trigger"},
      "states": [{"name": "Calm"}, {"name": "Angry"}, {"name": "Cracked"}],
      "transitions": [{"from": "Calm", "to": "Angry", "when": [{"true": "Angry"}]},
                      {"from": "Angry", "to": "Cracked", "when": [{"trigger": "Crack"}]}]
    })";
    AttackScene s(kSlime);
    s.animator->setTrigger("Crack");
    // Calm has one way out and it tests the bool, so thirty steps must neither use up the trigger
    // nor let it expire.
    s.t.step(30);
    EXPECT_EQ(s.animator->currentState(), "Calm");
    EXPECT_TRUE(s.animator->isTriggerSet("Crack"));

    s.animator->setBool("Angry", true);
    s.t.step();
    EXPECT_EQ(s.animator->currentState(), "Angry");
    // The trigger set back in Calm is used here, one step after Angry was entered, because
    // transitions do not chain within a step.
    s.t.step();
    EXPECT_EQ(s.animator->currentState(), "Cracked");
    EXPECT_FALSE(s.animator->isTriggerSet("Crack"));
}

TEST(Animator, ALoopingStateFiresItsKeysOnEveryPass) {
    AttackScene s(R"({"states": [{"name": "Idle", "duration": 0.5, "loop": true,
                                   "keys": [{"time": 0, "event": "Begin"}, {"time": 0.25, "event": "Tick"}]}]})");
    // The first frame entered the state (Begin once). Two seconds make four passes.
    s.t.step(16, 0.125f);
    // The ticks fall at 0.25, 0.75, 1.25 and 1.75 s. Steps of 0.125 s add up exactly in binary, so
    // no pass is gained or lost to rounding.
    EXPECT_EQ(s.probe->count("Tick"), 4);
    // The new passes start at 0.5, 1, 1.5 and 2 s, and the last of these falls exactly on the
    // final step.
    EXPECT_EQ(s.probe->count("Begin"), 5);  // entry, then the start of each new pass
}

TEST(Animator, TheEndKeyFiresBeforeTheNextStateStarts) {
    AttackScene s(R"({"states": [
        {"name": "A", "duration": 0.25, "loop": false, "keys": [{"time": 0.25, "event": "End"}]},
        {"name": "B", "keys": [{"time": 0, "event": "Begin"}]}],
      "transitions": [{"from": "A", "to": "B", "afterEnd": true}]})");
    s.t.step(3, 0.125f);
    // The order matters as much as the calls: A reaches 0.25 s and fires its end key before the
    // transition lets B fire its key at time 0.
    EXPECT_EQ(s.probe->calls, (std::vector<std::string>{"End", "Begin"}));
    EXPECT_EQ(s.animator->currentState(), "B");
}

TEST(Animator, AnEventReachesEveryEnabledBehaviourWithThatMethod) {
    PresentationEngine t;
    SceneBuilder b = t.builder();
    auto o = b.object("Mirror");
    o
        .with<Animator>(controllerFrom(
            R"({"states": [{"name": "S", "duration": 0.25, "loop": false, "keys": [{"time": 0.125, "event": "AttactOver"}]}]})"))
        .behaviour<Probe>()
        .behaviour<OtherProbe>()
        .behaviour<Probe>();
    auto probes = o->getAll<Probe>();
    // Disabling the second of the two probes shows that the event is withheld from one component,
    // not from the whole object or type.
    probes[1]->setEnabled(false);
    t.start(b);
    t.step(3, 0.125f);
    EXPECT_EQ(probes[0]->count("AttactOver"), 1);
    EXPECT_EQ(probes[1]->count("AttactOver"), 0);
    // OtherProbe is a different type with a method for the same event, so delivery does not stop
    // at the first receiver or the first type.
    EXPECT_EQ(o->get<OtherProbe>()->overs, 1);
}

TEST(Animator, AnEventWithoutReceiverIsNotedOnceInTheLog) {
    AttackScene s(
        R"({"states": [{"name": "S", "duration": 0.25, "keys": [{"time": 0.125, "event": "Missing"}]}]})");
    // Forty steps are 5 s, or twenty passes of 0.25 s, as the state loops by default. The event
    // comes up in each pass, yet one line is expected in the log.
    s.t.step(40, 0.125f);
    int lines = 0;
    for (const auto& l : s.t.log().lines()) lines += l.find("Missing") != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, 1);
}

TEST(Animator, KeysReachChildrenByPathAndTheRenderer) {
    PresentationEngine t;
    SceneBuilder b = t.builder();
    auto o = b.object("Lever");
    // Paths start at the animator's own object and go down through its children, as in arm/spark.
    // A hide or show with true acts on the own renderer, one with a path acts on that child, and a
    // tint names its child in target.
    o.with<Animator>(controllerFrom(R"({"states": [{"name": "S", "duration": 1, "loop": false, "keys": [
          {"time": 0.25, "activate": "arm/spark"},
          {"time": 0.25, "hide": true},
          {"time": 0.5, "tint": [1, 0, 0], "target": "arm"},
          {"time": 0.75, "show": true},
          {"time": 0.75, "hide": "arm"}]}]})"))
        .with<Renderer>();
    auto arm = o.child("arm");
    arm.with<Renderer>();
    SceneObject& spark = arm.child("spark", {.active = false});
    t.start(b);
    // This step only enters the state, so its clock runs from the steps that follow: two of 0.125
    // s reach 0.25 s.
    t.step(1, 0.125f);

    t.step(2, 0.125f);  // past 0.25 s
    EXPECT_TRUE(spark.activeSelf());
    EXPECT_FALSE(o->get<Renderer>()->desc.visible);
    t.step(2, 0.125f);  // past 0.5 s
    // The tint gave three channels, so alpha is filled in as 1.
    EXPECT_EQ(arm->get<Renderer>()->desc.color, (Color{1, 0, 0, 1}));
    t.step(2, 0.125f);  // past 0.75 s
    EXPECT_TRUE(o->get<Renderer>()->desc.visible);
    EXPECT_FALSE(arm->get<Renderer>()->desc.visible);
}

TEST(Animator, AnEventThatDeactivatesTheObjectStopsTheAdvance) {
    AttackScene s(R"({"states": [{"name": "S", "duration": 1, "loop": false, "keys": [
        {"time": 0.125, "event": "HideSelf"}, {"time": 0.125, "event": "Tick"}]}]})");
    s.t.step(4, 0.125f);
    // Both keys are due at 0.125 s, but the first switches the object off, so the advance must
    // check for that after each event and leave Tick unfired.
    EXPECT_EQ(s.probe->calls, (std::vector<std::string>{"HideSelf"}));
}

TEST(Animator, WithoutAControllerOnlyParametersExist) {
    PresentationEngine t;
    SceneBuilder b = t.builder();
    Animator& a = b.object("Plate").with<Animator>().get<Animator>();
    t.start(b);
    a.setTrigger("Open");
    t.step(10);
    EXPECT_EQ(a.currentState(), "");
    // With no controller there is no transition to take the trigger, so it stays set, and setting
    // it works although nothing declared it.
    EXPECT_TRUE(a.isTriggerSet("Open"));
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
