// Creation rules, hook delivery and the aborted hook, through the frame loop.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/engine.h"
#include "platform/probe.h"
#include "support/engine_fixture.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// Records which hooks the frame loop delivers, in what order and in which frame. A test describes
// objects through a SceneBuilder, hands it to start, advances with step and then reads the
// Journal, to which the probes append in call order. Nothing is logged before the first step, so
// state set between start and step is in place when creation runs. The AbortedHook tests use
// counters and the debug log instead, because a hook that stops halfway shows in what it left
// behind. The setup lambda keeps the journal by reference, so the journal has to stay alive while
// the engine steps.
auto probe(Journal& j, std::string name) {
    return [&j, name](Probe& p) {
        p.journal = &j;
        p.name = name;
    };
}

// Matches whole entries, so "a.frame" does not count "aa.frame" or "a.frames".
long countOf(const Journal& j, const std::string& entry) { return std::count(j.begin(), j.end(), entry); }

TEST(Lifecycle, EveryCreationHookOfANewSceneRunsBeforeAnyFrameHook) {
    TestEngine t;
    Journal j;
    SceneBuilder b = t.builder();
    b.object("A").behaviour<Probe>(probe(j, "a"));
    b.object("B").behaviour<Probe>(probe(j, "b")).behaviour<Probe>(probe(j, "c"));
    t.start(b);
    EXPECT_TRUE(j.empty()) << "nothing runs before the first frame";

    t.step();
    // Has to be an ASSERT: the next line forms j.begin() + 3, which is undefined on a shorter
    // journal.
    ASSERT_GE(j.size(), 6u);
    // Both objects are created before a frame hook runs, and the two probes on B follow in the
    // order they were attached.
    EXPECT_EQ((Journal{j.begin(), j.begin() + 3}), (Journal{"a.create", "b.create", "c.create"}));
    EXPECT_EQ(countOf(j, "a.frame"), 1);
    EXPECT_EQ(countOf(j, "c.after"), 1);

    t.step();
    EXPECT_EQ(countOf(j, "a.create"), 1) << "creation runs once";
    EXPECT_EQ(countOf(j, "a.frame"), 2);
}

TEST(Lifecycle, FrameHooksRunBeforeAfterFrameHooks) {
    TestEngine t;
    Journal j;
    SceneBuilder b = t.builder();
    b.object("A").behaviour<Probe>(probe(j, "a"));
    b.object("B").behaviour<Probe>(probe(j, "b"));
    t.start(b);
    t.step();
    // Drops the first frame, whose journal also holds the create entries, so that the next step
    // shows a plain running frame.
    j.clear();
    t.step();
    // Physics steps may come first; after them: every frame hook, then every after-frame hook.
    std::erase_if(j, [](const std::string& e) { return e.ends_with(".step"); });
    // The order shows two passes over the behaviours: "a.after" waits for "b.frame" instead of
    // following "a.frame".
    EXPECT_EQ(j, (Journal{"a.frame", "b.frame", "a.after", "b.after"}));
}

TEST(Lifecycle, InactiveObjectsAndDisabledBehavioursGetNoHooks) {
    TestEngine t;
    Journal j;
    SceneBuilder b = t.builder();
    // The child's own flag stays on; it is the inactive parent alone that must keep its hooks
    // away.
    SceneObject& parent = b.object("Parent", {.active = false});
    b.object("Child", {.parent = &parent}).behaviour<Probe>(probe(j, "child"));
    b.object("Off", {.active = false}).behaviour<Probe>(probe(j, "off"));
    Probe& disabled = b.behaviour<Probe>(b.object("Disabled"), probe(j, "disabled"));
    // Switched off before start, so the first frame already finds it disabled.
    disabled.setEnabled(false);
    t.start(b);
    t.step(5);
    // j.front() is evaluated only when the check fails, so it is not called on an empty journal.
    EXPECT_TRUE(j.empty()) << j.front();
    EXPECT_FALSE(disabled.created());
}

TEST(Lifecycle, AnObjectActivatedLaterIsCreatedAtTheStartOfTheNextFrame) {
    TestEngine t;
    Journal j;
    SceneBuilder b = t.builder();
    SceneObject& late = b.object("Late", {.active = false}).behaviour<Probe>(probe(j, "late"));
    t.start(b);
    t.step(2);
    late.activate();
    EXPECT_TRUE(j.empty()) << "activation does not create at once";
    t.step();
    ASSERT_FALSE(j.empty());
    // Creation comes first and the frame hook follows in the same step, so no frame is lost
    // between the two.
    EXPECT_EQ(j.front(), "late.create");
    EXPECT_EQ(countOf(j, "late.frame"), 1);
}

