// Transforms, activity, finders and lookups on scene objects.
#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/physics_internal.h"
#include "platform/probe.h"
#include "support/engine_fixture.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// Checks how scene objects work out their place in the world, how activity passes down the
// hierarchy and how lookups answer. The transform tests read their results straight from the built
// objects without starting the scene. The finder tests start it first and then change tags, names,
// ids or activity, so that each lookup has to reflect the latest change without a frame in
// between. Load order, meaning the order of the builder calls, settles which of several matches
// comes first. The tolerance absorbs float rounding, as a turn by 90 degrees does not give exact
// zeros.
constexpr float kTol = 1e-4f;

void expectNear(Vec2 actual, Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, kTol);
    EXPECT_NEAR(actual.y, expected.y, kTol);
}
void expectNear(Vec3 actual, Vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, kTol);
    EXPECT_NEAR(actual.y, expected.y, kTol);
    EXPECT_NEAR(actual.z, expected.z, kTol);
}

TEST(Transform, WorldPositionFollowsTheParentChainWithItsRotationAndScale) {
    TestEngine t;
    SceneBuilder b = t.builder();
    // The child inherits this position, a quarter turn and a doubling, so a step applied in the
    // wrong order gives a different point.
    SceneObject& root = b.object("Root", {.position = {10, 0, 1}, .rotation = 90, .scale = {2, 2, 1}});
    SceneObject& child = b.object("Child", {.position = {1, 0, 0}, .parent = &root});
    SceneObject& grandchild =
        b.object("Grandchild", {.position = {0, 1, 0}, .scale = {-1, 1, 1}, .parent = &child});
    // Root's x axis points up and is two units long.
    expectNear(child.transform().position(), Vec3{10, 2, 1});
    // In Root's space the grandchild sits at (1, 0) + (0, 1) = (1, 1). Scaling gives (2, 2), the
    // quarter turn (-2, 2), and adding Root's position (8, 2). The z of 1 is Root's own.
    expectNear(grandchild.transform().position(), Vec3{8, 2, 1});
    EXPECT_NEAR(child.transform().rotation(), 90.0f, kTol);
    // Scales multiply down the chain: x is 2 * 1 * -1 = -2 and y is 2 * 1 * 1 = 2.
    expectNear(grandchild.transform().lossyScale(), Vec3{-2, 2, 1});
}

TEST(Transform, SettingTheWorldPositionWritesTheMatchingLocalOne) {
    TestEngine t;
    SceneBuilder b = t.builder();
    SceneObject& root = b.object("Root", {.position = {5, 5}, .rotation = 90, .scale = {2, 2, 1}});
    SceneObject& child = b.object("Child", {.parent = &root});
    // Undoes the parent step by step: (5, 9) - (5, 5) = (0, 4), turned back by 90 degrees (4, 0),
    // halved (2, 0).
    child.transform().setPosition({5, 9, 0});
    expectNear(child.transform().localPosition(), Vec3{2, 0, 0});
    expectNear(child.transform().position(), Vec3{5, 9, 0});
    expectNear(root.transform().inverseTransformPoint({5, 9}), Vec2{2, 0});
    expectNear(root.transform().transformPoint({2, 0}), Vec2{5, 9});
    child.transform().setRotation(30.0f);
    // The local angle is the world angle less the parent's: 30 - 90 = -60.
    EXPECT_NEAR(child.transform().localRotation(), -60.0f, kTol);
}

struct RightCase {
    float rotation;
    Vec3 scale;
    Vec2 right;
};

// Holds no state of its own; it lets the test below run once for each case in the list.
class Right : public ::testing::TestWithParam<RightCase> {};

TEST_P(Right, IsTheLocalXAxisInWorldSpaceAndFollowsAMirroredXScale) {
    const RightCase c = GetParam();
    TestEngine t;
    SceneBuilder b = t.builder();
    SceneObject& o = b.object("O", {.rotation = c.rotation, .scale = c.scale});
    expectNear(o.transform().right(), c.right);
}

