// The command line: bad arguments give a clear message and a non-zero exit; the tools print what
// a level author needs; the real program runs a campaign headless and writes its dump.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/app_support.h"
#include "app/cli.h"
#include "app/touch_mode.h"
#include "game.h"
#include "support/program_build.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

struct CliRun {
    int code = 0;
    std::string out;
    std::string err;
};

// Runs the command line inside the test process. With the default hooks there is no window to
// open, so tests that need one pass a function that stands in for it.
CliRun cli(std::vector<std::string> args, CliHooks hooks = {}) {
    std::ostringstream out;
    std::ostringstream err;
    CliRun r;
    r.code = runCli(args, out, err, hooks);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// One wrong command line with the exit code and a part of the stderr text it must give. In the
// table, malformed or refused arguments exit with 2, while an unknown type given to describe and a
// dump whose folder does not exist exit with 1.
struct BadArgs {
    // Free text with spaces; the instantiation below turns it into a legal test name.
    const char* name;
    std::vector<std::string> args;
    int code;
    const char* message;
};

// clang-format off
const BadArgs kBadArgs[] = {
    {"unknown command", {"frobnicate"}, 2, "unknown command frobnicate"},
    {"unknown run option", {"run", "--headless", "--frames", "1", "--fast"}, 2, "run: unknown option --fast"},
    {"headless without frames", {"run", "--headless"}, 2, "--frames N is required"},
    {"frames not a number", {"run", "--headless", "--frames", "ten"}, 2, "--frames expects a whole number"},
    {"negative frames", {"run", "--headless", "--frames", "-5"}, 2, "--frames expects a whole number"},
    {"option without its value", {"run", "--headless", "--frames"}, 2, "--frames needs a value"},
    {"option followed by another option", {"run", "--headless", "--campaign", "--frames", "3"}, 2,
     "--campaign needs a value"},
    {"zero frame time", {"run", "--headless", "--frames", "3", "--dt", "0"}, 2, "--dt expects seconds above 0"},
    {"frame time not a number", {"run", "--headless", "--frames", "3", "--dt", "1/60"}, 2, "--dt expects seconds"},
    {"dump every without a dump", {"run", "--headless", "--frames", "3", "--dump-every", "2"}, 2,
     "--dump-every needs --dump FILE"},
    {"dump every zero", {"run", "--headless", "--frames", "3", "--dump", "x.json", "--dump-every", "0"}, 2,
     "--dump-every expects a whole number of frames 1 or more"},
    {"an option twice", {"run", "--headless", "--frames", "3", "--frames", "4"}, 2, "--frames given twice"},
    {"screenshot with headless", {"run", "--headless", "--frames", "3", "--screenshot", "a.png"}, 2,
     "--screenshot needs a window"},
    {"input without headless", {"run", "--input", "a.json"}, 2, "--input is for headless runs"},
    {"record with headless", {"run", "--headless", "--frames", "3", "--record", "r.json"}, 2,
     "--record needs a window"},
    {"record without a file", {"run", "--record"}, 2, "run: --record needs a value"},
    {"check with two folders", {"check", "a", "b"}, 2, "check takes at most one folder"},
    {"describe without a type", {"describe"}, 2, "describe needs one behaviour type"},
    {"describe an unknown type", {"describe", "Nope"}, 1, "unknown behaviour type \"Nope\""},
    {"behaviours with an argument", {"behaviours", "x"}, 2, "behaviours takes no arguments"},
    {"help on an unknown command", {"help", "frobnicate"}, 2, "help: unknown command frobnicate"},
    {"headless scene that does not exist",
     {"run", "--headless", "--campaign", "tests/fixtures/headless_game", "--frames", "1", "--scene", "Third"}, 2,
     "--scene: no scene Third"},
    {"headless input script that is broken",
     {"run", "--headless", "--campaign", "tests/fixtures/headless_game", "--frames", "1", "--input",
      "tests/fixtures/broken_campaign/scenes/two.json"},
     2, "tests/fixtures/broken_campaign/scenes/two.json: malformed JSON at line 3"},
    {"set without its value", {"run", "--headless", "--frames", "1", "--set"}, 2, "run: --set needs TYPE.FIELD=VALUE"},
    {"set without an equals sign", {"run", "--headless", "--frames", "1", "--set", "Player.Computer"}, 2,
     "run: --set Player.Computer: expected TYPE.FIELD=VALUE"},
    {"set with a value that is not JSON", {"run", "--headless", "--frames", "1", "--set", "Player.Computer=flase"}, 2,
     "run: --set Player.Computer=flase: expected a value in the level-file form"},
    {"set of an unknown type", {"run", "--headless", "--frames", "1", "--set", "Playr.Speed=7"}, 2,
     "--set Playr.Speed=7: unknown behaviour type \"Playr\""},
    {"set of an unknown field", {"run", "--headless", "--frames", "1", "--set", "Player.Sped=7"}, 2,
     "--set Player.Sped=7: unknown field \"Sped\" of Player (did you mean \"Speed\"?) (public fields: "},
    {"set of a private field", {"run", "--headless", "--frames", "1", "--set", "Player.isDie=true"}, 2,
     "--set Player.isDie=true: field \"isDie\" of Player is private"},
    {"set with a value of the wrong kind", {"run", "--headless", "--frames", "1", "--set", "Player.Speed=\"fast\""}, 2,
     "--set Player.Speed=\"fast\": expected a number, got the string \"fast\""},
    {"set of a bool given a number", {"run", "--headless", "--frames", "1", "--touch", "--set", "Player.Computer=0"}, 2,
     "--set Player.Computer=0: expected true or false, got the integer 0"},
    {"set in a window run", {"run", "--campaign", "levels", "--set", "Player.Speed=fast"}, 2,
     "run: --set Player.Speed=fast: expected a value in the level-file form"},
    {"plain play with another option", {"--touch", "--frames", "3"}, 2, "unknown option --frames (options for a run go after run)"},
    {"plain play with a bad set", {"--set", "Player"}, 2, "--set Player: expected TYPE.FIELD=VALUE"},
    {"frames over the cap", {"run", "--headless", "--frames", "100000001"}, 2,
     "--frames expects a whole number of frames 0 or more (at most 100000000), got 100000001"},
    {"dump every over the cap", {"run", "--headless", "--frames", "3", "--dump", "-", "--dump-every", "100000001"}, 2,
     "--dump-every expects a whole number of frames 1 or more (at most 100000000)"},
    {"an empty scene", {"run", "--headless", "--frames", "3", "--scene", ""}, 2,
     "run: --scene expects a scene name or build index, got an empty one"},
    {"an empty scene in a window run", {"run", "--scene", ""}, 2, "run: --scene expects a scene name or build index"},
    {"dump to a folder",
     {"run", "--headless", "--campaign", "tests/fixtures/headless_game", "--frames", "1", "--dump", "tests/fixtures"}, 2,
     "--dump: cannot write the dump to tests/fixtures: it is a directory"},
    {"dump into a folder that is not there",
     {"run", "--headless", "--campaign", "tests/fixtures/headless_game", "--frames", "1", "--dump", "no-such-folder/d.json"},
     1, "cannot write no-such-folder/d.json: No such file or directory"},
};
// clang-format on

void PrintTo(const BadArgs& c, std::ostream* os) { *os << c.name; }

// Runs the table without a window hook, so the rows for window runs must be refused while their
// options are read, before a window is asked for.
class BadArguments : public ::testing::TestWithParam<BadArgs> {};

TEST_P(BadArguments, GiveAClearMessageAndANonZeroExit) {
    const BadArgs& c = GetParam();
    // Several rows name fixture folders relative to the source folder. From elsewhere they would
    // fail with a different message than the one the row expects.
    std::filesystem::current_path(TRAP_SOURCE_DIR);
    CliRun r = cli(c.args);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << "stderr was:\n" << r.err;
}

// GoogleTest accepts only letters, digits and underscores in a parameter name, so "frames not a
// number" becomes "frames_not_a_number". Two rows whose names differ only in punctuation would
// collide.
INSTANTIATE_TEST_SUITE_P(Table, BadArguments, ::testing::ValuesIn(kBadArgs), [](const auto& info) {
    std::string n;
    // isalnum has undefined behaviour for negative values, which a plain char may hold, hence the
    // cast to unsigned char.
    for (const char* p = info.param.name; *p; ++p)
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

TEST(Cli, HelpAndVersion) {
    CliRun help = cli({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("trapworks run --headless"), std::string::npos);
    EXPECT_NE(help.out.find("trapworks check [DIR]"), std::string::npos);
    CliRun version = cli({"--version"});
    EXPECT_EQ(version.code, 0);
    // rfind with position 0 tests for a prefix: the version text must begin with the program name,
    // whatever number follows.
    EXPECT_EQ(version.out.rfind("trapworks ", 0), 0u);
}

// COMMAND --help prints that command's help, whatever else stands beside it, instead of reading
// --help as a folder or an option.
TEST(Cli, EveryCommandTakesHelp) {
    // A command line, a text its help must contain, and a text from another command's section that
    // must be absent. The second text is what shows that the output was narrowed to one command,
    // since the general help lists the commands together.
    struct Case {
        std::vector<std::string> args;
        const char* shown;
        const char* notShown;
    };
    const Case cases[] = {
        {{"check", "--help"}, "trapworks check [DIR] [--strict]", "trapworks run"},
        {{"run", "--headless", "--help"}, "trapworks run --headless", "trapworks check"},
        {{"run", "--help"}, "--record FILE", "trapworks tolerance"},
        {{"tolerance", "-h"}, "trapworks tolerance --scene", "trapworks describe"},
        {{"describe", "--help"}, "trapworks describe TYPE", "trapworks run"},
        {{"behaviours", "--help"}, "trapworks behaviours", "trapworks run"},
        {{"help", "check"}, "trapworks check [DIR]", "trapworks run"},
    };
    for (const Case& c : cases) {
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.code, 0) << c.args[0] << "\n" << r.err;
        EXPECT_NE(r.out.find(c.shown), std::string::npos) << c.args[0] << "\n" << r.out;
        EXPECT_EQ(r.out.find(c.notShown), std::string::npos) << c.args[0] << "\n" << r.out;
        // Requested help is a normal result: it goes to stdout with exit code 0, and nothing may
        // be written to stderr.
        EXPECT_TRUE(r.err.empty()) << r.err;
    }
}

TEST(Cli, BehavioursListsOneRegisteredTypePerLine) {
    CliRun r = cli({"behaviours"});
    ASSERT_EQ(r.code, 0);
    std::istringstream lines(r.out);
    std::vector<std::string> names;
    for (std::string line; std::getline(lines, line);) names.push_back(line);
    // The expected list comes from a registry filled here by the game's own registration, so a new
    // behaviour type needs no change in this test.
    Registry registry;
    registerGameBehaviours(registry);
    // Compares whole vectors, so order, duplicates and stray lines count as well as the names.
    EXPECT_EQ(names, registry.names());
    // Keeps the comparison above from passing on two empty lists.
    EXPECT_NE(std::find(names.begin(), names.end(), "Trigger"), names.end());
}

// Matches pieces of the printed layout including spaces and line breaks, so a change to the
// columns of describe fails here even if the facts stay the same.
TEST(Cli, DescribeShowsFieldsWithKindAccessAndLinkTargetAndMethods) {
    CliRun r = cli({"describe", "FollowMain"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("FollowMain (player)\n  Makes its object"), std::string::npos) << r.out;
    // The text runs from the field line into its indented description, which pins the description
    // to this field and not merely to the output somewhere.
    EXPECT_NE(r.out.find("  obj  object  public  -> any object  needed  = null\n"
                         "      The object followed (usually the player).\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("  Trigger  object  public  -> Trigger  needed  = null\n"), std::string::npos)
        << r.out;
    CliRun gm = cli({"describe", "GameManager"});
    EXPECT_NE(
        gm.out.find("  Timer  float  private  = 0.0\n      Seconds left between the game over and the menu"),
        std::string::npos)
        << gm.out;
    EXPECT_NE(gm.out.find("  LoadNumber  int  public  = 1\n"), std::string::npos) << gm.out;
    EXPECT_NE(gm.out.find("methods:\n"), std::string::npos);
    EXPECT_NE(gm.out.find("  GameOver()\n      Starts the game over"), std::string::npos) << gm.out;
    // The offset is one more than the number in the method's name. The check table agrees:
    // LoadScene2 pressed in scene 1 loads scene 4.
    EXPECT_NE(gm.out.find("  LoadScene2()  loads scene +3\n"), std::string::npos) << gm.out;
    CliRun typo = cli({"describe", "GameManagr"});
    // A misspelt type is a well-formed command that finds nothing, so it exits with 1, not with
    // the 2 of a wrong argument count.
    EXPECT_EQ(typo.code, 1);
    EXPECT_NE(typo.err.find("(did you mean \"GameManager\"?)"), std::string::npos) << typo.err;
}

// The fixture's scenes fail in three ways: an unknown type, malformed JSON and a file that cannot
// be read. Looking for all three in one output shows that the check goes on after a file it could
// not load.
TEST(Cli, CheckReportsEveryProblemOfABrokenCampaignAsFilePointerMessage) {
    std::filesystem::current_path(TRAP_SOURCE_DIR);
    CliRun r = cli({"check", "tests/fixtures/broken_campaign"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(
        r.out.find("tests/fixtures/broken_campaign/scenes/one.json:/objects/0/behaviours/0/type: unknown "
                   "behaviour type \"Nope\""),
        std::string::npos)
        << r.out;
    // Malformed JSON has no object tree to point into, so the message gives a line number in place
    // of a pointer.
    EXPECT_NE(r.out.find("tests/fixtures/broken_campaign/scenes/two.json: malformed JSON at line 3"),
              std::string::npos);
    EXPECT_NE(r.out.find("tests/fixtures/broken_campaign/scenes/missing.json: cannot read the file"),
              std::string::npos);
    EXPECT_NE(r.err.find("problems in tests/fixtures/broken_campaign"), std::string::npos) << r.err;
}

TEST(Cli, TheDemoCampaignChecksClean) {
    std::filesystem::current_path(TRAP_SOURCE_DIR);
    // Given no folder, the command falls back to "levels" under the working directory, which is
    // why the directory is set first and the folder name is expected in the output.
    CliRun r = cli({"check"});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("levels: "), std::string::npos);
}

TEST(Cli, RunWithoutHeadlessHandsTheOptionsToTheWindow) {
    WindowOptions seen;
    CliHooks hooks;
    // Stands in for the real window: it keeps a copy of the options for the test and returns 0 as
    // the window's exit code. Each call replaces the copy, so seen holds the latest run.
    hooks.window = [&seen](const WindowOptions& w) {
        seen = w;
        return 0;
    };
    CliRun r = cli(
        {"run", "--frames", "30", "--screenshot", "shot.png", "--campaign", "c", "--scene", "Level1"}, hooks);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(seen.frames, 30);
    EXPECT_EQ(seen.screenshot, "shot.png");
    // Nothing on the command line asks for this; a run with a frame count and a screenshot gets it
    // without a further option.
    EXPECT_TRUE(seen.dummyVideo);
    EXPECT_EQ(seen.campaignDir, "c");
    EXPECT_EQ(seen.scene, "Level1");
    // No --dt was given, so a usable frame time must come from a default.
    EXPECT_GT(seen.dt, 0.0f);

    EXPECT_TRUE(seen.fieldOverrides.empty());

    // Two --set options and one --touch give three overrides, because --touch is itself turned
    // into a Player.Computer override.
    ASSERT_EQ(
        cli({"run", "--touch", "--set", "Player.Speed=7", "--set", R"(Player.Computer=true)"}, hooks).code,
        0);
    ASSERT_EQ(seen.fieldOverrides.size(), 3u);
    // The file field of an override holds where it came from, here the option's name. The --touch
    // entry stands first in the list.
    EXPECT_EQ(seen.fieldOverrides[0].file, "--touch");
    EXPECT_EQ(seen.fieldOverrides[0].field, "Computer");
    EXPECT_EQ(*seen.fieldOverrides[0].value, false);
    EXPECT_EQ(seen.fieldOverrides[1].type, "Player");
    EXPECT_EQ(seen.fieldOverrides[1].field, "Speed");
    EXPECT_EQ(*seen.fieldOverrides[1].value, 7);
    // The list holds Player.Computer = false from --touch and then true from --set. The later
    // entry decides, so the order of the list carries meaning and must be kept.
    EXPECT_FALSE(inTouchMode(seen.fieldOverrides)) << "the last Player.Computer override wins";

    // The hook would return 0, so the 2 shows that the options were refused before the window was
    // called.
    EXPECT_EQ(cli({"run", "--screenshot", "shot.png"}, hooks).code, 2) << "a screenshot needs a frame count";
    // Here the hook is left empty, as in a build without a window: the command is valid but cannot
    // be carried out, hence 1 and not 2.
    CliRun noWindow = cli({"run"});
    EXPECT_EQ(noWindow.code, 1);
    EXPECT_NE(noWindow.err.find("this build has no window"), std::string::npos);
}

TEST(Cli, WhenNoWindowCanOpenTheProgramPlaysTheDemoHeadlessAndTellsWhatHappened) {
    std::filesystem::current_path(TRAP_SOURCE_DIR);
    int windows = 0;
    // Captured by reference, so assigning it later changes what the same hook returns in the loop
    // below.
    int windowCode = kNoDisplay;
    CliHooks hooks;
    hooks.window = [&](const WindowOptions& w) {
        ++windows;
        EXPECT_EQ(w.campaignDir, "levels");
        EXPECT_TRUE(w.screenshot.empty());
        return windowCode;
    };
    // No arguments at all means plain play: the window is tried with the demo campaign, and its
    // kNoDisplay answer leads to the headless demo, which ends with exit code 0.
    CliRun r = cli({}, hooks);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(windows, 1) << "the window is tried first";
    EXPECT_NE(r.out.find("no window available"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("scenes visited: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("sounds played:"), std::string::npos) << r.out;

    // The fallback hangs on the one value kNoDisplay. A window that opened and then ended with 0,
    // 1 or 2 must have its code passed on, or a failed session would be followed by a demo and
    // reported as a success.
    for (int code : {0, 1, 2}) {
        windowCode = code;
        CliRun played = cli({}, hooks);
        EXPECT_EQ(played.code, code) << "the window's own exit code stands";
        EXPECT_EQ(played.out.find("no window available"), std::string::npos)
            << "only the no-display code falls back to the demo; got " << played.out;
    }
}

TEST(Cli, PlainPlayTakesTouchAndSetAndWithoutAWindowTheDemoPlaysInTouchMode) {
    std::filesystem::current_path(TRAP_SOURCE_DIR);
    std::vector<FieldOverride> seen;
    CliHooks hooks;
    // Records the overrides and then reports that there is no display, so a single call covers
    // both the hand-over to the window and the headless demo after it.
    hooks.window = [&seen](const WindowOptions& w) {
        seen = w.fieldOverrides;
        return kNoDisplay;
    };
    // The keyboard run comes first because the hook overwrites seen; the checks on seen below must
    // find the overrides of the touch run.
    CliRun keyboard = cli({}, hooks);
    CliRun touch = cli({"--touch"}, hooks);
    ASSERT_EQ(touch.code, 0) << touch.err;
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(inTouchMode(seen)) << "the window gets the override first";
    EXPECT_NE(touch.out.find("in touch mode, pushing the on-screen joystick right and back"),
              std::string::npos)
        << touch.out;
    // The demo's walk goes right and back either way; where it ends differs with the input.
    const auto endOf = [](const std::string& out) { return out.substr(out.find("player \"")); };
    // endOf cuts the output from the text 'player "' onwards, leaving out the lines that differ by
    // mode anyway. If that text is absent, find gives npos and substr throws, so a missing line
    // fails the test instead of comparing equal.
    EXPECT_NE(endOf(touch.out), endOf(keyboard.out));

    // "fast" in quotes is valid JSON, so the option itself parses. The mismatch appears only when
    // the override is set against the field's type, which the headless demo does after the window
    // has declined.
    CliRun bad = cli({"--set", "Player.Speed=\"fast\""}, hooks);
    EXPECT_EQ(bad.code, 2) << "the headless demo checks the overrides too";
    EXPECT_NE(bad.err.find("--set Player.Speed=\"fast\": expected a number"), std::string::npos) << bad.err;
}

TEST(TouchMode, F2SwitchesBetweenTheTouchOverrideAndTheLevelFilesOwnMode) {
    std::vector<LoadProblem> problems;
    // Both texts are well formed, so the results can be dereferenced directly; problems is there
    // to take the messages a bad text would give.
    std::vector<FieldOverride> overrides = {*parseFieldOverride("Player.Speed=7", problems),
                                            *parseFieldOverride("Player.Computer=true", problems)};
    EXPECT_FALSE(inTouchMode(overrides));
    // Switching on removes an existing Player.Computer override before adding the touch one at the
    // end, so the list stays at two entries and does not grow with repeated switching.
    std::vector<FieldOverride> on = withTouchMode(overrides, true);
    EXPECT_TRUE(inTouchMode(on));
    ASSERT_EQ(on.size(), 2u) << "the keyboard override goes, the touch one comes";
    EXPECT_EQ(on[0].field, "Speed");
    // Switching off drops the override instead of setting it to true. The keyboard override given
    // at the start is therefore not restored.
    std::vector<FieldOverride> off = withTouchMode(on, false);
    EXPECT_FALSE(inTouchMode(off));
    ASSERT_EQ(off.size(), 1u) << "off leaves no Player.Computer override: the level files decide";
    EXPECT_EQ(off[0].field, "Speed");
}

// ---- the real program ----

struct ProcessRun {
    // Stays -1 when the program did not exit by itself, for example when a signal ended it, so a
    // crash cannot pass for an expected code.
    int code = -1;
    std::string out;
    std::string err;
};

// A file that cannot be opened gives an empty string, not an error here; parsing it as JSON
// afterwards is what fails.
std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the program from the source folder; `env` is put before it ("NAME=value ...").
ProcessRun program(const std::string& args, const std::string& env = "") {
    // The process id keeps test programs running side by side apart. Calls within one process
    // reuse the names, which works because program() waits for the end and removes both files
    // before it returns.
    const std::string base =
        std::filesystem::temp_directory_path() / ("trap_cli_" + std::to_string(::getpid()));
    // The arguments go into the shell text as they are, so callers put their own quotes around
    // paths. The assignment in env stands directly before the binary and applies to that one
    // command.
    const std::string command = "cd '" TRAP_SOURCE_DIR "' && " + env + " '" TRAP_BINARY "' " + args + " > '" +
                                base + ".out' 2> '" + base + ".err'";
    ProcessRun r;
    // std::system waits for the program to end, so both output files are complete when they are
    // read below.
    const int status = std::system(command.c_str());
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(base + ".out");
    r.err = slurp(base + ".err");
    std::filesystem::remove(base + ".out");
    std::filesystem::remove(base + ".err");
    return r;
}

// Whether the program was built with the window front end (it then imports SDL's renderer).
TEST(Program, AWindowRunRefusesABadSceneBeforeAnythingOpens) {
    if (!builtWithSdl()) GTEST_SKIP() << "trapworks was built without SDL (TRAP_APP=OFF)";
    // No video driver can start here: the scene is refused before SDL is asked.
    const ProcessRun r =
        program("run --campaign tests/fixtures/headless_game --scene Third", "SDL_VIDEODRIVER=none");
    // The driver named in the environment could not start, so a scene check made after opening the
    // window would fail with another message; the 2 and the text about the scene show the order.
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_NE(r.err.find(
                  "--scene: no scene Third in tests/fixtures/headless_game/campaign.json (2 scenes, named or "
                  "numbered from 0)"),
              std::string::npos)
        << r.err;
}

// The window writes what it played; the headless runner plays it to the same end. (Input through
// the recorder is covered by the recording tests; here the window's own wiring.)
TEST(Program, AWindowSessionRecordedWithRecordReplaysHeadlessToTheSameDump) {
    if (!builtWithSdl()) GTEST_SKIP() << "trapworks was built without SDL (TRAP_APP=OFF)";
    // TempDir() ends with a separator, so the name can be appended directly. The files of this
    // test share the base and differ in their endings.
    const std::string base = testing::TempDir() + "trap_record_" + std::to_string(::getpid());
    // The first Escape pauses at frame 10 and the second resumes at frame 12. Two of the 25 window
    // frames pass in pause, which leaves 23 played.
    const ProcessRun window =
        program("run --campaign levels --scene Level1 --frames 25 --screenshot '" + base +
                ".png' --press 10:Escape --press 12:Escape --record '" + base + ".json'");
    ASSERT_EQ(window.code, 0) << window.err;
    EXPECT_NE(window.err.find("recorded 23 frames to"), std::string::npos) << "two frames paused\n"
                                                                           << window.err;
    const nlohmann::json script = nlohmann::json::parse(slurp(base + ".json"));
    // One frame time for each played frame. Paused frames must not appear, or the replay would run
    // longer than the session did.
    ASSERT_EQ(script["dt"].size(), 23u) << script.dump(1);
    EXPECT_FLOAT_EQ(script["dt"][0].get<float>(), 1.0f / 60.0f);

    // Takes the frame times from the recording, so --dt is not given; --frames is the 23 played
    // frames, not the 25 the window showed.
    const ProcessRun replayed =
        program("run --headless --campaign levels --scene Level1 --frames 23 --input '" + base +
                ".json' --dump '" + base + "_replay.json'");
    ASSERT_EQ(replayed.code, 0) << replayed.err;
    // The same 23 frames without a recording. 0.016666668 is 1/60 rounded to a float, the step the
    // window used; a less exact number would make the positions in the two dumps drift apart.
    const ProcessRun direct = program(
        "run --headless --campaign levels --scene Level1 --frames 23 --dt 0.016666668"
        " --dump '" +
        base + "_direct.json'");
    ASSERT_EQ(direct.code, 0) << direct.err;
    // Compares parsed documents, so layout does not matter but each value does. Equality also
    // shows that the two Escape presses left no trace in the game state.
    EXPECT_EQ(nlohmann::json::parse(slurp(base + "_replay.json")),
              nlohmann::json::parse(slurp(base + "_direct.json")));
    for (const char* end : {".png", ".json", "_replay.json", "_direct.json"})
        std::filesystem::remove(base + end);
}

TEST(Program, ARecordingThatCannotBeWrittenIsRefusedBeforePlay) {
    if (!builtWithSdl()) GTEST_SKIP() << "trapworks was built without SDL (TRAP_APP=OFF)";
    // The folder is missing, so the file cannot be created. The refusal comes as a bad argument
    // with 2, unlike a dump into a missing folder, which the table above expects to exit with 1.
    const ProcessRun r = program(
        "run --campaign levels --frames 2 --screenshot /tmp/unused.png --record no-such-folder/r.json");
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_NE(r.err.find("--record: cannot write no-such-folder/r.json"), std::string::npos) << r.err;
}

TEST(Program, RunsACampaignHeadlessWithAScriptAndWritesTheDumpAndTheStore) {
    // A folder for this process alone, so the store starts out absent and the number found in it
    // at the end comes from this run.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("trap_prog_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string script = (dir / "script.json").string();
    // The stream is a temporary and closes at the end of the statement, so the program finds a
    // complete script.
    std::ofstream(script) << R"({"events": [{"frame": 4, "click": "next"}]})";
    const std::string dump = (dir / "dump.json").string();
    const std::string store = (dir / "store.json").string();

    // The click in frame 4 must lead from the first scene to the second within the 10 frames; the
    // printed path and the dump are both checked for it.
    ProcessRun r = program("run --headless --campaign tests/fixtures/headless_game --frames 10 --input '" +
                           script + "' --store '" + store + "' --dump '" + dump + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("ran 10 frames; scenes: First -> Second"), std::string::npos) << r.out;
    const nlohmann::json d = nlohmann::json::parse(slurp(dump));
    EXPECT_EQ(d["scene"]["name"], "Second");
    // Build indexes count from 0, so the second scene has index 1.
    EXPECT_EQ(d["scene"]["buildIndex"], 1);
    EXPECT_EQ(d["frame"], 10);
    EXPECT_EQ(d["objects"][0]["name"], "Second scene marker");
    EXPECT_EQ(d["store"]["LevelNumber"], 3) << "the first scene's manager stored the furthest level";
    EXPECT_EQ(d["log"][0], "Saved");
    // The dump shows the store as held in memory; reading the file given with --store shows that
    // the value was also written to disk.
    EXPECT_EQ(nlohmann::json::parse(slurp(store))["LevelNumber"], 3);
    std::filesystem::remove_all(dir);
}

TEST(Program, ABadScriptNamesItsFileAndPlaceAndExitsNonZero) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("trap_prog2_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string script = (dir / "script.json").string();
    // Well-formed JSON with a value that is not accepted as a key name, so the error can point at
    // the exact entry and not just at a line.
    std::ofstream(script) << R"({"events": [{"frame": 4, "tap": "Return"}]})";
    ProcessRun r = program("run --headless --campaign tests/fixtures/headless_game --frames 10 --input '" +
                           script + "'");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find(script + ":/events/0/tap: expected a key name"), std::string::npos) << r.err;
    std::filesystem::remove_all(dir);
}

TEST(Program, WithAnUnusableVideoDriverTheProgramAlonePlaysTheDemoHeadless) {
    // A driver that does not exist, and the one SDL settles on when there is no display.
    for (const char* driver : {"nonexistent", "offscreen"}) {
        // No arguments, as when the program is simply started. The environment variable forces
        // SDL's choice of driver, so the test gives the same result on a machine with a display.
        ProcessRun r = program("", std::string("SDL_VIDEODRIVER=") + driver);
        EXPECT_EQ(r.code, 0) << driver << ": " << r.err;
        // The fallback must announce itself, otherwise the exit code 0 alone would look like a
        // window session that ended normally.
        EXPECT_NE(r.out.find("no window available: playing 600 frames"), std::string::npos)
            << driver << ": " << r.out << r.err;
        EXPECT_NE(r.out.find("scenes visited: "), std::string::npos) << r.out;
    }
}

// The player of level 1 (build index 2) at its start, and after the on-screen joystick (the
// rocker of templates/touch_controls.json: centre (170, 550), 240 pixels wide, on the 1280 x 720
// headless screen) is pressed and pushed right.
TEST(Program, TouchModeLetsTheOnScreenJoystickMoveThePlayerOfLevelOne) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("trap_prog_touch_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string script = (dir / "push.json").string();
    // The press lands on the centre and the move ends 110 pixels to its right. With a width of 240
    // the rocker reaches to x = 290, so 280 is a strong push that stays inside it.
    std::ofstream(script) << R"({"events": [{"frame": 10, "pointer": "down", "at": [170, 550]},
                                            {"frame": 12, "pointer": "move", "at": [280, 550]}]})";
    // Runs the same script in the given mode and returns the player's entry from the dump, so the
    // two results differ by the mode alone.
    auto player = [&](const std::string& mode) {
        ProcessRun r =
            program("run --headless --scene 2 --frames 60 --input '" + script + "' --dump - " + mode);
        EXPECT_EQ(r.code, 0) << mode << ": " << r.err;
        const nlohmann::json d = nlohmann::json::parse(r.out);
        EXPECT_EQ(d["scene"]["name"], "Level1");
        for (const auto& o : d["objects"])
            if (o["id"] == "player") return o;
        ADD_FAILURE() << "no player in the dump";
        // A null value instead of an object: the assertion after the two runs catches it before
        // the fields are read.
        return nlohmann::json();
    };
    const nlohmann::json keyboard = player("");
    const nlohmann::json touch = player("--touch");
    // Removed before the assertions, because a failing ASSERT leaves the test at once and would
    // leave the folder behind.
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(keyboard.is_object() && touch.is_object());
    // Both modes are read back from the first behaviour of the player, which ties the difference
    // in movement below to the field that --touch overrides.
    EXPECT_EQ(keyboard["behaviours"][0]["fields"]["Computer"], true) << "level 1 is written for the keyboard";
    EXPECT_EQ(touch["behaviours"][0]["fields"]["Computer"], false);
    const float still = keyboard["position"][0].get<float>();
    const float pushed = touch["position"][0].get<float>();
    // Compares the end positions of the two runs, so the player's start position need not be
    // known. The margin of 3 keeps a slight difference between the modes from counting as a walk.
    EXPECT_GT(pushed - still, 3.0f)
        << "in keyboard mode the joystick does not move the player; in touch mode it "
        << "walks right (from " << still << " to " << pushed << ")";
}

TEST(Program, DumpToStandardOutput) {
    ProcessRun r = program("run --headless --campaign tests/fixtures/headless_game --frames 2 --dump -");
    ASSERT_EQ(r.code, 0) << r.err;
    // The whole of stdout is parsed, so with "--dump -" the usual "ran N frames" line must not be
    // mixed into it; one extra line would make the parse throw.
    const nlohmann::json d = nlohmann::json::parse(r.out);
    EXPECT_EQ(d["scene"]["name"], "First");
    EXPECT_EQ(d["frame"], 2);
}

TEST(Program, DumpEveryToStandardOutputWritesTheArrayAFileHolds) {
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("trapworks-dump-every-" + std::to_string(::getpid()) + ".json"))
                                 .string();
    // Ends with "--dump " so that the two runs can append their target and are otherwise the same
    // command.
    const std::string run =
        "run --headless --campaign tests/fixtures/headless_game --frames 5 --dump-every 2 --dump ";
    ProcessRun toOut = program(run + "-");
    ProcessRun toFile = program(run + "'" + file + "'");
    ASSERT_EQ(toOut.code, 0) << toOut.err;
    ASSERT_EQ(toFile.code, 0) << toFile.err;
    const nlohmann::json out = nlohmann::json::parse(toOut.out);
    std::ifstream in(file);
    const nlohmann::json written = nlohmann::json::parse(in);
    std::filesystem::remove(file);
    // With --dump-every the result is an array of dumps; without it, as in the test above, it is a
    // single object.
    ASSERT_TRUE(out.is_array()) << out.dump();
    std::vector<int> frames;
    for (const auto& d : out) frames.push_back(d["frame"].get<int>());
    // Five frames at every second one give 2 and 4, and the last frame is added even though 5 is
    // not a multiple of 2.
    EXPECT_EQ(frames, (std::vector<int>{2, 4, 5}));
    // An assertion that stops the test, since the loop below indexes both arrays with the length
    // of one. It then compares the frame numbers, not the full dumps.
    ASSERT_EQ(written.size(), out.size());
    for (std::size_t i = 0; i < out.size(); ++i) EXPECT_EQ(written[i]["frame"], out[i]["frame"]);
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
