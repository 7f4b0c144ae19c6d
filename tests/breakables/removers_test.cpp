// The removers through the engine: a player body dropped onto a block, sensor areas and layer
// contacts. Timers run at 1/16 s frames, which count down exactly in float, so "0 or below"
// and "below 0" land on known frames.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "breakables/removers.h"
#include "game.h"
#include "platform/physics.h"
#include "platform/store.h"
#include "support/engine_fixture.h"
#include "triggers/trigger.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// A power of two, so multiples of it are exact in binary: a Timer of 0.5 reaches exactly 0 after
// eight subtractions. With a step such as 1/60 a rounding remainder could move the expected frame
// by one.
constexpr float kTick = 1.0f / 16.0f;

// A 4 x 1 block at the origin: what the removers sit on.
ObjectBuilder block(SceneBuilder& b, const std::string& name = "Block", Vec3 at = {}) {
    // The collider has no body beside it, so the block stays in place while the player lands on
    // it. It reaches from -2 to 2 in x and has its top at y 0.5.
    ObjectBuilder o = b.object(name, {.position = at});
    o.with<Collider>({.size = {4.0f, 1.0f}});
    return o;
}

// The player, one unit above `at`: it falls onto whatever is there within a few frames.
SceneObject& droppingPlayer(SceneBuilder& b, Vec3 at = {}) {
    // The centre at 1.5 less half the height of 1 puts the feet at y 1.0, half a unit above the
    // block's top at 0.5. The touch therefore comes some frames after the start and is not already
    // there in the first one.
    ObjectBuilder o = b.object("Player", {.tag = "Player", .position = {at.x, at.y + 1.5f, 0.0f}});
    o.with<Body>({.constraints = Constraints::FreezeRotation}).with<Collider>({.size = {1.0f, 1.0f}});
    return o.object();
}

// Returns the component so that a test can set isTrigger before or during the run; the removers
// are linked to its object instead, through object().
Trigger& flag(SceneBuilder& b, const std::string& name = "Flag") {
    ObjectBuilder o = b.object(name);
    o.behaviour<Trigger>();
    return *o->get<Trigger>();
}

// Steps until `touched` holds (at most two seconds), then returns how many more frames pass
// until `gone` is inactive (or -1 when it is still there after two more seconds).
int framesFromTouchToRemoval(TestEngine& t, const std::function<bool()>& touched, SceneObject& gone) {
    // The condition is checked before each step, so the loop stops right after the frame that made
    // it true. That frame is number 0 for the count below.
    for (int i = 0; i < 32 && !touched(); ++i) t.step(1, kTick);
    EXPECT_TRUE(touched());
    for (int n = 0; n < 32; ++n) {
        // Checked before stepping, so 0 means the object went in the very frame of the touch, and
        // 2 means two further frames were needed.
        if (!gone.activeSelf()) return n;
        t.step(1, kTick);
    }
    return -1;
}

// ---- the delays ----

struct DelayCase {
    const char* name;
    // Selects the branch in the test body. Anything other than the two names compared there runs
    // as Disapper, so a new remover needs a branch of its own.
    const char* type;
    // Seconds. Keep it a multiple of kTick, or the countdown no longer hits 0 exactly and the
    // frame counts stop being predictable.
    float timer;
    int framesAfter;  // frames after the one in which the touch or the flag is first seen
};

class RemoverDelayTest : public ::testing::TestWithParam<DelayCase> {};

