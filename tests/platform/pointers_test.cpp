// Several pointers at once: the mouse and each finger are pointers of their own; behaviours read
// the primary one, while overlay buttons, joysticks and world presses follow each finger.
#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/joystick.h"
#include "platform/overlay.h"
#include "platform/physics.h"
#include "support/engine_fixture.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// Drives several pointers at once and checks which of them is primary and that a press stays with
// the finger that began it. The first tests feed Input directly: moves and button changes are
// gathered, and latch turns them into one frame's state before it is read. The other tests send
// touches through the engine, where step hands them to overlay buttons, a joystick and the press
// hooks of world objects. The Buttons fixture wires each button to a counting method, so a click
// can be told apart from a mere press.
TEST(Pointers, ThePrimaryIsTheFingerThatWentDownWhileNoOtherWasDown) {
    Input in;
    in.setPointer(fingerPointer(0), {100, 100});
    in.setPointerButton(fingerPointer(0), true);
    in.latch();
    EXPECT_EQ(in.primaryFinger(), 0);
    EXPECT_TRUE(in.pointerDown());
    EXPECT_EQ(in.pointerPosition(), (Vec2{100, 100}));

    // A second finger is a pointer of its own but never moves the primary one.
    in.setPointer(fingerPointer(1), {900, 500});
    in.setPointerButton(fingerPointer(1), true);
    in.latch();
    EXPECT_EQ(in.primaryFinger(), 0);
    // The primary finger went down in an earlier latch, so its "down" is over; the new touch shows
    // on its own pointer alone.
    EXPECT_FALSE(in.pointerDown());
    EXPECT_TRUE(in.pointer(fingerPointer(1)).wentDown);
    EXPECT_EQ(in.pointerPosition(), (Vec2{100, 100}));
    in.setPointer(fingerPointer(0), {120, 100});
    in.latch();
    EXPECT_EQ(in.pointerPosition(), (Vec2{120, 100}));

    // The primary finger lifts: no primary while finger 1 stays, even for a new finger.
    in.setPointerButton(fingerPointer(0), false);
    in.latch();
    // The release is still reported in the latch where the finger lifts, though primaryFinger is
    // already -1 by then.
    EXPECT_TRUE(in.pointerUp());
    EXPECT_FALSE(in.pointerHeld());
    EXPECT_EQ(in.primaryFinger(), -1);
    in.setPointer(fingerPointer(2), {640, 360});
    in.setPointerButton(fingerPointer(2), true);
    in.latch();
    EXPECT_FALSE(in.pointerDown());
    EXPECT_EQ(in.primaryFinger(), -1);

    // Every finger up: the next one to touch is primary again.
    in.setPointerButton(fingerPointer(1), false);
    in.setPointerButton(fingerPointer(2), false);
    // Latched with every finger up before the next touch, so that finger 1 goes down with no other
    // finger held.
    in.latch();
    in.setPointer(fingerPointer(1), {50, 60});
    in.setPointerButton(fingerPointer(1), true);
    in.latch();
    EXPECT_EQ(in.primaryFinger(), 1);
    EXPECT_TRUE(in.pointerDown());
    EXPECT_EQ(in.pointerPosition(), (Vec2{50, 60}));
}

TEST(Pointers, TheMouseIsAlwaysPrimaryAndAFingerOutOfRangeIsIgnored) {
    Input in;
    // The forms without a pointer id act on the mouse, as the kMousePointer check below confirms.
    in.setPointer({10, 20});
    in.setPointerButton(true);
    // Fingers count from 0, so kFingers is the first number past the end.
    in.setPointerButton(fingerPointer(kFingers), true);
    in.latch();
    EXPECT_TRUE(in.pointerDown());
    // -1 means that no finger is primary, which is also the answer while the mouse leads.
    EXPECT_EQ(in.primaryFinger(), -1);
    EXPECT_TRUE(in.pointer(kMousePointer).held);
    EXPECT_FALSE(in.pointer(fingerPointer(kFingers)).held);
}

