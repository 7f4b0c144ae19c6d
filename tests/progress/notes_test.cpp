// The three notes through the engine: pickups in three scenes taken in any order, the board that
// shows each collected piece, assembles all three once, earns "AllNotes" with its banner and
// reveals its button, and the board's LoadMap.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "gadgets/movers.h"
#include "player/player.h"
#include "progress/achievements.h"
#include "progress/collectibles_support.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// A pickup note of one flag (0 = none of the three) in a 2 x 2 sensor area at the origin.
progress::Note& addPickup(SceneBuilder& b, int note) {
    // The number goes into the object's name as well: 2 gives "Note2" with only Note2 set, and 0
    // gives "Note0" with no flag at all.
    ObjectBuilder n = sensorArea(b, "Note" + std::to_string(note), {});
    n.behaviour<progress::Note>([note](progress::Note& p) {
        p.Note1 = note == 1;
        p.Note2 = note == 2;
        p.Note3 = note == 3;
    });
    return *n->get<progress::Note>();
}

// The board: three inactive pieces, one Combine instance per note flag, an inactive button, and
// the Achievements with its banner (which needs a player object to read the mode from).
void buildBoard(SceneBuilder& b) {
    ObjectBuilder stand = b.object("Player", {.tag = "Player", .position = {0.0f, -50.0f, 0.0f}});
    stand.behaviour<Player>([](Player& p) { p.Computer = true; });
    // Only the Computer flag is wanted from this behaviour, so it is switched off once the flag is
    // set.
    stand->get<Player>()->setEnabled(false);
    // isTrigger is true from the start, so no test has to fire anything for the banner's mover.
    SceneObject& go = b.object("BannerGo").behaviour<Trigger>([](Trigger& t) { t.isTrigger = true; });
    ObjectBuilder banner = b.object("Banner", {.position = {0.0f, 100.0f, 0.0f}, .active = false});
    banner.with<Body>({.gravityScale = 0.0f}).behaviour<MoveWithTimeY>([&go](MoveWithTimeY& m) {
        m.Trigger = &go;
        m.Timer = 0.5f;
    });
    ObjectBuilder giver = b.object("Giver");
    addSounds(giver, {{"achievement", &Source::audioAchievementSource}});
    SceneObject* bannerObject = &banner.object();
    giver.behaviour<Achievements>([bannerObject](Achievements& a) { a.Achievement = bannerObject; });
    std::array<SceneObject*, 3> pieces{};
    for (int k = 0; k < 3; ++k)
        pieces[k] = &b.object("Piece" + std::to_string(k + 1), {.active = false}).object();
    SceneObject* button = &b.object("Button", {.active = false}).object();
    SceneObject* achievement = &giver.object();
    // Each instance has one flag of its own, but all three link to the same pieces, button and
    // achievement. Whichever instance finds the set complete can do the assembly, and the tests
    // check that the three together earn it only once.
    for (int k = 1; k <= 3; ++k)
        b.object("Board" + std::to_string(k)).behaviour<progress::Note>([=](progress::Note& n) {
            n.Note1 = k == 1;
            n.Note2 = k == 2;
            n.Note3 = k == 3;
            n.objNote1 = pieces[0];
            n.objNote2 = pieces[1];
            n.objNote3 = pieces[2];
            n.Combine = true;
            n.Button = button;
            n.Achievement = achievement;
        });
}

// Three pickup rooms and the board as scenes of one engine. Starting a scene builds its objects
// anew, while the store is shared, so collected notes pass from the rooms to the board only
// through the store.
struct NotesWorld {
    TestEngine t;
    // Four places, so that the note numbers 1 to 3 can be used as indices directly; place 0 stays
    // unused.
    std::array<int, 4> room{};  // room[k]: the scene holding pickup k
    int board = 0;

    NotesWorld() {
        for (int k = 1; k <= 3; ++k)
            room[k] = t.addScene("Room" + std::to_string(k), [k](SceneBuilder& b) {
                addPickup(b, k);
                visitor(b, "Visitor", "Player");
            });
        board = t.addScene("Board", buildBoard);
    }
    // Starts the note's room, lets it run one frame, then puts the visitor on the origin, where
    // the note lies. Three more frames give the contact time to be handled.
    void pickUp(int note) {
        t.startAt(room[note]);
        t.step();
        moveTo(*t.scene().findByName("Visitor"), {});
        t.step(3);
    }
    // Also used for objects that are inactive, such as a hidden piece or the banner. The result is
    // dereferenced at once, so the name must exist in the current scene.
    SceneObject& find(const std::string& name) { return *t.findAny(name); }
    int bannerSounds() { return find("Giver").sound("achievement")->playCount(); }
};

