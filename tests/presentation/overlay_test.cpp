/*
 * Checks overlay buttons, the choice of which element receives a pointer press, and the placement
 * of overlay rectangles on screens of different sizes. The button tests mostly use Menu, whose
 * button calls a Probe by type and method name, so the Probe's list of calls shows what fired. The
 * routing tests count presses on Probes attached to the elements themselves. The placement tests
 * read either a computed box or the object's transform, which holds the element's centre in screen
 * pixels once the scene has been stepped.
 */
#include <gtest/gtest.h>

#include "platform/overlay.h"
#include "platform/physics.h"
#include "presentation/probe.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

constexpr Vec2 kCentre{640.0f, 360.0f};  // the middle of the default 1280 x 720 screen

// A menu: a controller object with the Probe, and a 200 x 80 button in the screen's middle bound
// to Probe.Clicked on it.
struct Menu {
    // Members are initialised in declaration order and the builder comes from the engine, so the
    // engine must stay declared before it.
    PresentationEngine t;
    SceneBuilder b = t.builder();
    Probe* controller = nullptr;
    SceneObject* buttonObject = nullptr;
    OverlayButton* button = nullptr;

    explicit Menu(OverlayButton::Desc desc = {}, std::string method = "Clicked", std::string arg = {}) {
        auto gc = b.object("GameControler", {.tag = "GameControler"});
        gc.behaviour<Probe>();
        controller = gc->get<Probe>();
        // The argument is copied, not moved, because the emptiness test that follows reads it
        // again; after a move it could look empty and the binding would lose its argument. An
        // empty string means a binding without an argument. The binding also has to be added
        // before the description is moved into the button.
        desc.onClick.push_back({.target = &gc.object(),
                                .behaviour = "Probe",
                                .method = std::move(method),
                                .arg = arg,
                                .hasArg = !arg.empty()});
        auto btn = b.object("StartButton");
        btn.with<OverlayRect>({.anchor = {0.5f, 0.5f}, .size = {200.0f, 80.0f}})
            .with<OverlayButton>(std::move(desc));
        buttonObject = &btn.object();
        button = btn->get<OverlayButton>();
    }
    // Starting is separate from construction so that a test can still add objects to the builder
    // first, as the routing test does with its crate.
    void start() {
        t.start(b);
        t.step();
    }
};

TEST(OverlayButton, AClickCallsTheBoundMethod) {
    Menu m;
    m.start();
    m.t.clickAt(kCentre);
    EXPECT_EQ(m.controller->calls, (std::vector<std::string>{"Clicked"}));
}

TEST(OverlayButton, TheBindingPassesItsArgument) {
    // The binding carries its argument as text, while Page takes an int, so "3" has to be
    // converted on the way to give "Page 3".
    Menu m({}, "Page", "3");
    m.start();
    m.t.clickAt(kCentre);
    EXPECT_EQ(m.controller->calls, (std::vector<std::string>{"Page 3"}));
}

TEST(OverlayButton, NothingWhenUnpressableDisabledOrInactive) {
    struct Case {
        const char* what;
        void (*spoil)(Menu&);
    };
    const Case cases[] = {
        {"unpressable", [](Menu& m) { m.button->setInteractable(false); }},
        {"disabled", [](Menu& m) { m.button->setEnabled(false); }},
        {"inactive", [](Menu& m) { m.buttonObject->deactivate(); }},
    };
    // A new menu for each case means that one way of blocking the button cannot hide a failure in
    // another.
    for (const Case& c : cases) {
        Menu m;
        m.start();
        // The button is spoiled after the scene has started, so the state must be checked at click
        // time, not just when the scene loads.
        c.spoil(m);
        m.t.clickAt(kCentre);
        m.button->click();  // the direct call (headless "click") refuses too
        EXPECT_TRUE(m.controller->calls.empty()) << c.what;
    }
}

TEST(OverlayButton, ReleasingOutsideTheButtonCancelsTheClick) {
    Menu m;
    m.start();
    m.t.pointerPress(kCentre);
    m.t.step();
    EXPECT_TRUE(m.button->pressed());
    // The move and the release share a frame, so the position at release decides, even though no
    // step saw the pointer outside while it was still down.
    m.t.pointerAt({10.0f, 10.0f});
    m.t.pointerRelease();
    m.t.step();
    EXPECT_FALSE(m.button->pressed());
    EXPECT_TRUE(m.controller->calls.empty());
}

