// DragObjectUI through the engine: an overlay element placed in screen pixels (y down), pressed,
// dragged and released with the test pointer. Frames of 1/32 s count the button's 0.1 s down
// exactly: 0.1, 0.06875, 0.0375, 0.00625, then below zero.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "drag/drag_object_ui.h"
#include "platform/overlay.h"
#include "story/props.h"
#include "support/engine_fixture.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

constexpr float kTick = 1.0f / 32.0f;
constexpr Vec2 kStart{600.0f, 500.0f};

struct DragScene {
    TestEngine t;
    SceneObject* element = nullptr;
    SceneObject* point1 = nullptr;
    SceneObject* point2 = nullptr;
    SceneObject* obj1 = nullptr;
    SceneObject* obj2 = nullptr;
    SceneObject* clickedPage = nullptr;  // shown by a click of the element's button

    // A 100 x 40 element centred at kStart, optionally a button whose click turns a tip page.
    explicit DragScene(const std::function<void(DragObjectUI&)>& setup, bool button = false) {
        SceneBuilder b = t.builder();
        point1 = &b.object("Point1", {.position = {100.0f, 100.0f, 0.0f}}).object();
        point2 = &b.object("Point2", {.position = {900.0f, 200.0f, 0.0f}}).object();
        obj1 = &b.object("Obj1").object();
        obj2 = &b.object("Obj2", {.active = false}).object();
        ObjectBuilder o = b.object("Handle");
        o.with<OverlayRect>({.anchor = {0.0f, 0.0f}, .offset = kStart, .size = {100.0f, 40.0f}});
        ObjectBuilder panel = b.object("Panel");
        clickedPage = &b.object("Page2", {.active = false}).object();
        SceneObject* page1 = &b.object("Page1").object();
        SceneObject* b1 = &b.object("Button1").object();
        SceneObject* b2 = &b.object("Button2").object();
        panel.behaviour<Tips>([=, this](Tips& p) {
            p.Tips1 = page1;
            p.Tips2 = clickedPage;
            p.button1 = b1;
            p.button2 = b2;
        });
        if (button)
            o.with<OverlayButton>(OverlayButton::Desc{
                .onClick = {{.target = &panel.object(), .behaviour = "Tips", .method = "showTips2"}}});
        o.behaviour<DragObjectUI>([&](DragObjectUI& d) {
            d.Point1 = point1;
            d.Point2 = point2;
            d.Obj1 = obj1;
            d.Obj2 = obj2;
            if (setup) setup(d);
        });
        element = &o.object();
        t.start(b);
        frames();
    }
    void frames(int n = 1) { t.step(n, kTick); }
    [[nodiscard]] Vec2 at() const {
        const Vec3 p = element->transform().position();
        return {p.x, p.y};
    }
    void press(Vec2 pixel) {
        t.pointerPress(pixel);
        frames();
    }
    void moveTo(Vec2 pixel) {
        t.pointerAt(pixel);
        frames();
    }
    void release() {
        t.pointerRelease();
        frames();
    }
    [[nodiscard]] bool buttonOn() const { return element->get<OverlayButton>()->enabled(); }
};

TEST(DragObjectUITest, TheElementStartsAtItsAnchoredPlace) {
    DragScene s({});
    EXPECT_FLOAT_EQ(s.at().x, kStart.x);
    EXPECT_FLOAT_EQ(s.at().y, kStart.y);
}

// ---- one-axis drags within limits ----

struct AxisCase {
    const char* name;
    bool moveX;
    bool moveY;
    Vec2 pointer;   // where the pointer goes after a press 10 px right of and below the centre
    Vec2 expected;  // where the element is then
};

class DragAxisTest : public ::testing::TestWithParam<AxisCase> {};