class NotesOrderTest : public ::testing::TestWithParam<std::array<int, 3>> {};

// Visits the board twice: with two notes, where it only shows their pieces, and with all three,
// where it assembles. A further start of the board and of the first room then checks what
// "AllNotes" changes from there on.
TEST_P(NotesOrderTest, ThreeScenesInAnyOrderAssembleOnceOnTheBoard) {
    NotesWorld w;
    const std::array<int, 3> order = GetParam();
    for (int i = 0; i < 3; ++i) {
        w.pickUp(order[i]);
        EXPECT_FALSE(w.find("Note" + std::to_string(order[i])).activeSelf());
        EXPECT_EQ(w.t.store().get("Note" + std::to_string(order[i])), 1);
        if (i == 1) {
            w.t.startAt(w.board);
            w.t.step(2);
            for (int k = 1; k <= 3; ++k) {
                // For the order 3, 1, 2 the board is seen after notes 3 and 1, so pieces 3 and 1
                // must show and piece 2 must not.
                const bool found = k == order[0] || k == order[1];
                EXPECT_EQ(w.find("Piece" + std::to_string(k)).activeSelf(), found) << "piece " << k;
            }
            EXPECT_FALSE(w.find("Button").activeSelf());
            EXPECT_EQ(w.t.store().get("AllNotes"), 0);
        }
    }
    w.t.startAt(w.board);
    w.t.step(3);
    EXPECT_EQ(w.t.store().get("AllNotes"), 1);
    EXPECT_TRUE(w.find("Button").activeSelf());
    for (int k = 1; k <= 3; ++k) {
        EXPECT_FALSE(w.find("Piece" + std::to_string(k)).activeSelf()) << "assembled: piece " << k;
        EXPECT_FALSE(w.find("Board" + std::to_string(k)).activeSelf());
    }
    EXPECT_TRUE(w.find("Banner").activeSelf());
    EXPECT_EQ(w.bannerSounds(), 1);
    w.t.step(30);
    EXPECT_EQ(w.bannerSounds(), 1) << "earned once";

    w.t.startAt(w.board);
    w.t.step(3);
    EXPECT_TRUE(w.find("Button").activeSelf()) << "shown at creation from then on";
    EXPECT_FALSE(w.find("Board1").activeSelf());
    EXPECT_FALSE(w.find("Banner").activeSelf());
    // The reload has built a new "Giver" whose count starts at 0, so this says the sound was not
    // played again in this scene.
    EXPECT_EQ(w.bannerSounds(), 0);

    // The visitor is not moved this time. The pickup goes because its own note and "AllNotes" are
    // both stored as 1.
    w.t.startAt(w.room[order[0]]);
    w.t.step();
    EXPECT_FALSE(w.find("Note" + std::to_string(order[0])).activeSelf()) << "pickups leave too";
}

// The three orders are rotations of one another, so each note is once the first, once the second
// and once the one still missing at the halfway visit.
INSTANTIATE_TEST_SUITE_P(Orders, NotesOrderTest,
                         ::testing::Values(std::array<int, 3>{1, 2, 3}, std::array<int, 3>{3, 1, 2},
                                           std::array<int, 3>{2, 3, 1}));

TEST(NotesTest, PickupWithNoFlagLeavesAndWritesNothing) {
    TestEngine t;
    SceneBuilder b = t.builder();
    progress::Note& note = addPickup(b, 0);
    SceneObject& v = visitor(b, "Visitor", "Player");
    SceneObject& enemy = visitor(b, "Enemy", "Enemy");
    t.start(b);
    t.step();
    // The enemy goes first, while the note is still there. Had the player gone first, the note
    // would be gone and the enemy's touch would show nothing.
    moveTo(enemy, {});
    t.step(3);
    EXPECT_TRUE(note.object().activeSelf()) << "only the player picks notes up";
    moveTo(v, {});
    t.step(3);
    EXPECT_FALSE(note.object().activeSelf());
    // Looks at the whole store, so a write under any name would fail, not only one of the three
    // note keys.
    EXPECT_TRUE(t.store().values().empty());
}