// Counts calls of its public method.
class Tapped : public Behaviour {
public:
    int taps = 0;
    void Tap() { ++taps; }
    // The button's onClick link names the method as text, so it has to be registered under exactly
    // this name.
    static void describe(TypeBuilder<Tapped>& t) { t.method("Tap", &Tapped::Tap); }
};

// Two 200 x 100 buttons side by side at the centre row: "left" at x 440, "right" at x 840.
struct Buttons : ::testing::Test {
    // Must stay declared above b, because members are built in order and b is made from this
    // engine.
    TestEngine t;
    SceneBuilder b = t.builder();
    static constexpr Vec2 kLeft{440, 360};
    static constexpr Vec2 kRight{840, 360};
    // The buttons cover x 340 to 540 and 740 to 940, and y 310 to 410, so this point lies on
    // neither.
    static constexpr Vec2 kNowhere{640, 650};
    OverlayButton* left = nullptr;
    OverlayButton* right = nullptr;
    Tapped* leftTaps = nullptr;
    Tapped* rightTaps = nullptr;

    void start(bool onPress) {
        // Registered before the buttons are made, as their links refer to the type by this name.
        t->registry().add<Tapped>("Tapped");
        // Makes a button together with the object it calls, and hands both back through the
        // reference parameters.
        auto make = [&](const char* name, float x, OverlayButton*& button, Tapped*& taps) {
            SceneObject& target = b.object(std::string(name) + "Target").behaviour<Tapped>();
            taps = target.get<Tapped>();
            SceneObject& o =
                b.object(name)
                    .with<OverlayRect>({.offset = {x - 640, 0}, .size = {200, 100}})
                    .with<OverlayButton>({.onPress = onPress, .onClick = {{&target, "Tapped", "Tap"}}});
            button = o.get<OverlayButton>();
        };
        // The offset is taken from the centre at x 640: 440 gives -200 and 840 gives +200.
        make("Left", kLeft.x, left, leftTaps);
        make("Right", kRight.x, right, rightTaps);
        t.start(b);
        t.step();
    }
};

TEST_F(Buttons, AButtonReleasedByAnotherFingersUpStaysPressed) {
    start(false);
    t.fingerDown(0, kLeft);
    t.fingerDown(1, kNowhere);
    t.step();
    t.fingerUp(1);
    t.step();
    EXPECT_TRUE(left->pressed());
    EXPECT_EQ(leftTaps->taps, 0) << "no click until its own finger comes up";
    t.fingerUp(0);
    t.step();
    EXPECT_FALSE(left->pressed());
    EXPECT_EQ(leftTaps->taps, 1);
}

TEST_F(Buttons, TwoFingersOnOneButtonKeepItPressedUntilBothLift) {
    start(false);
    t.fingerDown(0, kLeft);
    t.step();
    // x is 470, still inside the left button, which ends at 540.
    t.fingerDown(1, kLeft + Vec2{30, 0});
    t.step();
    t.fingerUp(0);
    t.step();
    EXPECT_TRUE(left->pressed());
    // Each finger's lift is a click of its own, even while the other finger keeps the button
    // pressed.
    EXPECT_EQ(leftTaps->taps, 1);
    t.fingerUp(1);
    t.step();
    EXPECT_FALSE(left->pressed());
    EXPECT_EQ(leftTaps->taps, 2);
}

TEST_F(Buttons, OnPressButtonsUnderTwoFingersBothFireInTheSameFrame) {
    start(true);
    t.fingerDown(0, kLeft);
    t.fingerDown(1, kRight);
    t.step();
    // With onPress set, the method is called on the touch itself, before a finger has lifted.
    EXPECT_EQ(leftTaps->taps, 1);
    EXPECT_EQ(rightTaps->taps, 1);
    EXPECT_TRUE(left->pressed());
    EXPECT_TRUE(right->pressed());
    t.fingerUp(1);
    t.step();
    EXPECT_TRUE(left->pressed());
    EXPECT_FALSE(right->pressed());
}