// The last case joins both effects: the mirrored x axis (-1, 0) turned by 90 degrees is (0, -1),
// and the 2 in the scale does not lengthen it.
INSTANTIATE_TEST_SUITE_P(Transform, Right,
                         ::testing::Values(RightCase{0, {1, 1, 1}, {1, 0}},     //
                                           RightCase{90, {1, 1, 1}, {0, 1}},    //
                                           RightCase{180, {3, 1, 1}, {-1, 0}},  // length stays 1
                                           RightCase{0, {-1, 1, 1}, {-1, 0}},   // facing left
                                           RightCase{90, {-2, 1, 1}, {0, -1}}));

TEST(Transform, RightOfAChildOfAMirroredParentPointsTheMirroredWay) {
    TestEngine t;
    SceneBuilder b = t.builder();
    SceneObject& parent = b.object("P", {.scale = {-1, 1, 1}});
    SceneObject& child = b.object("C", {.parent = &parent});
    // The child's own scale is positive, so the sign has to come from the parent.
    expectNear(child.transform().right(), Vec2{-1, 0});
}

TEST(Transform, RotateAroundMovesOnTheCircleAndTurnsTheObject) {
    TestEngine t;
    SceneBuilder b = t.builder();
    SceneObject& o = b.object("O", {.position = {2, 0, 3}});
    // The offset from the pivot is (1, 0). A quarter turn makes it (0, 1), which puts the object
    // at (1, 1); z stays 3.
    o.transform().rotateAround({1, 0, 0}, 90.0f);
    expectNear(o.transform().position(), Vec3{1, 1, 3});
    EXPECT_NEAR(o.transform().rotation(), 90.0f, kTol);
    o.transform().rotateAround({1, 0, 0}, 90.0f);
    // The second turn starts from the new place: offset (0, 1) becomes (-1, 0), and with the pivot
    // added that is (0, 0).
    expectNear(o.transform().position(), Vec3{0, 0, 3});
    EXPECT_NEAR(o.transform().rotation(), 180.0f, kTol);
}

TEST(Transform, CodeWritesBumpTheVersionsOfTheObjectAndItsChildrenPhysicsWritesDoNot) {
    TestEngine t;
    SceneBuilder b = t.builder();
    SceneObject& parent = b.object("P");
    SceneObject& child = b.object("C", {.parent = &parent});
    // The child's versions are read while the parent is the one written to, so a rise proves that
    // the change is passed down.
    const unsigned pose = PhysicsInternal::poseVersion(child.transform());
    const unsigned scale = PhysicsInternal::scaleVersion(child.transform());
    parent.transform().setLocalPosition({1, 2, 0});
    EXPECT_GT(PhysicsInternal::poseVersion(child.transform()), pose);
    parent.transform().setLocalScale({2, 2, 1});
    EXPECT_GT(PhysicsInternal::scaleVersion(child.transform()), scale);
    // Read again, since the two writes above have moved the versions on.
    const unsigned poseNow = PhysicsInternal::poseVersion(parent.transform());
    PhysicsInternal::setWorldPoseFromPhysics(parent.transform(), {5, 5}, 10.0f);
    // The pose does change, as the next two checks show, but the version stays. A version that
    // moved therefore points to a write by code and not by the physics side.
    EXPECT_EQ(PhysicsInternal::poseVersion(parent.transform()), poseNow);
    expectNear(parent.transform().position(), Vec3{5, 5, 0});
    EXPECT_NEAR(parent.transform().rotation(), 10.0f, kTol);
}

TEST(Activity, AnObjectIsActiveInTheHierarchyOnlyWhenItAndEveryAncestorAre) {
    TestEngine t;
    SceneBuilder b = t.builder();
    SceneObject& a = b.object("A");
    SceneObject& child = b.object("B", {.parent = &a});
    SceneObject& grandchild = b.object("C", {.parent = &child});
    EXPECT_TRUE(grandchild.activeInHierarchy());
    a.deactivate();
    // activeSelf is the object's own flag, which switching off an ancestor leaves alone.
    EXPECT_TRUE(grandchild.activeSelf());
    EXPECT_FALSE(grandchild.activeInHierarchy());
    child.deactivate();
    a.activate();
    // A is on again, but B was switched off meanwhile, and one inactive ancestor is enough.
    EXPECT_FALSE(grandchild.activeInHierarchy());
    child.activate();
    EXPECT_TRUE(grandchild.activeInHierarchy());
}