// Activates an object from its frame hook.
class Activator : public Behaviour {
public:
    SceneObject* target = nullptr;
    Journal* journal = nullptr;
    void onFrame() override {
        // The activeSelf test makes this act once: in later frames the target is already on and
        // nothing more is journalled.
        if (target != nullptr && !target->activeSelf()) {
            target->activate();
            journal->push_back("activated");
        }
    }
};

TEST(Lifecycle, AnObjectActivatedDuringAFrameGetsNoHooksUntilTheNextFrame) {
    TestEngine t;
    Journal j;
    SceneBuilder b = t.builder();
    SceneObject& late = b.object("Late", {.active = false}).behaviour<Probe>(probe(j, "late"));
    b.object("Switch").behaviour<Activator>([&](Activator& a) {
        a.target = &late;
        a.journal = &j;
    });
    t.start(b);
    t.step();
    // An exact match also rules out "late.after", although the after-frame pass comes later in the
    // same frame than the activation.
    EXPECT_EQ(j, (Journal{"activated"}));
    t.step();
    // Index 0 still holds "activated", so index 1 is the first entry of the second step.
    EXPECT_EQ(j[1], "late.create");
}

TEST(Lifecycle, ABehaviourAddedToALiveSceneIsCreatedNextFrame) {
    TestEngine t;
    Journal j;
    SceneBuilder b = t.builder();
    SceneObject& o = b.object("O");
    t.start(b);
    t.step();
    Probe& p = o.add<Probe>();
    // Setting the fields after add is early enough, since onCreate waits for the next step. Until
    // then the journal is null, which Probe tolerates by noting nothing.
    p.journal = &j;
    p.name = "added";
    EXPECT_FALSE(p.created());
    t.step();
    EXPECT_TRUE(p.created());
    EXPECT_EQ(j.front(), "added.create");
    EXPECT_EQ(countOf(j, "added.frame"), 1);
}

TEST(Lifecycle, ADisabledBehaviourEnabledLaterIsCreatedThen) {
    TestEngine t;
    Journal j;
    SceneBuilder b = t.builder();
    Probe& p = b.behaviour<Probe>(b.object("O"), probe(j, "p"));
    p.setEnabled(false);
    t.start(b);
    t.step(3);
    p.setEnabled(true);
    t.step();
    EXPECT_EQ(j.front(), "p.create");
    // Four steps have passed by now, so a count of 1 shows that the three disabled ones were not
    // made up for.
    EXPECT_EQ(countOf(j, "p.frame"), 1);
}

// Disables its partner in its own frame hook.
class Disabler : public Behaviour {
public:
    Behaviour* victim = nullptr;
    // There is no null check, so victim must be set before the first frame runs.
    void onFrame() override { victim->setEnabled(false); }
};

TEST(Lifecycle, ABehaviourDisabledDuringAFrameGetsNoLaterHooksThatFrame) {
    TestEngine t;
    Journal j;
    SceneBuilder b = t.builder();
    SceneObject& o = b.object("O");
    // Attached before the probe on the same object, so its frame hook runs first. In the other
    // order the victim would note one "frame" before being switched off.
    b.behaviour<Disabler>(o);
    Probe& victim = b.behaviour<Probe>(o, probe(j, "victim"));
    // The link is made afterwards because the victim does not exist yet when the Disabler is
    // attached.
    o.get<Disabler>()->victim = &victim;
    t.start(b);
    t.step(3);
    // Creation still happens once, because it precedes the frame hooks of the first step, and with
    // them the disabling.
    EXPECT_EQ(countOf(j, "victim.create"), 1);
    EXPECT_EQ(countOf(j, "victim.frame"), 0);
    EXPECT_EQ(countOf(j, "victim.after"), 0);
}

TEST(Lifecycle, ABehaviourThatDisablesItselfStopsGettingHooks) {
    class SelfOff : public Behaviour {
    public:
        int frames = 0;
        void onFrame() override {
            ++frames;
            setEnabled(false);
        }
    };
    TestEngine t;
    SceneBuilder b = t.builder();
    SelfOff& s = b.behaviour<SelfOff>(b.object("O"));
    t.start(b);
    t.step(4);
    EXPECT_EQ(s.frames, 1);
    s.setEnabled(true);
    t.step(2);
    // Enabling gives exactly one more frame out of the two steps, as the hook switches itself off
    // again.
    EXPECT_EQ(s.frames, 2);
}

TEST(Lifecycle, TheHookMaskNamesOnlyTheOverriddenHooks) {
    // hooksOf works from the type alone, with no object needed; the check on f.hooks() below shows
    // that an attached instance carries the same mask.
    EXPECT_EQ(hooksOf<FrameOnly>(), kHookFrame);
    EXPECT_EQ(hooksOf<NeedsPartner>(), kHookFrame);
    EXPECT_EQ(hooksOf<Probe>(),
              kHookCreate | kHookFrame | kHookAfterFrame | kHookPhysicsStep | kHookPress | kHookRelease);
    TestEngine t;
    SceneBuilder b = t.builder();
    FrameOnly& f = b.behaviour<FrameOnly>(b.object("O"));
    EXPECT_EQ(f.hooks(), kHookFrame);
    t.start(b);
    t.step(3);
    EXPECT_EQ(f.frames, 3);
    EXPECT_TRUE(f.created()) << "a behaviour without onCreate is still created";
}

