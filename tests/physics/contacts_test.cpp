// Contact events through the engine: enter, stay, exit and collision enter, and what ends them.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "physics/contact_log.h"
#include "support/engine_fixture.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

using Events = std::vector<std::string>;

// Checks which contact hooks the engine delivers, to whom, how often and in what order, when
// contacts begin, last, or are ended by a change to one of the two objects. Most tests build a
// Scene1, hang a ContactLog on one or both objects, run a few steps and compare the log with the
// exact list expected. A change made between two steps shows up in the log only after a later
// step, though queries such as isTouchingLayers may see it at once. Some tests instead change
// objects from inside a hook, while contacts are being delivered.
constexpr float kStep = 0.02f;  // one fixed step per frame

// Bundles an engine with the builder of its first scene. Objects are added through b, then start
// is called once, then steps; the engine stays reachable as t for its log, its current scene or a
// second builder.
struct Scene1 {
    Scene1() = default;
    explicit Scene1(EngineSettings settings) : t(std::move(settings)) {}

    // Must stay declared ahead of b: members are initialised in this order, and b is made by
    // calling t.builder().
    TestEngine t;
    SceneBuilder b = t.builder();
    void start() { t.start(b); }
    void steps(int n) { t.step(n, kStep); }

    // A 4 × 4 static sensor "Zone" at the origin that logs its contacts.
    ObjectBuilder loggingZone() {
        // Returned as a builder, so a test can hang more behaviours on it or bind the result to a
        // SceneObject&, which stays usable after the builder is gone.
        return b.object("Zone").with<Collider>({.size = {4, 4}, .isSensor = true}).behaviour<ContactLog>();
    }
    // A circle "Ball" of the default radius at the origin, on a body that does not fall.
    ObjectBuilder floatingBall() {
        // At the origin it lies inside loggingZone from the start, so the first step already
        // brings the enter.
        return b.object("Ball").with<Body>({.gravityScale = 0}).with<Collider>({.shape = ShapeKind::Circle});
    }
};

TEST(Contacts, FallingThroughASensorEntersOnceStaysAndExitsOnce) {
    Scene1 s;
    SceneObject& zone = s.b.object("Zone", {.position = {0, 0}})
                            .with<Collider>({.size = {4, 1}, .isSensor = true})
                            .behaviour<ContactLog>();
    SceneObject& ball = s.b.object("Ball", {.position = {0, 3}})
                            .with<Body>()
                            .with<Collider>({.shape = ShapeKind::Circle, .radius = 0.25f})
                            .behaviour<ContactLog>();
    s.start();
    s.steps(100);
    const ContactLog& zoneLog = *zone.get<ContactLog>();
    const ContactLog& ballLog = *ball.get<ContactLog>();
    EXPECT_EQ(zoneLog.events, (Events{"enter Ball", "exit Ball"}));
    EXPECT_EQ(ballLog.events, (Events{"enter Zone", "exit Zone"}));
    // The ball touches the zone from y = 0.75 down to -0.75. Falling from y = 3 that takes about
    // 0.2 seconds, or ten steps, so 3 is a loose lower bound.
    EXPECT_GE(zoneLog.stays, 3);
    // Both sides of a contact must get the same number of stays.
    EXPECT_EQ(zoneLog.stays, ballLog.stays);
    EXPECT_LT(ball.transform().position().y, -1.0f);
}

TEST(Contacts, StayComesEveryStepWhileInsideStartingWithTheEnterStep) {
    Scene1 s;
    SceneObject& zone = s.loggingZone();
    s.floatingBall();
    s.start();
    s.steps(10);
    EXPECT_EQ(zone.get<ContactLog>()->events, (Events{"enter Ball"}));
    // Ten steps give ten stays, so the step that delivers the enter delivers a stay as well.
    EXPECT_EQ(zone.get<ContactLog>()->stays, 10);
}

