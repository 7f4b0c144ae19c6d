/*
 * Builds small scenes in code and steps them frame by frame to pin down how relay behaviours carry
 * state from one object to another: a flag, a contact or an object's active state goes in, and a
 * Trigger flag, a collider, a text or a hidden object comes out. In the scene tests a SceneBuilder
 * creates the objects and links the relay's fields before start, then steps alternate with changes
 * to flags, tags or positions and with checks. The last suite needs no scene and compares the type
 * registry with the expected field lists.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/overlay.h"
#include "triggers/relays.h"
#include "triggers/trigger.h"
#include "triggers/trigger_scene.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// A Trigger on a plain object: the relays only read and write its flags.
Trigger& flagObject(SceneBuilder& b, const std::string& name, bool active = true,
                    SceneObject* parent = nullptr) {
    // No collider is added, so contacts play no part in these flags. Callers get the Trigger and
    // reach its object through object() when a relay field wants a SceneObject.
    ObjectBuilder o = b.object(name, {.parent = parent, .active = active});
    o.behaviour<Trigger>();
    return *o->get<Trigger>();
}

// ---- AttactTrigger ----

TEST(AttactTriggerTest, AttackOnTheWatchedAreaSetsTheOtherAreaEveryFrame) {
    TestEngine t;
    SceneBuilder b = t.builder();
    Trigger& watched = flagObject(b, "Watched");
    Trigger& done = flagObject(b, "Done");
    b.object("Relay").behaviour<AttactTrigger>([&](AttactTrigger& r) {
        r.Trigger = &watched.object();
        r.DoTrigger = &done.object();
    });
    t.start(b);
    watched.isTrigger = true;  // only the attack flag counts
    t.step(2);
    EXPECT_FALSE(done.isTrigger);
    // Here AttactTrigger is a flag of the watched Trigger, not the relay type of the same name.
    watched.AttactTrigger = true;
    t.step();
    EXPECT_TRUE(done.isTrigger);
    // Clearing the output while the watched flag stays up tells a relay that writes every frame
    // from one that reacts only to a change: one step later the flag is up again.
    done.isTrigger = false;
    t.step();
    EXPECT_TRUE(done.isTrigger);
    // The relay raises isTrigger alone; nowTrigger keeps its starting value.
    EXPECT_FALSE(done.nowTrigger);
}

// The same relay with the attack flag raised by a contact instead of by hand, which also covers
// the Trigger's own handling of the PlayerAttact tag.
TEST(AttactTriggerTest, RealAttackThroughTheArea) {
    TestEngine t;
    SceneBuilder b = t.builder();
    Trigger& watched = triggerArea(b, "Watched");
    Trigger& done = flagObject(b, "Done");
    SceneObject& hit = visitor(b, "HitArea", "PlayerAttact");
    b.object("Relay").behaviour<AttactTrigger>([&](AttactTrigger& r) {
        r.Trigger = &watched.object();
        r.DoTrigger = &done.object();
    });
    t.start(b);
    // One frame passes before the move, so the hit area arrives as a new entry into a running
    // scene.
    t.step();
    moveTo(hit, {});
    t.step(2);
    EXPECT_TRUE(done.isTrigger);
}

// ---- isTriggerWithAnotherTrigger ----

struct NameCase {
    const char* visitorName;
    bool fires;
};

class NamedObjectTest : public ::testing::TestWithParam<NameCase> {};

// The target has to follow the visitor's name alone, so every case uses the same tag and the same
// move and differs only in the name.
TEST_P(NamedObjectTest, OnlyTheExactNameFires) {
    const NameCase& c = GetParam();
    TestEngine t;
    SceneBuilder b = t.builder();
    Trigger& target = flagObject(b, "Target");
    sensorArea(b, "Area").behaviour<isTriggerWithAnotherTrigger>([&](isTriggerWithAnotherTrigger& r) {
        r.str = "StoneBox";
        r.Trigger = &target.object();
    });
    SceneObject& v = visitor(b, c.visitorName, "Player");  // tags play no part
    t.start(b);
    t.step();
    moveTo(v, {});
    t.step(2);
    EXPECT_EQ(target.isTrigger, c.fires);
}

// Each failing name rules out one looser comparison: lower case rules out ignoring case, the
// trailing space rules out trimming, and the missing last letter rules out a prefix match.
INSTANTIATE_TEST_SUITE_P(Names, NamedObjectTest,
                         ::testing::Values(NameCase{"StoneBox", true}, NameCase{"stonebox", false},
                                           NameCase{"StoneBox ", false}, NameCase{"StoneBo", false}));

// ---- TriggerOnTrigger and TriggerColl ----

template <class R>
class EnableColliderTest : public ::testing::Test {};
using EnableRelays = ::testing::Types<TriggerOnTrigger, TriggerColl>;
// The test body is compiled once for each relay type, so a type added to the list needs a Trigger
// field and has to enable the box in the same way.
TYPED_TEST_SUITE(EnableColliderTest, EnableRelays);

TYPED_TEST(EnableColliderTest, EnablesTheBoxColliderOnceTheFlagIsSetAndKeepsItOn) {
    TestEngine t;
    SceneBuilder b = t.builder();
    Trigger& flag = flagObject(b, "Flag");
    ObjectBuilder wall = b.object("Wall");
    // The circle is added first on purpose: a relay that took the first collider it found would
    // enable the circle, and the check on circle below would fail.
    wall.with<Collider>({.shape = ShapeKind::Circle}).with<Collider>({.shape = ShapeKind::Box});
    Collider* circle = wall->getAll<Collider>()[0];
    Collider* box = wall->getAll<Collider>()[1];
    circle->setEnabled(false);
    box->setEnabled(false);
    wall.behaviour<TypeParam>([&](TypeParam& r) { r.Trigger = &flag.object(); });
    t.start(b);
    t.step(2);
    EXPECT_FALSE(box->enabled());
    flag.isTrigger = true;
    t.step();
    EXPECT_TRUE(box->enabled());
    EXPECT_FALSE(circle->enabled());
    // The flag is still set, so switching the box off by hand lasts only until the relay's next
    // frame.
    box->setEnabled(false);
    t.step();
    EXPECT_TRUE(box->enabled());
}

// ---- NumberTrigger ----

struct CoinCounter : ::testing::Test {
    TestEngine t;
    Trigger* flag = nullptr;
    NumberTrigger* counter = nullptr;
    OverlayText* text = nullptr;
    SceneObject* coin = nullptr;
    SceneObject* rock = nullptr;

    void build(int number, int most, bool show = true, bool linkTrigger = true) {
        SceneBuilder b = t.builder();
        flag = &flagObject(b, "Flag");
        coin = &visitor(b, "Coin1", "Coin");
        rock = &visitor(b, "Rock", "Untagged", {-50.0f, 10.0f, 0.0f});
        ObjectBuilder label = b.object("CoinText");
        label.with<OverlayText>(OverlayText::Desc{.text = "?"});
        text = label->get<OverlayText>();
        // With linkTrigger false the relay gets a null link although the flag object still exists,
        // so a test can see what happens when the threshold is reached without a target.
        SceneObject* flagObj = linkTrigger ? &flag->object() : nullptr;
        ObjectBuilder area = sensorArea(b, "Chest");
        // The capture copies the parameters and flagObj, while text is a member reached through
        // this; it has to be set before this call.
        area.behaviour<NumberTrigger>([=, this](NumberTrigger& r) {
            r.Number = number;
            r.MostNumber = most;
            r.Trigger = flagObj;
            r.ShowNumber = show;
            r.Text = text;
        });
        counter = area->get<NumberTrigger>();
        t.start(b);
    }
};

TEST_F(CoinCounter, CountsEveryCoinEntryAndFiresAtTheThreshold) {
    build(0, 2);
    // Hides the member pointer of the same name, so that moveTo can take the object directly.
    SceneObject& coin = *this->coin;
    t.step();
    // The first frame already replaces the placeholder "?" with the starting count, before
    // anything has entered.
    EXPECT_EQ(text->text(), "金币数:0");
    EXPECT_FALSE(flag->isTrigger);
    // The rock enters together with the coin but carries another tag. The count of 1 below, not 2,
    // shows that only the coin was counted.
    moveTo(*rock, {0.6f, 0.0f, 0.0f});
    moveTo(coin, {});
    t.step(2);
    EXPECT_EQ(counter->Number, 1);
    EXPECT_EQ(text->text(), "金币数:1");
    EXPECT_FALSE(flag->isTrigger);
    // The coin has to leave before it can enter again. The count goes 0, 1, 2, and the second
    // entry reaches MostNumber, which is 2, so the flag rises.
    moveTo(coin, kFarAway);
    t.step(2);
    moveTo(coin, {});  // the same coin again counts again
    t.step(2);
    EXPECT_EQ(counter->Number, 2);
    EXPECT_TRUE(flag->isTrigger);
    EXPECT_EQ(text->text(), "金币数:2");
}

struct ThresholdCase {
    int number;
    int most;
    bool firesAtOnce;
    const char* text;
};

// CoinCounter already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class CoinThresholdTest : public CoinCounter, public ::testing::WithParamInterface<ThresholdCase> {};

// Nothing enters the area here: the relay compares the starting Number with MostNumber in its
// first frame and fires when it is at least as large.
TEST_P(CoinThresholdTest, FirstFrameComparesSigned) {
    const ThresholdCase& c = GetParam();
    build(c.number, c.most);
    t.step();
    EXPECT_EQ(flag->isTrigger, c.firesAtOnce);
    EXPECT_EQ(text->text(), c.text);
}

// The case 0 against -1 needs a signed comparison, since as an unsigned value -1 would be the
// largest number and 0 would stay below it. The case -3 against -2 must not fire, which rules out
// comparing sizes without the sign.
INSTANTIATE_TEST_SUITE_P(Cases, CoinThresholdTest,
                         ::testing::Values(ThresholdCase{0, 0, true, "金币数:0"},
                                           ThresholdCase{0, -1, true, "金币数:0"},
                                           ThresholdCase{0, 1, false, "金币数:0"},
                                           ThresholdCase{-3, -2, false, "金币数:-3"},
                                           ThresholdCase{5, 5, true, "金币数:5"}));

// The count stays below the threshold of 3, so the hidden display is the only thing that can keep
// the "?" in place.
TEST_F(CoinCounter, HiddenCountLeavesTheTextAlone) {
    build(0, 3, false);
    t.step(2);
    EXPECT_EQ(text->text(), "?");
}

// With 4 against 1 the threshold is passed at once, and the relay goes to its null link before it
// reaches the text. That order is what leaves the "?" untouched, in both frames.
TEST_F(CoinCounter, MissingTriggerLinkEndsTheFrameBeforeTheText) {
    build(4, 1, true, false);
    t.step(2);
    EXPECT_EQ(text->text(), "?");
}

// With 0 against 1 the link is not needed, so the same null value does no harm and the text is
// written as usual.
TEST_F(CoinCounter, MissingTriggerLinkDoesNotMatterBelowTheThreshold) {
    build(0, 1, true, false);
    t.step();
    EXPECT_EQ(text->text(), "金币数:0");
}

// ---- ObjActiveTrigger ----

TEST(ObjActiveTriggerTest, InactiveFromTheStartNeverFires) {
    TestEngine t;
    SceneBuilder b = t.builder();
    Trigger& watched = flagObject(b, "Watched", false);
    b.object("Relay").behaviour<ObjActiveTrigger>([&](ObjActiveTrigger& r) { r.Obj = &watched.object(); });
    t.start(b);
    t.step(5);
    EXPECT_FALSE(watched.isTrigger);
}

// Obj is both the object watched and the one whose Trigger is set. The relay sits on a separate
// object, so it goes on running after Obj is deactivated.
TEST(ObjActiveTriggerTest, SeenActiveThenDeactivatedSetsItsOwnFlagInTheNextFrame) {
    TestEngine t;
    SceneBuilder b = t.builder();
    Trigger& watched = flagObject(b, "Watched");
    b.object("Relay").behaviour<ObjActiveTrigger>([&](ObjActiveTrigger& r) { r.Obj = &watched.object(); });
    t.start(b);
    t.step(2);
    EXPECT_FALSE(watched.isTrigger);
    watched.object().deactivate();
    t.step();
    EXPECT_TRUE(watched.isTrigger);
    watched.isTrigger = false;
    t.step();
    EXPECT_TRUE(watched.isTrigger);  // again every frame while it stays inactive
}

// The watched object's own active flag stays true here, so the relay must look at its state in the
// hierarchy. ObjectFalseTrigger below does the opposite.
TEST(ObjActiveTriggerTest, ParentDeactivatedCounts) {
    TestEngine t;
    SceneBuilder b = t.builder();
    SceneObject& parent = b.object("Parent").object();
    Trigger& watched = flagObject(b, "Watched", true, &parent);
    b.object("Relay").behaviour<ObjActiveTrigger>([&](ObjActiveTrigger& r) { r.Obj = &watched.object(); });
    t.start(b);
    t.step();
    parent.deactivate();
    t.step();
    EXPECT_TRUE(watched.isTrigger);
}

// ---- ObjectFalseTrigger ----

struct FalseCase {
    // Also used as the name of the generated test, so it has to be unique and made of letters and
    // digits.
    const char* name;
    bool obj1, obj2, obj4;
    bool fires;
};

class ObjectFalseTest : public ::testing::TestWithParam<FalseCase> {};

// Each case that must not fire has exactly one object active, so every one of the three links is
// shown to block the flag on its own.
TEST_P(ObjectFalseTest, FiresOnlyWhileNoneIsActive) {
    const FalseCase& c = GetParam();
    TestEngine t;
    SceneBuilder b = t.builder();
    Trigger& flag = flagObject(b, "Flag");
    SceneObject& o1 = b.object("One", {.active = c.obj1}).object();
    SceneObject& o2 = b.object("Two", {.active = c.obj2}).object();
    SceneObject& o4 = b.object("Four", {.active = c.obj4}).object();
    b.object("Relay").behaviour<ObjectFalseTrigger>([&](ObjectFalseTrigger& r) {
        r.obj1 = &o1;
        r.obj2 = &o2;
        r.obj4 = &o4;
        r.Trigger = &flag.object();
    });
    t.start(b);
    t.step();
    EXPECT_EQ(flag.isTrigger, c.fires);
}

INSTANTIATE_TEST_SUITE_P(Cases, ObjectFalseTest,
                         ::testing::Values(FalseCase{"AllInactive", false, false, false, true},
                                           FalseCase{"FirstActive", true, false, false, false},
                                           FalseCase{"SecondActive", false, true, false, false},
                                           FalseCase{"ThirdActive", false, false, true, false}),
                         [](const ::testing::TestParamInfo<FalseCase>& info) {
                             return std::string(info.param.name);
                         });

// Two and Four are inactive from the start, which leaves One alone to decide the result.
TEST(ObjectFalseTriggerTest, OwnActiveFlagOnlyNotTheParents) {
    TestEngine t;
    SceneBuilder b = t.builder();
    Trigger& flag = flagObject(b, "Flag");
    SceneObject& parent = b.object("Parent").object();
    SceneObject& o1 = b.object("One", {.parent = &parent}).object();
    SceneObject& o2 = b.object("Two", {.active = false}).object();
    SceneObject& o4 = b.object("Four", {.active = false}).object();
    b.object("Relay").behaviour<ObjectFalseTrigger>([&](ObjectFalseTrigger& r) {
        r.obj1 = &o1;
        r.obj2 = &o2;
        r.obj4 = &o4;
        r.Trigger = &flag.object();
    });
    t.start(b);
    parent.deactivate();  // One is inactive in the hierarchy but still active itself
    t.step(2);
    EXPECT_FALSE(flag.isTrigger);
    o1.deactivate();
    t.step();
    EXPECT_TRUE(flag.isTrigger);
}

// ---- TriggerFalseByTrigger ----

struct ClearRelay : ::testing::Test {
    TestEngine t;
    Trigger* watched = nullptr;
    Trigger* cleared = nullptr;
    SceneObject* hit = nullptr;

    void build(bool byAttact) {
        SceneBuilder b = t.builder();
        watched = &flagObject(b, "Watched");
        cleared = &flagObject(b, "Cleared");
        // Both flags start raised so that a test can tell which of them the relay lowers; on flags
        // that start false a clear would not show.
        cleared->isTrigger = true;
        cleared->AttactTrigger = true;
        hit = &visitor(b, "HitArea", "PlayerAttact");
        // The relay stands on a sensor area because it has to receive contacts itself, besides
        // reading the watched object.
        sensorArea(b, "RelayArea")
            .behaviour<TriggerFalseByTrigger>([this, byAttact](TriggerFalseByTrigger& r) {
                r.Trigger = &watched->object();
                r.FalseTrigger = &cleared->object();
                r.ByAttact = byAttact;
            });
        t.start(b);
        t.step();
    }
};

TEST_F(ClearRelay, WatchedFlagClearsAndHidesTheOtherArea) {
    build(false);
    ASSERT_TRUE(cleared->object().activeSelf());
    watched->isTrigger = true;
    t.step();
    EXPECT_FALSE(cleared->isTrigger);
    EXPECT_TRUE(cleared->AttactTrigger);  // the other flags stay
    EXPECT_FALSE(cleared->object().activeSelf());
}

// ByAttact switches off the route through the watched flag, so the target stays raised and visible
// while that flag is up.
TEST_F(ClearRelay, ByAttactIgnoresTheWatchedArea) {
    build(true);
    watched->isTrigger = true;
    t.step(3);
    EXPECT_TRUE(cleared->isTrigger);
    EXPECT_TRUE(cleared->object().activeSelf());
}

// The watched flag is left down, so only the contact can clear the target. The second pass builds
// a new scene, and build points cleared and hit at its objects, so they have to be read again
// after each call.
TEST_F(ClearRelay, AttackOnTheRelaysOwnAreaClearsWhateverByAttactIs) {
    for (bool byAttact : {false, true}) {
        SCOPED_TRACE(byAttact);
        build(byAttact);
        moveTo(*hit, {});
        t.step(2);
        EXPECT_FALSE(cleared->isTrigger);
        EXPECT_FALSE(cleared->object().activeSelf());
    }
}

TEST_F(ClearRelay, OtherTagsOnTheOwnAreaDoNothing) {
    build(true);
    // The tag changes before the move, so the contact happens in the same way as in the attack
    // test and only the tag differs.
    hit->setTag("Player");
    moveTo(*hit, {});
    t.step(2);
    EXPECT_TRUE(cleared->isTrigger);
}

TEST(TriggerFalseByTriggerTest, FalseTriggerWithoutATriggerStaysUp) {
    TestEngine t;
    SceneBuilder b = t.builder();
    Trigger& watched = flagObject(b, "Watched");
    SceneObject& wall = b.object("Wall").object();
    b.object("Relay").behaviour<TriggerFalseByTrigger>([&](TriggerFalseByTrigger& r) {
        r.Trigger = &watched.object();
        r.FalseTrigger = &wall;
    });
    t.start(b);
    watched.isTrigger = true;
    t.step(2);
    // Clearing the flag comes first; with no Trigger to clear the hook ends before the hiding.
    EXPECT_TRUE(wall.activeSelf());
}

// ---- registration ----

struct RelayFields {
    const char* type;
    std::vector<std::string> fields;
    std::vector<std::string> privates;
};

class RelayRegistrationTest : public ::testing::TestWithParam<RelayFields> {};

// The registry is filled once the engine exists, so no scene is started. The vectors are compared
// in order, so a field added, renamed or moved in a relay fails here until its row in the table is
// changed as well.
TEST_P(RelayRegistrationTest, FieldsInDeclarationOrderAndNoMethods) {
    const RelayFields& c = GetParam();
    TestEngine t;
    const TypeInfo* type = t->registry().find(c.type);
    // A fatal check, because type is dereferenced right below.
    ASSERT_NE(type, nullptr);
    std::vector<std::string> names;
    std::vector<std::string> privates;
    for (const FieldInfo& f : type->fields) {
        names.push_back(f.name);
        if (f.access == Access::Private) privates.push_back(f.name);
    }
    EXPECT_EQ(names, c.fields);
    EXPECT_EQ(privates, c.privates);
    EXPECT_TRUE(type->methods.empty());
}

// isTrue stands in both lists of ObjActiveTrigger: a private field is still registered and keeps
// its place in the order.
INSTANTIATE_TEST_SUITE_P(
    Relays, RelayRegistrationTest,
    ::testing::Values(RelayFields{"AttactTrigger", {"Trigger", "DoTrigger"}, {}},
                      RelayFields{"isTriggerWithAnotherTrigger", {"str", "Trigger"}, {}},
                      RelayFields{"TriggerOnTrigger", {"Trigger"}, {}},
                      RelayFields{"TriggerColl", {"Trigger"}, {}},
                      RelayFields{
                          "NumberTrigger", {"Number", "MostNumber", "Trigger", "ShowNumber", "Text"}, {}},
                      RelayFields{"ObjActiveTrigger", {"Obj", "isTrue"}, {"isTrue"}},
                      RelayFields{"ObjectFalseTrigger", {"obj1", "obj2", "obj4", "Trigger"}, {}},
                      RelayFields{"TriggerFalseByTrigger", {"Trigger", "FalseTrigger", "ByAttact"}, {}}),
    [](const ::testing::TestParamInfo<RelayFields>& info) { return std::string(info.param.type); });

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