// From the start (600, 500) with DownLimit -100, UpLimit 0, LeftLimit -50, RightLimit 200; every
// case first moves the pointer to a place inside all limits (x 650, y 450), then to `pointer`.
TEST_P(DragAxisTest, FollowsThePointerOnlyWithinTheLimitsMeasuredFromTheStart) {
    const AxisCase& c = GetParam();
    DragScene s([&](DragObjectUI& d) {
        d.MoveX = c.moveX;
        d.MoveY = c.moveY;
        d.DownLimit = -100.0f;
        d.UpLimit = 0.0f;
        d.LeftLimit = -50.0f;
        d.RightLimit = 200.0f;
    });
    s.press({kStart.x + 10.0f, kStart.y + 10.0f});
    s.moveTo({660.0f, 460.0f});
    s.moveTo({c.pointer.x + 10.0f, c.pointer.y + 10.0f});
    EXPECT_FLOAT_EQ(s.at().x, c.expected.x);
    EXPECT_FLOAT_EQ(s.at().y, c.expected.y);
}

INSTANTIATE_TEST_SUITE_P(
    Drag, DragAxisTest,
    ::testing::Values(AxisCase{"YInside", false, true, {700.0f, 420.0f}, {600.0f, 420.0f}},
                      AxisCase{"YAtTheLowerBound", false, true, {700.0f, 400.0f}, {600.0f, 400.0f}},
                      AxisCase{"YAtTheStart", false, true, {700.0f, 500.0f}, {600.0f, 500.0f}},
                      // Past a bound: left where it last was, not clamped to the bound.
                      AxisCase{"YPastTheLowerBound", false, true, {700.0f, 399.0f}, {600.0f, 450.0f}},
                      AxisCase{"YPastTheStart", false, true, {700.0f, 501.0f}, {600.0f, 450.0f}},
                      AxisCase{"XInside", true, false, {780.0f, 100.0f}, {780.0f, 500.0f}},
                      AxisCase{"XAtTheRightBound", true, false, {800.0f, 100.0f}, {800.0f, 500.0f}},
                      AxisCase{"XAtTheLeftBound", true, false, {550.0f, 100.0f}, {550.0f, 500.0f}},
                      AxisCase{"XFarPastTheRightBound", true, false, {1200.0f, 100.0f}, {650.0f, 500.0f}},
                      AxisCase{"BothAxesHaveNoLimits", true, true, {1200.0f, 50.0f}, {1200.0f, 50.0f}},
                      AxisCase{"NeitherAxisStays", false, false, {700.0f, 420.0f}, {600.0f, 500.0f}}),
    [](const ::testing::TestParamInfo<AxisCase>& info) { return std::string(info.param.name); });

// With two fingers on the screen the element follows the one that pressed it, whichever of the
// two is the primary pointer; the other (on a joystick, say) neither moves it nor lets go of it.
struct UIFingerCase {
    const char* name;
    bool holderFirst;  // the holding finger went down first (and is the primary pointer)
};
void PrintTo(const UIFingerCase& c, std::ostream* os) { *os << c.name; }

class DragUIFingerTest : public ::testing::TestWithParam<UIFingerCase> {};

TEST_P(DragUIFingerTest, TheElementFollowsOnlyTheFingerThatPressedIt) {
    const UIFingerCase& c = GetParam();
    DragScene s([](DragObjectUI& d) {
        d.MoveX = true;
        d.MoveY = true;
    });
    const int holder = c.holderFirst ? 0 : 1;
    const int other = 1 - holder;
    const Vec2 stick{150.0f, 650.0f};
    const Vec2 grip{kStart.x + 10.0f, kStart.y + 5.0f};
    if (c.holderFirst) {
        s.t.fingerDown(holder, grip);
        s.frames();
        s.t.fingerDown(other, stick);
    } else {
        s.t.fingerDown(other, stick);
        s.frames();
        s.t.fingerDown(holder, grip);
    }
    s.frames();
    s.t.fingerMove(other, {200.0f, 600.0f});
    s.frames();
    EXPECT_FLOAT_EQ(s.at().x, kStart.x) << "the other finger moved";
    EXPECT_FLOAT_EQ(s.at().y, kStart.y);
    s.t.fingerMove(holder, {grip.x + 120.0f, grip.y - 80.0f});
    s.frames();
    EXPECT_FLOAT_EQ(s.at().x, kStart.x + 120.0f);
    EXPECT_FLOAT_EQ(s.at().y, kStart.y - 80.0f);
    s.t.fingerUp(other);
    s.frames();
    s.t.fingerMove(holder, {grip.x + 140.0f, grip.y - 80.0f});
    s.frames();
    EXPECT_FLOAT_EQ(s.at().x, kStart.x + 140.0f) << "the other finger's lift is not this release";
    s.t.fingerUp(holder);
    s.frames();
    s.t.fingerDown(other, {100.0f, 100.0f});
    s.frames();
    EXPECT_FLOAT_EQ(s.at().x, kStart.x + 140.0f) << "released: no longer follows";
}