TEST(Contacts, LandingGivesOneCollisionEnterToBoth) {
    Scene1 s;
    SceneObject& ground = s.b.object("Ground").with<Collider>({.size = {10, 1}}).behaviour<ContactLog>();
    SceneObject& box =
        s.b.object("Box", {.position = {0, 2}}).with<Body>().with<Collider>().behaviour<ContactLog>();
    s.start();
    // The box lands after roughly 23 steps and rests for the others, during which the lasting
    // contact must not be reported as a new one.
    s.steps(100);
    EXPECT_EQ(ground.get<ContactLog>()->events, (Events{"collide Box"}));
    EXPECT_EQ(box.get<ContactLog>()->events, (Events{"collide Ground"}));
    EXPECT_EQ(ground.get<ContactLog>()->stays, 0);  // stays are for sensor contacts only
    EXPECT_NEAR(box.transform().position().y, 1.0f, 0.05f);
}

TEST(Contacts, DeactivatingAnObjectInsideASensorGivesThePartnerItsExit) {
    Scene1 s;
    SceneObject& zone = s.loggingZone();
    SceneObject& ball = s.floatingBall().behaviour<ContactLog>();
    s.start();
    s.steps(3);
    ball.deactivate();
    s.steps(3);
    EXPECT_EQ(zone.get<ContactLog>()->events, (Events{"enter Ball", "exit Ball"}));
    // The three steps before the ball went gave one stay each, and the steps after it gave none.
    EXPECT_EQ(zone.get<ContactLog>()->stays, 3);
    EXPECT_EQ(ball.get<ContactLog>()->events, (Events{"enter Zone"}));  // inactive: no exit for it
    EXPECT_FALSE(ball.get<ContactLog>()->hookWhileInactive);

    // The ball has not moved, yet switching it on again counts as a new contact.
    ball.activate();
    s.steps(2);
    EXPECT_EQ(zone.get<ContactLog>()->events, (Events{"enter Ball", "exit Ball", "enter Ball"}));
}

TEST(Contacts, DeactivatingAParentEndsTheContactsOfItsChildren) {
    Scene1 s;
    SceneObject& zone = s.loggingZone();
    // Kept as a builder because child() is called on it; the arrow further down reaches the object
    // itself.
    ObjectBuilder holder = s.b.object("Holder");
    holder.child("Ball").with<Body>({.gravityScale = 0}).with<Collider>({.shape = ShapeKind::Circle});
    s.start();
    s.steps(2);
    holder->deactivate();
    s.steps(2);
    EXPECT_EQ(zone.get<ContactLog>()->events, (Events{"enter Ball", "exit Ball"}));
}

TEST(Contacts, DisablingAColliderGivesExitAndEnablingItEntersAgain) {
    Scene1 s;
    SceneObject& zone = s.loggingZone();
    SceneObject& ball = s.floatingBall().behaviour<ContactLog>();
    s.start();
    s.steps(2);
    ball.get<Collider>()->setEnabled(false);
    s.steps(2);
    EXPECT_EQ(zone.get<ContactLog>()->events, (Events{"enter Ball", "exit Ball"}));
    // Unlike a deactivated object, the ball is still active and only its collider is off, so its
    // own behaviour gets the exit too.
    EXPECT_EQ(ball.get<ContactLog>()->events, (Events{"enter Zone", "exit Zone"}));
    EXPECT_FALSE(ball.get<Collider>()->isTouchingLayers(LayerMask::all()));
    ball.get<Collider>()->setEnabled(true);
    s.steps(2);
    EXPECT_EQ(zone.get<ContactLog>()->events, (Events{"enter Ball", "exit Ball", "enter Ball"}));
}