TEST_F(Buttons, AFingerThatLiftsAndTouchesAgainWithinAFrameEndsItsFirstPressFirst) {
    start(false);
    t.fingerDown(0, kLeft);
    t.step();
    t.fingerUp(0);
    // No step lies between the lift and the new touch, so both arrive in one frame and have to be
    // handled in that order. Looking at the final state alone would lose the click on the left
    // button.
    t.fingerDown(0, kRight);
    t.step();
    EXPECT_EQ(leftTaps->taps, 1) << "lifted over the left button: its click";
    EXPECT_FALSE(left->pressed());
    EXPECT_TRUE(right->pressed()) << "the second touch is a press of its own";
    t.fingerUp(0);
    t.step();
    EXPECT_EQ(rightTaps->taps, 1);
}

// Follows the pointer that pressed it, as the drag behaviours do: the press hook asks which one.
class FingerDrag : public Behaviour {
public:
    // kNoPointer means no drag is under way, and onFrame then leaves the object where it is.
    PointerId by = kNoPointer;
    std::vector<PointerId> pressedBy;
    std::vector<PointerId> releasedBy;
    void onPress() override {
        by = engine().pressingPointer();
        pressedBy.push_back(by);
    }
    void onRelease() override {
        // Asked from the engine and not copied from by, so the list shows which pointer the
        // release hook was really run for.
        releasedBy.push_back(engine().pressingPointer());
        by = kNoPointer;
    }
    void onFrame() override {
        if (by == kNoPointer) return;
        // Reads its own pointer, not the primary one, and converts from screen to world
        // coordinates before moving the object.
        const Vec2 at = engine().screenToWorld(engine().input().pointer(by).position);
        object().transform().setPosition({at.x, at.y, 0.0f});
    }
};

TEST(Pointers, AWorldDragByOneFingerIsUndisturbedByAnotherOnTheJoystick) {
    TestEngine t;
    SceneBuilder b = t.builder();
    SceneObject& rocker =
        b.object("Rocker", {.tag = "rocker"})
            .with<OverlayRect>({.anchor = {0, 1}, .offset = {150, -150}, .size = {200, 200}})
            .with<Joystick>();
    SceneObject& piece = b.object("Piece", {.position = {200, 0, 0}})
                             .with<Body>({.type = BodyType::Kinematic})
                             .with<Collider>({.size = {60, 60}})
                             .behaviour<FingerDrag>();
    t.start(b);
    t.step();
    const Joystick& stick = *rocker.get<Joystick>();
    const FingerDrag& drag = *piece.get<FingerDrag>();

    // The joystick finger goes down first and so is the primary one; a drag that followed the
    // primary pointer would move with the stick.
    t.fingerDown(0, {150, 570});
    t.step();
    // pixelOf gives the screen point of a world position, here the centre of the piece's collider.
    t.fingerDown(1, t.pixelOf({200, 0}));
    t.fingerMove(0, {250, 570});
    t.step();
    t.fingerMove(1, t.pixelOf({260, 40}));
    t.fingerMove(0, {50, 470});
    t.step();
    EXPECT_EQ(drag.pressedBy, (std::vector<PointerId>{fingerPointer(1)}));
    EXPECT_NEAR(piece.transform().position().x, 260.0f, 1e-3f);
    EXPECT_NEAR(piece.transform().position().y, 40.0f, 1e-3f);
    // Finger 0 has moved from (150, 570) to (50, 470), as far in x as in y, so at full length 1
    // the x part is -sqrt(0.5), about -0.707.
    EXPECT_NEAR(stick.input().x, -std::sqrt(0.5f), 1e-4f) << "the stick follows finger 0 alone";
    EXPECT_EQ(stick.pointer(), fingerPointer(0));

    t.fingerUp(0);
    t.step();
    EXPECT_TRUE(drag.releasedBy.empty()) << "finger 0's up is not the drag's";
    EXPECT_FALSE(stick.held());
    t.fingerMove(1, t.pixelOf({300, 0}));
    // The move and the lift fall in one step, and the release must still reach the drag.
    t.fingerUp(1);
    t.step();
    EXPECT_EQ(drag.releasedBy, (std::vector<PointerId>{fingerPointer(1)}));
    EXPECT_EQ(t->pressingPointer(), kNoPointer) << "only inside a press or release hook";
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