INSTANTIATE_TEST_SUITE_P(Fingers, DragUIFingerTest,
                         ::testing::Values(UIFingerCase{"HolderIsPrimary", true},
                                           UIFingerCase{"HolderIsSecond", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DragObjectUITest, AnElementLeftAtALimitComesBackWhenThePointerReturnsInRange) {
    DragScene s([](DragObjectUI& d) {
        d.MoveY = true;
        d.DownLimit = -100.0f;
    });
    s.press(kStart);
    s.moveTo({kStart.x, 430.0f});
    s.moveTo({kStart.x, 100.0f});
    EXPECT_FLOAT_EQ(s.at().y, 430.0f);
    s.moveTo({kStart.x, 410.0f});
    EXPECT_FLOAT_EQ(s.at().y, 410.0f);
    s.release();
    s.moveTo({kStart.x, 480.0f});  // released: no longer follows
    EXPECT_FLOAT_EQ(s.at().y, 410.0f);
}

TEST(DragObjectUITest, ReleaseWithBackReturnsToTheLevelStartEvenFromAJumpedToPoint) {
    DragScene s([](DragObjectUI& d) {
        d.MoveX = true;
        d.MoveY = true;
        d.Back = true;
        d.TouchTp = true;
    });
    s.press(kStart);
    EXPECT_FLOAT_EQ(s.at().x, 100.0f);  // jumped to Point1
    s.moveTo({300.0f, 300.0f});
    s.release();
    EXPECT_FLOAT_EQ(s.at().x, kStart.x);
    EXPECT_FLOAT_EQ(s.at().y, kStart.y);
}

// ---- presses: jumps and swaps ----

TEST(DragObjectUITest, PressesJumpToPoint1ThenPoint2ThenPoint1AndADragStartsFromThere) {
    DragScene s([](DragObjectUI& d) {
        d.TouchTp = true;
        d.MoveX = true;
        d.LeftLimit = -1000.0f;
        d.RightLimit = 1000.0f;
    });
    const std::vector<Vec2> expected{{100.0f, 100.0f}, {900.0f, 200.0f}, {100.0f, 100.0f}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        s.press(s.at() + Vec2{5.0f, 0.0f});  // on the element, wherever it is now
        EXPECT_FLOAT_EQ(s.at().x, expected[i].x) << "press " << i + 1;
        EXPECT_FLOAT_EQ(s.at().y, expected[i].y) << "press " << i + 1;
        s.release();
    }
    s.press({105.0f, 100.0f});  // fourth press: to Point2; the offset is taken after the jump
    EXPECT_FLOAT_EQ(s.at().x, 900.0f);
    s.moveTo({125.0f, 100.0f});
    EXPECT_FLOAT_EQ(s.at().x, 920.0f);  // moved by the pointer's 20 px from the point jumped to
}

struct SwapCase {
    const char* name;
    bool n;
    bool s;
    bool obj1Shown;
    bool obj2Shown;
};

class DragSwapTest : public ::testing::TestWithParam<SwapCase> {};

TEST_P(DragSwapTest, EveryPressSetsTheSameChoiceOfObject) {
    const SwapCase& c = GetParam();
    DragScene s([&](DragObjectUI& d) {
        d.TouchBack = true;
        d.N = c.n;
        d.S = c.s;
    });
    s.obj2->activate();  // both shown before the first press
    for (int press = 0; press < 2; ++press) {
        s.press(kStart);
        s.release();
        EXPECT_EQ(s.obj1->activeSelf(), c.obj1Shown) << "press " << press + 1;
        EXPECT_EQ(s.obj2->activeSelf(), c.obj2Shown) << "press " << press + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Drag, DragSwapTest,
                         ::testing::Values(SwapCase{"N", true, false, false, true},
                                           SwapCase{"NWinsOverS", true, true, false, true},
                                           SwapCase{"S", false, true, true, false},
                                           SwapCase{"Neither", false, false, true, true}),
                         [](const ::testing::TestParamInfo<SwapCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(DragObjectUITest, AMissingPointStopsThePressAfterTheSwapButBeforeTheDrag) {
    DragScene s([](DragObjectUI& d) {
        d.TouchBack = true;
        d.N = true;
        d.TouchTp = true;
        d.MoveX = true;
        d.MoveY = true;
        d.Point1 = nullptr;
    });
    s.press(kStart);
    EXPECT_FALSE(s.obj1->activeSelf());  // the swap came first and stands
    s.moveTo({700.0f, 600.0f});
    EXPECT_FLOAT_EQ(s.at().x, kStart.x);  // never held
}

// ---- the button ----

TEST(DragObjectUITest, APressWithoutMovementLeavesTheButtonOn) {
    DragScene s(
        [](DragObjectUI& d) {
            d.isButton = true;
            d.MoveY = true;
            d.DownLimit = -100.0f;
        },
        true);
    s.press(kStart);
    s.moveTo(kStart);
    EXPECT_TRUE(s.buttonOn());
    s.release();
    s.frames(10);
    EXPECT_TRUE(s.buttonOn());
}

TEST(DragObjectUITest, ADragSwitchesTheButtonOffUntilTheCountdownAfterTheReleaseGoesBelowZero) {
    DragScene s(
        [](DragObjectUI& d) {
            d.isButton = true;
            d.MoveY = true;
            d.DownLimit = -100.0f;
        },
        true);
    s.press(kStart);
    s.moveTo({kStart.x, 450.0f});
    EXPECT_FALSE(s.buttonOn());
    s.frames(5);  // held: no countdown yet
    EXPECT_FALSE(s.buttonOn());
    s.release();  // the release frame counts 0.1 down to 0.06875
    s.frames(3);  // 0.0375, 0.00625, -0.025
    EXPECT_FALSE(s.buttonOn());
    s.frames();
    EXPECT_TRUE(s.buttonOn());
}

TEST(DragObjectUITest, AJumpAloneDoesNotSwitchTheButtonOff) {
    DragScene s(
        [](DragObjectUI& d) {
            d.isButton = true;
            d.TouchTp = true;
            d.MoveX = true;
            d.MoveY = true;
        },
        true);
    s.press(kStart);
    EXPECT_FLOAT_EQ(s.at().x, 100.0f);
    EXPECT_TRUE(s.buttonOn());
    s.moveTo({kStart.x + 1.0f, kStart.y});
    EXPECT_FALSE(s.buttonOn());  // one pixel of drag is a move
}

// The countdown runs whether or not the element is held, starts from 0.1 each time and lets the
// button back on only once it is below zero: frames of 0.1 s bring it to exactly 0 on the release
// frame, it waits there one frame, and the button is on in the frame after, though held again.
TEST(DragObjectUITest, TheButtonComesBackOnlyBelowZeroAndAlsoWhileHeldAgain) {
    DragScene s(
        [](DragObjectUI& d) {
            d.isButton = true;
            d.MoveY = true;
            d.DownLimit = -100.0f;
        },
        true);
    for (int round = 0; round < 2; ++round) {
        const float y = kStart.y - 20.0f * static_cast<float>(round);
        s.press({kStart.x, y});
        s.moveTo({kStart.x, y - 20.0f});
        ASSERT_FALSE(s.buttonOn()) << "round " << round;
        s.t.pointerRelease();
        s.t.step(1, 0.1f);  // the release frame: 0.1 - 0.1 = 0
        s.t.pointerPress({kStart.x, y - 20.0f});
        s.t.step(1, 0.1f);  // held again without moving: 0 is not below zero
        EXPECT_FALSE(s.buttonOn()) << "round " << round;
        s.t.step(1, 0.1f);
        EXPECT_TRUE(s.buttonOn()) << "round " << round << ": back on while held";
        s.release();
        s.frames(10);  // this release's own re-enable runs its course
    }
}

// Back puts the element at its level-start place with depth 0, whatever depth it jumped to.
TEST(DragObjectUITest, BackReturnsWithDepthZero) {
    DragScene s([](DragObjectUI& d) {
        d.TouchTp = true;
        d.Back = true;
    });
    s.point1->transform().setPosition({100.0f, 100.0f, 3.0f});
    s.press(kStart);
    ASSERT_EQ(s.element->transform().position().z, 3.0f);
    s.release();
    EXPECT_EQ(s.element->transform().position(), (Vec3{kStart.x, kStart.y, 0.0f}));
}

// A press that ends at a missing Point1 has still been counted: the next press goes to Point2.
TEST(DragObjectUITest, APressStoppedByAMissingPointStillCounts) {
    DragScene s([](DragObjectUI& d) {
        d.TouchTp = true;
        d.Point1 = nullptr;
    });
    s.press(kStart);
    EXPECT_FLOAT_EQ(s.at().x, kStart.x);
    s.release();
    s.press(kStart);
    EXPECT_FLOAT_EQ(s.at().x, 900.0f);
    EXPECT_FLOAT_EQ(s.at().y, 200.0f);
}

struct ClickCase {
    const char* name;
    float dragged;  // pixels moved between the press and the release
    bool clicked;
};

class DragClickTest : public ::testing::TestWithParam<ClickCase> {};

// Switching the button off during a drag is what keeps the release from clicking it.
TEST_P(DragClickTest, OnlyAButtonThatWasNotDraggedIsClickedByItsRelease) {
    const ClickCase& c = GetParam();
    DragScene s(
        [](DragObjectUI& d) {
            d.isButton = true;
            d.MoveX = true;
            d.LeftLimit = -100.0f;
            d.RightLimit = 100.0f;
        },
        true);
    s.press(kStart);
    s.moveTo({kStart.x + c.dragged, kStart.y});
    s.release();
    EXPECT_EQ(s.clickedPage->activeSelf(), c.clicked);
}

INSTANTIATE_TEST_SUITE_P(Drag, DragClickTest,
                         ::testing::Values(ClickCase{"Still", 0.0f, true},
                                           ClickCase{"Dragged", 30.0f, false}),
                         [](const ::testing::TestParamInfo<ClickCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(DragObjectUITest, RegistersItsFieldsInDeclarationOrderWithTheStatePrivate) {
    TestEngine t;
    const TypeInfo* type = t->registry().find("DragObjectUI");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(registeredFields(*type), (std::vector<std::string>{"offestX:float:private",
                                                                 "offestY:float:private",
                                                                 "isDragging:bool:private",
                                                                 "isButton:bool",
                                                                 "V3:vec3:private",
                                                                 "Timer:float:private",
                                                                 "MouseUp:bool:private",
                                                                 "MoveX:bool",
                                                                 "MoveY:bool",
                                                                 "Back:bool",
                                                                 "tran:vec2:private",
                                                                 "UpLimit:float",
                                                                 "DownLimit:float",
                                                                 "LeftLimit:float",
                                                                 "RightLimit:float",
                                                                 "tranLimitX:float:private",
                                                                 "tranLimitY:float:private",
                                                                 "TouchTp:bool",
                                                                 "TouchNumber:int:private",
                                                                 "Point1:object",
                                                                 "Point2:object",
                                                                 "TouchBack:bool",
                                                                 "N:bool",
                                                                 "S:bool",
                                                                 "Obj1:object",
                                                                 "Obj2:object"}));
    EXPECT_TRUE(type->methods.empty());
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