TEST(Contacts, TogglingTheSensorFlagEndsTheContactAndBeginsItWithTheNewKind) {
    Scene1 s;
    SceneObject& zone = s.loggingZone();
    s.b.object("Ball")
        .with<Body>({.gravityScale = 0})
        .with<Collider>({.shape = ShapeKind::Circle, .radius = 0.25f});
    s.start();
    s.steps(2);
    // A sensor contact cannot turn into a solid one: the old contact ends with an exit and a
    // collision enter follows, though nothing has moved.
    zone.get<Collider>()->setSensor(false);
    s.steps(1);
    EXPECT_EQ(zone.get<ContactLog>()->events, (Events{"enter Ball", "exit Ball", "collide Ball"}));
    zone.get<Collider>()->setSensor(true);
    // Only one step runs while the zone is solid, so the ball is still inside when the zone
    // becomes a sensor again. The end of the solid contact leaves no entry, because ContactLog
    // records exits of triggers only.
    s.steps(1);
    EXPECT_EQ(zone.get<ContactLog>()->events,
              (Events{"enter Ball", "exit Ball", "collide Ball", "enter Ball"}));
}

TEST(Contacts, TogglingTheSensorFlagTwiceBetweenStepsGivesExitThenEnter) {
    Scene1 s;
    SceneObject& zone = s.loggingZone();
    s.floatingBall();
    s.start();
    s.steps(2);
    zone.get<Collider>()->setSensor(false);
    // The flag is back at its old value before any step runs, so comparing it from step to step
    // would miss the change. Each call has to end the contact by itself.
    zone.get<Collider>()->setSensor(true);
    s.steps(1);
    EXPECT_EQ(zone.get<ContactLog>()->events, (Events{"enter Ball", "exit Ball", "enter Ball"}));
}

// Contacts need a dynamic body in the pair.
struct PairCase {
    // Used unchanged as the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    // The zone's side of the pair, which carries the sensor; b is the object inside it.
    std::optional<BodyType> a;  // nullopt: a collider without a Body (static)
    std::optional<BodyType> b;
    bool contacts;
};

class ContactRule : public ::testing::TestWithParam<PairCase> {};

TEST_P(ContactRule, ContactsNeedADynamicBodyInThePair) {
    const PairCase& c = GetParam();
    // Both objects sit at the origin and overlap in every row, so the body types alone decide
    // whether there is a contact.
    Scene1 s;
    ObjectBuilder zone = s.b.object("Zone");
    if (c.a) zone.with<Body>({.type = *c.a, .gravityScale = 0});
    zone.with<Collider>({.size = {4, 4}, .isSensor = true}).behaviour<ContactLog>();
    ObjectBuilder other = s.b.object("Other");
    if (c.b) other.with<Body>({.type = *c.b, .gravityScale = 0});
    other.with<Collider>();
    s.start();
    s.steps(3);
    // Asked through the ObjectBuilder, get gives a reference; asked through a SceneObject, it
    // gives a pointer.
    const bool got = !zone.get<ContactLog>().events.empty();
    EXPECT_EQ(got, c.contacts);
    // The query must agree with the hooks, so that a forbidden pair neither sends events nor
    // counts as touching.
    EXPECT_EQ(zone.get<Collider>().isTouchingLayers(LayerMask::all()), c.contacts);
}

