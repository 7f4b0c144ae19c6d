// The demo's menus without a pointer: the arrows move the focus over the buttons and Enter
// presses; in play the arrows stay the player's until the game-over menu is up.
#include <gtest/gtest.h>

#include "app/headless.h"
#include "platform/overlay.h"
#include "platform/scene.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

HeadlessOptions demo(const std::string& scene, int frames, const std::string& script) {
    HeadlessOptions o;
    o.campaignDir = TRAP_SOURCE_DIR "/levels";
    o.scene = scene;
    o.frames = frames;
    o.inputText = script;
    return o;
}

std::string focusedId(Engine& e) {
    const OverlayButton* b = e.focusedButton();
    return b == nullptr ? "" : b->object().id();
}

TEST(FocusNavigation, TheStartMenuIsPlayedWithTheArrowsAndEnter) {
    std::vector<std::string> focus;
    HeadlessOptions o = demo("MeanMune", 14, R"({"events": [
        {"frame": 2, "tap": "Down"}, {"frame": 4, "tap": "Down"}, {"frame": 6, "tap": "Down"},
        {"frame": 8, "tap": "Up"}, {"frame": 10, "tap": "Enter"}]})");
    o.afterFrame = [&focus](Engine& e, int frame) {
        if (frame % 2 == 1) focus.push_back(focusedId(e));
    };
    HeadlessResult r = runHeadless(o);
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(focus, (std::vector<std::string>{"", "start_button", "achievements_button", "exit_button",
                                               "achievements_button", "", ""}));
    EXPECT_EQ(r.scenesVisited, (std::vector<std::string>{"MeanMune", "Achievements"}));
}

TEST(FocusNavigation, InPlayTheArrowsRunThePlayerAndTheGameOverMenuTakesThemAfterADeath) {
    // Run into the first pit of level 1 with the arrow key; once the menu is up, Enter shows the
    // focus on the restart button and a second Enter restarts.
    std::vector<std::string> focus;
    HeadlessOptions o = demo("Level1", 360, R"({"events": [
        {"frame": 0, "down": "Right"}, {"frame": 10, "tap": "Enter"}, {"frame": 30, "tap": "Down"},
        {"frame": 45, "tap": "Space"},
        {"frame": 320, "tap": "Enter"}, {"frame": 330, "tap": "Enter"}]})");
    o.afterFrame = [&focus](Engine& e, int) { focus.push_back(focusedId(e)); };
    HeadlessResult r = runHeadless(o);
    ASSERT_EQ(r.exitCode, 0);
    ASSERT_EQ(focus.size(), 360u);
    // The player falls into the pit at about frame 190; the menu comes a second after the death.
    for (int k = 0; k < 320; ++k) ASSERT_EQ(focus[k], "") << "frame " << k;
    EXPECT_EQ(focus[325], "game_controller/restart_button");
    EXPECT_EQ(r.scenesVisited, (std::vector<std::string>{"Level1", "Level1"}));
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
