// Input latching, the raw axis, and routing the pointer to overlay elements and world colliders.
#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/overlay.h"
#include "platform/physics.h"
#include "platform/probe.h"
#include "platform/render.h"
#include "support/engine_fixture.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// setKey records events as they come and latch turns them into the state of one frame. The second
// latch, with no event in between, ends keyDown but leaves key true.
TEST(Input, AKeyWentDownForExactlyOneFrameAndIsHeldUntilReleased) {
    Input in;
    in.setKey(Key::Space, true);
    in.latch();
    EXPECT_TRUE(in.keyDown(Key::Space));
    EXPECT_TRUE(in.key(Key::Space));
    in.latch();
    EXPECT_FALSE(in.keyDown(Key::Space));
    EXPECT_TRUE(in.key(Key::Space));
    in.setKey(Key::Space, false);
    in.latch();
    EXPECT_FALSE(in.key(Key::Space));
    EXPECT_FALSE(in.keyDown(Key::Space));
}

// Both events arrive before the latch, so the frame reports the press although the key is already
// up. Sampling the key's state alone at the latch would lose such a tap.
TEST(Input, ATapShorterThanAFrameCountsAsOneWentDown) {
    Input in;
    in.setKey(Key::J, true);
    in.setKey(Key::J, false);
    in.latch();
    EXPECT_TRUE(in.keyDown(Key::J));
    EXPECT_FALSE(in.key(Key::J));
    in.latch();
    EXPECT_FALSE(in.keyDown(Key::J));
}

TEST(Input, RepeatedDownEventsOfAHeldKeyAreNotNewPresses) {
    Input in;
    in.setKey(Key::R, true);
    in.latch();
    // The key was already held at the last latch, so this event changes nothing: keyDown needs a
    // change from up to down.
    in.setKey(Key::R, true);  // key repeat from the window system
    in.latch();
    EXPECT_FALSE(in.keyDown(Key::R));
    EXPECT_TRUE(in.key(Key::R));
}

// The keys held in one frame and the axis value they must give: -1 for left, 1 for right, 0 for
// neither or both.
struct AxisCase {
    std::vector<Key> held;
    float horizontal;
};

class HorizontalAxis : public ::testing::TestWithParam<AxisCase> {};

TEST_P(HorizontalAxis, ComesFromADAndTheArrows) {
    Input in;
    for (Key k : GetParam().held) in.setKey(k, true);
    in.latch();
    EXPECT_EQ(in.axisRaw("Horizontal"), GetParam().horizontal);
}

// Two keys for the same side do not add up: A with Left gives -1, not -2. Keys for opposite sides
// cancel even across the two sets, as Left with D does.
INSTANTIATE_TEST_SUITE_P(Input, HorizontalAxis,
                         ::testing::Values(AxisCase{{}, 0.0f}, AxisCase{{Key::A}, -1.0f},
                                           AxisCase{{Key::Left}, -1.0f}, AxisCase{{Key::D}, 1.0f},
                                           AxisCase{{Key::Right}, 1.0f}, AxisCase{{Key::A, Key::Left}, -1.0f},
                                           AxisCase{{Key::A, Key::D}, 0.0f},     // both sides: 0
                                           AxisCase{{Key::Left, Key::D}, 0.0f},  //
                                           AxisCase{{Key::Space, Key::J}, 0.0f}));

TEST(Input, TheAxisIsRawNotSmoothedAndUnknownAxesReadZero) {
    Input in;
    in.setKey(Key::D, true);
    in.latch();
    EXPECT_EQ(in.axisRaw("Horizontal"), 1.0f);
    // Asked while D is held, so the zero comes from the unknown name and not from idle input.
    EXPECT_EQ(in.axisRaw("Sideways"), 0.0f);
    // One latch after the release the value is exactly 0, with no frames of decay in between.
    in.setKey(Key::D, false);
    in.latch();
    EXPECT_EQ(in.axisRaw("Horizontal"), 0.0f);
}

// The pointer follows the same rule as a short key tap: both edges are kept until the latch, while
// pointerHeld shows the state after the last event. The next latch clears both edges.
TEST(Input, ThePointerWentDownAndUpWithinOneFrameShowsBoth) {
    Input in;
    in.setPointer({10, 20});
    in.setPointerButton(true);
    in.setPointerButton(false);
    in.latch();
    EXPECT_TRUE(in.pointerDown());
    EXPECT_TRUE(in.pointerUp());
    EXPECT_FALSE(in.pointerHeld());
    EXPECT_EQ(in.pointerPosition(), (Vec2{10, 20}));
    in.latch();
    EXPECT_FALSE(in.pointerDown());
    EXPECT_FALSE(in.pointerUp());
}

// Records whether its key went down in the frames it ran.
class KeyWatcher : public Behaviour {
public:
    // One entry for each onFrame call, so the index in both lists is the frame number counted from
    // 0.
    std::vector<bool> down;
    std::vector<bool> held;
    void onFrame() override {
        down.push_back(engine().input().keyDown(Key::Space));
        held.push_back(engine().input().key(Key::Space));
    }
};