// Dynamic with static is listed both ways round, so it must not matter whether the sensor or the
// other object has the dynamic body.
INSTANTIATE_TEST_SUITE_P(
    Pairs, ContactRule,
    ::testing::Values(PairCase{"DynamicStatic", BodyType::Dynamic, BodyType::Static, true},
                      PairCase{"StaticDynamic", BodyType::Static, BodyType::Dynamic, true},
                      PairCase{"DynamicKinematic", BodyType::Dynamic, BodyType::Kinematic, true},
                      PairCase{"DynamicLoneCollider", BodyType::Dynamic, std::nullopt, true},
                      PairCase{"KinematicStatic", BodyType::Kinematic, BodyType::Static, false},
                      PairCase{"KinematicKinematic", BodyType::Kinematic, BodyType::Kinematic, false},
                      PairCase{"StaticStatic", BodyType::Static, BodyType::Static, false},
                      PairCase{"LoneColliders", std::nullopt, std::nullopt, false},
                      PairCase{"KinematicLoneCollider", BodyType::Kinematic, std::nullopt, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Contacts, ChangingABodyTypeToStaticEndsItsContactWithAStaticSensor) {
    Scene1 s;
    SceneObject& zone = s.loggingZone();
    SceneObject& ball = s.b.object("Ball").with<Body>({.gravityScale = 0}).with<Collider>();
    s.start();
    s.steps(2);
    // The zone has no Body and counts as static, so from here on the pair has no dynamic side and
    // its contact must end, though the two still overlap.
    ball.get<Body>()->setBodyType(BodyType::Static);
    s.steps(2);
    EXPECT_EQ(zone.get<ContactLog>()->events, (Events{"enter Ball", "exit Ball"}));
    ball.get<Body>()->setBodyType(BodyType::Dynamic);
    s.steps(2);
    EXPECT_EQ(zone.get<ContactLog>()->events, (Events{"enter Ball", "exit Ball", "enter Ball"}));
}

// Settings whose collision matrix keeps layer 9 apart from layer 0.
EngineSettings layerNineApartFromZero() {
    EngineSettings settings;
    // Entry i holds one bit for each layer that layer i collides with. The pair is cleared from
    // both sides, bit 9 in entry 0 and bit 0 in entry 9, so the matrix stays symmetric; the other
    // bits keep their defaults.
    settings.physics.collides[0] &= ~(1u << 9);
    settings.physics.collides[9] &= ~(1u << 0);
    return settings;
}

TEST(Contacts, ALayerChangeEndsAContactTheMatrixForbidsAtTheNextDispatch) {
    Scene1 s(layerNineApartFromZero());
    SceneObject& zone = s.loggingZone();
    SceneObject& ball = s.b.object("Ball").with<Body>({.gravityScale = 0}).with<Collider>();
    s.start();
    s.steps(2);
    // The query sees the end of the contact straight away, while the exit hook waits for the next
    // step. Hooks are thus not called from inside setLayer.
    ball.setLayer(9);
    EXPECT_FALSE(zone.get<Collider>()->isTouchingLayers(LayerMask::all())) << "the contact ends at once";
    s.steps(1);
    EXPECT_EQ(zone.get<ContactLog>()->events, (Events{"enter Ball", "exit Ball"}));
    ball.setLayer(0);
    s.steps(1);
    EXPECT_EQ(zone.get<ContactLog>()->events, (Events{"enter Ball", "exit Ball", "enter Ball"}));
}

TEST(Contacts, ALayerTheMatrixForbidsLetsABodyFallThroughTheGround) {
    TestEngine t(layerNineApartFromZero());
    SceneBuilder b = t.builder();
    b.object("Ground").with<Collider>({.size = {10, 1}});
    SceneObject& box = b.object("Box", {.position = {0, 1}}).with<Body>().with<Collider>();
    t.start(b);
    t.step(30, kStep);
    // First shows that the ground does hold the box on layer 0, so the later fall can only come
    // from the change of layer.
    EXPECT_NEAR(box.transform().position().y, 1.0f, 0.05f);
    box.setLayer(9);
    t.step(30, kStep);
    // 30 steps are 0.6 seconds, enough for a fall of about 1.8 units from y = 1.
    EXPECT_LT(box.transform().position().y, 0.0f);
}

TEST(Contacts, ABehaviourMayDeactivateItsPartnerDuringDispatch) {
    Scene1 s;
    // ContactLog was added first and notes the enter; this second behaviour on the same zone then
    // switches the partner off.
    SceneObject& zone = s.loggingZone().behaviour<OnEnter>(
        [](OnEnter& e) { e.action = [](Collider& other) { other.object().deactivate(); }; });
    SceneObject& ball = s.floatingBall().behaviour<ContactLog>();
    // Overlaps the zone from the start but not the ball, so two contacts begin in the same step
    // and the first hook changes objects while the second contact is still to be delivered.
    SceneObject& late = s.b.object("Late", {.position = {0, 1}})
                            .with<Body>({.gravityScale = 0})
                            .with<Collider>({.shape = ShapeKind::Circle, .radius = 0.25f})
                            .behaviour<ContactLog>();
    s.start();
    s.steps(3);
    EXPECT_FALSE(ball.activeSelf());
    EXPECT_FALSE(late.activeSelf());
    EXPECT_FALSE(ball.get<ContactLog>()->hookWhileInactive);
    EXPECT_FALSE(late.get<ContactLog>()->hookWhileInactive);
    const Events& got = zone.get<ContactLog>()->events;
    // Counted rather than compared as a whole list, because the order of the two contacts is left
    // open. Each partner must give one exit, not none and not two.
    EXPECT_EQ(std::count(got.begin(), got.end(), "exit Ball"), 1);
    EXPECT_EQ(std::count(got.begin(), got.end(), "exit Late"), 1);
    // The partners are gone before the first stay would be due, although an enter normally brings
    // a stay in the same step.
    EXPECT_EQ(zone.get<ContactLog>()->stays, 0);
}

// A pickup that switches itself off when something enters it: what the one who entered sees must
// not depend on which of the two was made first.
class SelfRemovingPickup : public ::testing::TestWithParam<bool> {};

TEST_P(SelfRemovingPickup, TheOneWhoEnteredGetsTheEnterAndThenTheExit) {
    const bool pickupFirst = GetParam();
    Scene1 s;
    // Called either before or after the ball is made, so the same pickup comes first or second in
    // the scene.
    auto pickup = [&] {
        s.b.object("Pickup")
            .with<Collider>({.size = {2, 2}, .isSensor = true})
            .behaviour<OnEnter>([](OnEnter& e) { e.action = [&e](Collider&) { e.object().deactivate(); }; });
    };
    if (pickupFirst) pickup();
    SceneObject& ball = s.b.object("Ball")
                            .with<Body>({.gravityScale = 0})
                            .with<Collider>({.shape = ShapeKind::Circle, .radius = 0.25f})
                            .behaviour<ContactLog>();
    if (!pickupFirst) pickup();
    s.start();
    s.steps(3);
    // The pickup may already be off when the ball's turn comes. The ball must still get its enter,
    // and get it before the exit.
    EXPECT_EQ(ball.get<ContactLog>()->events, (Events{"enter Pickup", "exit Pickup"}));
}

INSTANTIATE_TEST_SUITE_P(Contacts, SelfRemovingPickup, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "PickupMadeFirst" : "BallMadeFirst"; });

TEST(Contacts, ABehaviourMayChangePhysicsDuringDispatch) {
    Scene1 s;
    SceneObject& ground = s.b.object("Ground").with<Collider>({.size = {10, 1}});
    SceneObject& zone =
        s.b.object("Zone", {.position = {5, 3}}).with<Collider>({.size = {2, 2}, .isSensor = true});
    SceneObject& box =
        s.b.object("Box", {.position = {0, 2}}).with<Body>().with<Collider>().behaviour<ContactLog>();
    bool done = false;
    box.add<OnEnter>().action = [&](Collider& other) {
        // Entering the zone later calls this action again. The flag lets only the first call
        // through; a second one would disable the zone's collider as `other`.
        if (std::exchange(done, true)) return;
        // Everything a hook may do to physics, all while contacts are being delivered.
        box.get<Body>()->setBodyType(BodyType::Kinematic);
        // Clears the speed of the fall, which would otherwise carry the box away from where it is
        // about to be put.
        box.get<Body>()->setVelocity({0, 0});
        box.get<Collider>()->setSensor(true);
        box.transform().setPosition({5, 3, 0});
        box.setLayer(3);
        other.setEnabled(false);
        zone.get<Collider>()->setShape({.size = {3, 3}, .isSensor = true});
        // The zone is static, so the box must be dynamic again for the two to have a contact at
        // all. With gravity switched off next, it stays at (5, 3).
        box.get<Body>()->setBodyType(BodyType::Dynamic);
        box.get<Body>()->setGravityScale(0);
    };
    s.start();
    s.steps(60);
    EXPECT_FALSE(ground.get<Collider>()->enabled());
    EXPECT_NEAR(box.transform().position().x, 5.0f, 1e-3f);
    EXPECT_NEAR(box.transform().position().y, 3.0f, 1e-3f);
    const Events& got = box.get<ContactLog>()->events;
    // Stops the test before the list is indexed if it is too short. Later entries are left open;
    // only the first two and their order are fixed.
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[0], "collide Ground");
    EXPECT_EQ(got[1], "enter Zone");
}

