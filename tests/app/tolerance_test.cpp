// The tolerance measure on a scene whose window is known: in tests/fixtures/tolerance the player
// runs from frame 5 and only a jump from frames 40 to 46 clears the spike strip, so the run and the
// jump both matter, and each try's outcome follows from its two moves.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "app/cli.h"
#include "support/tolerance.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// Checks the win-rate measure at three levels: the library call, the rewriting of script frames
// underneath it, and the tolerance command run in-process. Most runs start from stripRun() or
// kStripArgs, which describe the same run in two forms, and change only the settings a test is
// about. For randomly moved tries, clears() predicts the outcome from the moves that spreadMoves()
// draws, so the test and the measure must agree on seed, spread and try index. A separate check
// walks the committed replays for their frame time.
const std::string kFixture = TRAP_SOURCE_DIR "/tests/fixtures/tolerance";
// Built from kFixture during static initialisation, which runs in order of definition within a
// file, so this line has to stay below it.
const std::string kJump = kFixture + "/strip_jump.json";

// The measure itself, not the level-test helper of support/tolerance.h (which plays fewer tries
// under the sanitizers).
ToleranceOptions stripRun() {
    // Tries, spread, seed, windows and goal are left at their defaults for the tests to override.
    // With no goal named, a try is won on reaching the scene after Strip, which is Beyond. At the
    // script's 0.02 s a frame, 150 frames are 3 seconds of play.
    return {.campaignDir = kFixture, .scene = "Strip", .inputFile = kJump, .frames = 150};
}

// The jump clears the strip when it comes 35 to 41 frames after the run starts.
bool clears(const std::vector<int>& moves) {
    // Reduces to 35 + moves[1] - moves[0]. Moves {2, -1} give 32, a jump too early; {-3, 3} give
    // 41, the last frame that still clears. With moves of at most 3 either way the upper bound
    // can't be passed, so a try is lost exactly when the jump moves less than the run.
    const int afterRun = (40 + moves[1]) - (5 + moves[0]);
    return afterRun >= 35 && afterRun <= 41;
}

TEST(Tolerance, AJumpThatWorksFromFrame40To46HasTheWindowMinus0Plus6) {
    // The window as the game has it: each jump frame played as written.
    std::set<int> clearing;
    // The range goes ten frames beyond the window on both sides, so the set compared below shows
    // where winning starts and stops, not only that the middle works.
    for (int jump = 30; jump <= 56; ++jump) {
        const std::string path = testing::TempDir() + "strip_jump_" + std::to_string(jump) + ".json";
        // The stream is a temporary, destroyed at the end of this statement, so the script is
        // flushed and closed before measureTolerance opens it.
        std::ofstream(path) << R"({"dt": 0.02, "events": [{"frame": 5, "axis": "Horizontal", "value": 1}, )"
                            << R"({"frame": )" << jump << R"(, "tap": "Space"}]})";
        ToleranceOptions run = stripRun();
        run.inputFile = path;
        run.tries = 1;
        // No spread means no event is moved, so the single try is the script exactly as written
        // and unperturbedWins answers for this jump frame alone.
        run.spread = 0;
        if (trap::measureTolerance(run).unperturbedWins) clearing.insert(jump);
    }
    // An assertion that stops the test: the window figures below are only meaningful if the scene
    // really has this window.
    ASSERT_EQ(clearing, (std::set<int>{40, 41, 42, 43, 44, 45, 46}));

    ToleranceOptions run = stripRun();
    run.tries = 1;
    // Asks for each event's own window: how far it can move early or late, with the other events
    // left in place, before the run is lost.
    run.windows = true;
    const ToleranceResult r = trap::measureTolerance(run);
    ASSERT_EQ(r.exitCode, 0) << describeLosses(r);
    ASSERT_EQ(r.windows.size(), 2u);
    // Windows come in the script's event order: 0 is the run at frame 5, 1 is the jump at frame
    // 40.
    const EventWindow& jump = r.windows[1];
    EXPECT_EQ(jump.frame, 40);
    EXPECT_EQ(jump.action, "tap Space");
    // One frame earlier, at 39, the jump comes 34 frames after the run and hits the strip; six
    // later, at 46, it comes 41 after, the last that clears.
    EXPECT_EQ(jump.early, 0);
    EXPECT_EQ(jump.earlyEnd, "loses");
    EXPECT_EQ(jump.late, 6);
    EXPECT_EQ(jump.lateEnd, "loses");
    // The script's path followed by a JSON pointer to the event, so a reader can find the entry to
    // edit.
    EXPECT_EQ(jump.place, kJump + ":/events/1");
    // The player starts at x = -6 and runs 0.12 a frame, so the jump is at -6 + 4.2 = -1.8. The
    // allowance of 0.13 is just over one frame's step.
    EXPECT_NEAR(jump.player.x, -6.0f + 0.12f * 35, 0.13f) << "35 frames of running";
    const EventWindow& start = r.windows[0];
    // Starting at frame 0 puts the jump 40 frames after the run, still inside 35 to 41. The search
    // ends because there is no earlier frame, hence "start" and not "loses".
    EXPECT_EQ(start.early, 5) << "the run may start at frame 0";
    EXPECT_EQ(start.earlyEnd, "start");
    // Starting at frame 6 leaves only 34 frames before the jump, one too few.
    EXPECT_EQ(start.late, 0) << "a later start makes the jump early";
    EXPECT_EQ(start.lateEnd, "loses");
}

