/*
 * Checks how a stick turns raw input into a clamped vector and a horizontal value, and how it
 * takes and lets go of a pointer. The first two tests call setInput on a bare Joystick with no
 * scene; the others place one on screen through StickScene and send mouse or finger events. Those
 * events reach the stick when the engine steps, so each change, or group of changes meant to share
 * a frame, is followed by a step before the stick is read.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/joystick.h"
#include "platform/overlay.h"
#include "presentation/probe.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// Sine gives x and cosine gives y, so 30 degrees yields (0.5, 0.866) and a negative angle points
// left of up.
Vec2 atDegreesFromUp(float degrees, float length = 1.0f) {
    // Clockwise from straight up: 90 degrees is straight right.
    return {std::sin(degrees * kDegToRad) * length, std::cos(degrees * kDegToRad) * length};
}

TEST(Joystick, HorizontalValueSnapsAsTheOptionsSay) {
    using Axes = Joystick::Axes;
    struct Case {
        const char* what;
        Axes axes;
        bool snap;
        Vec2 input;
        float horizontal;
    };
    // With both axes and snapping, the angle decides: 20 degrees from vertical still gives 0 and
    // 25 gives a full -1, so the edge of the cone lies between them. The same holds around
    // straight down, where 160 is 20 degrees off and 150 is 30 off. With the horizontal axis alone
    // there is no cone, so 10 degrees is enough for 1.
    const Case cases[] = {
        {"straight up, both axes, snapping", Axes::Both, true, {0, 1}, 0.0f},
        {"30 degrees right of up, snapping", Axes::Both, true, atDegreesFromUp(30), 1.0f},
        {"half push left without snapping", Axes::Both, false, {-0.5f, 0}, -0.5f},
        {"20 degrees right of up is within the upward cone", Axes::Both, true, atDegreesFromUp(20), 0.0f},
        {"25 degrees left of up leaves it", Axes::Both, true, atDegreesFromUp(-25), -1.0f},
        {"20 degrees from straight down", Axes::Both, true, atDegreesFromUp(160), 0.0f},
        {"150 degrees, down and right", Axes::Both, true, atDegreesFromUp(150), 1.0f},
        {"a small push right, snapping", Axes::Both, true, {0.1f, 0}, 1.0f},
        {"untouched", Axes::Both, true, {0, 0}, 0.0f},
        {"x exactly 0 pushed down", Axes::Both, true, {0, -1}, 0.0f},
        {"horizontal only: the sign, whatever the angle", Axes::Horizontal, true, atDegreesFromUp(10, 0.4f),
         1.0f},
        {"horizontal only, left", Axes::Horizontal, true, {-0.2f, 0.9f}, -1.0f},
        {"horizontal only without snapping", Axes::Horizontal, false, {-0.3f, 0.9f}, -0.3f},
    };
    for (const Case& c : cases) {
        // A new stick for each case keeps one input from carrying over into the next.
        Joystick j({.axes = c.axes, .snapX = c.snap});
        j.setInput(c.input);
        EXPECT_NEAR(j.horizontal(), c.horizontal, 1e-6f) << c.what;
    }
}

TEST(Joystick, InputIsClampedToTheUnitDiscAndFollowsTheAxes) {
    Joystick both;
    // The length is 5, so clamping divides both parts by 5 and keeps the direction: (0.6, 0.8).
    both.setInput({3.0f, 4.0f});
    EXPECT_NEAR(both.input().x, 0.6f, 1e-6f);
    EXPECT_NEAR(both.input().y, 0.8f, 1e-6f);

    Joystick flat({.axes = Joystick::Axes::Horizontal});
    // The y part is dropped, and x keeps its size because it is already within range.
    flat.setInput({0.5f, 0.8f});
    EXPECT_EQ(flat.input(), (Vec2{0.5f, 0.0f}));
    flat.setInput({-2.0f, 0.0f});
    EXPECT_EQ(flat.input(), (Vec2{-1.0f, 0.0f}));

    Joystick dead({.deadZone = 0.2f});
    // The length is about 0.14, below the dead zone of 0.2, so the input becomes exactly zero.
    dead.setInput({0.1f, 0.1f});
    EXPECT_EQ(dead.input(), (Vec2{}));
}

// A 200 x 200 stick area whose centre is 150 pixels from the bottom-left corner.
struct StickScene {
    PresentationEngine t;
    Joystick* stick = nullptr;
    // Anchor (0, 1) is the bottom-left corner of the 1280 x 720 screen, so the offset gives x = 0
    // + 150 and y = 720 - 150 = 570. This must change together with the rectangle below.
    static constexpr Vec2 kCentre{150.0f, 570.0f};

    explicit StickScene(Joystick::Desc desc = {}) {
        SceneBuilder b = t.builder();
        auto rocker = b.object("Joystick", {.tag = "rocker"});
        rocker.with<OverlayRect>({.anchor = {0, 1}, .offset = {150, -150}, .size = {200, 200}})
            .with<Joystick>(desc);
        // The pointer refers to a component of the scene, so it is usable only while that scene is
        // loaded.
        stick = rocker->get<Joystick>();
        t.start(b);
        t.step();
    }
};

TEST(Joystick, ThePointerDrivesTheStickFromItsAreaCentre) {
    StickScene s;
    // The radius is half the 200 pixel area, so 50 pixels left is -50 / 100 = -0.5.
    s.t.pointerPress(StickScene::kCentre + Vec2{-50.0f, 0.0f});  // half the radius to the left
    s.t.step();
    EXPECT_TRUE(s.stick->held());
    EXPECT_NEAR(s.stick->input().x, -0.5f, 1e-6f);
    // The default description does not snap, so the horizontal value equals the raw x.
    EXPECT_NEAR(s.stick->horizontal(), -0.5f, 1e-6f);

    s.t.pointerAt(StickScene::kCentre + Vec2{0.0f, -100.0f});  // up the screen is up the stick
    s.t.step();
    EXPECT_NEAR(s.stick->input().y, 1.0f, 1e-6f);

    s.t.pointerAt(StickScene::kCentre + Vec2{600.0f, 0.0f});  // dragged far outside: still held, clamped
    s.t.step();
    EXPECT_EQ(s.stick->input(), (Vec2{1.0f, 0.0f}));

    s.t.pointerRelease();
    s.t.step();
    EXPECT_FALSE(s.stick->held());
    EXPECT_EQ(s.stick->input(), (Vec2{}));
}

TEST(Joystick, APressOutsideTheAreaDoesNotTakeTheStick) {
    StickScene s;
    s.t.pointerPress({900.0f, 300.0f});
    s.t.step();
    // The pointer is still down when it slides onto the stick, yet only a press that starts inside
    // the area may take it.
    s.t.pointerAt(StickScene::kCentre);
    s.t.step();
    EXPECT_FALSE(s.stick->held());
    EXPECT_EQ(s.stick->input(), (Vec2{}));
}

TEST(Joystick, DeactivatingTheStickLetsGo) {
    StickScene s;
    s.t.pointerPress(StickScene::kCentre + Vec2{80.0f, 0.0f});
    s.t.step();
    ASSERT_TRUE(s.stick->held());
    // No step follows, so letting go has to happen during the deactivation itself.
    s.stick->object().deactivate();
    EXPECT_FALSE(s.stick->held());
    EXPECT_EQ(s.stick->horizontal(), 0.0f);
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test

namespace trap::test {
namespace TRAP_TEST_FILE {

TEST(Joystick, TheStickFollowsTheFingerThatTookItAndIgnoresTheOthers) {
    StickScene s;
    s.t.fingerDown(0, StickScene::kCentre + Vec2{50.0f, 0.0f});
    s.t.step();
    // A second finger down on the stick, moving and lifting, changes nothing.
    s.t.fingerDown(1, StickScene::kCentre + Vec2{-80.0f, 0.0f});
    s.t.step();
    s.t.fingerMove(1, StickScene::kCentre + Vec2{-100.0f, 0.0f});
    s.t.step();
    // The stick keeps the identity of the finger that took it; x stays at 50 / 100 = 0.5 although
    // finger 1 is at -100.
    EXPECT_EQ(s.stick->pointer(), fingerPointer(0));
    EXPECT_NEAR(s.stick->input().x, 0.5f, 1e-6f);
    s.t.fingerUp(1);
    s.t.step();
    EXPECT_TRUE(s.stick->held());
    s.t.fingerMove(0, StickScene::kCentre + Vec2{100.0f, 0.0f});
    s.t.step();
    EXPECT_NEAR(s.stick->input().x, 1.0f, 1e-6f);
    s.t.fingerUp(0);
    s.t.step();
    EXPECT_FALSE(s.stick->held());
    EXPECT_EQ(s.stick->input(), (Vec2{}));
}

TEST(Joystick, AQuickSecondTapElsewhereWithinAFrameLetsGo) {
    StickScene s;
    s.t.fingerDown(0, StickScene::kCentre + Vec2{50.0f, 0.0f});
    s.t.step();
    ASSERT_TRUE(s.stick->held());
    // Both events fall before one step, so finger 0 is down at the end of both frames. Comparing
    // only the down state would miss the lift and leave the stick held.
    s.t.fingerUp(0);
    s.t.fingerDown(0, {900.0f, 300.0f});  // the same finger slot, a new touch away from the stick
    s.t.step();
    EXPECT_FALSE(s.stick->held());
    EXPECT_EQ(s.stick->input(), (Vec2{}));
    // The lift and the new touch again share a frame, this time ending on the stick, which must be
    // taken afresh at -50 / 100 = -0.5.
    s.t.fingerUp(0);
    s.t.fingerDown(0, StickScene::kCentre + Vec2{-50.0f, 0.0f});  // and a new touch on it
    s.t.step();
    EXPECT_TRUE(s.stick->held());
    EXPECT_NEAR(s.stick->input().x, -0.5f, 1e-6f);
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