TEST(Contacts, AColliderOnAChildOfABodyReportsToTheChild) {
    Scene1 s;
    SceneObject& zone =
        s.b.object("Zone").with<Collider>({.size = {4, 1}, .isSensor = true}).behaviour<ContactLog>();
    ObjectBuilder parent = s.b.object("Parent", {.position = {0, 3}});
    SceneObject& foot = parent.child("Foot", {.position = {0, -0.5f}})
                            .with<Collider>({.shape = ShapeKind::Circle, .radius = 0.2f})
                            .behaviour<ContactLog>();
    // A collider that had no body when it was made must be attached to one that appears on its
    // parent later.
    parent.with<Body>().behaviour<ContactLog>();  // the Body arrives after the child's collider
    s.start();
    s.steps(100);
    EXPECT_EQ(zone.get<ContactLog>()->events, (Events{"enter Foot", "exit Foot"}));
    EXPECT_EQ(foot.get<ContactLog>()->events, (Events{"enter Zone", "exit Zone"}));
    // The parent owns the Body but not the collider, so its own log must stay empty.
    EXPECT_TRUE(parent.get<ContactLog>().events.empty());
    EXPECT_EQ(foot.get<Collider>()->attachedBody(), &parent.get<Body>());
    EXPECT_LT(foot.transform().position().y, -1.0f) << "the child falls with its parent's body";
}

