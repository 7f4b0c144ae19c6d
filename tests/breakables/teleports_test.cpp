// The teleports through the engine: bodies moved onto layer objects and a player walked through a
// Trigger area by teleporting, as the trigger tests do.
#include <gtest/gtest.h>

#include <string>

#include "breakables/teleports.h"
#include "gadgets/bounce.h"
#include "platform/physics.h"
#include "support/engine_fixture.h"
#include "triggers/trigger.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// Checks two teleporters: one sends its own object to a destination when that object touches a
// layer in its mask, the other holds a separate object at a destination while a trigger area is
// occupied. The scenes are built first and then started and stepped, because positions only change
// as frames run. Most of the tests let frames pass with the body out of reach, then place it
// inside the sensor by hand and step again. Bodies float without gravity, so a changed position
// comes from a teleport, from setPosition or from a velocity the test gave.
constexpr Vec3 kDestination{-10.0f, 5.0f, 0.0f};
// Well outside the sensors, which sit around the origin, so a body parked here touches none of
// them.
constexpr Vec3 kFar{30.0f, 0.0f, 0.0f};

// Gravity is zero so that a body nobody pushes keeps its exact coordinates, which the
// float-equality checks depend on.
SceneObject& floatingBody(SceneBuilder& b, const std::string& name, Vec3 at, int layer = 0,
                          std::string tag = "Untagged") {
    return b.object(name, {.tag = std::move(tag), .layer = layer, .position = at})
        .with<Body>({.gravityScale = 0.0f})
        .with<Collider>({.size = {0.5f, 0.5f}})
        .object();
}

struct TpLayerCase {
    const char* name;
    int portalLayer;
    bool teleported;
};

class TpWithLayerTest : public ::testing::TestWithParam<TpLayerCase> {};

TEST_P(TpWithLayerTest, SentToTheDestinationWhileTouchingTheLayerAndLeftThereAfter) {
    const TpLayerCase& c = GetParam();
    TestEngine t;
    SceneBuilder b = t.builder();
    SceneObject& destination = b.object("Destination", {.position = kDestination});
    b.object("Portal", {.layer = c.portalLayer}).with<Collider>({.size = {2.0f, 2.0f}, .isSensor = true});
    SceneObject& traveller = floatingBody(b, "Traveller", kFar);
    traveller.add<TpWithLayer>().Point = LayerMask::only(9);
    traveller.get<TpWithLayer>()->Transform = &destination;
    t.start(b);
    // These frames show that merely having a mask and a destination moves nothing; contact is
    // needed.
    t.step(3);
    EXPECT_FLOAT_EQ(traveller.transform().position().x, kFar.x);
    // The portal is 2 wide around the origin, so x 0.5 lies inside it in both rows; only the layer
    // differs.
    traveller.transform().setPosition({0.5f, 0.0f, 0.0f});
    t.step(2);
    const Vec3 expected = c.teleported ? kDestination : Vec3{0.5f, 0.0f, 0.0f};
    EXPECT_FLOAT_EQ(traveller.transform().position().x, expected.x);
    EXPECT_FLOAT_EQ(traveller.transform().position().y, expected.y);
    // Away from the portal it stays put, even when the destination moves.
    destination.transform().setPosition({-20.0f, 0.0f, 0.0f});
    t.step(3);
    EXPECT_FLOAT_EQ(traveller.transform().position().x, expected.x);
}

INSTANTIATE_TEST_SUITE_P(Teleports, TpWithLayerTest,
                         ::testing::Values(TpLayerCase{"LayerInTheMask", 9, true},
                                           TpLayerCase{"LayerOutsideTheMask", 8, false}),
                         [](const ::testing::TestParamInfo<TpLayerCase>& info) {
                             // The name becomes part of the test's name, so it must be unique in
                             // the suite and free of spaces and punctuation.
                             return std::string(info.param.name);
                         });

// A plain TEST does not use the parameterised fixture of the same name; the rows above run under
// the prefixed suite Teleports/TpWithLayerTest.
TEST(TpWithLayerTest, RepeatsEveryFrameWhileTheDestinationItselfTouchesTheLayer) {
    TestEngine t;
    SceneBuilder b = t.builder();
    // Six wide, the portal spans x -3 to 3 and so covers both the entry point at -2 and the
    // destination at 2.
    b.object("Portal", {.layer = 9}).with<Collider>({.size = {6.0f, 2.0f}, .isSensor = true});
    SceneObject& destination = b.object("Destination", {.position = {2.0f, 0.0f, 0.0f}});
    SceneObject& traveller = floatingBody(b, "Traveller", kFar);
    TpWithLayer& tp = traveller.add<TpWithLayer>();
    tp.Point = LayerMask::only(9);
    tp.Transform = &destination;
    t.start(b);
    t.step();
    traveller.transform().setPosition({-2.0f, 0.0f, 0.0f});
    t.step(2);
    ASSERT_FLOAT_EQ(traveller.transform().position().x, 2.0f);
    // At 1/60 s a frame this drifts about 0.33, inside the 0.5 tolerance below. Without a fresh
    // teleport two frames would already add up to 0.67 and fail.
    traveller.get<Body>()->setVelocity({-20.0f, 0.0f});
    for (int i = 0; i < 10; ++i) {
        t.step();
        EXPECT_NEAR(traveller.transform().position().x, 2.0f, 0.5f) << "frame " << i;
    }
}