TEST(Tolerance, EveryTryIsWonExactlyWhenItsMovesKeepTheJumpInItsWindow) {
    ToleranceOptions run = stripRun();
    run.tries = 60;
    run.seed = 7;
    const ToleranceResult r = trap::measureTolerance(run);
    ASSERT_EQ(r.exitCode, 0) << describeLosses(r);
    EXPECT_TRUE(r.unperturbedWins);
    EXPECT_EQ(r.goal, "Beyond");
    EXPECT_FLOAT_EQ(r.dt, 0.02f) << "the script's frame time";
    int expected = 0;
    std::set<int> lost;
    // Lost tries carry their zero-based index, the same number spreadMoves() takes, so each can be
    // matched with the moves that lost it.
    for (const LostTry& t : r.lost) lost.insert(t.index);
    for (int t = 0; t < run.tries; ++t) {
        // Draws again the moves the measure used: 2 events, up to 3 frames either way. The 3 must
        // equal the default spread, since run.spread is not set here.
        const std::vector<int> moves = spreadMoves(2, 3, run.seed, t);
        expected += clears(moves) ? 1 : 0;
        EXPECT_EQ(lost.count(t) == 0, clears(moves))
            << "try " << t << ": moves " << moves[0] << ", " << moves[1];
    }
    EXPECT_EQ(r.tries, 60);
    EXPECT_EQ(r.wins, expected);
    // The jump must move at least as far as the run. Of the 7 x 7 pairs, 7 are equal and half of
    // the other 42 have the larger jump move: 7 + 21 = 28.
    EXPECT_DOUBLE_EQ(r.winRate(), expected / 60.0);
    // Over all 49 pairs of moves 28 keep the jump 35 to 41 frames after the run (4 in 7); the
    // seeded draw is near that.
    EXPECT_NEAR(r.winRate(), 4.0 / 7.0, 0.15);
}

TEST(Tolerance, TheSameSeedPlaysTheSameTriesAndEveryMoveStaysWithinTheSpread) {
    // The arguments are the number of events, the spread, the seed and the try. Changing either of
    // the last two must change the draw; 13 events make an accidental match very unlikely.
    EXPECT_EQ(spreadMoves(13, 3, 5, 2), spreadMoves(13, 3, 5, 2));
    EXPECT_NE(spreadMoves(13, 3, 5, 2), spreadMoves(13, 3, 6, 2));
    EXPECT_NE(spreadMoves(13, 3, 5, 2), spreadMoves(13, 3, 5, 3));
    std::set<int> seen;
    // 50 tries of 4 moves give 200 draws over five possible values, enough to expect both extremes
    // and zero among them.
    for (int t = 0; t < 50; ++t)
        for (int m : spreadMoves(4, 2, 1, t)) {
            EXPECT_GE(m, -2);
            EXPECT_LE(m, 2);
            seen.insert(m);
        }
    EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
    // A spread of 0 yields all zeros whatever the seed, which the tests rely on to play a script
    // unmoved.
    EXPECT_EQ(spreadMoves(3, 0, 9, 4), (std::vector<int>{0, 0, 0}));
}

struct MoveCase {
    const char* name;
    // Only the JSON array; the test wraps it in an object with an "events" key before parsing.
    const char* events;
    // One move per event, in file order, in frames: negative is earlier.
    std::vector<int> moves;
    // The feeding order can differ from file order. In the finger case, frames 5, 6 and 7 with
    // moves 3, -3, -3 give 8 and 3, and the last would land on 4, before its own finger's press.
    // It is put at 9, one frame after the press, so the feed is 3, 8, 9.
    std::vector<long long> frames;  // in the order the events are fed
};