TEST(OverlayButton, AnOnPressButtonFiresAtPointerDown) {
    Menu m({.onPress = true});
    m.start();
    m.t.pointerPress(kCentre);
    m.t.step();
    EXPECT_EQ(m.controller->calls, (std::vector<std::string>{"Clicked"}));
    m.t.pointerRelease();
    m.t.step();
    // The release must not fire the binding a second time.
    EXPECT_EQ(m.controller->calls.size(), 1u);
}

TEST(OverlayButton, ABindingToAMissingBehaviourIsNotedOnce) {
    PresentationEngine t;
    SceneBuilder b = t.builder();
    // The target exists but has no Probe, so the lookup by behaviour name fails when the button is
    // clicked.
    SceneObject& target = b.object("Nobody");
    // No anchor is given; the default is the screen's middle, which is why the clicks at kCentre
    // hit.
    b.object("Button")
        .with<OverlayRect>({.size = {200.0f, 80.0f}})
        .with<OverlayButton>({.onClick = {{.target = &target, .behaviour = "Probe", .method = "Clicked"}}});
    t.start(b);
    t.clickAt(kCentre);
    t.clickAt(kCentre);
    int lines = 0;
    for (const auto& l : t.log().lines()) lines += l.find("Probe.Clicked") != std::string::npos ? 1 : 0;
    // Two clicks must leave exactly one line. A count of 0 would mean that the problem went
    // unreported, and 2 that it is repeated for each click.
    EXPECT_EQ(lines, 1);
}

TEST(OverlayRouting, TheOverlayGetsThePointerBeforeTheWorld) {
    Menu m;
    // A world object right under the button (no camera: one unit per pixel, origin mid-screen).
    auto crate = m.b.object("Crate");
    // The crate reaches 25 pixels from the centre each way and the button 100 by 40, so the button
    // covers it entirely.
    crate.with<Collider>({.size = {50.0f, 50.0f}}).behaviour<Probe>();
    Probe* world = crate->get<Probe>();
    m.start();

    m.t.clickAt(kCentre);
    EXPECT_EQ(m.controller->calls, (std::vector<std::string>{"Clicked"}));
    EXPECT_EQ(world->presses, 0);

    // With the button out of the way the same click falls through to the world, which proves that
    // the crate was reachable all along.
    m.buttonObject->deactivate();
    m.t.clickAt(kCentre);
    EXPECT_EQ(world->presses, 1);
    EXPECT_EQ(world->releases, 1);
}

TEST(OverlayRouting, TheTopmostElementTakesThePress) {
    PresentationEngine t;
    SceneBuilder b = t.builder();
    auto low = b.object("Low");
    low.with<OverlayRect>({.size = {300.0f, 300.0f}, .order = 5}).behaviour<Probe>();
    auto high = b.object("High");
    high.with<OverlayRect>({.size = {100.0f, 100.0f}, .order = 2}).behaviour<Probe>();
    auto later = b.object("Later");
    later.with<OverlayRect>({.size = {100.0f, 100.0f}, .order = 5}).behaviour<Probe>();
    auto glass = b.object("Glass");
    // It has the highest order and covers the whole screen, so it would take both clicks if order
    // alone decided.
    glass.with<OverlayRect>({.size = {1280.0f, 720.0f}, .order = 9, .blocksPointer = false})
        .behaviour<Probe>();
    t.start(b);
    t.step();

    t.clickAt(kCentre);  // Low and Later share order 5: the later one in load order is on top
    EXPECT_EQ(later->get<Probe>()->presses, 1);
    EXPECT_EQ(low->get<Probe>()->presses, 0);
    EXPECT_EQ(high->get<Probe>()->presses, 0);
    EXPECT_EQ(glass->get<Probe>()->presses, 0);  // lets the pointer through

    // 120 pixels is past the 50 pixel half width of Later and High but within the 150 of Low.
    t.clickAt(kCentre + Vec2{120.0f, 0.0f});  // outside Later and High, inside Low
    EXPECT_EQ(low->get<Probe>()->presses, 1);
}