// The flags are tried in order and the first one set decides the key. With all three set, only
// "Note1" is written and the pickup still leaves.
TEST(NotesTest, PickupWithSeveralFlagsWritesOnlyTheFirst) {
    TestEngine t;
    SceneBuilder b = t.builder();
    ObjectBuilder n = sensorArea(b, "Note", {});
    n.behaviour<progress::Note>([](progress::Note& p) {
        p.Note1 = true;
        p.Note2 = true;
        p.Note3 = true;
    });
    SceneObject& v = visitor(b, "Visitor", "Player");
    t.start(b);
    t.step();
    moveTo(v, {});
    t.step(3);
    EXPECT_FALSE(n->activeSelf());
    EXPECT_EQ(t.store().get("Note1"), 1);
    EXPECT_EQ(t.store().get("Note2"), 0) << "at most one key";
    EXPECT_EQ(t.store().get("Note3"), 0);
}

TEST(NotesTest, AlreadyCollectedPickupStaysUntilAllNotesAreIn) {
    TestEngine t;
    t.store().set("Note2", 1);
    SceneBuilder b = t.builder();
    progress::Note& note = addPickup(b, 2);
    t.start(b);
    t.step(5);
    EXPECT_TRUE(note.object().activeSelf());
    // Written while the scene is already running, so the note must check the store during its
    // frames and not just at creation. There is no visitor here, so a touch cannot be what removes
    // it.
    t.store().set("AllNotes", 1);
    t.step();
    EXPECT_FALSE(note.object().activeSelf()) << "once all notes are in, a collected pickup leaves";
}

// Only a stored 1 counts: a note key or "AllNotes" holding any other value shows no piece, keeps
// the board and the pickups in the level and leaves the button hidden.
struct StoredCase {
    const char* key;
    int value;
    bool pieceShown;
    bool boardStays;
};

class NotesStoredValueTest : public ::testing::TestWithParam<StoredCase> {};

TEST_P(NotesStoredValueTest, OnlyAStoredOneCounts) {
    const StoredCase& c = GetParam();
    NotesWorld w;
    // A base value that the case may overwrite. In the "Note1" rows the next line replaces it; in
    // the "AllNotes" rows it stays 1, so any missing piece there is due to "AllNotes".
    w.t.store().set("Note1", 1);
    w.t.store().set(c.key, c.value);
    w.t.startAt(w.board);
    w.t.step(3);
    EXPECT_EQ(w.find("Piece1").activeSelf(), c.pieceShown);
    EXPECT_EQ(w.find("Board1").activeSelf(), c.boardStays);
    // The button is the mirror of the board: it appears exactly when the board instances leave.
    EXPECT_EQ(w.find("Button").activeSelf(), !c.boardStays);
    w.t.startAt(w.room[1]);
    w.t.step(3);
    EXPECT_EQ(w.find("Note1").activeSelf(), c.boardStays) << "the pickup leaves with the board";
}

// With "AllNotes" at 2 the board behaves as if it were unset and shows piece 1 for the stored
// note. With "AllNotes" at 1 the board leaves at creation, so piece 1 never appears although its
// note is stored.
INSTANTIATE_TEST_SUITE_P(Values, NotesStoredValueTest,
                         ::testing::Values(StoredCase{"Note1", 2, false, true},
                                           StoredCase{"Note1", 1, true, true},
                                           StoredCase{"AllNotes", 2, true, true},
                                           StoredCase{"AllNotes", 1, false, false}));

TEST(NotesTest, NoteKeysHoldingTwoShowNoPiece) {
    NotesWorld w;
    for (int k = 1; k <= 3; ++k) w.t.store().set("Note" + std::to_string(k), 2);
    w.t.startAt(w.board);
    w.t.step(3);
    for (int k = 1; k <= 3; ++k) {
        EXPECT_FALSE(w.find("Piece" + std::to_string(k)).activeSelf()) << k;
        // AlreadySet marks an instance that has shown its piece. It must stay false here, as a
        // stored 2 never gets that far.
        EXPECT_FALSE(w.find("Board" + std::to_string(k)).get<progress::Note>()->AlreadySet) << k;
    }
}

TEST(NotesTest, BoardInstanceShowsItsPieceOnceAScene) {
    NotesWorld w;
    w.t.store().set("Note2", 1);
    w.t.startAt(w.board);
    w.t.step(2);
    SceneObject& piece = w.find("Piece2");
    ASSERT_TRUE(piece.activeSelf());
    EXPECT_TRUE(w.find("Board2").get<progress::Note>()->AlreadySet);
    // Hidden by hand while "Note2" is still 1. AlreadySet keeps the board from showing the piece
    // again, and only a new build of the scene, with a fresh flag, brings it back.
    piece.deactivate();
    w.t.step(5);
    EXPECT_FALSE(piece.activeSelf()) << "not shown a second time in this scene";
    w.t.startAt(w.board);
    w.t.step(2);
    EXPECT_TRUE(w.find("Piece2").activeSelf()) << "a reload shows it again";
}