TEST(Contacts, DisabledBehavioursGetNoContacts) {
    Scene1 s;
    SceneObject& zone = s.loggingZone();
    s.b.object("Ball").with<Body>({.gravityScale = 0}).with<Collider>();
    // Only the behaviour is off. The zone's collider still takes part, so what is tested is the
    // delivery and not the contact.
    zone.get<ContactLog>()->setEnabled(false);
    s.start();
    s.steps(3);
    EXPECT_TRUE(zone.get<ContactLog>()->events.empty());
    EXPECT_EQ(zone.get<ContactLog>()->stays, 0);
}

TEST(Contacts, AnAbortedContactHookIsCaughtAndLogged) {
    // Target stays null, so need stops the hook part way. The call is counted before that, which
    // lets the test see each attempt.
    struct NeedsLink : Behaviour {
        SceneObject* Target = nullptr;
        int calls = 0;
        void onTriggerStay(Collider&) override {
            ++calls;
            need(Target, "Target").deactivate();
        }
    };
    Scene1 s;
    SceneObject& zone =
        s.b.object("Zone").with<Collider>({.size = {4, 4}, .isSensor = true}).behaviour<NeedsLink>();
    s.b.object("Ball").with<Body>({.gravityScale = 0}).with<Collider>();
    s.start();
    s.steps(3);
    // One call a step for three steps: a hook that was stopped does not take the behaviour out of
    // later deliveries.
    EXPECT_EQ(zone.get<NeedsLink>()->calls, 3);
    // The log must name the link that was missing.
    EXPECT_TRUE(s.t.log().contains("Target"));
}