// clang-format off
const MoveCase kMoves[] = {
    {"each event moves on its own", R"([{"frame": 10, "tap": "Space"}, {"frame": 20, "tap": "J"}])", {3, -3}, {13, 17}},
    {"nothing before frame 0", R"([{"frame": 2, "tap": "Space"}])", {-3}, {0}},
    {"a release never passes its press", R"([{"frame": 10, "down": "D"}, {"frame": 11, "up": "D"}])", {3, -3}, {13, 14}},
    {"the axis keeps its order with A and D", R"([{"frame": 10, "axis": "Horizontal", "value": 1}, {"frame": 12, "up": "D"}])",
     {3, -3}, {13, 14}},
    {"two events of one frame stay together in file order", R"([{"frame": 10, "down": "J"}, {"frame": 10, "up": "J"}])",
     {2, -1}, {12, 12}},
    {"other keys may pass each other", R"([{"frame": 10, "down": "D"}, {"frame": 11, "tap": "Space"}])", {3, -3}, {8, 13}},
    {"clicks keep their order with the pointer", R"([{"frame": 5, "pointer": "down", "at": [1, 1]}, {"frame": 6, "click": "x"}])",
     {1, -1}, {6, 7}},
    {"each finger keeps its own order", R"([{"frame": 5, "pointer": "down", "finger": 0, "at": [1, 1]}, {"frame": 6, "pointer": "down", "finger": 1, "at": [2, 2]}, {"frame": 7, "pointer": "up", "finger": 0}])",
     {3, -3, -3}, {3, 8, 9}},
};
// clang-format on

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class MovedScripts : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MovedScripts, KeepEveryKeysOwnOrder) {
    const MoveCase& c = GetParam();
    // Filled by the parser when it fails; the message below reads the first entry only in that
    // case.
    std::vector<LoadProblem> problems;
    const std::optional<InputScript> s =
        parseInputScript(std::string(R"({"events": )") + c.events + "}", "<script>", problems);
    ASSERT_TRUE(s) << problems.front().text();
    // Works on the parsed script without playing it, so these cases test the ordering rules apart
    // from any scene.
    const InputScript moved = movedScript(*s, c.moves);
    std::vector<long long> frames;
    for (const ScriptEvent& e : moved.events) frames.push_back(e.frame);
    EXPECT_EQ(frames, c.frames);
}

INSTANTIATE_TEST_SUITE_P(Table, MovedScripts, ::testing::ValuesIn(kMoves), [](const auto& info) {
    std::string n;
    // Test names may hold only letters, digits and underscores, so "nothing before frame 0"
    // becomes nothing_before_frame_0. Two cases must still differ after this, as the names have to
    // be unique.
    for (const char* p = info.param.name; *p; ++p)
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    // A new case needs no change here, only a name that stays distinct.
    return n;
});

// Frame numbers mean nothing without the frame time, and the measure, the 30 and 144 frames a
// second checks and anyone replaying a script by hand need it.
TEST(Replays, EveryCommittedReplayDeclaresTheFrameTimeItWasMadeFor) {
    int replays = 0;
    for (const auto& folder : std::filesystem::directory_iterator(TRAP_SOURCE_DIR "/tests")) {
        const std::filesystem::path dir = folder.path() / "replays";
        // Looks one level down, at tests/<folder>/replays; entries without such a folder are
        // skipped.
        if (!std::filesystem::is_directory(dir)) continue;
        for (const auto& file : std::filesystem::directory_iterator(dir)) {
            if (file.path().extension() != ".json") continue;
            ++replays;
            std::vector<LoadProblem> problems;
            const std::optional<InputScript> s = loadInputScript(file.path().string(), problems);
            // An unreadable replay ends the test here, while a missing "dt" below is only
            // recorded, so one run can name several such files.
            ASSERT_TRUE(s) << problems.front().text();
            EXPECT_TRUE(s->dt.has_value()) << file.path().string() << " declares no \"dt\"";
        }
    }
    // Without this the test would pass on finding no replays at all, for example after the folders
    // are moved.
    EXPECT_GT(replays, 0);
}