// Destroy and DistoryWithTrigger start at a touch, which isDistory makes visible, so their frames
// are counted from there. Disapper needs no touch and has no such field, so its branch counts from
// the first frame and returns early.
TEST_P(RemoverDelayTest, RemovedOnTheFrameItsDelayRunsOut) {
    const DelayCase& c = GetParam();
    const std::string type = c.type;
    TestEngine t;
    SceneBuilder b = t.builder();
    Trigger& fired = flag(b);
    // Set before the start, so the landing alone decides when DistoryWithTrigger begins, and
    // Disapper finds its flag in the first frame.
    fired.isTrigger = true;
    ObjectBuilder o = block(b);
    std::function<bool()> seen;
    if (type == "Destroy") {
        o.behaviour<Destroy>([&](Destroy& d) { d.Timer = c.timer; });
        droppingPlayer(b);
        Destroy* d = o->get<Destroy>();
        // The component pointer is captured by value and read after every step, including the
        // frame in which the block turns inactive, so the component has to outlive its removal.
        seen = [d] { return d->isDistory; };
    } else if (type == "DistoryWithTrigger") {
        o.behaviour<DistoryWithTrigger>([&](DistoryWithTrigger& d) {
            d.Timer = c.timer;
            d.Trigger = &fired.object();
        });
        droppingPlayer(b);
        DistoryWithTrigger* d = o->get<DistoryWithTrigger>();
        seen = [d] { return d->isDistory; };
    } else {
        o.behaviour<Disapper>([&](Disapper& d) {
            d.Timer = c.timer;
            d.Trigger = &fired.object();
        });
        seen = [] { return true; };
        t.start(b);
        t.step(1, kTick);  // the first frame sees the flag
        int n = 0;
        // The limit of 32 frames, two seconds, keeps a block that never goes from hanging the
        // test; the count of 32 then fails the comparison.
        while (o->activeSelf() && n < 32) {
            t.step(1, kTick);
            ++n;
        }
        EXPECT_EQ(n, c.framesAfter);
        // This branch has already started the scene and done its own counting, so it must not
        // reach the shared start below.
        return;
    }
    t.start(b);
    EXPECT_EQ(framesFromTouchToRemoval(t, seen, o), c.framesAfter);
}

// For two ticks, 0.125 goes to 0.0625 and then to 0, which is enough for "0 or below"; "below 0"
// needs a third subtraction, hence 2 against 3. The last argument turns the name field into the
// test's name, so names must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Removers, RemoverDelayTest,
    ::testing::Values(DelayCase{"DestroyNoDelay", "Destroy", 0.0f, 0},
                      DelayCase{"DestroyTwoTicks", "Destroy", 2 * kTick, 2},
                      DelayCase{"DestroyHalfSecond", "Destroy", 0.5f, 8},
                      DelayCase{"DistoryWithTriggerNoDelay", "DistoryWithTrigger", 0.0f, 0},
                      DelayCase{"DistoryWithTriggerTwoTicks", "DistoryWithTrigger", 2 * kTick, 2},
                      // Strictly below 0: one frame later than the others for the same Timer.
                      DelayCase{"DisapperNoDelay", "Disapper", 0.0f, 1},
                      DelayCase{"DisapperTwoTicks", "Disapper", 2 * kTick, 3}),
    [](const ::testing::TestParamInfo<DelayCase>& info) { return std::string(info.param.name); });

TEST(DestroyTest, RemovedTwoSecondsAfterTheTouchEvenWhenThePlayerHasLeft) {
    TestEngine t;
    SceneBuilder b = t.builder();
    Destroy& d = *block(b).behaviour<Destroy>([](Destroy& r) { r.Timer = 2.0f; })->get<Destroy>();
    SceneObject& player = droppingPlayer(b);
    t.start(b);
    // Waits for the landing itself, not for a fixed time, so the two seconds below are measured
    // from the touch whatever the fall takes.
    for (int i = 0; i < 60 && !d.isDistory; ++i) t.step();
    ASSERT_TRUE(d.isDistory);
    // Far from the block in both directions, so contact ends and the player cannot land on it
    // again. The countdown has to go on without it.
    player.transform().setPosition({20.0f, 20.0f, 0.0f});
    // Checks at 1.9 s and 2.1 s enclose the 2 s delay with a margin, because the default frame
    // need not divide it exactly.
    t.run(1.9f);
    EXPECT_TRUE(d.object().activeSelf());
    t.run(0.2f);
    EXPECT_FALSE(d.object().activeSelf());
}

TEST(DestroyTest, OnlyThePlayerStartsTheDelay) {
    TestEngine t;
    SceneBuilder b = t.builder();
    Destroy& d = *block(b).behaviour<Destroy>()->get<Destroy>();
    // Same size and drop height as the player, so it does land on the block within the second;
    // what differs for the remover is the tag.
    b.object("Crate", {.tag = "Box", .position = {0.0f, 1.5f, 0.0f}})
        .with<Body>()
        .with<Collider>({.size = {1.0f, 1.0f}});
    t.start(b);
    t.run(1.0f);
    EXPECT_FALSE(d.isDistory);
    EXPECT_TRUE(d.object().activeSelf());
}