TEST(Contacts, RescalingAColliderThatStaysInsideKeepsItsContactQuiet) {
    Scene1 s;
    SceneObject& zone =
        s.b.object("Zone").with<Collider>({.size = {6, 6}, .isSensor = true}).behaviour<ContactLog>();
    SceneObject& ball = s.b.object("Ball").with<Body>({.gravityScale = 0}).with<Collider>({.offset = {1, 0}});
    s.start();
    s.steps(2);
    // Mirrors and widens the box: its centre goes from x = 1 to -1.5 and it spans -2.25 to -0.75.
    // That is still inside the zone, which reaches from -3 to 3.
    ball.transform().setLocalScale({-1.5f, 1, 1});
    s.steps(2);
    ball.transform().setLocalScale({1, 1, 1});
    s.steps(2);
    EXPECT_EQ(zone.get<ContactLog>()->events, (Events{"enter Ball"}));
    // Three times two steps with a stay in each, so the contact had no gap at either change of
    // scale.
    EXPECT_EQ(zone.get<ContactLog>()->stays, 6);
}

TEST(Contacts, AMirroredOffsetCanLeaveASensor) {
    Scene1 s;
    SceneObject& zone = s.b.object("Zone", {.position = {2, 0}})
                            .with<Collider>({.size = {2, 2}, .isSensor = true})
                            .behaviour<ContactLog>();
    SceneObject& ball = s.b.object("Ball")
                            .with<Body>({.gravityScale = 0})
                            .with<Collider>({.offset = {2, 0}, .size = {0.5f, 0.5f}});
    s.start();
    s.steps(2);
    // The offset of 2 becomes -2, so the box jumps from the middle of the zone to x = -2, clear of
    // the zone's edge at x = 1, while the object itself stays at the origin.
    ball.transform().setLocalScale({-1, 1, 1});
    s.steps(2);
    EXPECT_EQ(zone.get<ContactLog>()->events, (Events{"enter Ball", "exit Ball"}));
}

TEST(Contacts, AStaticSensorMovedByCodeOntoARestingBodyEntersIt) {
    Scene1 s;
    s.b.object("Ground").with<Collider>({.size = {20, 1}});
    SceneObject& box =
        s.b.object("Box", {.position = {0, 1}}).with<Body>().with<Collider>().behaviour<ContactLog>();
    SceneObject& zone =
        s.b.object("Zone", {.position = {8, 1}}).with<Collider>({.size = {2, 2}, .isSensor = true});
    s.start();
    s.steps(150);  // long enough for the box to fall asleep
    EXPECT_EQ(box.get<ContactLog>()->events, (Events{"collide Ground"}));
    // Neither side moves by itself here: the zone is static and the box may be asleep. The move
    // made by code must be enough for the contact to be found.
    zone.transform().setPosition({0, 1, 0});
    s.steps(2);
    EXPECT_EQ(box.get<ContactLog>()->events, (Events{"collide Ground", "enter Zone"}));
    // Taking the zone away must end the contact in the same way, with the box still at rest.
    zone.transform().setPosition({8, 1, 0});
    s.steps(2);
    EXPECT_EQ(box.get<ContactLog>()->events, (Events{"collide Ground", "enter Zone", "exit Zone"}));
}

TEST(Contacts, ASensorEnabledOverARestingBodyEntersIt) {
    Scene1 s;
    s.b.object("Ground").with<Collider>({.size = {20, 1}});
    SceneObject& box =
        s.b.object("Box", {.position = {0, 1}}).with<Body>().with<Collider>().behaviour<ContactLog>();
    // Made in place but inactive, so it cannot touch the box while the box settles.
    SceneObject& zone = s.b.object("Zone", {.position = {0, 1}, .active = false})
                            .with<Collider>({.size = {2, 2}, .isSensor = true});
    s.start();
    s.steps(150);
    zone.activate();
    s.steps(2);
    EXPECT_EQ(box.get<ContactLog>()->events, (Events{"collide Ground", "enter Zone"}));
}

