// A gamepad plays the player through the same keys and axis as the keyboard: the stick and d-pad
// steer, south jumps, west attacks, north is the restart key. The pad is fed at the input layer,
// as the window feeds it from the controller.
#include <gtest/gtest.h>

#include "player/player.h"
#include "player/player_scene.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// Equal to the fixed step set by playerPhysics(), so each frame holds one physics step and 10
// steps are 0.2 s.
constexpr float kDt = 0.02f;

TEST(Gamepad, TheStickGivesTheRawAxisPastTheDeadZone) {
    struct Case {
        const char* what;
        Vec2 stick;
        float horizontal;
        float vertical;
    };
    // The stick is turned into a key-like axis of -1, 0 or 1, not a proportional one. A value
    // equal to the dead zone still gives 0, and half left gives a full -1. The fixed samples need
    // kPadDeadZone to be at least 0.3 and below 0.5.
    const Case cases[] = {
        {"centred", {0.0f, 0.0f}, 0.0f, 0.0f},
        {"a drift inside the dead zone", {0.3f, -0.2f}, 0.0f, 0.0f},
        {"exactly at the dead zone", {Input::kPadDeadZone, 0.0f}, 0.0f, 0.0f},
        {"just past it", {Input::kPadDeadZone + 0.01f, 0.0f}, 1.0f, 0.0f},
        {"half left", {-0.5f, 0.0f}, -1.0f, 0.0f},
        {"full right and up (pads report y down)", {1.0f, -1.0f}, 1.0f, 1.0f},
        {"down", {0.0f, 0.9f}, 0.0f, -1.0f},
    };
    for (const Case& c : cases) {
        Input in;
        in.setPadStick(c.stick);
        in.latch();
        EXPECT_EQ(in.axisRaw("Horizontal"), c.horizontal) << c.what;
        EXPECT_EQ(in.axisRaw("Vertical"), c.vertical) << c.what;
    }
}

TEST(Gamepad, EachButtonIsTheKeyItStandsFor) {
    struct Case {
        PadButton button;
        Key key;
    };
    const Case cases[] = {{PadButton::South, Key::Space}, {PadButton::West, Key::J},
                          {PadButton::North, Key::R},     {PadButton::Start, Key::Escape},
                          {PadButton::DpadUp, Key::Up},   {PadButton::DpadDown, Key::Down}};
    for (const Case& c : cases) {
        Input in;
        in.setPadButton(c.button, true);
        // The press is the first change before a latch, so the key reads as newly down and as held
        // at once.
        in.latch();
        EXPECT_TRUE(in.keyDown(c.key)) << static_cast<int>(c.button);
        EXPECT_TRUE(in.key(c.key)) << static_cast<int>(c.button);
        in.setPadButton(c.button, false);
        in.latch();
        EXPECT_FALSE(in.key(c.key)) << static_cast<int>(c.button);
    }
    Input east;
    east.setPadButton(PadButton::East, true);
    east.latch();
    // Walks the enum by number, so a key added before Count is covered too.
    for (int k = 0; k < static_cast<int>(Key::Count); ++k)
        EXPECT_FALSE(east.key(static_cast<Key>(k))) << "east stands for no key; key " << k;
}

TEST(Gamepad, TheDpadIsTheArrowKeysAndBothSidesCancelAsOnTheKeyboard) {
    Input in;
    in.setPadButton(PadButton::DpadLeft, true);
    in.latch();
    EXPECT_EQ(in.axisRaw("Horizontal"), -1.0f);
    EXPECT_TRUE(in.keyDown(Key::Left));
    // Left and D are different keys, so neither releases the other; the axis adds them, -1 + 1 =
    // 0.
    in.setKey(Key::D, true);
    in.latch();
    EXPECT_EQ(in.axisRaw("Horizontal"), 0.0f) << "d-pad left and keyboard D together";
}

TEST(Gamepad, AKeyHeldOnThePadAndTheKeyboardGoesDownOnceAndUpWhenBothLetGo) {
    Input in;
    in.setKey(Key::Space, true);
    in.latch();
    // Space was already held at the previous latch, so the pad adds no second key press, while the
    // button itself still counts as newly down.
    in.setPadButton(PadButton::South, true);
    in.latch();
    EXPECT_FALSE(in.keyDown(Key::Space));
    EXPECT_TRUE(in.padButtonDown(PadButton::South));
    in.setKey(Key::Space, false);
    in.latch();
    EXPECT_TRUE(in.key(Key::Space));
    in.clearPad();  // unplugged
    in.latch();
    EXPECT_FALSE(in.key(Key::Space));
    EXPECT_FALSE(in.padButton(PadButton::South));
}

struct PadPlayer : ::testing::Test {
    TestEngine t{playerPhysics()};
    PlayerScene s;
    void SetUp() override {
        SceneBuilder b = t.builder();
        s = buildPlayerScene(b);
        t.start(b);
        // Gives the ground check frames to find the floor, without which the jump would be
        // refused.
        t.step(3, kDt);
    }
    void pad(PadButton button, bool down) { t->input().setPadButton(button, down); }
};

TEST_F(PadPlayer, TheStickRunsThePlayerAndSouthJumpsWestAttacks) {
    t->input().setPadStick({0.2f, 0.0f});
    t.step(5, kDt);
    EXPECT_EQ(s.body().velocity().x, 0.0f) << "inside the dead zone";
    // Past the dead zone -0.8 becomes -1, so the speed is the full -5 and not -4.
    t->input().setPadStick({-0.8f, 0.1f});
    t.step(5, kDt);
    EXPECT_FLOAT_EQ(s.body().velocity().x, -5.0f);
    EXPECT_LT(s.player->transform().localScale().x, 0.0f) << "faces left";

    pad(PadButton::South, true);
    t.step(1, kDt);
    pad(PadButton::South, false);
    // The jump starts at 10 and loses 0.6 a frame, so ten more frames lift the centre by about 1.3
    // from 0.5.
    t.step(10, kDt);
    EXPECT_GT(s.player->transform().position().y, 1.0f);
    EXPECT_EQ(t.playedOn(*s.player), (std::vector<std::string>{"jump"}));

    pad(PadButton::West, true);
    t.step(1, kDt);
    EXPECT_EQ(t.playedOn(*s.player), (std::vector<std::string>{"jump", "attack"}));
    // West has not been released, so J still reads as held a frame after nothing more than the
    // press.
    EXPECT_TRUE(t->input().key(Key::J));
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