TEST(OverlayRect, AnchorsHoldToTheScreenEdgesAcrossSizes) {
    const Vec2 reference{1280.0f, 720.0f};
    struct Case {
        const char* what;
        Vec2 screen;
        OverlayRect::Desc desc;
        Vec2 min, max;
    };
    // The scale is the smaller of the width and height ratios to the reference, and it applies to
    // offset and size but not to the anchor point. On 1920 x 720 it is min(1.5, 1) = 1, so the
    // bottom-right box is centred at 1920 - 60 = 1860 and spans 1810 to 1910. On 640 x 360 it is
    // 0.5, so the centre x is 640 - 30 = 610 and the half width 25.
    const Case cases[] = {
        {"top-left corner",
         reference,
         {.anchor = {0, 0}, .offset = {60, 30}, .size = {100, 40}},
         {10, 10},
         {110, 50}},
        {"doubled screen scales uniformly",
         {2560, 1440},
         {.anchor = {0, 0}, .offset = {60, 30}, .size = {100, 40}},
         {20, 20},
         {220, 100}},
        {"bottom-right on a wider screen",
         {1920, 720},
         {.anchor = {1, 1}, .offset = {-60, -30}, .size = {100, 40}},
         {1810, 670},
         {1910, 710}},
        {"centre on a taller screen keeps its size",
         {1280, 1440},
         {.size = {200, 80}},
         {540, 680},
         {740, 760}},
        {"half-size window halves everything",
         {640, 360},
         {.anchor = {1, 0}, .offset = {-60, 30}, .size = {100, 40}},
         {585, 5},
         {635, 25}},
    };
    for (const Case& c : cases) {
        PresentationEngine t;
        SceneBuilder b = t.builder();
        OverlayRect& r = b.object("E").with<OverlayRect>(c.desc).get<OverlayRect>();
        // The scene is never started here: the box depends on the description and the two sizes
        // passed in.
        const OverlayRect::Box box = r.box(c.screen, reference);
        EXPECT_EQ(box.min, c.min) << c.what;
        EXPECT_EQ(box.max, c.max) << c.what;
    }
}

TEST(OverlayRect, TheTransformHoldsTheCentreAndAMoveSurvivesAResize) {
    PresentationEngine t;
    SceneBuilder b = t.builder();
    SceneObject& e =
        b.object("Slider").with<OverlayRect>({.anchor = {0, 0}, .offset = {100, 100}, .size = {40, 40}});
    t.start(b);
    t.step();
    EXPECT_EQ(e.transform().position().xy(), (Vec2{100, 100}));

    e.transform().setPosition({130, 100, 0});  // dragged 30 pixels right
    // The step lets the element take up the moved transform; its centre is now x 130, so the box
    // starts at 130 - 20 = 110.
    t.step();
    OverlayRect::Box box = e.get<OverlayRect>()->box(t->screenSize(), t->settings().referenceResolution);
    EXPECT_EQ(box.min, (Vec2{110, 80}));

    t->setScreenSize({2560, 1440});
    t.step();
    EXPECT_EQ(e.transform().position().xy(), (Vec2{260, 200}));  // anchored 200,200 plus the move, doubled
    box = e.get<OverlayRect>()->box(t->screenSize(), t->settings().referenceResolution);
    // The half size doubles to 40 as well, giving 260 - 40 = 220 and 200 - 40 = 160.
    EXPECT_EQ(box.min, (Vec2{220, 160}));
}

TEST(OverlayRect, ANestedElementKeepsItsOwnAnchorsAcrossAResize) {
    PresentationEngine t;
    SceneBuilder b = t.builder();
    auto panel = b.object("Panel");
    panel.with<OverlayRect>({.anchor = {0.5f, 0.5f}, .size = {400, 300}});
    // The anchor refers to the screen, not to the parent: x is 1280 - 20 = 1260, whereas the
    // panel's own right edge is at 640 + 200 = 840.
    SceneObject& close =
        panel.child("Close").with<OverlayRect>({.anchor = {1, 0}, .offset = {-20, 20}, .size = {20, 20}});
    t.start(b);
    t.step();
    EXPECT_EQ(close.transform().position().xy(), (Vec2{1260, 20}));

    t->setScreenSize({2560, 1440});
    t.step();
    EXPECT_EQ(panel->transform().position().xy(), (Vec2{1280, 720}));
    EXPECT_EQ(close.transform().position().xy(), (Vec2{2520, 40}));  // not dragged along by its parent
}

TEST(OverlayRect, AHiddenElementIsPlacedBeforeItsBehavioursAreCreated) {
    PresentationEngine t;
    SceneBuilder b = t.builder();
    // The object is inactive throughout, yet its transform must hold the anchored centre: 1280 -
    // 50 = 1230 and 720 - 50 = 670.
    SceneObject& e =
        b.object("Panel", {.active = false}).with<OverlayRect>({.anchor = {1, 1}, .offset = {-50, -50}});
    t.start(b);
    t.step();
    EXPECT_EQ(e.transform().position().xy(), (Vec2{1230, 670}));
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
