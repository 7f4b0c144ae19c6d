// The window's pieces that need no display: the size it opens at, the settings it keeps between
// runs beside the store, and the pause menu.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/window_config.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

namespace fs = std::filesystem;

// Checks the window code without opening a window, by calling it directly and comparing plain
// values. The size and menu tests are pure computation, while the settings tests that touch the
// disk use a temporary directory which the fixture empties before and after each of them. Such a
// test writes text or saves a config, loads it again, and then judges the returned config, the
// list of problems and the files left behind.
TEST(WindowSize, TheLargestWindowOfTheCampaignsAspectInNineTenthsOfTheDesktop) {
    struct Case {
        WindowSize desktop;
        WindowSize opens;
    };
    const WindowSize reference{1280, 720};
    // Worked example: nine tenths of 1366 is 1229, and 1229 x 720 / 1280 is 691.3, which is opened
    // as 691. For the portrait desktop 691 gives 388.7 and 388 is expected, so the fraction is
    // dropped, not rounded.
    const Case cases[] = {
        {{1366, 768}, {1229, 691}},  // not 640 x 360
        {{1920, 1080}, {1728, 972}},  {{2560, 1440}, {2304, 1296}},
        {{1280, 1024}, {1152, 648}},   // 5:4: the width decides
        {{3440, 1440}, {2304, 1296}},  // ultra-wide: the height decides
        {{768, 1366}, {691, 388}},     // portrait
        {{320, 240}, {320, 180}},      // at least 320 wide
        {{0, 0}, {1280, 720}},         // no desktop size known
    };
    for (const Case& c : cases)
        EXPECT_EQ(fitWindow(c.desktop, reference), c.opens) << c.desktop.width << "x" << c.desktop.height;
}

struct ConfigFile : ::testing::Test {
    // The process id keeps test processes that run at the same time out of each other's directory.
    fs::path dir = fs::temp_directory_path() / ("trapworks-window-config-" + std::to_string(::getpid()));
    std::string path = (dir / "window.json").string();
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before a load reads it.
    void write(const std::string& text) const { std::ofstream(path) << text; }
    static std::string slurp(const fs::path& p) {
        std::ifstream in(p);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TEST_F(ConfigFile, LivesBesideTheStore) {
    EXPECT_EQ(windowConfigPath("/home/p/.local/share/trapworks/store.json"),
              "/home/p/.local/share/trapworks/window.json");
    EXPECT_EQ(windowConfigPath("store.json"), "window.json");
}

TEST_F(ConfigFile, WhatIsSavedIsReadBackAndAMissingFileGivesTheDefaults) {
    std::vector<LoadProblem> problems;
    WindowConfig none = loadWindowConfig(path, problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(none.width, 0);
    EXPECT_FALSE(none.fullscreen);

    // An ASSERT, since without a saved file the load below would quietly return the defaults.
    ASSERT_EQ(saveWindowConfig(path, {.width = 1600, .height = 900, .fullscreen = true, .muted = true}), "");
    WindowConfig back = loadWindowConfig(path, problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(back.width, 1600);
    EXPECT_EQ(back.height, 900);
    EXPECT_TRUE(back.fullscreen);
    EXPECT_TRUE(back.muted);
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST_F(ConfigFile, ABadFileIsReportedWithItsPlaceAndKeptAside) {
    struct Case {
        const char* text;
        const char* pointer;
        const char* message;
    };
    const Case cases[] = {
        {"{\"width\": ", "", "malformed JSON"},
        {"[1, 2]", "", "expected an object"},
        {R"({"width": 50, "height": 900})", "/width",
         "expected a size in pixels from 100 to 16384, got the integer 50"},
        {R"({"fullscreen": "yes"})", "/fullscreen", "expected true or false"},
        {R"({"volume": 3})", "/volume", "unknown key \"volume\""},
        {R"({"width": 1600})", "", "expected both \"width\" and \"height\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starting from an empty directory leaves the name ending in .bad-1 free, which the checks
        // below expect for each case.
        fs::remove_all(dir);
        fs::create_directories(dir);
        write(c.text);
        std::vector<LoadProblem> problems;
        WindowConfig config = loadWindowConfig(path, problems);
        // The fault comes first and the note about the kept file last, so two entries are needed
        // before indexing.
        ASSERT_GE(problems.size(), 2u);
        EXPECT_EQ(problems[0].file, path);
        EXPECT_EQ(problems[0].pointer, c.pointer);
        EXPECT_NE(problems[0].message.find(c.message), std::string::npos) << problems[0].message;
        EXPECT_NE(problems.back().message.find("kept as " + path + ".bad-1"), std::string::npos);
        // One bad key discards the whole file: a width of 1600 without a height still ends as 0.
        EXPECT_EQ(config.width, 0) << "the defaults";
        EXPECT_FALSE(fs::exists(path));
        EXPECT_EQ(slurp(path + ".bad-1"), c.text) << "what the player wrote is not lost";
    }
}

TEST(PauseMenu, OpensOnResumeMovesWithinItsItemsAndClosesOnAChoice) {
    PauseMenu menu;
    EXPECT_FALSE(menu.open());
    menu.show();
    EXPECT_TRUE(menu.open());
    EXPECT_EQ(menu.selected(), PauseMenu::Item::Resume);
    menu.move(-1);
    EXPECT_EQ(menu.selected(), PauseMenu::Item::Resume) << "stops at the top";
    // Three steps down from the first of three items: to StartMenu, to Quit, and one that has no
    // effect.
    menu.move(1);
    menu.move(1);
    menu.move(1);
    EXPECT_EQ(menu.selected(), PauseMenu::Item::Quit) << "stops at the bottom";
    // One step up reaches StartMenu, so the surplus step down was not counted.
    menu.move(-1);
    EXPECT_EQ(menu.choose(), PauseMenu::Item::StartMenu);
    EXPECT_FALSE(menu.open());
    menu.show();
    EXPECT_EQ(menu.selected(), PauseMenu::Item::Resume) << "each opening starts on Resume";
}

TEST(PauseMenu, ThePointerFindsTheItemsWhereTheyAreDrawnOnAnyScreen) {
    for (Vec2 screen : {Vec2{1280, 720}, Vec2{1920, 1080}, Vec2{640, 360}}) {
        const PauseLayout l = pauseLayout(screen);
        for (int i = 0; i < 3; ++i) {
            const Vec2 centre{l.itemX + l.itemW * 0.5f, l.itemTop[i] + l.itemH * 0.5f};
            EXPECT_EQ(pauseItemAt(l, centre), i) << screen.x;
            EXPECT_GE(l.itemTop[i], l.y);
            EXPECT_LE(l.itemTop[i] + l.itemH, l.y + l.h);
        }
        // Inside the panel but on no item: near its corner, then 4 units above the first item.
        EXPECT_EQ(pauseItemAt(l, {l.x + 2.0f, l.y + 2.0f}), -1);
        EXPECT_EQ(pauseItemAt(l, {screen.x * 0.5f, l.itemTop[0] - 4.0f}), -1);
    }
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