// Six frames run: one idle, two after the tap, two inside hold (which steps the engine itself) and
// one after it. The tap shows in frame 1 as down but not held. The hold shows as down in frame 3
// and as held in frames 3 and 4.
TEST(Input, TheEngineLatchesInputAtTheStartOfEachFrame) {
    TestEngine t;
    SceneBuilder b = t.builder();
    KeyWatcher& w = b.behaviour<KeyWatcher>(b.object("W"));
    t.start(b);
    t.step();
    t.tap(Key::Space);
    t.step(2);
    t.hold(Key::Space, 2);
    t.step();
    EXPECT_EQ(w.down, (std::vector<bool>{false, true, false, true, false, false}));
    EXPECT_EQ(w.held, (std::vector<bool>{false, false, false, true, true, false}));
}

TEST(Screen, WithoutACameraOneWorldUnitIsOnePixelFromTheScreenCentreYUp) {
    TestEngine t;
    t->setScreenSize({800, 600});
    EXPECT_EQ(t->screenToWorld({400, 300}), (Vec2{0, 0}));
    // Pixel y grows downwards and world y upwards: (410, 280) is 10 right of and 20 above the
    // centre (400, 300), hence world (10, 20).
    EXPECT_EQ(t->screenToWorld({410, 280}), (Vec2{10, 20}));
    EXPECT_EQ(t->worldToScreen({10, 20}), (Vec2{410, 280}));
}

// The two cameras loaded earlier each fail one condition, an inactive object and a disabled
// camera, so the third must be chosen. The screen centre then maps to that camera's position, x =
// 100.
TEST(Screen, TheMainCameraIsTheFirstEnabledCameraOnAnActiveObject) {
    TestEngine t;
    SceneBuilder b = t.builder();
    b.object("Off", {.active = false}).with<Camera>();
    SceneObject& disabledCam = b.object("Disabled").with<Camera>();
    disabledCam.get<Camera>()->setEnabled(false);
    SceneObject& main = b.object("Main", {.position = {100, 0}}).with<Camera>({.halfHeight = 5});
    t.start(b);
    ASSERT_EQ(t->mainCamera(), main.get<Camera>());
    const Vec2 centre = t->screenToWorld(t->screenSize() * 0.5f);
    EXPECT_NEAR(centre.x, 100.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-3f);
}

// Overlay elements in the reference resolution (1280 x 720): an element anchored at the screen
// centre with a size covers the centre pixel.
// Counts calls of its public method.
class Clicked : public Behaviour {
public:
    int clicks = 0;
    void Click() { ++clicks; }
    static void describe(TypeBuilder<Clicked>& t) { t.method("Click", &Clicked::Click); }
};

// Shared set-up for pointer tests: elements write their events to one journal, and presses() picks
// out those the tests compare. The builder is made from the engine, so t must stay declared before
// b.
struct Pointer : ::testing::Test {
    TestEngine t;
    Journal j;
    SceneBuilder b = t.builder();
    static constexpr Vec2 kCentre{640, 360};

    // Makes a 200 x 100 element around the screen centre, covering x 540 to 740 and y 310 to 410.
    // Elements made this way lie on top of each other, so just `order`, load order and `active`
    // decide which one gets a press.
    ObjectBuilder element(const std::string& name, int order, bool active = true) {
        return b.object(name, {.active = active})
            .with<OverlayRect>({.size = {200, 100}, .order = order})
            .behaviour<Probe>([this, name](Probe& p) {
                p.journal = &j;
                p.name = name;
            });
    }
    // Starts the scene with a 200 x 100 button at the centre whose `desc` also calls Click on a
    // "Target"; returns the target's counter.
    Clicked& startWithButton(OverlayButton::Desc desc = {}) {
        t->registry().add<Clicked>("Clicked");
        SceneObject& target = b.object("Target").behaviour<Clicked>();
        desc.onClick.push_back({&target, "Clicked", "Click"});
        b.object("Button").with<OverlayRect>({.size = {200, 100}}).with<OverlayButton>(desc);
        t.start(b);
        return *target.get<Clicked>();
    }
    // Keeps the press and release entries in the order they were written and drops any others, so
    // that the expected lists hold pointer events alone.
    [[nodiscard]] Journal presses() const {
        Journal out;
        for (const auto& e : j)
            if (e.ends_with(".press") || e.ends_with(".release")) out.push_back(e);
        return out;
    }
};

// "hidden" has the highest order but is inactive, and "later" is loaded after "high" but has a
// lower order. The result therefore shows that inactive elements are passed over and that order
// outranks load order. Exactly one element is told of the press.
TEST_F(Pointer, ThePressGoesToTheTopmostElementUnderThePointer) {
    element("low", 0);
    element("high", 5);
    element("later", 0);
    element("hidden", 9, false);
    t.start(b);
    t.step();
    t.pointerPress(kCentre);
    t.step();
    EXPECT_EQ(presses(), (Journal{"high.press"}));
    t.pointerRelease();
    t.step();
    EXPECT_EQ(presses(), (Journal{"high.press", "high.release"}));
}