// Notes each contact hook as "Who enter Other" into a list that outlives the scene.
struct OutlivingLog : Behaviour {
    // Must be set before the first contact, since note writes through it without a check. The list
    // belongs to the test and has to live longer than the objects that log to it.
    Events* into = nullptr;
    void onTriggerEnter(Collider& other) override { note(" enter ", other); }
    void onTriggerExit(Collider& other) override { note(" exit ", other); }
    void onCollisionEnter(Collider& other) override { note(" collide ", other); }
    // `what` brings its own spaces on both sides, so the parts join to "Zone enter Ball".
    void note(const char* what, Collider& other) {
        into->push_back(object().name() + what + other.object().name());
    }
};

// A scene that goes while its contacts touch ends them without a hook: not on the old scene's
// objects, and not on the new scene's. Its last objects go first, so a body whose rider was made
// before it goes ahead of the rider.
TEST(Contacts, ASceneThatGoesEndsItsContactsWithoutHooks) {
    // Declared ahead of the scene and therefore destroyed after it, so a hook that came while the
    // scene goes would still have a list to write to.
    Events got;
    auto logTo = [&](OutlivingLog& l) { l.into = &got; };
    Scene1 s;
    s.b.object("Zone", {.position = {0, 0}})
        .with<Collider>({.size = {6, 6}, .isSensor = true})
        .behaviour<OutlivingLog>(logTo);
    s.b.object("Ball")
        .with<Body>({.gravityScale = 0})
        .with<Collider>({.shape = ShapeKind::Circle})
        .behaviour<OutlivingLog>(logTo);
    // Made ahead of its carrier and attached to it afterwards. The rider has only a collider, so
    // its contact with the zone depends on the carrier's body.
    SceneObject& rider = s.b.object("Rider", {.position = {1, 0}})
                             .with<Collider>({.shape = ShapeKind::Circle, .radius = 0.2f})
                             .behaviour<OutlivingLog>(logTo);
    SceneObject& carrier = s.b.object("Carrier", {.position = {1, 0}}).with<Body>({.gravityScale = 0});
    rider.setParent(&carrier);
    s.b.object("Ground", {.position = {0, -10}})
        .with<Collider>({.size = {10, 1}})
        .behaviour<OutlivingLog>(logTo);
    // Its underside at y = -9.5 meets the ground's top, so the box is on the ground from the start
    // and is still in contact when the scene goes.
    s.b.object("Box", {.position = {0, -9}}).with<Body>().with<Collider>().behaviour<OutlivingLog>(logTo);
    s.start();
    s.steps(20);
    // Sorted because this test is about which hooks come, not their order.
    std::sort(got.begin(), got.end());
    // Stops the test here if a contact is missing, since the comparison after the change of scene
    // means something only if all these contacts were touching.
    ASSERT_EQ(got, (Events{"Ball enter Zone", "Box collide Ground", "Ground collide Box", "Rider enter Zone",
                           "Zone enter Ball", "Zone enter Rider"}));
    const Events before = got;

    // Comes from the same engine while the first scene is still there; starting it is what makes
    // the first scene go.
    SceneBuilder next = s.t.builder("Next");
    // Has no log of its own, so the new contact adds one line, from the zone. It shares its name
    // with the old ball, so a hook sent to the wrong scene would show up as an extra line.
    SceneObject& ball =
        next.object("Ball").with<Body>({.gravityScale = 0}).with<Collider>({.shape = ShapeKind::Circle});
    next.object("Zone").with<Collider>({.size = {6, 6}, .isSensor = true}).behaviour<OutlivingLog>(logTo);
    s.t.start(next);
    s.steps(3);
    std::sort(got.begin(), got.end());
    Events expected = before;
    expected.push_back("Zone enter Ball");  // the new scene's own contact, and nothing of the old one's
    // The new line equals one already in the list, so `expected` holds "Zone enter Ball" twice and
    // a missing or an extra hook both break the comparison.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
    EXPECT_EQ(&s.t.scene(), &ball.scene());
    EXPECT_EQ(s.t.scene().physics().bodyCount(), 2) << "the new scene's body and the zone's static body";
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