TEST(TpWithLayerTest, WithoutACollidingDestinationTheHookEndsAndNothingMoves) {
    TestEngine t;
    SceneBuilder b = t.builder();
    b.object("Portal", {.layer = 9}).with<Collider>({.size = {2.0f, 2.0f}, .isSensor = true});
    SceneObject& traveller = floatingBody(b, "Traveller", {0.5f, 0.0f, 0.0f});
    // Transform is deliberately left unset; the traveller already starts inside the portal, so the
    // contact happens and the missing destination is what stops the move.
    traveller.add<TpWithLayer>().Point = LayerMask::only(9);
    t.start(b);
    t.step(5);
    EXPECT_FLOAT_EQ(traveller.transform().position().x, 0.5f);
    // The log must name the unset field, which tells this case from one where no contact was
    // noticed.
    EXPECT_TRUE(t.log().contains("Transform"));
}

struct PushCase {
    const char* name;
    bool flag;
    bool withPushBlock;
    // Compared only when withPushBlock is true; in the row without the component the value is not
    // read.
    int touchNumberAfter;
};

class TpWithLayerPushTest : public ::testing::TestWithParam<PushCase> {};

TEST_P(TpWithLayerPushTest, TheFlagStartsThePushCountAgainAndTheTeleportHappensWithoutAPushBlock) {
    const PushCase& c = GetParam();
    TestEngine t;
    SceneBuilder b = t.builder();
    SceneObject& destination = b.object("Destination", {.position = kDestination});
    b.object("Portal", {.layer = 9}).with<Collider>({.size = {2.0f, 2.0f}, .isSensor = true});
    SceneObject& block = floatingBody(b, "Block", kFar);
    if (c.withPushBlock) block.add<PushWithJump>();
    TpWithLayer& tp = block.add<TpWithLayer>();
    tp.Point = LayerMask::only(9);
    tp.Transform = &destination;
    // This PushWithJump is a bool field of the teleporter, not the component of the same name
    // added above.
    tp.PushWithJump = c.flag;
    t.start(b);
    t.step();
    // A nonzero count makes a reset to 0 distinguishable from a count left alone at 3.
    if (c.withPushBlock) block.get<PushWithJump>()->touchNumber = 3;
    block.transform().setPosition({});
    t.step(2);
    EXPECT_FLOAT_EQ(block.transform().position().x, kDestination.x);
    if (c.withPushBlock) {
        EXPECT_EQ(block.get<PushWithJump>()->touchNumber, c.touchNumberAfter);
    }
}

INSTANTIATE_TEST_SUITE_P(Teleports, TpWithLayerPushTest,
                         ::testing::Values(PushCase{"FlagResetsTheCount", true, true, 0},
                                           PushCase{"NoFlagKeepsTheCount", false, true, 3},
                                           PushCase{"FlagWithoutAPushBlockStillTeleports", true, false, 0}),
                         [](const ::testing::TestParamInfo<PushCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(TpWithTriggerTest, PinsTheObjectWhileThePlayerIsInsideAndFreesItWhenThePlayerLeaves) {
    TestEngine t;
    SceneBuilder b = t.builder();
    ObjectBuilder area = b.object("Area");
    area.with<Collider>({.size = {2.0f, 2.0f}, .isSensor = true}).behaviour<Trigger>();
    SceneObject& player = floatingBody(b, "Player", kFar, 0, "Player");
    SceneObject& destination = b.object("Destination", {.position = kDestination});
    SceneObject& crate = floatingBody(b, "Crate", {-30.0f, 0.0f, 0.0f});
    // The teleporter sits on an object of its own, so the crate is moved through the obj reference
    // and needs no teleport component itself.
    b.object("Pin").behaviour<TpWithTrigger>([&](TpWithTrigger& r) {
        r.Trigger = &area.object();
        r.Transform = &destination;
        r.obj = &crate;
    });
    t.start(b);
    t.step(3);
    EXPECT_FLOAT_EQ(crate.transform().position().x, -30.0f);
    player.transform().setPosition({});
    t.step(2);
    EXPECT_FLOAT_EQ(crate.transform().position().x, kDestination.x);
    // The velocity would carry the crate about 0.17 a frame, so the exact comparison in the loop
    // holds only if it is put back every frame.
    crate.get<Body>()->setVelocity({10.0f, 0.0f});
    for (int i = 0; i < 10; ++i) {
        t.step();
        EXPECT_FLOAT_EQ(crate.transform().position().x, kDestination.x) << "frame " << i;
    }
    player.transform().setPosition(kFar);
    // The crate's velocity was set once, before the loop, and must outlast the pinning: ten frames
    // at 10 units a second give about 1.67, past the 1.0 asked for below.
    t.step(10);
    EXPECT_GT(crate.transform().position().x, kDestination.x + 1.0f);  // pushed on, free again
    EXPECT_TRUE(area->get<Trigger>()->isTrigger);                      // latched; only nowTrigger counts
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
