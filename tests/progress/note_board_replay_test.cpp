// The three note pieces of the demo campaign: found in levels 5, 6 and 7 (the third behind the
// door that only level 6's true key opens), assembled on the start menu's board, which earns
// "AllNotes" once with its banner and opens the achievements screen, where it shows earned.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/sound.h"
#include "support/level_replay.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// Paths start at the tests directory, since the scripts come from both the progress and the
// triggers folders.
std::string replay(const std::string& path) { return TRAP_SOURCE_DIR "/tests/" + path; }

// What the callback saw on the menu and the achievements screen. The banner and button flags stay
// true once set, while the sound count and the pieces hold their last values on the menu. A run to
// be judged by itself therefore needs a fresh object.
struct MenuSeen {
    int bannerPlays = 0;
    bool bannerShown = false;
    bool buttonShown = false;
    std::array<bool, 3> pieceShown{};
    // Starts as locked, so a replay that never reaches the achievements screen cannot pass for one
    // that found the panel open.
    bool allNotesPanelLocked = true;  // the achievements screen's cover over "AllNotes"
};

Replay menu(MenuSeen& seen, const std::string& store, int frames = 45) {
    return playReplay({.scene = "MeanMune",
                       .script = replay("progress/replays/menu_notes.json"),
                       .frames = frames,
                       .storePath = store,
                       .look = [&seen](Engine& e, int) {
                           Scene& s = e.scene();
                           // The menu's objects are looked up only on the menu. On the
                           // achievements screen just the cover is read, and what was last seen on
                           // the menu is kept.
                           if (e.sceneName() == "Achievements") {
                               seen.allNotesPanelLocked = s.findById("ach_15_cover")->activeSelf();
                               return;
                           }
                           if (e.sceneName() != "MeanMune") return;
                           seen.bannerPlays = s.findById("note_achievements")->sound("banner")->playCount();
                           // The flag is gathered over all frames, so a banner that has gone again
                           // by the end still counts as shown.
                           seen.bannerShown = seen.bannerShown || s.findById("note_banner")->activeSelf();
                           seen.buttonShown = seen.buttonShown || s.findById("notes_button")->activeSelf();
                           // The array counts from 0 and the ids from 1: pieceShown[0] belongs to
                           // "note_piece_1".
                           for (int k = 0; k < 3; ++k)
                               seen.pieceShown[k] =
                                   s.findById("note_piece_" + std::to_string(k + 1))->activeSelf();
                       }});
}

// Gives each test an empty store file that its replays share. Both tests use the same directory
// name within one process, so the removal in TearDown is what keeps the notes of one out of the
// other.
struct NoteBoardReplay : ::testing::Test {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("trapworks-notes-" + std::to_string(::getpid()));
    std::string store;

    void SetUp() override {
        std::filesystem::create_directories(dir);
        store = (dir / "store.json").string();
        // The store begins as an empty JSON object. The temporary stream closes at the end of this
        // statement, so the text is in the file before a replay opens it.
        std::ofstream(store) << "{}";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Plays one level on the shared store and counts it as won when the replay reaches any other
    // scene.
    void walk(const std::string& scene, const std::string& script, int frames) {
        const Replay r =
            playReplay({.scene = scene, .script = replay(script), .frames = frames, .storePath = store});
        ASSERT_EQ(r.result.exitCode, 0) << messagesOf(r.result);
        ASSERT_GE(r.firstOutside(scene), 0) << scene << " was not won";
    }
};

TEST_F(NoteBoardReplay, NotesOfLevels5To7AssembleOnTheStartMenuAndShowEarnedOnTheAchievementsScreen) {
    // Every replay is a run of its own, and only the store file carries progress from one to the
    // next. The menu is visited after level 5 alone, to see one piece on the board and no button
    // yet.
    walk("Level5", "progress/replays/level05_walkthrough.json", 640);
    MenuSeen partial;
    menu(partial, store);
    EXPECT_EQ(partial.pieceShown, (std::array<bool, 3>{true, false, false}));
    EXPECT_FALSE(partial.buttonShown);

    walk("Level6", "triggers/replays/level06_walkthrough.json", 640);
    walk("Level7", "triggers/replays/level07_walkthrough.json", 560);

    MenuSeen seen;
    const Replay r = menu(seen, store);
    ASSERT_EQ(r.result.exitCode, 0) << messagesOf(r.result);
    EXPECT_EQ(r.result.scenesVisited, (std::vector<std::string>{"MeanMune", "Achievements"}));
    // Assembly hides the pieces again, so three times false looks the same as an empty board. The
    // button and the stored "AllNotes" checked below tell the two apart.
    EXPECT_EQ(seen.pieceShown, (std::array<bool, 3>{false, false, false})) << "assembled";
    EXPECT_TRUE(seen.buttonShown);
    EXPECT_TRUE(seen.bannerShown);
    EXPECT_EQ(seen.bannerPlays, 1);
    EXPECT_FALSE(seen.allNotesPanelLocked);
    const auto& values = r.result.dump["store"];
    EXPECT_EQ(values["AllNotes"], 1);
    // Assembly adds "AllNotes" and leaves the three single notes in the store.
    EXPECT_EQ(values["Note1"], 1);
    EXPECT_EQ(values["Note2"], 1);
    EXPECT_EQ(values["Note3"], 1);

    MenuSeen again;
    menu(again, store, 20);
    EXPECT_TRUE(again.buttonShown) << "shown at creation from then on";
    EXPECT_FALSE(again.bannerShown) << "earned once";
    EXPECT_EQ(again.bannerPlays, 0);
}

TEST_F(NoteBoardReplay, WithoutTheNotesTheBoardStaysEmptyAndTheButtonDoesNothing) {
    MenuSeen seen;
    // The same script as in the test above, where it leads on to the achievements screen. Here the
    // button is never active, so the same input must leave the run on the menu.
    const Replay r = menu(seen, store);
    ASSERT_EQ(r.result.exitCode, 0) << messagesOf(r.result);
    EXPECT_EQ(r.result.scenesVisited, (std::vector<std::string>{"MeanMune"}));
    EXPECT_EQ(seen.pieceShown, (std::array<bool, 3>{false, false, false}));
    EXPECT_FALSE(seen.buttonShown);
    EXPECT_FALSE(r.result.dump["store"].contains("AllNotes"));
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
