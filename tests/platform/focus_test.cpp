// Focus navigation: the arrows (or the d-pad) move a focus over the pressable overlay buttons and
// Enter (or the pad's south button) presses the focused one.
#include <gtest/gtest.h>

#include <map>

#include "platform/engine.h"
#include "platform/overlay.h"
#include "support/engine_fixture.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// Counts calls of its public method.
class Pressed : public Behaviour {
public:
    int presses = 0;
    void Press() { ++presses; }
    static void describe(TypeBuilder<Pressed>& t) { t.method("Press", &Pressed::Press); }
};

// A menu of buttons in two rows on the 1280 x 720 screen:
//   a (440, 260)   b (640, 260)   c (840, 260)
//   d (440, 460)                  e (840, 460)
// plus "locked" (unpressable, at 640, 460) and "away" (off screen).
struct Menu : ::testing::Test {
    TestEngine t;
    // Lets a test reach a button by its name and focus() turn a button pointer back into a name.
    std::map<std::string, OverlayButton*> buttons;
    // The buttons share this one counter, so it tells how many presses arrived but not which
    // button sent them.
    Pressed* target = nullptr;

    void SetUp() override {
        t->registry().add<Pressed>("Pressed");
        SceneBuilder b = t.builder();
        SceneObject& receiver = b.object("Receiver").behaviour<Pressed>();
        target = receiver.get<Pressed>();
        // Overlay offsets count from the screen centre, so the centre of a 1280 x 720 screen is
        // taken off: "a" at (440, 260) gets the offset (-200, -100).
        auto add = [&](const std::string& name, Vec2 centre, bool interactable = true) {
            SceneObject& o = b.object(name)
                                 .with<OverlayRect>({.offset = centre - Vec2{640, 360}, .size = {150, 80}})
                                 .with<OverlayButton>({.interactable = interactable,
                                                       .onClick = {{&receiver, "Pressed", "Press"}}});
            buttons[name] = o.get<OverlayButton>();
        };
        // Loaded first on purpose: load order alone would pick it, so a first focus on "a" proves
        // that the off-screen button was skipped.
        add("away", {640, 2000});
        add("a", {440, 260});
        add("b", {640, 260});
        add("c", {840, 260});
        add("d", {440, 460});
        add("locked", {640, 460}, false);
        add("e", {840, 460});
        t.start(b);
        t.step();
    }
    // Compares pointers, and returns "?" for a focused button that SetUp did not make, so such a
    // focus can't pass for "none".
    [[nodiscard]] std::string focus() {
        for (const auto& [name, button] : buttons)
            if (t->focusedButton() == button) return name;
        return t->focusedButton() == nullptr ? "none" : "?";
    }
    std::string after(Key k) {
        t.tap(k);
        t.step();
        return focus();
    }
};

TEST_F(Menu, TheFirstKeyShowsTheFocusOnTheFirstButtonOnScreenAndTheArrowsMoveIt) {
    EXPECT_EQ(focus(), "none");
    EXPECT_EQ(after(Key::Down), "a") << "load order, skipping the button off screen";
    struct Move {
        Key key;
        const char* to;
    };
    const Move moves[] = {{Key::Right, "b"}, {Key::Right, "c"}, {Key::Right, "c"},  // the edge: it stays
                          {Key::Down, "e"},  {Key::Left, "d"},                      // past the locked one
                          {Key::Up, "a"},    {Key::Left, "a"}};
    // Each move starts where the one before it ended, so the rows of the table can't be reordered
    // on their own.
    for (const Move& m : moves) EXPECT_EQ(after(m.key), m.to);
    EXPECT_EQ(target->presses, 0);
}

TEST_F(Menu, EnterOrThePadsSouthButtonPressesTheFocusedButtonOnly) {
    EXPECT_EQ(after(Key::Enter), "a") << "with no focus shown, Enter only shows it";
    EXPECT_EQ(target->presses, 0);
    t.tap(Key::Enter);
    t.step();
    EXPECT_EQ(target->presses, 1);
    // The pad button goes down for one frame and up for the next; a total of 2 shows that the
    // release adds no press of its own.
    t->input().setPadButton(PadButton::South, true);
    t.step();
    t->input().setPadButton(PadButton::South, false);
    t.step();
    EXPECT_EQ(target->presses, 2);
    t.tap(Key::Space);
    t.step();
    EXPECT_EQ(target->presses, 2) << "Space is the player's jump, not a menu key";
}

TEST_F(Menu, ThePadsDpadMovesTheFocusLikeTheArrows) {
    t->input().setPadButton(PadButton::DpadRight, true);
    t.step();
    EXPECT_EQ(focus(), "a");
    // The release gets a frame of its own, so the second push counts as a new press and moves the
    // focus from "a" to "b".
    t->input().setPadButton(PadButton::DpadRight, false);
    t.step();
    t->input().setPadButton(PadButton::DpadRight, true);
    t.step();
    EXPECT_EQ(focus(), "b");
}

TEST_F(Menu, APointerOrTheButtonGoingAwayHidesTheFocus) {
    after(Key::Down);
    ASSERT_EQ(after(Key::Right), "b");
    // The point (20, 20) lies on no button, so it is the pointer press itself that hides the
    // focus. The next key then shows "a", not the earlier "b".
    t.clickAt({20, 20});
    EXPECT_EQ(focus(), "none");
    ASSERT_EQ(after(Key::Down), "a");
    buttons["a"]->object().deactivate();
    t.step();
    EXPECT_EQ(focus(), "none");
}

TEST_F(Menu, AClosedGateHidesTheFocusAndLeavesTheKeysAlone) {
    bool open = true;
    // The gate reads the local flag by reference, so flipping it changes the gate's answer without
    // setting a new gate.
    t->setFocusGate([&open](const Engine&) { return open; });
    ASSERT_EQ(after(Key::Down), "a");
    open = false;
    EXPECT_EQ(after(Key::Right), "none");
    t.tap(Key::Enter);
    t.step();
    EXPECT_EQ(target->presses, 0);
    open = true;
    EXPECT_EQ(after(Key::Right), "a") << "shown afresh where it starts";
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