TEST(AbortedHook, KeepsItsEarlierStepsAndRunsAgainNextFrame) {
    TestEngine t;
    SceneBuilder b = t.builder();
    SceneObject& partner = b.object("Partner", {.active = false});
    NeedsPartner& n = b.behaviour<NeedsPartner>(b.object("Needy", {.id = "needy"}));
    t.start(b);
    t.step(3);
    EXPECT_EQ(n.before, 3) << "the steps before the missing link stand, and the hook runs every frame";
    // need ends the hook at the null link, so the line after it in onFrame is not reached.
    EXPECT_EQ(n.after, 0);
    // Filled in between two steps, the link is seen by the next run, which gets through: before
    // goes from 3 to 4 and after from 0 to 1. The partner being inactive does not matter to need.
    n.Partner = &partner;
    t.step();
    EXPECT_EQ(n.before, 4);
    EXPECT_EQ(n.after, 1);
}

TEST(AbortedHook, TheFirstAbortGoesToTheDebugLogOnceNamingObjectTypeHookAndField) {
    TestEngine t;
    SceneBuilder b = t.builder("Level 1");
    b.behaviour<NeedsPartner>(b.object("Needy", {.id = "needy"}));
    t.start(b);
    // Five frames mean five aborts, yet a single line is expected in the log.
    t.step(5);
    std::vector<std::string> aborts;
    for (const auto& l : t.log().lines())
        if (l.find("aborted") != std::string::npos) aborts.push_back(l);
    // Stops the test unless there is exactly one line, as aborts[0] is read next.
    ASSERT_EQ(aborts.size(), 1u);
    const std::string& line = aborts[0];
    EXPECT_NE(line.find("NeedsPartner"), std::string::npos) << line;
    EXPECT_NE(line.find("onFrame"), std::string::npos) << line;
    // The quotes pick out the object's name; the lower-case "needy" below is its id, and the
    // search is case-sensitive.
    EXPECT_NE(line.find("\"Needy\""), std::string::npos) << line;
    EXPECT_NE(line.find("needy"), std::string::npos) << line;
    EXPECT_NE(line.find("Partner"), std::string::npos) << line;
    EXPECT_NE(line.find("Level 1"), std::string::npos) << line;
}

TEST(AbortedHook, EachBehaviourAndFieldIsReportedSeparately) {
    class NeedsTwo : public Behaviour {
    public:
        SceneObject* First = nullptr;
        SceneObject* Second = nullptr;
        bool firstSet = false;
        void onFrame() override {
            // While First is null the hook ends here, so a missing Second is not reported yet.
            need(First, "First");
            // The typed form asks for more than a non-null link: the object must also have a
            // Probe.
            need<Probe>(Second, "Second");
        }
    };
    TestEngine t;
    SceneBuilder b = t.builder();
    SceneObject& plain = b.object("Plain");
    NeedsTwo& one = b.behaviour<NeedsTwo>(b.object("One"));
    b.behaviour<NeedsTwo>(b.object("Two"));
    t.start(b);
    t.step(2);
    one.First = &plain;
    one.Second = &plain;  // lacks a Probe: aborts at the second need
    t.step(2);
    long lines = std::count_if(t.log().lines().begin(), t.log().lines().end(),
                               [](const std::string& l) { return l.find("aborted") != std::string::npos; });
    // Steps 1 and 2 log One/First and Two/First once each. In steps 3 and 4 One gets as far as
    // Second and adds a line, while Two repeats an abort already reported.
    EXPECT_EQ(lines, 3) << "One/First, Two/First, One/Second";
}

TEST(Methods, CallMethodFindsARegisteredMethodByName) {
    TestEngine t;
    // Registered before the behaviour is attached, because attaching is when the type is stamped.
    t->registry().add<Probe>("Probe");
    Journal j;
    SceneBuilder b = t.builder();
    Probe& p = b.behaviour<Probe>(b.object("O"), probe(j, "p"));
    EXPECT_EQ(p.type(), t->registry().find("Probe")) << "attach stamps the registry entry";
    // The call runs at once: the scene was not started and no frame was stepped, yet "p.ping" is
    // in the journal.
    EXPECT_TRUE(t->callMethod(p, "Ping"));
    EXPECT_FALSE(t->callMethod(p, "Pong"));
    EXPECT_EQ(j, (Journal{"p.ping"}));
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