TEST(DistoryWithTriggerTest, ATouchBeforeTheFlagIsForgottenAndTheNextLandingCounts) {
    TestEngine t;
    SceneBuilder b = t.builder();
    Trigger& fired = flag(b);
    DistoryWithTrigger& d = *block(b)
                                 .behaviour<DistoryWithTrigger>([&](DistoryWithTrigger& r) {
                                     r.Timer = 0.25f;
                                     r.Trigger = &fired.object();
                                 })
                                 ->get<DistoryWithTrigger>();
    SceneObject& player = droppingPlayer(b);
    t.start(b);
    // The flag is still unset when the player lands, so this touch must leave no trace for later.
    t.run(0.5f);  // landed and standing
    fired.isTrigger = true;
    t.run(0.5f);  // standing on it after the flag is no new touch
    EXPECT_FALSE(d.isDistory);
    EXPECT_TRUE(d.object().activeSelf());
    // Lifts the feet to y 1.5, one unit clear of the block. That ends the old contact, and the
    // fall makes a new one, now with the flag set.
    player.transform().setPosition({0.0f, 2.0f, 0.0f});
    for (int i = 0; i < 60 && !d.isDistory; ++i) t.step();
    ASSERT_TRUE(d.isDistory);
    // Slightly more than the Timer of 0.25, counted from the second landing.
    t.run(0.3f);
    EXPECT_FALSE(d.object().activeSelf());
}

TEST(DistoryWithTriggerTest, AMissingFlagEndsTheCollisionHookSoNothingIsRemembered) {
    TestEngine t;
    SceneBuilder b = t.builder();
    // No setup is passed, so Trigger stays unlinked. The player still lands, which makes the
    // collision hook run into the missing flag.
    DistoryWithTrigger& d = *block(b).behaviour<DistoryWithTrigger>()->get<DistoryWithTrigger>();
    droppingPlayer(b);
    t.start(b);
    t.run(1.0f);
    EXPECT_FALSE(d.isDistory);
    EXPECT_TRUE(d.object().activeSelf());
}

// ---- "isDestory": remembered across reloads and runs ----

// A scene with a NeedLoad Destroy (optionally touched by a dropping player), a plain Destroy
// beside it and, optionally, a DistoryWithTrigger.
struct RememberScene {
    // Left false for the reload cases, where a block may vanish only because of the stored key and
    // not because of a touch.
    bool player = false;
    bool withDistoryWithTrigger = false;
    bool distoryNeedLoad = false;

    void build(SceneBuilder& b) const {
        block(b, "Remembered").behaviour<Destroy>([](Destroy& d) {
            // Much longer than the one frame in which the tests expect the block to go, so a
            // removal that early cannot come from the countdown.
            d.Timer = 5.0f;
            d.NeedLoad = true;
        });
        // Blocks are 4 wide and stand 10 apart, so this one covers x 8 to 12 and the player
        // falling at x 0 touches only "Remembered". With NeedLoad left alone, it shows that the
        // key does not affect every Destroy.
        block(b, "Plain", {10.0f, 0.0f, 0.0f}).behaviour<Destroy>();
        if (withDistoryWithTrigger) {
            // The flag is never set here, so the DistoryWithTrigger cannot fire; whatever it does
            // to the key comes from its creation.
            SceneObject& f = flag(b).object();
            block(b, "Resetter", {-10.0f, 0.0f, 0.0f})
                .behaviour<DistoryWithTrigger>([&](DistoryWithTrigger& d) {
                    d.Trigger = &f;
                    d.NeedLoad = distoryNeedLoad;
                });
        }
        if (player) droppingPlayer(b);
    }
};