// "AllNotes" earned elsewhere in the meantime (its trigger): the board still assembles and shows
// its button, but the banner is not shown again.
TEST(NotesTest, AssemblyAfterAllNotesWasEarnedShowsNoBanner) {
    NotesWorld w;
    w.t.startAt(w.board);
    w.t.step(2);
    EXPECT_FALSE(w.find("Button").activeSelf());
    w.t.store().set("AllNotes", 1);
    // None of the three note keys is stored in this test. Switching the pieces on is enough for
    // the board to assemble, so it goes by the pieces being active and not by the keys.
    for (int k = 1; k <= 3; ++k) w.find("Piece" + std::to_string(k)).activate();
    w.t.step(3);
    EXPECT_TRUE(w.find("Button").activeSelf());
    for (int k = 1; k <= 3; ++k) EXPECT_FALSE(w.find("Piece" + std::to_string(k)).activeSelf()) << k;
    EXPECT_EQ(w.bannerSounds(), 0);
    EXPECT_FALSE(w.find("Banner").activeSelf());
}

TEST(NotesTest, WithAllNotesInANoteWithoutItsButtonStays) {
    TestEngine t;
    t.store().set("AllNotes", 1);
    SceneBuilder b = t.builder();
    // addPickup leaves Button unset. With "AllNotes" stored, creation tries to show the button
    // before removing the note, and stops at the missing link.
    progress::Note& note = addPickup(b, 0);
    t.start(b);
    t.step(3);
    EXPECT_TRUE(note.object().activeSelf()) << "creation ends at the button, before the note goes";
}

// The assembly hides the pieces, then shows the button, then earns "AllNotes", then the banner:
// a board missing one of the two links stops at it.
struct BoardLinkCase {
    const char* missing;
    // Whether "AllNotes" still gets stored. The same flag gives the button's state, because the
    // button is shown just before the achievement is earned.
    bool earned;
};

class BoardMissingLinkTest : public ::testing::TestWithParam<BoardLinkCase> {};

TEST_P(BoardMissingLinkTest, AssemblyStopsAtTheMissingLink) {
    const BoardLinkCase& c = GetParam();
    NotesWorld w;
    for (int k = 1; k <= 3; ++k) w.t.store().set("Note" + std::to_string(k), 1);
    w.t.startAt(w.board);
    // The link is cut on all three instances before the first step. If one kept it, that one could
    // finish the assembly and hide the effect.
    for (int k = 1; k <= 3; ++k) {
        auto& n = *w.find("Board" + std::to_string(k)).get<progress::Note>();
        if (std::string(c.missing) == "Button") n.Button = nullptr;
        else n.Achievement = nullptr;
    }
    w.t.step(3);
    for (int k = 1; k <= 3; ++k) EXPECT_FALSE(w.find("Piece" + std::to_string(k)).activeSelf()) << k;
    // Without the button link, the assembly stops before "AllNotes", so the button stays hidden
    // and the store has no 1. Without the achievement link both are done, and only the banner and
    // its sound are missing.
    EXPECT_EQ(w.find("Button").activeSelf(), c.earned);
    EXPECT_EQ(w.t.store().get("AllNotes"), c.earned ? 1 : 0);
    EXPECT_EQ(w.bannerSounds(), 0);
}

INSTANTIATE_TEST_SUITE_P(Links, BoardMissingLinkTest,
                         ::testing::Values(BoardLinkCase{"Button", false},
                                           BoardLinkCase{"Achievement", true}));

TEST(NotesTest, LoadMapLoadsTheSceneFiftyFiveAfterTheBoard) {
    TestEngine t;
    // Scenes 0 to 57 are needed because the jump is relative: from scene 1 it lands on 1 + 55 =
    // 56, which must exist.
    for (int k = 0; k < 58; ++k) t.addScene("S" + std::to_string(k), {});
    const int boardAt = 1;
    t.startAt(boardAt);
    t.step();
    ObjectBuilder holder = SceneBuilder(t.scene()).object("Holder");
    holder.behaviour<progress::Note>();
    // Called directly on a note placed in the running scene, without any flags or links, as the
    // jump needs none of them. The step after it lets the load take effect before the index is
    // read.
    holder->get<progress::Note>()->LoadMap();
    t.step();
    EXPECT_EQ(t.engine().sceneIndex(), boardAt + 55);
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
