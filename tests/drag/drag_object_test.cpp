#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "drag/drag_object.h"
#include "gadgets/flip_mirror.h"
#include "platform/overlay.h"
#include "player/player_scene.h"
#include "triggers/trigger.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// A camera looking at (10, 0) and one draggable box there; the pointer is placed through the
// camera, so tests speak in world positions. Drags go through the engine's press routing.
struct DragTest : ::testing::Test {
    TestEngine t;
    SceneObject* camera = nullptr;
    SceneObject* box = nullptr;
    SceneObject* crack = nullptr;

    template <class D>
    D& build(std::function<void(D&)> setup = {}, bool withCamera = true,
             const std::function<void(ObjectBuilder&)>& extra = {}) {
        SceneBuilder b = t.builder();
        if (withCamera)
            camera = &b.object("Camera", {.position = {10.0f, 0.0f, -10.0f}}).with<Camera>().object();
        crack = &b.object("Crack", {.active = false}).object();
        ObjectBuilder o = b.object("Box", {.position = {10.0f, 1.0f, 2.0f}});
        o.with<Collider>({.size = {1.0f, 1.0f}});
        if (extra) extra(o);
        SceneObject* c = crack;
        o.behaviour<D>([setup, c](D& d) {
            if constexpr (std::is_same_v<D, DragObject>) d.Crack = c;
            if (setup) setup(d);
        });
        box = &o.object();
        t.start(b);
        t.step();
        return *box->get<D>();
    }
    void pointerTo(Vec2 world) { t.pointerAt(t.pixelOf(world)); }
    void pressAt(Vec2 world) {
        t.pointerPress(t.pixelOf(world));
        t.step();
    }
    void moveTo(Vec2 world) {
        pointerTo(world);
        t.step();
    }
    void release() {
        t.pointerRelease();
        t.step();
    }
    [[nodiscard]] Vec3 at() const { return box->transform().position(); }
};

TEST_F(DragTest, BothDragsRegisterTheirFieldsInOrder) {
    const Registered drag = registered(t.engine(), "DragObject");
    EXPECT_EQ(
        drag.fields,
        (std::vector<std::string>{
            "offestX", "offestY",    "isDragging", "isButton",   "V3",         "Timer",       "MouseUp",
            "MoveX",   "MoveY",      "Back",       "UpLimit",    "DownLimit",  "LeftLimit",   "RightLimit",
            "tran",    "tranLimitX", "tranLimitY", "MirrorMove", "TouchFalse", "TouchNumber", "FlaseNumber",
            "Crack",   "SlideY",     "SlideV2",    "isSlide",    "AlreadyTrun"}));
    EXPECT_EQ(drag.privates,
              (std::vector<std::string>{"offestX", "offestY", "V3", "Timer", "MouseUp", "tran", "tranLimitX",
                                        "tranLimitY", "TouchNumber", "SlideV2", "isSlide", "AlreadyTrun"}));
    EXPECT_TRUE(drag.methods.empty());
    const Registered always = registered(t.engine(), "DragObjectAlways");
    EXPECT_EQ(always.fields, (std::vector<std::string>{"offest", "isDragging"}));
    EXPECT_EQ(always.privates, (std::vector<std::string>{"offest"}));
}

// One drag per row: grab the box 0.25 right of and 0.25 above its centre, then move the pointer
// through the targets (world positions of the grab point minus that offset, so each target is
// where the box would go) and check where the box is after each.
struct AxisCase {
    const char* name;
    bool moveX;
    bool moveY;
    std::vector<Vec2> targets;
    std::vector<Vec2> expected;
};
void PrintTo(const AxisCase& c, std::ostream* os) { *os << c.name; }

struct DragAxes : DragTest, ::testing::WithParamInterface<AxisCase> {};