TEST(DestroyRememberTest, TheTouchWritesTheKeyAndTheBlockGoesTheNextFrameWhateverItsTimer) {
    TestEngine t;
    int level = t.addScene("Level", [](SceneBuilder& b) { RememberScene{.player = true}.build(b); });
    t.startAt(level);
    // The objects are made inside the scene callback when the level loads, so they have to be
    // looked up by name afterwards.
    Destroy* d = t.findAny("Remembered")->get<Destroy>();
    for (int i = 0; i < 60 && !d->isDistory; ++i) t.step();
    ASSERT_TRUE(d->isDistory);
    EXPECT_EQ(t.store().get("isDestory"), 1);
    // The key is already written, yet the block survives the frame of the touch; the removal
    // follows one frame later.
    EXPECT_TRUE(d->object().activeSelf());
    t.step();
    EXPECT_FALSE(d->object().activeSelf());
    // Two frames are subtracted: the one with the touch and the one that removed the block.
    // Nothing was counted while the player was still falling.
    EXPECT_FLOAT_EQ(d->Timer, 5.0f - 2 * TestEngine::kFrame);  // the rest of that frame still ran
}

struct ReloadCase {
    const char* name;
    bool withDistoryWithTrigger;
    bool remembered;
    int stored = 1;  // "isDestory" before the load
};

class DestroyReloadTest : public ::testing::TestWithParam<ReloadCase> {};

TEST_P(DestroyReloadTest, AfterAReloadTheRememberedBlockIsGoneInItsFirstFrame) {
    const ReloadCase& c = GetParam();
    TestEngine t;
    // Must come before the level starts, since both the clearing at creation and the check in the
    // first frame work on the stored value.
    t.store().set("isDestory", c.stored);
    int level = t.addScene("Level", [&](SceneBuilder& b) {
        RememberScene{.withDistoryWithTrigger = c.withDistoryWithTrigger}.build(b);
    });
    t.startAt(level);
    t.step();
    EXPECT_EQ(t.findAny("Remembered")->activeSelf(), !c.remembered);
    EXPECT_TRUE(t.findAny("Plain")->activeSelf());
    // The clearing does not depend on the DistoryWithTrigger's own NeedLoad, which is false here.
    // Without that component the load leaves the value as it was, so a stored 2 stays 2.
    EXPECT_EQ(t.store().get("isDestory"), c.withDistoryWithTrigger ? 0 : c.stored);
}

INSTANTIATE_TEST_SUITE_P(
    Removers, DestroyReloadTest,
    ::testing::Values(ReloadCase{"Alone", false, true},
                      // The DistoryWithTrigger's creation clears the key before any frame runs.
                      ReloadCase{"WithDistoryWithTrigger", true, false},
                      // Only a stored 1 counts.
                      ReloadCase{"StoredTwoIsNotRemembered", false, false, 2}),
    [](const ::testing::TestParamInfo<ReloadCase>& info) { return std::string(info.param.name); });

TEST(DestroyRememberTest, TheKeyCarriesOverToASecondRunOfTheProgram) {
    // The process id keeps test processes running at the same time from sharing one settings file.
    const std::filesystem::path dir =
        std::filesystem::path(::testing::TempDir()) / ("trap_isdestory_" + std::to_string(::getpid()));
    // A file left over from an earlier run could already hold the key, and the first play would
    // then pass without any touch. Removing a folder that does not exist is no error.
    std::filesystem::remove_all(dir);
    const std::string path = (dir / "settings.json").string();
    // Each call is one whole run of the program: the engine and its store are local and end with
    // the call, so the settings file is all that links two calls. The result tells whether the
    // block is still active.
    auto play = [&](bool touch, int frames) {
        Engine engine({}, std::make_unique<FileStore>(path));
        installGame(engine);
        SceneBuilder b(engine);
        RememberScene{.player = touch}.build(b);
        // Fetched before finish() hands the scene over to the engine, and read again at the end
        // while that engine is still alive.
        SceneObject* remembered = b.scene().findByName("Remembered");
        engine.setScene(b.finish());
        for (int i = 0; i < frames; ++i) engine.frame(TestEngine::kFrame);
        return remembered->activeSelf();
    };
    EXPECT_FALSE(play(true, 60));  // touched: gone, and the key flushed with that frame
    EXPECT_FALSE(play(false, 1));  // a new run: gone in its first frame, untouched
    std::filesystem::remove_all(dir);
}