// Counts activity notifications.
class Watcher : public Component {
public:
    int changes = 0;
    // The hook does not say which way the change went, so switching off and on again counts as 2.
    void onActivityChanged() override { ++changes; }
};

TEST(Activity, ComponentsHearOfActivityChangesOfTheirObjectAndAncestors) {
    TestEngine t;
    SceneBuilder b = t.builder();
    SceneObject& a = b.object("A");
    SceneObject& child = b.object("B", {.parent = &a});
    SceneObject& offChild = b.object("Off", {.parent = &a, .active = false});
    Watcher& w = child.add<Watcher>();
    Watcher& off = offChild.add<Watcher>();
    t.start(b);
    a.deactivate();
    a.activate();
    // One call for each toggle of the parent. An exact 2 also means that adding the component and
    // starting the scene caused none.
    EXPECT_EQ(w.changes, 2);
    EXPECT_EQ(off.changes, 0) << "an inactive child's activity in the hierarchy did not change";
    w.setEnabled(false);
    // Disabling the component itself is reported through the same hook, with no change to its
    // object.
    EXPECT_EQ(w.changes, 3);
}

TEST(Finders, FindByTagAndNameGiveTheFirstActiveObjectInLoadOrder) {
    TestEngine t;
    SceneBuilder b = t.builder();
    SceneObject& first = b.object("Coin", {.tag = "Coin"});
    SceneObject& second = b.object("Coin", {.tag = "Coin"});
    b.object("Other");
    t.start(b);
    EXPECT_EQ(t.scene().findByTag("Coin"), &first);
    EXPECT_EQ(t.scene().findByName("Coin"), &first);
    // The first match drops out at once, and the lookup falls through to the next active one
    // without a step.
    first.deactivate();
    EXPECT_EQ(t.scene().findByTag("Coin"), &second);
    EXPECT_EQ(t.scene().findByName("Coin"), &second);
    EXPECT_EQ(t.scene().findAllByTag("Coin"), (std::vector<SceneObject*>{&second}));
    EXPECT_EQ(t.scene().findByTag("Nothing"), nullptr);
}

TEST(Finders, TagAndNameChangesKeepTheIndexesCurrentAndInLoadOrder) {
    TestEngine t;
    SceneBuilder b = t.builder();
    SceneObject& early = b.object("Early");
    SceneObject& late = b.object("Late", {.tag = "Player"});
    t.start(b);
    early.setTag("Player");  // indexed after `late`, but loaded before it
    EXPECT_EQ(t.scene().findByTag("Player"), &early);
    // Both objects leave "Player" one after the other, so the tag ends up with no object and must
    // give null.
    late.setTag("Untagged");
    early.setTag("Enemy");
    EXPECT_EQ(t.scene().findByTag("Player"), nullptr);
    EXPECT_EQ(t.scene().findByTag("Enemy"), &early);
    late.setName("Shrem01");
    EXPECT_EQ(t.scene().findByName("Shrem01"), &late);
    // Renaming has to take the old name out of the index as well as put the new one in.
    EXPECT_EQ(t.scene().findByName("Late"), nullptr);
}

