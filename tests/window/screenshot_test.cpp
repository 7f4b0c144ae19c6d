// The window front end under SDL's dummy video driver: `trapworks run --frames N --screenshot`
// renders a scene without a display and saves the last frame.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "support/program_build.h"
#include "window/png_reader.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

namespace fs = std::filesystem;

struct Outcome {
    int exitCode = -1;
    std::string err;
};

// Whether the program was built with the window front end (it then imports SDL's renderer).
class Screenshot : public ::testing::Test {
protected:
    void SetUp() override {
        if (!builtWithSdl()) GTEST_SKIP() << "trapworks was built without SDL (TRAP_APP=OFF)";
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               ("trapworks-window-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    // Runs `trapworks run` on a campaign, rendering `frames` frames into `shot`; `extra` is added
    // to the arguments.
    Outcome screenshot(const std::string& campaign, int frames, const fs::path& shot,
                       const std::string& extra = "") const {
        return program("run --campaign '" + campaign + "' --frames " + std::to_string(frames) +
                       " --screenshot '" + shot.string() + "' " + extra);
    }

    // Runs `trapworks ARGS --store (scratch)`; `env` is put before it ("NAME=value ..."). Without
    // `scratchStore` the program picks its store itself.
    Outcome program(const std::string& args, const std::string& env = "", bool scratchStore = true) const {
        const fs::path err = dir_ / "stderr.txt";
        const std::string store = scratchStore ? " --store '" + (dir_ / "store.json").string() + "'" : "";
        std::string command =
            env + " '" + TRAP_BINARY + "' " + args + store + " > /dev/null 2> '" + err.string() + "'";
        Outcome run;
        int status = std::system(command.c_str());
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream in(err);
        run.err.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return run;
    }

    static std::string fixture(const std::string& name) {
        return std::string(TRAP_SOURCE_DIR) + "/tests/window/" + name;
    }

    fs::path dir_;
};

std::string show(Rgba c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

TEST_F(Screenshot, SavesTheLastFrameAtTheCampaignsReferenceSize) {
    const fs::path shot = dir_ / "picture.png";
    Outcome run = screenshot(fixture("campaign"), 5, shot);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    std::string error;
    std::optional<Image> image = readPng(shot.string(), error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->width, 640);
    EXPECT_EQ(image->height, 360);
    std::set<std::uint32_t> colours;
    for (Rgba p : image->pixels) colours.insert(p.r << 16 | p.g << 8 | p.b);
    EXPECT_GT(colours.size(), 4u) << "the frame is (nearly) a single colour";
}

// The fixture's camera shows 5 world units above and below the centre: 36 pixels per unit, the
// origin at pixel (320, 180), y up.
TEST_F(Screenshot, DrawsRenderersLinesAndOverlayWhereTheyAre) {
    const fs::path shot = dir_ / "picture.png";
    Outcome run = screenshot(fixture("campaign"), 3, shot);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::string error;
    std::optional<Image> image = readPng(shot.string(), error);
    ASSERT_TRUE(image) << error;

    const Rgba background{0x20, 0x20, 0x40, 255};
    struct Case {
        const char* what;
        int x, y;
        Rgba colour;
    };
    const Case cases[] = {
        {"camera background", 5, 200, background},
        {"red rectangle at the origin", 320, 180, {255, 0, 0, 255}},
        {"red rectangle's corner area", 320 - 30, 180 + 30, {255, 0, 0, 255}},
        {"outside the red rectangle", 320 + 40, 180, background},
        {"green ellipse centre", 104, 108, {0, 255, 0, 255}},
        {"ellipse's bounding-box corner stays empty", 104 - 33, 108 - 33, background},
        {"higher sorting order on top", 536, 108, {255, 255, 0, 255}},
        {"lower order shows around it", 536 - 28, 108, {255, 255, 255, 255}},
        {"invisible renderer", 536, 252, background},
        {"renderer on an inactive object", 104, 252, background},
        {"line drawer", 320, 288, {255, 0, 255, 255}},
        {"overlay panel anchored top left", 60, 30, {0x20, 0x60, 0xff, 255}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(image->at(c.x, c.y), c.colour)
            << c.what << " at (" << c.x << ", " << c.y << ") is " << show(image->at(c.x, c.y));

    // The Chinese counter text is drawn in white inside its panel (top right, 340..640 x 10..70).
    int white = 0;
    for (int y = 10; y < 70; ++y)
        for (int x = 340; x < 640; ++x) {
            Rgba p = image->at(x, y);
            if (p.r > 200 && p.g > 200 && p.b > 200) ++white;
        }
    EXPECT_GT(white, 200) << "no text drawn in the counter's panel";
}

// A sprite fills its renderer's box with its palette's colours in place of the shape, its
// transparent pixels show what lies behind, and its frame follows the animator state: the
// fixture's flag is red in Idle, then green and blue in Go, which plays once and holds.
TEST_F(Screenshot, ASpriteShowsTheFrameOfItsAnimatorsState) {
    const Rgba background{0x20, 0x20, 0x40, 255};
    struct Case {
        int frames;
        Rgba colour;
    };
    const Case cases[] = {{3, {255, 0, 0, 255}}, {45, {0, 255, 0, 255}}, {120, {0, 0, 255, 255}}};
    for (const Case& c : cases) {
        const fs::path shot = dir_ / ("flag" + std::to_string(c.frames) + ".png");
        Outcome run = screenshot(fixture("sprites"), c.frames, shot);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err.find("sprite"), std::string::npos) << run.err;
        std::string error;
        std::optional<Image> image = readPng(shot.string(), error);
        ASSERT_TRUE(image) << error;
        // The flag covers 284..356 x 144..216; each sprite pixel is 36 screen pixels wide.
        EXPECT_EQ(image->at(338, 198), c.colour)
            << "after " << c.frames << " frames: " << show(image->at(338, 198));
        EXPECT_EQ(image->at(338, 162), c.colour) << "after " << c.frames << " frames";
        EXPECT_EQ(image->at(302, 162), background)
            << "the transparent pixel, after " << c.frames << " frames";
        EXPECT_EQ(image->at(370, 198), background) << "outside the flag";
    }
}

// An open talk box that would cover the player is drawn at the top of the screen (below the
// HUD's buttons) when that clears the player, else at the bottom; one that covers nobody stays
// where the level puts it. The fixture's box is green, 400 x 140, placed at the centre (y 110
// to 250); the player is the yellow box.
TEST_F(Screenshot, ATalkBoxIsDrawnAwayFromThePlayer) {
    const Rgba green{0, 255, 0, 255};
    const Rgba player{0xe0, 0xbf, 0x4f, 255};  // the template's #e0c050 as the renderer blends it
    struct Spot {
        int x, y;
        bool green;
    };
    struct Case {
        const char* scene;
        const char* where;
        std::vector<Spot> spots;
    };
    const Case cases[] = {
        // the player under the box's lower edge: the box goes up to 90..230
        {"Low", "at the top", {{320, 100, true}, {320, 225, true}, {320, 240, false}, {320, 262, false}}},
        // the player up on the shelf: the top would cover it too, so the box goes down to 200..340
        {"High", "at the bottom", {{320, 330, true}, {320, 205, true}, {320, 190, false}, {320, 100, false}}},
        // the player beside the box: it stays at 110..250
        {"Clear", "in place", {{320, 115, true}, {320, 245, true}, {320, 100, false}, {320, 256, false}}},
    };
    for (const Case& c : cases) {
        const fs::path shot = dir_ / (std::string("talk_") + c.scene + ".png");
        Outcome run = screenshot(fixture("talk"), 20, shot, std::string("--scene ") + c.scene);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::string error;
        std::optional<Image> image = readPng(shot.string(), error);
        ASSERT_TRUE(image) << error;
        for (const Spot& s : c.spots)
            EXPECT_EQ(image->at(s.x, s.y) == green, s.green)
                << c.scene << ": the box " << c.where << ", (" << s.x << ", " << s.y << ") is "
                << show(image->at(s.x, s.y));
        const bool playerSeen =
            std::any_of(image->pixels.begin(), image->pixels.end(), [&](Rgba p) { return p == player; });
        EXPECT_TRUE(playerSeen) << c.scene << ": the player is hidden";
    }
}

// A sprite with "tile" repeats across its box, one copy a world unit from the top left, its top
// frame on the top row and the last copy cut, not squeezed; a HUD button over something small
// in play is drawn faint so it shows through, while one over nothing or over a floor is not; an
// achievement's banner carries a star.
TEST_F(Screenshot, TiledSpritesRepeatAndTheHudLetsThePlayShowThrough) {
    const Rgba background{0x20, 0x20, 0x40, 255};
    const Rgba red{255, 0, 0, 255};
    const Rgba green{0, 255, 0, 255};
    const Rgba blue{0, 0, 255, 255};
    const Rgba white{255, 255, 255, 255};
    const fs::path shot = dir_ / "art.png";
    Outcome run = screenshot(fixture("art"), 3, shot);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::string error;
    std::optional<Image> image = readPng(shot.string(), error);
    ASSERT_TRUE(image) << error;
    struct Case {
        const char* what;
        int x, y;
        Rgba colour;
    };
    // The checker's bottom row is at y 126, its top row at y 90; its copies start at x 131, 167
    // and 203, each red for 18 pixels then green.
    const Case cases[] = {
        {"first copy, red half", 140, 126, red},
        {"first copy, green half", 158, 126, green},
        {"second copy, red half", 176, 126, red},
        {"second copy, green half", 194, 126, green},
        {"the cut copy keeps its red half", 212, 126, red},
        {"past the box", 226, 126, background},
        {"top row, first copy", 140, 90, blue},
        {"top row, cut copy", 212, 90, blue},
        {"a button over nothing", 100, 200, white},
        {"a button over the floor", 540, 324, white},
        {"the star on the achievement banner", 48, 280, {255, 242, 140, 255}},
        {"the banner beside its star", 180, 280, {0x30, 0x50, 0xa0, 255}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(image->at(c.x, c.y), c.colour)
            << c.what << " at (" << c.x << ", " << c.y << ") is " << show(image->at(c.x, c.y));
    // Over the block the white button is faint: the background shows through it.
    const Rgba faint = image->at(430, 60);
    EXPECT_GT(faint.r, background.r + 40) << show(faint);
    EXPECT_LT(faint.r, 160) << "the button over the block is drawn solid: " << show(faint);
    EXPECT_LT(image->at(464, 54).r, faint.r) << "the black block shows through the button";
}

// Something switched off in play breaks into pieces of its colour that fall and are gone within
// a second: the fixture's yellow crate at the screen's centre goes after 0.2 s (frame 12).
TEST_F(Screenshot, AThingThatGoesBreaksIntoPiecesThatFade) {
    auto yellowNearCentre = [&](int frames) {
        const fs::path shot = dir_ / ("pieces" + std::to_string(frames) + ".png");
        Outcome run = screenshot(fixture("art"), frames, shot);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        std::string error;
        std::optional<Image> image = readPng(shot.string(), error);
        EXPECT_TRUE(image) << error;
        int n = 0;
        if (!image) return n;
        for (int y = 60; y < 300; ++y)
            for (int x = 220; x < 420; ++x) {
                const Rgba p = image->at(x, y);
                if (p.r > 120 && p.g > 120 && p.b < 80) ++n;
            }
        return n;
    };
    EXPECT_EQ(yellowNearCentre(6), 36 * 36) << "the crate stands whole before it goes";
    const int pieces = yellowNearCentre(20);
    EXPECT_GT(pieces, 40) << "no pieces flew";
    EXPECT_LT(pieces, 36 * 36 / 2) << "the crate is still drawn whole";
    EXPECT_EQ(yellowNearCentre(150), 0) << "pieces are left two seconds later";
}

// The view shakes for a moment when the player dies (the fixture's stand-in dies 0.2 s in, at
// frame 12), the world's drawing only: the white reference block moves, the overlay panel stays,
// and both are back in place once the shake has died away.
TEST_F(Screenshot, TheViewShakesWhenThePlayerDies) {
    struct Place {
        int left = -1;       // the first white column on row 180 from x 100 (the block)
        int top = -1;        // the first white row in column 176 from y 120 (the block)
        int panelLeft = -1;  // the first white column on row 40 (the panel)
    };
    auto placeAt = [&](int frames) {
        Place p;
        const fs::path shot = dir_ / ("shake" + std::to_string(frames) + ".png");
        Outcome run = screenshot(fixture("art"), frames, shot, "--scene Shake");
        EXPECT_EQ(run.exitCode, 0) << run.err;
        std::string error;
        std::optional<Image> image = readPng(shot.string(), error);
        EXPECT_TRUE(image) << error;
        if (!image) return p;
        auto white = [&](int x, int y) { return image->at(x, y) == Rgba{255, 255, 255, 255}; };
        for (int x = 100; x < 250 && p.left < 0; ++x)
            if (white(x, 180)) p.left = x;
        for (int y = 120; y < 240 && p.top < 0; ++y)
            if (white(176, y)) p.top = y;
        for (int x = 0; x < 120 && p.panelLeft < 0; ++x)
            if (white(x, 40)) p.panelLeft = x;
        return p;
    };
    const Place still = placeAt(6);
    EXPECT_EQ(still.left, 158);
    EXPECT_EQ(still.top, 162);
    EXPECT_EQ(still.panelLeft, 20);
    int moved = 0;
    for (int frames = 16; frames <= 20; ++frames) {
        const Place p = placeAt(frames);
        if (p.left != still.left || p.top != still.top) ++moved;
        EXPECT_EQ(p.panelLeft, still.panelLeft) << "the overlay shook at frame " << frames;
    }
    EXPECT_GE(moved, 3) << "the view hardly shook after the death";
    const Place after = placeAt(90);
    EXPECT_EQ(after.left, still.left);
    EXPECT_EQ(after.top, still.top);
}

TEST_F(Screenshot, TheDemoCampaignsStartSceneRenders) {
    const std::string levels = std::string(TRAP_SOURCE_DIR) + "/levels";
    std::ifstream in(levels + "/campaign.json");
    ASSERT_TRUE(in) << "no " << levels << "/campaign.json";
    nlohmann::json campaign = nlohmann::json::parse(in);
    int width = 1280;
    int height = 720;
    if (campaign.contains("referenceResolution")) {
        width = campaign["referenceResolution"][0].get<int>();
        height = campaign["referenceResolution"][1].get<int>();
    }

    const fs::path shot = dir_ / "demo.png";
    Outcome run = screenshot(levels, 10, shot);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::string error;
    std::optional<Image> image = readPng(shot.string(), error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->width, width);
    EXPECT_EQ(image->height, height);
    const Rgba first = image->pixels.front();
    EXPECT_TRUE(std::any_of(image->pixels.begin(), image->pixels.end(), [&](Rgba p) {
        return !(p == first);
    })) << "the demo's start scene renders as a single colour";
}

TEST_F(Screenshot, AScreenshotRunLeavesThePlayersSavedGameAloneUnlessAStoreIsNamed) {
    // Level 2's game manager records the furthest level reached as it starts.
    const std::string levels = std::string(TRAP_SOURCE_DIR) + "/levels";
    const fs::path home = dir_ / "home";
    fs::create_directories(home);
    const std::string env = "env -u XDG_DATA_HOME HOME='" + home.string() + "'";
    const std::string run = "run --campaign '" + levels + "' --scene Level2 --frames 5 --screenshot '" +
                            (dir_ / "shot.png").string() + "'";
    Outcome plain = program(run, env, false);
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_TRUE(fs::is_empty(home)) << "nothing is written under HOME";

    Outcome named = program(run, env, true);
    ASSERT_EQ(named.exitCode, 0) << named.err;
    std::ifstream in(dir_ / "store.json");
    ASSERT_TRUE(in) << "a named store is written";
    EXPECT_FALSE(nlohmann::json::parse(in).empty());
    EXPECT_TRUE(fs::is_empty(home));
}

TEST_F(Screenshot, AnUnwritableFileFailsWithAMessageNamingIt) {
    const fs::path shot = dir_ / "no-such-folder" / "picture.png";
    Outcome run = screenshot(fixture("campaign"), 2, shot);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.err.find(shot.string()), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(shot));
}

TEST_F(Screenshot, ASceneThatCannotLoadFailsWithItsProblems) {
    const fs::path shot = dir_ / "broken.png";
    Outcome run = screenshot(fixture("broken"), 2, shot);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.err.find("broken.json"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("colour"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(shot));
}

TEST_F(Screenshot, FieldOverridesReachAScreenshotRunAndBadOnesAreRefusedBeforeItStarts) {
    const std::string levels = std::string(TRAP_SOURCE_DIR) + "/levels";
    const fs::path touch = dir_ / "touch.png";
    Outcome run = screenshot(levels, 3, touch, "--scene 2 --touch --set Player.Speed=7");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(fs::exists(touch));

    const fs::path bad = dir_ / "bad.png";
    Outcome refused = screenshot(levels, 3, bad, "--scene 2 --set Player.Spede=7");
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.err.find("--set Player.Spede=7: unknown field \"Spede\" of Player"), std::string::npos)
        << refused.err;
    EXPECT_FALSE(fs::exists(bad));
}

// A window run (not a screenshot) where SDL's video cannot start: the program says why and exits
// with the code that makes `trapworks` alone fall back to the headless demo.
TEST_F(Screenshot, AWindowRunWithAnUnusableVideoDriverExitsWithTheNoDisplayCode) {
    const std::string args = "run --campaign '" + fixture("campaign") + "' --frames 2";
    Outcome missing = program(args, "SDL_VIDEODRIVER=nonexistent");
    EXPECT_EQ(missing.exitCode, 3) << missing.err;
    EXPECT_NE(missing.err.find("cannot start SDL video"), std::string::npos) << missing.err;
    // What SDL falls back to on a machine without a display: it starts, but nobody sees it.
    Outcome offscreen = program(args, "SDL_VIDEODRIVER=offscreen");
    EXPECT_EQ(offscreen.exitCode, 3) << offscreen.err;
    EXPECT_NE(offscreen.err.find("no display: SDL's video driver \"offscreen\" shows no window"),
              std::string::npos)
        << offscreen.err;
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test

namespace trap::test {
namespace TRAP_TEST_FILE {

// The window's own keys, pressed by the program at a rendered frame (--press), in screenshot runs
// on SDL's dummy display.
struct WindowKeys : Screenshot {
    std::optional<Image> shoot(const std::string& name, int frames, const std::string& presses) {
        const fs::path shot = dir_ / (name + ".png");
        Outcome run = screenshot(std::string(TRAP_SOURCE_DIR) + "/levels", frames, shot,
                                 "--scene Playground " + presses);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        std::string error;
        std::optional<Image> image = readPng(shot.string(), error);
        EXPECT_TRUE(image) << error;
        return image;
    }
    // The pause menu's selected item is drawn in amber.
    static bool amber(Rgba p) { return p.r > 220 && p.g > 170 && p.g < 210 && p.b < 80; }
};

TEST_F(WindowKeys, F11AndAltEnterSwitchFullscreenAndBack) {
    struct Case {
        const char* presses;
        bool fullscreen;
    };
    const Case cases[] = {{"", false},
                          {"--press 2:F11", true},
                          {"--press 2:Alt+Enter", true},
                          {"--press 2:F11 --press 4:F11", false}};
    for (const Case& c : cases) {
        std::optional<Image> image = shoot("fullscreen", 6, c.presses);
        ASSERT_TRUE(image) << c.presses;
        if (!c.fullscreen) {
            EXPECT_EQ(image->width, 1280) << c.presses;
            EXPECT_EQ(image->height, 720) << c.presses;
            continue;
        }
        // Fullscreen fills the dummy display, letterboxed to the campaign's 16:9.
        EXPECT_NE(image->width, 1280) << c.presses;
        EXPECT_NEAR(static_cast<double>(image->width) / image->height, 16.0 / 9.0, 0.01) << c.presses;
    }
}

TEST_F(WindowKeys, EscapeOpensThePauseMenuAndTheGameStandsStillUnderIt) {
    std::optional<Image> early = shoot("early", 10, "");
    std::optional<Image> late = shoot("late", 40, "");
    ASSERT_TRUE(early && late);
    ASSERT_NE(early->pixels, late->pixels) << "the playground moves by itself";

    std::optional<Image> pausedEarly = shoot("paused-early", 10, "--press 5:Escape");
    std::optional<Image> pausedLate = shoot("paused-late", 40, "--press 5:Escape");
    ASSERT_TRUE(pausedEarly && pausedLate);
    EXPECT_EQ(pausedEarly->pixels, pausedLate->pixels) << "no frame of the game ran while paused";
    EXPECT_TRUE(amber(pausedLate->at(640, 300))) << "Resume is selected";
    EXPECT_FALSE(amber(pausedLate->at(640, 380)));

    std::optional<Image> moved = shoot("moved", 12, "--press 5:Escape --press 7:Down");
    ASSERT_TRUE(moved);
    EXPECT_FALSE(amber(moved->at(640, 300)));
    EXPECT_TRUE(amber(moved->at(640, 380))) << "Down selects the start menu item";

    std::optional<Image> resumed = shoot("resumed", 40, "--press 5:Escape --press 7:Escape");
    ASSERT_TRUE(resumed);
    EXPECT_FALSE(amber(resumed->at(640, 300))) << "the second Escape closed the menu";
    EXPECT_NE(resumed->pixels, pausedLate->pixels);
}

TEST_F(WindowKeys, MuteAndTouchModeNoticesAreQuietAndGoAfterAFewSeconds) {
    std::optional<Image> plain = shoot("plain", 12, "");
    ASSERT_TRUE(plain);
    for (const char* key : {"M", "F2"}) {
        std::optional<Image> shown = shoot("shown", 12, std::string("--press 3:") + key);
        ASSERT_TRUE(shown) << key;
        const Rgba corner = shown->at(4, 4);
        EXPECT_NE(corner, plain->at(4, 4)) << key << ": a notice is drawn at the top";
        EXPECT_LT(corner.r, corner.b + 20) << key << ": not the red of a problem";
        std::optional<Image> gone = shoot("gone", 3 + 200, std::string("--press 3:") + key);
        ASSERT_TRUE(gone) << key;
        std::optional<Image> plainLater =
            shoot("plain-later", 3 + 200, key == std::string("F2") ? "--touch" : "");
        ASSERT_TRUE(plainLater) << key;
        EXPECT_EQ(gone->at(4, 4), plainLater->at(4, 4)) << key << ": gone after three seconds";
    }
    EXPECT_FALSE(fs::exists(dir_ / "window.json")) << "screenshot runs keep no window settings";
}

TEST_F(WindowKeys, TheKeyboardFocusIsDrawnAsAFrameAroundItsButton) {
    auto ring = [](Rgba p) { return p.r > 230 && p.g > 200 && p.b < 90; };
    const fs::path none = dir_ / "menu.png";
    const fs::path focused = dir_ / "focused.png";
    const std::string levels = std::string(TRAP_SOURCE_DIR) + "/levels";
    ASSERT_EQ(screenshot(levels, 8, none, "--scene MeanMune").exitCode, 0);
    ASSERT_EQ(screenshot(levels, 8, focused, "--scene MeanMune --press 3:Down --press 5:Down").exitCode, 0);
    std::string error;
    std::optional<Image> a = readPng(none.string(), error);
    std::optional<Image> b = readPng(focused.string(), error);
    ASSERT_TRUE(a && b) << error;
    // The start menu's second button (Achievements) spans x 480..800 around y 410.
    EXPECT_FALSE(ring(a->at(475, 410)));
    EXPECT_TRUE(ring(b->at(475, 410)));
    EXPECT_FALSE(ring(b->at(475, 320))) << "not around the first button any more";
}

TEST_F(WindowKeys, ABadPressIsAUsageError) {
    Outcome run = program("run --campaign '" + fixture("campaign") + "' --frames 2 --screenshot '" +
                          (dir_ / "x.png").string() + "' --press 3:Space");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("--press expects one of the window's keys (Escape, F11"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("got \"Space\""), std::string::npos) << run.err;
}

// Without a Wayland display to reach, the start does not print the Wayland library's complaint
// about XDG_RUNTIME_DIR (whether a window then opens depends on the machine).
TEST_F(WindowKeys, ANormalStartPrintsNoRuntimeDirectoryComplaint) {
    Outcome run = program("run --campaign '" + fixture("campaign") + "' --frames 2",
                          "env -u XDG_RUNTIME_DIR -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 3) << run.err;
    EXPECT_EQ(run.err.find("XDG_RUNTIME_DIR"), std::string::npos) << run.err;
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