TEST(DistoryWithTriggerTest, NeedLoadWritesTheKeyFromTheTouchOn) {
    TestEngine t;
    SceneBuilder b = t.builder();
    Trigger& fired = flag(b);
    fired.isTrigger = true;
    DistoryWithTrigger& d = *block(b)
                                 .behaviour<DistoryWithTrigger>([&](DistoryWithTrigger& r) {
                                     r.Timer = 1.0f;
                                     r.Trigger = &fired.object();
                                     r.NeedLoad = true;
                                 })
                                 ->get<DistoryWithTrigger>();
    droppingPlayer(b);
    // Written after the component was added but before the start. That it reads 0 one frame later
    // shows that the clearing belongs to the start of the scene, not to building it.
    t.store().set("isDestory", 1);
    t.start(b);
    // A single frame is too short for the player to land, so no touch can have written the key
    // again before it is read.
    t.step();
    EXPECT_EQ(t.store().get("isDestory"), 0);  // cleared at creation
    for (int i = 0; i < 60 && !d.isDistory; ++i) t.step();
    ASSERT_TRUE(d.isDistory);
    EXPECT_EQ(t.store().get("isDestory"), 1);
    // Overwriting the key tells a write repeated every frame from a single write at the touch;
    // only the repeated one brings the 1 back.
    t.store().set("isDestory", 0);
    t.step();
    EXPECT_EQ(t.store().get("isDestory"), 1);  // again every frame
    EXPECT_TRUE(d.object().activeSelf());      // its own delay still runs
}

// ---- DestroyWithLayer ----

struct LayerCase {
    const char* name;
    int visitorLayer;
    // When false the object gets a circle instead, so a contact still happens but there is no box
    // for the remover to use.
    bool boxCollider;
    bool removed;
};

class DestroyWithLayerTest : public ::testing::TestWithParam<LayerCase> {};

TEST_P(DestroyWithLayerTest, GoesWhenItsBoxTouchesALayerOfTheMask) {
    const LayerCase& c = GetParam();
    TestEngine t;
    SceneBuilder b = t.builder();
    ObjectBuilder o = b.object("Ice");
    // Both shapes reach one unit from the centre, so the visitor's later position overlaps either
    // one and the shape is all that changes.
    if (c.boxCollider) o.with<Collider>({.size = {2.0f, 2.0f}});
    else o.with<Collider>({.shape = ShapeKind::Circle, .radius = 1.0f});
    // The mask holds two layers joined bit by bit, so the cases can show that either one is enough
    // and that layer 0 is not.
    o.behaviour<DestroyWithLayer>(
        [](DestroyWithLayer& r) { r.Point = LayerMask{LayerMask::only(8).bits | LayerMask::only(9).bits}; });
    // Without gravity the visitor stays away until the test moves it, so the moment of contact is
    // under the test's control.
    SceneObject& visitor = b.object("Visitor", {.layer = c.visitorLayer, .position = {20.0f, 0.0f, 0.0f}})
                               .with<Body>({.gravityScale = 0.0f})
                               .with<Collider>({.size = {0.5f, 0.5f}});
    t.start(b);
    t.step(3);
    // Guards against a remover that goes without any contact, which would make the later check
    // pass for the wrong reason.
    EXPECT_TRUE(o->activeSelf());
    visitor.transform().setPosition({0.5f, 0.0f, 0.0f});
    t.step(3);
    EXPECT_EQ(!o->activeSelf(), c.removed);
}