TEST(Finders, FindAllByTagListsActiveObjectsInLoadOrderWhateverOrderTheyWereTaggedIn) {
    TestEngine t;
    SceneBuilder b = t.builder();
    std::vector<SceneObject*> o;
    for (int i = 0; i < 5; ++i) o.push_back(&b.object("Block").object());
    t.start(b);
    Scene& scene = t.scene();
    // Tagged out of load order on purpose: the result must be sorted by load order, so o[0], o[1],
    // o[3] and not 3, 0, 1.
    for (int i : {3, 0, 4, 1}) o[i]->setTag("Spike");
    o[4]->deactivate();
    // o[4] keeps its tag but is inactive, so it is left out.
    EXPECT_EQ(scene.findAllByTag("Spike"), (std::vector<SceneObject*>{o[0], o[1], o[3]}));
    // o[2] is the one object not retagged, and it still carries the default tag.
    EXPECT_EQ(scene.findAllByTag("Untagged"), (std::vector<SceneObject*>{o[2]}));
    o[0]->setTag("Other");
    EXPECT_EQ(scene.findByTag("Spike"), o[1]);
    // A tag that loses its last object and comes back.
    o[1]->setTag("Gone");
    o[1]->setTag("Spike");
    o[3]->setTag("Gone");
    o[3]->setTag("Spike");
    // Each of the two left the tag and returned to it, and must appear once, back in its
    // load-order place.
    EXPECT_EQ(scene.findAllByTag("Spike"), (std::vector<SceneObject*>{o[1], o[3]}));
    EXPECT_EQ(scene.findByTag("Gone"), nullptr);
    SceneObject& made = scene.create("Block");  // made in play: filed after every loaded object
    EXPECT_EQ(scene.findAllByTag("Untagged"), (std::vector<SceneObject*>{o[2], &made}));
    o[2]->deactivate();
    // Tag changes leave the name index alone, so o[0] still answers to "Block".
    EXPECT_EQ(scene.findByName("Block"), o[0]);
    // With o[2] and o[4] already off, this switches off the last loaded blocks, and the object
    // made in play is what remains.
    for (int i : {0, 1, 3}) o[i]->deactivate();
    EXPECT_EQ(scene.findByName("Block"), &made);
}

TEST(Finders, FindByIdFindsInactiveObjectsToo) {
    TestEngine t;
    SceneBuilder b = t.builder();
    SceneObject& hidden = b.object("Hidden", {.active = false, .id = "panel"});
    t.start(b);
    EXPECT_EQ(t.scene().findById("panel"), &hidden);
    hidden.setId("panel2");
    // The old id must stop working as soon as the new one is set.
    EXPECT_EQ(t.scene().findById("panel"), nullptr);
    EXPECT_EQ(t.scene().findById("panel2"), &hidden);
}

TEST(Finders, FindFirstGivesTheFirstBehaviourOfATypeOnAnActiveObject) {
    TestEngine t;
    SceneBuilder b = t.builder();
    FrameOnly& off = b.behaviour<FrameOnly>(b.object("A", {.active = false}));
    FrameOnly& on = b.behaviour<FrameOnly>(b.object("B"));
    t.start(b);
    EXPECT_EQ(t.scene().findFirst<FrameOnly>(), &on);
    off.object().activate();
    // A comes earlier in load order, so once active it takes over from B.
    EXPECT_EQ(t.scene().findFirst<FrameOnly>(), &off);
}

TEST(Finders, InChildrenLooksAtTheObjectThenItsChildrenInOrderSkippingInactiveOnes) {
    TestEngine t;
    SceneBuilder b = t.builder();
    SceneObject& root = b.object("Root");
    SceneObject& hidden = b.object("Hidden", {.parent = &root, .active = false});
    SceneObject& first = b.object("First", {.parent = &root});
    SceneObject& nested = b.object("Nested", {.parent = &first});
    FrameOnly& inHidden = b.behaviour<FrameOnly>(hidden);
    FrameOnly& inNested = b.behaviour<FrameOnly>(nested);
    t.start(b);
    // Hidden is skipped and First has no such behaviour, so the search goes on down to Nested, two
    // levels below the root.
    EXPECT_EQ(root.getInChildren<FrameOnly>(), &inNested);
    // Passing true lets inactive objects in, and Hidden comes before First among the children.
    EXPECT_EQ(root.getInChildren<FrameOnly>(true), &inHidden);
    EXPECT_EQ(root.getAllInChildren<FrameOnly>(true), (std::vector<FrameOnly*>{&inHidden, &inNested}));
    EXPECT_EQ(root.getAllInChildren<FrameOnly>(), (std::vector<FrameOnly*>{&inNested}));
    // Direct children alone, inactive ones included; Nested belongs to First.
    EXPECT_EQ(root.children(), (std::vector<SceneObject*>{&hidden, &first}));
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