// Exit code 2 stands for a wrong option or script, 1 for a campaign that can't be loaded. Zero
// tries in the result shows that the error came before any play.
TEST(Tolerance, BadRunsAreReportedAndNothingIsPlayed) {
    struct Case {
        ToleranceOptions run;
        int code;
        const char* message;
    };
    ToleranceOptions noScene = stripRun();
    noScene.scene = "Nowhere";
    ToleranceOptions noTries = stripRun();
    noTries.tries = 0;
    // Beyond is the last scene, so there is no following scene to serve as the default goal.
    ToleranceOptions lastScene = stripRun();
    lastScene.scene = "Beyond";
    ToleranceOptions badGoal = stripRun();
    badGoal.goal = "Elsewhere";
    ToleranceOptions missingScript = stripRun();
    missingScript.inputFile = kFixture + "/missing.json";
    ToleranceOptions badCampaign = stripRun();
    badCampaign.campaignDir = TRAP_SOURCE_DIR "/tests/fixtures/nothing_here";
    const Case cases[] = {
        {noScene, 2, "--scene: no scene Nowhere in "},
        {noTries, 2, "--tries: expected 1 or more tries, got 0"},
        {lastScene, 2, "no scene follows Beyond"},
        {badGoal, 2, "--goal: no scene Elsewhere"},
        {missingScript, 2, "missing.json"},
        {badCampaign, 1, "nothing_here"},
    };
    for (const Case& c : cases) {
        const ToleranceResult r = trap::measureTolerance(c.run);
        EXPECT_EQ(r.exitCode, c.code) << c.message;
        EXPECT_EQ(r.tries, 0);
        EXPECT_NE(describeLosses(r).find(c.message), std::string::npos) << describeLosses(r);
    }
}

TEST(Tolerance, AGoalSceneCanBeNamed) {
    ToleranceOptions run = stripRun();
    run.goal = "Strip";  // current from the first frame: every try wins at once
    run.tries = 5;
    const ToleranceResult r = trap::measureTolerance(run);
    ASSERT_EQ(r.exitCode, 0) << describeLosses(r);
    EXPECT_EQ(r.goal, "Strip");
    EXPECT_EQ(r.wins, 5) << describeLosses(r);
}

struct CliRun {
    int code = 0;
    std::string out;
    std::string err;
};

CliRun cli(const std::vector<std::string>& args) {
    // The arguments below use paths relative to the source tree. The working directory belongs to
    // the whole process and stays changed after the call.
    std::filesystem::current_path(TRAP_SOURCE_DIR);
    std::ostringstream out;
    std::ostringstream err;
    CliRun r;
    // Runs the command in this process with string streams, so its output and errors can be
    // searched separately.
    r.code = runCli(args, out, err, {});
    r.out = out.str();
    r.err = err.str();
    return r;
}

// The command-line form of stripRun(); the two must stay in step, as a test below compares their
// results.
const std::vector<std::string> kStripArgs = {"tolerance",
                                             "--campaign",
                                             "tests/fixtures/tolerance",
                                             "--scene",
                                             "Strip",
                                             "--input",
                                             "tests/fixtures/tolerance/strip_jump.json",
                                             "--frames",
                                             "150"};