INSTANTIATE_TEST_SUITE_P(Removers, DestroyWithLayerTest,
                         ::testing::Values(LayerCase{"LayerInTheMask", 9, true, true},
                                           LayerCase{"OtherLayerInTheMask", 8, true, true},
                                           LayerCase{"LayerOutsideTheMask", 0, true, false},
                                           LayerCase{"NoBoxColliderOfItsOwn", 9, false, false}),
                         [](const ::testing::TestParamInfo<LayerCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(DestroyWithLayerTest, ALinkedColliderIsReplacedByItsOwnBoxAtCreation) {
    TestEngine t;
    SceneBuilder b = t.builder();
    ObjectBuilder elsewhere = b.object("Elsewhere", {.position = {20.0f, 0.0f, 0.0f}});
    elsewhere.with<Collider>({.size = {2.0f, 2.0f}});
    // Placed right on the linked collider and on a layer of the mask: if the link were kept, this
    // overlap would remove "Ice" within the five frames.
    b.object("Visitor", {.layer = 9, .position = {20.0f, 0.0f, 0.0f}})
        .with<Body>({.gravityScale = 0.0f})
        .with<Collider>({.size = {0.5f, 0.5f}});
    ObjectBuilder o = b.object("Ice");
    o.with<Collider>({.size = {2.0f, 2.0f}});
    Collider* linked = elsewhere->get<Collider>();
    o.behaviour<DestroyWithLayer>([&](DestroyWithLayer& r) {
        r.Point = LayerMask::only(9);
        r.coll = linked;
    });
    t.start(b);
    t.step(5);
    EXPECT_TRUE(o->activeSelf());
    // The surviving object alone could also mean that no check ran, so the field itself is
    // compared with the object's own box.
    EXPECT_EQ(o->get<DestroyWithLayer>()->coll, o->get<Collider>());
}

// ---- DestroyWithTrigger ----

TEST(DestroyWithTriggerTest, TheFirstTaggedColliderAndTheSensorGoTogetherAndLaterOnesStay) {
    TestEngine t;
    SceneBuilder b = t.builder();
    ObjectBuilder sensor = b.object("Hole");
    sensor.with<Collider>({.size = {2.0f, 2.0f}, .isSensor = true})
        .behaviour<DestroyWithTrigger>([](DestroyWithTrigger& r) { r.Tag = "Box"; });
    auto visitor = [&](const std::string& name, const std::string& tag) -> SceneObject& {
        return b.object(name, {.tag = tag, .position = {20.0f, 0.0f, 0.0f}})
            .with<Body>({.gravityScale = 0.0f})
            .with<Collider>({.size = {0.5f, 0.5f}})
            .object();
    };
    SceneObject& player = visitor("Player", "Player");
    SceneObject& first = visitor("First", "Box");
    SceneObject& second = visitor("Second", "Box");
    t.start(b);
    t.step();
    // The origin is the middle of the sensor, so the player is fully inside and only its tag keeps
    // the sensor from acting. It stays there for the rest of the test.
    player.transform().setPosition({});
    t.step(3);
    EXPECT_TRUE(sensor->activeSelf());
    EXPECT_TRUE(player.activeSelf());
    first.transform().setPosition({0.5f, 0.0f, 0.0f});
    t.step(2);
    EXPECT_FALSE(sensor->activeSelf());
    EXPECT_FALSE(first.activeSelf());
    // Also inside the sensor's area and with the right tag, but the sensor is inactive by now and
    // takes nothing more.
    second.transform().setPosition({-0.5f, 0.0f, 0.0f});
    t.step(3);
    EXPECT_TRUE(second.activeSelf());
    EXPECT_TRUE(player.activeSelf());
}

// ---- registration ----

class RemoverRegistrationTest : public ::testing::TestWithParam<RegistrationCase> {};

TEST_P(RemoverRegistrationTest, FieldsInDeclarationOrderWithTheirKindsAndNoMethods) {
    TestEngine t;
    expectRegistered(t.engine(), GetParam());
}

// Each entry reads name, kind and, where it applies, private. Order and spelling are part of the
// expectation, so reordering or renaming a field in a remover has to be matched here. The two Tp
// types are covered in these tests by their registration alone.
INSTANTIATE_TEST_SUITE_P(
    Removers, RemoverRegistrationTest,
    ::testing::Values(RegistrationCase{"Destroy", {"Timer:float", "isDistory:bool", "NeedLoad:bool"}},
                      RegistrationCase{"DistoryWithTrigger",
                                       {"Timer:float", "isDistory:bool", "Trigger:object", "NeedLoad:bool"}},
                      RegistrationCase{"Disapper", {"Trigger:object", "Timer:float"}},
                      RegistrationCase{"DestroyWithLayer", {"Point:layermask", "coll:component"}},
                      RegistrationCase{"DestroyWithTrigger", {"Tag:string"}},
                      RegistrationCase{"TpWithLayer",
                                       {"coll:component:private", "Point:layermask", "Transform:object",
                                        "PushWithJump:bool"}},
                      RegistrationCase{"TpWithTrigger",
                                       {"Trigger:object", "Transform:object", "obj:object"}}),
    [](const ::testing::TestParamInfo<RegistrationCase>& info) { return std::string(info.param.type); });

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