TEST_F(Pointer, WithTheSameOrderTheLaterInLoadOrderIsOnTop) {
    element("first", 1);
    element("second", 1);
    t.start(b);
    t.clickAt(kCentre);
    EXPECT_EQ(presses(), (Journal{"second.press", "second.release"}));
}

TEST_F(Pointer, APressOutsideEveryElementReachesNoElement) {
    element("panel", 0);
    t.start(b);
    t.clickAt({10, 10});
    EXPECT_TRUE(presses().empty());
}

// The press ties the pointer to the element until the release, which arrives although (5, 5) is
// far outside the panel.
TEST_F(Pointer, TheReleaseGoesToThePressedElementWhereverThePointerIs) {
    element("panel", 0);
    t.start(b);
    t.pointerPress(kCentre);
    t.step();
    t.pointerAt({5, 5});
    t.pointerRelease();
    t.step();
    EXPECT_EQ(presses(), (Journal{"panel.press", "panel.release"}));
}

// The element gets its release event wherever the pointer is, but a click also needs the pointer
// to be on the button then. So the second press, released at (5, 5), leaves the count at 1.
TEST_F(Pointer, AButtonClicksWhenPressedAndReleasedOnIt) {
    Clicked& c = startWithButton();
    t.clickAt(kCentre);
    EXPECT_EQ(c.clicks, 1);
    t.pointerPress(kCentre);
    t.step();
    EXPECT_EQ(c.clicks, 1) << "a click needs the release";
    t.pointerAt({5, 5});
    t.pointerRelease();
    t.step();
    EXPECT_EQ(c.clicks, 1) << "released off the button: no click";
}

// The count is checked again after the release, since a button that fired on both edges would
// reach 2.
TEST_F(Pointer, AnOnPressButtonClicksAtPointerDown) {
    Clicked& c = startWithButton({.onPress = true});
    t.pointerPress(kCentre);
    t.step();
    EXPECT_EQ(c.clicks, 1);
    t.pointerRelease();
    t.step();
    EXPECT_EQ(c.clicks, 1);
}

TEST_F(Pointer, AnUnpressableButtonDoesNotClick) {
    Clicked& c = startWithButton({.interactable = false});
    t.clickAt(kCentre);
    EXPECT_EQ(c.clicks, 0);
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test

namespace trap::test {
namespace TRAP_TEST_FILE {

// World objects under the pointer. Without a camera the screen centre (640, 360) is world (0, 0)
// and one pixel is one world unit.
struct WorldPointer : Pointer {
    // Makes a 40 x 40 collider centred on `at`, so it reaches 20 units to each side, with a probe
    // that writes to the same journal as the overlay elements.
    ObjectBuilder piece(const std::string& name, Vec3 at) {
        return b.object(name, {.position = at})
            .with<Body>({.type = BodyType::Static})
            .with<Collider>({.size = {40, 40}})
            .behaviour<Probe>([this, name](Probe& p) {
                p.journal = &j;
                p.name = name;
            });
    }
};

TEST_F(WorldPointer, APressOnAWorldColliderReachesItsObjectsBehaviours) {
    piece("left", {-100, 0, 0});
    piece("right", {100, 0, 0});
    t.start(b);
    t.step();
    // World (100, 10) is inside "right", which spans x 80 to 120, and outside "left". It is off
    // the collider's centre so that the whole area counts, not just the middle.
    t.clickAt(t.pixelOf({100, 10}));
    EXPECT_EQ(presses(), (Journal{"right.press", "right.release"}));
}

// Both cover the centre pixel. The collider is loaded first and would take the press if the panel
// were not there, and the list shows that it gets neither event.
TEST_F(WorldPointer, AnOverlayElementOverAColliderTakesThePressFirst) {
    piece("world", {0, 0, 0});
    element("panel", 0);
    t.start(b);
    t.clickAt(kCentre);
    EXPECT_EQ(presses(), (Journal{"panel.press", "panel.release"}));
}

TEST_F(WorldPointer, TheReleaseGoesToTheObjectThatGotThePress) {
    piece("dragged", {0, 0, 0});
    piece("other", {200, 0, 0});
    t.start(b);
    t.pointerPress(t.pixelOf({0, 0}));
    t.step(2);
    // The pointer now lies on "other", which spans x 180 to 220, so a release sent to whatever is
    // under the pointer would be written as "other.release".
    t.pointerAt(t.pixelOf({200, 0}));
    t.step();
    t.pointerRelease();
    t.step();
    EXPECT_EQ(presses(), (Journal{"dragged.press", "dragged.release"}));
}

TEST_F(WorldPointer, APressOnEmptySpaceReachesNobody) {
    piece("piece", {0, 0, 0});
    t.start(b);
    // World (300, 300) is pixel (940, 60), still on the screen, so the press is a real one that
    // hits no collider.
    t.clickAt(t.pixelOf({300, 300}));
    EXPECT_TRUE(presses().empty());
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