// Appends only: the command refuses an option given twice, so a test can add options here but not
// replace --scene, --input, --frames or --campaign.
std::vector<std::string> stripArgs(std::vector<std::string> more) {
    std::vector<std::string> args = kStripArgs;
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

TEST(ToleranceCommand, PrintsTheWinRateAndWithWindowsEachEventsWindowAndPlayer) {
    const CliRun r = cli(stripArgs({"--tries", "20", "--seed", "4", "--windows", "--lost"}));
    ASSERT_EQ(r.code, 0) << r.err;
    // The same tries and seed through the library give the win count and the lost tries that the
    // printed text must show. Asking for windows as well must not change them.
    ToleranceOptions same = stripRun();
    same.tries = 20;
    same.seed = 4;
    const ToleranceResult m = trap::measureTolerance(same);
    const std::string rate = std::to_string(m.wins) + " of 20 tries won";
    EXPECT_NE(r.out.find(rate), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("up to 3 frames either way (seed 4)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("won on reaching Beyond"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("at 0.02 s a frame"), std::string::npos) << r.out;
    // Matched with its exact column spacing, so a change in the table's layout has to be made here
    // too. The figures are those of the window test above.
    EXPECT_NE(
        r.out.find("/events/1    frame    40  tap Space          -0 loses    +6 loses  player (-1.80, 0.50)"),
        std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("/events/0    frame     5  axis +1            -5 start    +0 loses"),
              std::string::npos)
        << r.out;
    // Guards the front() call below, and makes sure that --lost had something to print.
    ASSERT_FALSE(m.lost.empty());
    EXPECT_NE(r.out.find("try " + std::to_string(m.lost.front().index) + " lost in Strip"), std::string::npos)
        << r.out;
}

TEST(ToleranceCommand, RequireFailsBelowTheRateAndDtOverridesTheScript) {
    // 0.95 of 20 tries is 19 wins, well above the 4 in 7 expected at the default spread. A rate
    // that falls short exits with 1, unlike the 2 for bad arguments.
    const CliRun below = cli(stripArgs({"--tries", "20", "--require", "0.95"}));
    EXPECT_EQ(below.code, 1);
    EXPECT_NE(below.err.find("below the required 0.95"), std::string::npos) << below.err;
    // With no spread, all ten tries are the winning script itself, so even a required rate of 1 is
    // met.
    const CliRun wide = cli(stripArgs({"--tries", "10", "--spread", "0", "--require", "1"}));
    EXPECT_EQ(wide.code, 0) << wide.err;
    EXPECT_NE(wide.out.find("10 of 10 tries won (100%)"), std::string::npos) << wide.out;
    // Without --require the exit code doesn't depend on winning, so this checks only that the
    // given frame time replaces the script's 0.02.
    const CliRun slower = cli(stripArgs({"--tries", "1", "--spread", "0", "--dt", "0.04"}));
    EXPECT_EQ(slower.code, 0) << slower.err;
    EXPECT_NE(slower.out.find("at 0.04 s a frame"), std::string::npos) << slower.out;
}

// A recorded session is measured at its own frame times: the strip is cleared only at 0.02 s a
// frame, so at the default 1/60 the same frame numbers would lose.
TEST(Tolerance, ARecordedSessionIsMeasuredAtItsOwnFrameTimes) {
    const std::string path = testing::TempDir() + "strip_recorded.json";
    {
        std::ofstream out(path);
        out << R"({"dt": [)";
        // One time for each of the 150 frames, in the list form a recorded session writes, where
        // the other scripts have a single number.
        for (int k = 0; k < 150; ++k) out << (k == 0 ? "" : ", ") << "0.02";
        out << R"(], "events": [{"frame": 5, "axis": "Horizontal", "value": 1}, {"frame": 40, "tap": "Space"}]})";
    }
    ToleranceOptions run = stripRun();
    run.inputFile = path;
    run.tries = 4;
    run.spread = 0;
    const ToleranceResult own = trap::measureTolerance(run);
    ASSERT_EQ(own.exitCode, 0) << describeLosses(own);
    EXPECT_TRUE(own.unperturbedWins);
    // Zero means there is no single frame time to report, because the script supplies one per
    // frame.
    EXPECT_EQ(own.dt, 0.0f);
    EXPECT_EQ(own.wins, 4);

    // The same frame numbers at 1/60 a frame, as a script without frame times plays them.
    const std::string plain = testing::TempDir() + "strip_plain.json";
    std::ofstream(plain)
        << R"({"events": [{"frame": 5, "axis": "Horizontal", "value": 1}, {"frame": 40, "tap": "Space"}]})";
    // Only the script changes. At 1/60 s the 35 frames between run and jump last about 0.58 s, not
    // 0.7 s, so the player jumps too far from the strip.
    run.inputFile = plain;
    EXPECT_FALSE(trap::measureTolerance(run).unperturbedWins) << "the frame times are what makes it win";

    const CliRun printed = cli({"tolerance", "--campaign", kFixture, "--scene", "Strip", "--input", path,
                                "--frames", "150", "--tries", "1", "--spread", "0"});
    EXPECT_EQ(printed.code, 0) << printed.err;
    EXPECT_NE(printed.out.find("at the script's own frame times"), std::string::npos) << printed.out;
}

TEST(ToleranceCommand, BadArgumentsGiveAClearMessage) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // The first row is written out in full because it needs --input left out, which stripArgs()
    // can't do. "-1" is taken as the value of --spread and refused for its range, and 90 is
    // refused because the rate is a fraction, not a percentage.
    const Case cases[] = {
        {{"tolerance", "--scene", "Level1", "--frames", "10"}, "tolerance: --input is required"},
        {stripArgs({"--spread", "-1"}), "--spread expects a whole number from 0 to 1000, got -1"},
        {stripArgs({"--tries", "many"}), "--tries expects a whole number"},
        {stripArgs({"--require", "90"}), "--require expects a win rate from 0 to 1, got 90"},
        {stripArgs({"--dt", "0"}), "--dt expects seconds above 0"},
        {stripArgs({"--fast"}), "tolerance: unknown option --fast"},
        {stripArgs({"--seed"}), "--seed needs a value"},
        {stripArgs({"--scene", "Other"}), "--scene given twice"},
    };
    for (const Case& c : cases) {
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.code, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << "expected " << c.message << "\nstderr was:\n"
                                                            << r.err;
    }
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