TEST_P(DragAxes, FollowsThePointerWithinItsLimits) {
    const AxisCase& c = GetParam();
    DragObject& d = build<DragObject>([&c](DragObject& o) {
        o.MoveX = c.moveX;
        o.MoveY = c.moveY;
        o.LeftLimit = -2.0f;
        o.RightLimit = 3.0f;
        o.DownLimit = -1.0f;
        o.UpLimit = 2.0f;
    });
    const Vec2 grab{0.25f, 0.25f};
    pressAt(Vec2{10.0f, 1.0f} + grab);
    ASSERT_TRUE(d.isDragging);
    for (std::size_t i = 0; i < c.targets.size(); ++i) {
        moveTo(c.targets[i] + grab);
        EXPECT_NEAR(at().x, c.expected[i].x, 1e-3f) << "target " << i;
        EXPECT_NEAR(at().y, c.expected[i].y, 1e-3f) << "target " << i;
        EXPECT_EQ(at().z, 2.0f);
    }
    release();
    EXPECT_FALSE(d.isDragging);
    moveTo(Vec2{9.0f, 0.0f});
    EXPECT_NEAR(at().x, c.expected.back().x, 1e-3f) << "a released box stays";
}

INSTANTIATE_TEST_SUITE_P(
    Axes, DragAxes,
    ::testing::Values(
        // From x 10 with limits -2 and 3: 8 to 13 inclusive; a jump past a limit is no move at all.
        AxisCase{"AlongXWithinInclusiveLimits",
                 true,
                 false,
                 {{12.5f, 4.0f}, {14.0f, 1.0f}, {13.0f, 1.0f}, {8.0f, 0.0f}, {7.9f, 1.0f}},
                 {{12.5f, 1.0f}, {12.5f, 1.0f}, {13.0f, 1.0f}, {8.0f, 1.0f}, {8.0f, 1.0f}}},
        AxisCase{"AlongYWithinInclusiveLimits",
                 false,
                 true,
                 {{14.0f, 2.5f}, {10.0f, 3.5f}, {10.0f, 3.0f}, {10.0f, -0.5f}, {10.0f, 0.0f}, {10.0f, -0.1f}},
                 {{10.0f, 2.5f}, {10.0f, 2.5f}, {10.0f, 3.0f}, {10.0f, 3.0f}, {10.0f, 0.0f}, {10.0f, 0.0f}}},
        AxisCase{"FreeDragIgnoresTheLimits",
                 true,
                 true,
                 {{15.0f, 4.0f}, {5.0f, -3.0f}},
                 {{15.0f, 4.0f}, {5.0f, -3.0f}}},
        AxisCase{"NoAxisNeverMoves", false, false, {{12.0f, 2.0f}}, {{10.0f, 1.0f}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DragTest, BackReturnsToTheLevelStartWithDepthZero) {
    DragObject& d = build<DragObject>([](DragObject& o) {
        o.MoveX = true;
        o.RightLimit = 5.0f;
        o.Back = true;
    });
    for (float x : {12.0f, 13.0f}) {
        pressAt({at().x, 1.0f});
        moveTo({x, 1.0f});
        EXPECT_FLOAT_EQ(at().x, x);
        release();
        EXPECT_FALSE(d.isDragging);
        EXPECT_EQ(at(), (Vec3{10.0f, 1.0f, 0.0f}));
    }
}

TEST_F(DragTest, PressOffTheColliderIsNoDragButAReleaseOffItEndsOne) {
    DragObject& d = build<DragObject>([](DragObject& o) {
        o.MoveY = true;
        o.UpLimit = 10.0f;
    });
    pressAt({12.0f, 1.0f});
    EXPECT_FALSE(d.isDragging);
    moveTo({12.0f, 3.0f});
    EXPECT_FLOAT_EQ(at().y, 1.0f);
    release();
    pressAt({10.0f, 1.0f});
    ASSERT_TRUE(d.isDragging);
    moveTo({14.0f, 4.0f});  // far off the box's old place
    EXPECT_FLOAT_EQ(at().y, 4.0f);
    release();
    EXPECT_FALSE(d.isDragging);
}

TEST_F(DragTest, CameraMovingDuringADragCarriesTheBoxAlong) {
    build<DragObject>([](DragObject& o) {
        o.MoveX = true;
        o.MoveY = true;
    });
    pressAt({10.0f, 1.0f});
    camera->transform().setPosition({12.0f, 1.0f, -10.0f});
    t.step();  // the same pixel now shows a point 2 right and 1 up
    EXPECT_NEAR(at().x, 12.0f, 1e-3f);
    EXPECT_NEAR(at().y, 2.0f, 1e-3f);
}

TEST_F(DragTest, WithoutACameraAPressEndsBeforeItGrabs) {
    DragObject& d = build<DragObject>([](DragObject& o) { o.MoveX = true; }, false);
    // Without a camera the engine maps one pixel to one unit around the screen centre.
    pressAt({10.0f, 1.0f});
    EXPECT_FALSE(d.isDragging);
    EXPECT_TRUE(t.log().contains("main camera"));
}

struct TouchCase {
    const char* name;
    int flaseNumber;
    int crackAt;  // press that shows the crack (0: never)
    int goneAt;
};
void PrintTo(const TouchCase& c, std::ostream* os) { *os << c.name; }

struct DragTouches : DragTest, ::testing::WithParamInterface<TouchCase> {};

TEST_P(DragTouches, CrackAtTheThirdPressGoneAtItsNumber) {
    const TouchCase& c = GetParam();
    DragObject& d = build<DragObject>([&c](DragObject& o) {
        o.TouchFalse = true;
        o.FlaseNumber = c.flaseNumber;
    });
    for (int press = 1; press <= c.goneAt; ++press) {
        pressAt({10.0f, 1.0f});
        EXPECT_EQ(crack->activeSelf(), c.crackAt != 0 && press >= c.crackAt) << "press " << press;
        EXPECT_EQ(box->activeSelf(), press < c.goneAt) << "press " << press;
        EXPECT_TRUE(d.isDragging) << "the rest of the press still runs";
        release();
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, DragTouches,
                         ::testing::Values(TouchCase{"FiveShowsTheCrackFirst", 5, 3, 5},
                                           TouchCase{"ThreeNeverShowsIt", 3, 0, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DragTest, ButtonStaysOnForAStillPressAndComesBackAfterADrag) {
    build<DragObject>(
        [](DragObject& o) {
            o.MoveX = true;
            o.RightLimit = 5.0f;
            o.isButton = true;
        },
        true, [](ObjectBuilder& o) { o.with<OverlayButton>(); });
    OverlayButton& button = *box->get<OverlayButton>();
    pressAt({10.0f, 1.0f});
    t.step(3);
    EXPECT_TRUE(button.enabled());
    release();
    t.step(10);
    EXPECT_TRUE(button.enabled());

    pressAt({10.0f, 1.0f});
    moveTo({11.0f, 1.0f});
    EXPECT_FALSE(button.enabled());
    release();
    int frames = 0;
    while (!button.enabled() && frames < 30) {
        t.step();
        ++frames;
    }
    // The countdown from 0.1 goes below zero on the 7th frame of 1/60 s; the next one re-enables.
    EXPECT_EQ(frames, 7);
}

TEST_F(DragTest, DragObjectAlwaysFollowsForGoodKeepingItsOffset) {
    DragObjectAlways& d = build<DragObjectAlways>();
    moveTo({14.0f, 1.0f});
    EXPECT_FALSE(d.isDragging) << "nothing before a press";
    EXPECT_FLOAT_EQ(at().x, 10.0f);
    pressAt({10.25f, 1.5f});
    ASSERT_TRUE(d.isDragging);
    release();
    for (const Vec2 p : {Vec2{13.0f, -1.0f}, Vec2{6.0f, 3.0f}}) {
        moveTo(p);
        EXPECT_NEAR(at().x, p.x - 0.25f, 1e-3f);
        EXPECT_NEAR(at().y, p.y - 0.5f, 1e-3f);
        EXPECT_EQ(at().z, 2.0f);
    }
}

// Each row swipes the pointer up from the press point during one hold, then lets go and swipes
// again in a second hold: only a rise of more than 1.2 turns the object, and only once.
struct SwipeCase {
    const char* name;
    float rise;
    bool turns;
};
void PrintTo(const SwipeCase& c, std::ostream* os) { *os << c.name; }

struct DragSwipe : DragTest, ::testing::WithParamInterface<SwipeCase> {};

TEST_P(DragSwipe, AnUpwardSwipeTurnsTheObjectOnceInItsLife) {
    const SwipeCase& c = GetParam();
    SceneObject* flag = nullptr;
    build<DragObject>([](DragObject& d) { d.SlideY = true; }, true,
                      [&flag](ObjectBuilder& o) {
                          ObjectBuilder f = o.child("Flag", {.position = {0.0f, 40.0f, 0.0f}});
                          f.behaviour<Trigger>();
                          flag = &f.object();
                          o.behaviour<TrunBack>([flag](TrunBack& tb) {
                              tb.TrunBackX = true;
                              tb.Trigger = flag;
                          });
                      });
    for (int hold = 0; hold < 2; ++hold) {
        pressAt({10.0f, 1.0f});
        moveTo({10.0f, 1.0f + c.rise});
        t.step(2);
        release();
        EXPECT_EQ(box->transform().localScale().x, c.turns ? -1.0f : 1.0f) << "hold " << hold;
    }
    EXPECT_EQ(at(), (Vec3{10.0f, 1.0f, 2.0f})) << "no axis: the swipe alone never moves it";
}

INSTANTIATE_TEST_SUITE_P(Rises, DragSwipe,
                         ::testing::Values(SwipeCase{"AboveTheHeightTurns", 1.3f, true},
                                           SwipeCase{"BelowItNothing", 1.1f, false},
                                           SwipeCase{"DownwardNothing", -2.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DragTest, MirrorCouplingPausesWhileHeldAndResumesOnRelease) {
    build<DragObject>(
        [](DragObject& d) {
            d.MoveX = true;
            d.MoveY = true;
            d.MirrorMove = true;
        },
        true, [](ObjectBuilder& o) { o.behaviour<MirrorMove>(); });
    // The box's mirror image across the line y = 0 is its twin.
    SceneObject& line = t.scene().create("Line");
    SceneObject& twin = t.scene().create("Twin");
    MirrorMove& m = *box->get<MirrorMove>();
    m.Mirror = &line;
    m.BeMoved = &twin;
    m.Move = box;
    t.step();
    ASSERT_EQ(twin.transform().position().y, -1.0f);
    pressAt({10.0f, 1.0f});
    EXPECT_FALSE(m.isMove);
    moveTo({12.0f, 3.0f});
    EXPECT_EQ(twin.transform().position().x, 10.0f) << "paused while held";
    EXPECT_EQ(twin.transform().position().y, -1.0f);
    release();
    EXPECT_TRUE(m.isMove);
    t.step();
    EXPECT_NEAR(twin.transform().position().x, 12.0f, 1e-3f);
    EXPECT_NEAR(twin.transform().position().y, -3.0f, 1e-3f);
}

TEST_F(DragTest, WithoutItsTrunBackASwipeEndsTheFrameAndTurnsLater) {
    DragObject& d = build<DragObject>([](DragObject& o) { o.SlideY = true; });
    pressAt({10.0f, 1.0f});
    moveTo({10.0f, 3.0f});
    EXPECT_TRUE(t.log().contains("TrunBack"));
    EXPECT_FALSE(fieldOf<bool>(t.engine(), d, "AlreadyTrun")) << "the latch comes after the write";
}

// The button's countdown runs whether or not the box is held, starts from 0.1 each time and lets
// the button back on only once it is below zero: with frames of 0.1 s it reaches exactly 0 on the
// release frame, still waits one frame there, and is on the frame after.
TEST_F(DragTest, ButtonComesBackOnlyOnceTheCountdownIsBelowZeroEvenWhileHeldAgain) {
    build<DragObject>(
        [](DragObject& o) {
            o.MoveX = true;
            o.RightLimit = 5.0f;
            o.isButton = true;
        },
        true, [](ObjectBuilder& o) { o.with<OverlayButton>(); });
    OverlayButton& button = *box->get<OverlayButton>();
    for (int round = 0; round < 2; ++round) {
        const float x = 10.0f + static_cast<float>(round);
        pressAt({x, 1.0f});
        moveTo({x + 1.0f, 1.0f});
        ASSERT_FALSE(button.enabled()) << "round " << round;
        t.pointerRelease();
        t.step(1, 0.1f);  // the release frame: 0.1 - 0.1 = 0
        t.pointerPress(t.pixelOf({x + 1.0f, 1.0f}));
        t.step(1, 0.1f);  // held again, not moved: 0 is not below zero, now -0.1
        EXPECT_FALSE(button.enabled()) << "round " << round;
        t.step(1, 0.1f);
        EXPECT_TRUE(button.enabled()) << "round " << round << ": back on while held";
        release();
        t.step(10);  // this release's own re-enable runs its course and sets the countdown back
        EXPECT_TRUE(button.enabled());
    }
}

// Each press measures the swipe from where that press began: a second hold that starts higher
// and rises less than 1.2 from there does not turn the object.
TEST_F(DragTest, EachHoldMeasuresItsSwipeFromItsOwnPress) {
    build<DragObject>(
        [](DragObject& d) {
            d.SlideY = true;
            d.MoveY = true;
            d.UpLimit = 10.0f;
        },
        true,
        [](ObjectBuilder& o) {
            ObjectBuilder f = o.child("Flag", {.position = {0.0f, 40.0f, 0.0f}});
            f.behaviour<Trigger>();
            SceneObject* flag = &f.object();
            o.behaviour<TrunBack>([flag](TrunBack& tb) {
                tb.TrunBackX = true;
                tb.Trigger = flag;
            });
        });
    pressAt({10.0f, 1.0f});
    moveTo({10.0f, 2.0f});
    release();
    pressAt({10.0f, 2.0f});
    moveTo({10.0f, 3.0f});
    t.step(2);
    release();
    EXPECT_EQ(box->transform().localScale().x, 1.0f) << "a rise of 1 from the second press";
    pressAt({10.0f, 3.0f});
    moveTo({10.0f, 4.5f});
    t.step(2);
    EXPECT_EQ(box->transform().localScale().x, -1.0f) << "a rise of 1.5 from the third press";
}

// A press whose MirrorMove is missing ends there: the box is not taken hold of.
TEST_F(DragTest, WithoutItsMirrorMoveAPressEndsBeforeItGrabs) {
    DragObject& d = build<DragObject>([](DragObject& o) {
        o.MoveX = true;
        o.MoveY = true;
        o.MirrorMove = true;
        o.TouchFalse = true;
        o.FlaseNumber = 9;
    });
    pressAt({10.0f, 1.0f});
    EXPECT_FALSE(d.isDragging);
    EXPECT_EQ(fieldOf<int>(t.engine(), d, "TouchNumber"), 1) << "the count before it stands";
    moveTo({12.0f, 3.0f});
    EXPECT_EQ(at(), (Vec3{10.0f, 1.0f, 2.0f}));
}

// A camera 4.8 high each side of y 0 maps the screen rows at 1/2, 3/8, 1/4 and 1/8 of its height to
// world y 0, 1.2, 2.4 and 3.6 exactly, so a bound or a swipe can be met to the last bit.
struct ExactRows {
    Vec2 screen;
    [[nodiscard]] Vec2 row(float eighths) const { return {screen.x * 0.5f, screen.y * eighths / 8.0f}; }
};

TEST_F(DragTest, TheLowerBoundIsReachedExactlyAndARiseOfExactly1Point2IsNoSwipe) {
    DragObject& d = build<DragObject>(
        [](DragObject& o) {
            o.MoveY = true;
            o.DownLimit = -1.2f;
            o.UpLimit = 5.0f;
            o.SlideY = true;
        },
        true,
        [](ObjectBuilder& o) {
            ObjectBuilder f = o.child("Flag", {.position = {0.0f, 40.0f, 0.0f}});
            f.behaviour<Trigger>();
            SceneObject* flag = &f.object();
            o.behaviour<TrunBack>([flag](TrunBack& tb) {
                tb.TrunBackX = true;
                tb.Trigger = flag;
            });
        });
    camera->get<Camera>()->desc.halfHeight = 4.8f;
    const ExactRows rows{t.engine().screenSize()};
    t.pointerPress(rows.row(3.0f));  // world y 1.2, on the box at y 1
    t.step();
    ASSERT_TRUE(d.isDragging);
    t.pointerAt(rows.row(4.0f));  // world y 0: the box at 1 - 1.2, its lower bound to the bit
    t.step();
    EXPECT_EQ(at().y, 1.0f + -1.2f);
    t.pointerAt(rows.row(2.0f));  // world y 2.4: a rise of exactly 1.2 from the press
    t.step(2);
    EXPECT_EQ(box->transform().localScale().x, 1.0f) << "exactly 1.2 is no swipe";
    t.pointerAt(rows.row(1.0f));  // world y 3.6
    t.step(2);
    EXPECT_EQ(box->transform().localScale().x, -1.0f) << "past 1.2 it turns";
}

// Two fingers: one holds the box, the other goes down elsewhere (the joystick's place) and moves.
// The box follows the finger that pressed it, whichever of the two is the primary pointer.
struct FingerCase {
    const char* name;
    bool holderFirst;  // the holding finger went down first (and is the primary pointer)
};
void PrintTo(const FingerCase& c, std::ostream* os) { *os << c.name; }

struct DragFingers : DragTest, ::testing::WithParamInterface<FingerCase> {};

TEST_P(DragFingers, TheBoxFollowsOnlyTheFingerThatPressedIt) {
    const FingerCase& c = GetParam();
    build<DragObject>([](DragObject& d) {
        d.MoveX = true;
        d.MoveY = true;
    });
    const int holder = c.holderFirst ? 0 : 1;
    const int other = 1 - holder;
    const Vec2 stick = t.pixelOf({4.0f, -3.0f});
    if (c.holderFirst) {
        t.fingerDown(holder, t.pixelOf({10.0f, 1.0f}));
        t.step();
        t.fingerDown(other, stick);
    } else {
        t.fingerDown(other, stick);
        t.step();
        t.fingerDown(holder, t.pixelOf({10.0f, 1.0f}));
    }
    t.step();
    ASSERT_TRUE(box->get<DragObject>()->isDragging);
    t.fingerMove(other, t.pixelOf({6.0f, -3.0f}));
    t.step();
    EXPECT_EQ(at(), (Vec3{10.0f, 1.0f, 2.0f})) << "the joystick finger moved";
    t.fingerMove(holder, t.pixelOf({13.0f, 2.0f}));
    t.step();
    EXPECT_NEAR(at().x, 13.0f, 1e-3f);
    EXPECT_NEAR(at().y, 2.0f, 1e-3f);
    t.fingerUp(other);
    t.step();
    EXPECT_TRUE(box->get<DragObject>()->isDragging) << "the other finger's lift is not this release";
    t.fingerUp(holder);
    t.step();
    EXPECT_FALSE(box->get<DragObject>()->isDragging);
}

INSTANTIATE_TEST_SUITE_P(Fingers, DragFingers,
                         ::testing::Values(FingerCase{"HolderIsPrimary", true},
                                           FingerCase{"HolderIsSecond", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
