/*
 * Turns an argument list into one command, runs it and gives back its exit code. Most commands
 * first collect their options as text against an OptionSpec, then convert and range-check them,
 * and only then fill the options struct of the code that does the work. Along that path an error
 * travels as a string, with "" for success, until the command hands it to usageError. Plain play
 * tries a window first and falls back to a headless demo when no display can be opened. The
 * describing commands build an Engine just to read its registry and the starting values of fresh
 * behaviours.
 */
#include "app/cli.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <ostream>

#include "app/campaign_path.h"
#include "app/headless.h"
#include "app/input_script.h"
#include "app/tiled_cli.h"
#include "app/tolerance.h"
#include "app/touch_mode.h"
#include "game.h"
#include "platform/dump.h"
#include "platform/loader.h"
#include "platform/overlay.h"
#include "platform/scene.h"
#include "platform/version.h"

namespace trap {

namespace {

// The help of each command; `trapworks --help` prints them all, `trapworks COMMAND --help` its own.
struct CommandHelp {
    // The word typed after trapworks; "" stands for plain play and is also what a help request
    // without a topic looks up.
    const char* command;
    const char* text;
};

// Both the help text and the list of names that runCli accepts for help. The dispatch at the end
// of runCli is a separate chain of comparisons, so a new command needs an entry here and a branch
// there; without the entry, its --help would go to the command as an ordinary argument. Entries
// print in this order.
constexpr CommandHelp kHelp[] = {
    {"",
     "  trapworks [--touch] [--set TYPE.FIELD=VALUE]...\n"
     "                                     play the demo campaign (levels/) in a window;\n"
     "                                     without a display, play it headless and print what happened\n"},
    {"run",
     "  trapworks run --headless [--campaign DIR] [--scene NAME|INDEX] --frames N [--dt SECONDS]\n"
     "                [--input FILE] [--store FILE] [--dump FILE|-] [--dump-every K] [--verbose]\n"
     "                                     run frames without a window and write a JSON state dump\n"
     "  trapworks run [--campaign DIR] [--scene NAME|INDEX] [--store FILE] [--record FILE]\n"
     "                [--frames N --screenshot FILE.png]\n"
     "                                     play in a window; --record writes the session as an input\n"
     "                                     script that run --headless --input plays again; with\n"
     "                                     --screenshot, render N frames with the dummy video driver\n"
     "                                     and save the last one; --press FRAME:KEY (repeatable)\n"
     "                                     presses a window key (Escape, F11, Alt+Enter, M, F2, Up,\n"
     "                                     Down, Enter) there\n"
     "      every form of play and run also takes:\n"
     "      --set TYPE.FIELD=VALUE         give a public field of every behaviour of that type this\n"
     "                                     value in every scene (VALUE as in level files: false, 7,\n"
     "                                     '\"text\"'); repeatable, the last one of a field wins\n"
     "      --touch                        touch mode: --set Player.Computer=false (on-screen\n"
     "                                     joystick and buttons; F2 switches it in the window)\n"},
    {"tolerance",
     "  trapworks tolerance --scene NAME|INDEX --input FILE --frames N [--campaign DIR] [--dt SECONDS]\n"
     "                [--spread K] [--tries N] [--seed S] [--goal SCENE] [--windows] [--reach R]\n"
     "                [--lost] [--require RATE] [--set TYPE.FIELD=VALUE]... [--touch]\n"
     "                                     play a level's input script many times with every event\n"
     "                                     moved by up to K frames (default 3) and print how often it\n"
     "                                     still wins; --windows: how far each event alone may move\n"},
    {"check",
     "  trapworks check [DIR] [--strict]   load every scene of a campaign (default levels/) and every\n"
     "                                     file it names, and report every problem as\n"
     "                                     file:pointer: message; likely mistakes are warnings, which\n"
     "                                     fail the check only with --strict\n"},
    {"behaviours", "  trapworks behaviours               list the registered behaviour types\n"},
    {"tiled-project",
     "  trapworks tiled-project DIR        write DIR/campaign.tiled-project: the behaviours and\n"
     "                                     components as Tiled custom types (docs/tiled.md)\n"},
    {"describe",
     "  trapworks describe TYPE|--all [--markdown]\n"
     "                                     a behaviour's fields (kind, starting value, meaning) and\n"
     "                                     methods; --all --markdown writes docs/behaviours.md\n"},
};

constexpr const char* kHelpFooter =
    "\n"
    "Headless and screenshot runs use an in-memory settings store unless --store names a file;\n"
    "windowed runs use --store or the per-user store. Formats: docs/headless.md,\n"
    "docs/level-format.md.\n";

// The help of one command, or of all of them for "".
void printHelp(std::ostream& out, const std::string& command) {
    out << "usage:\n";
    for (const CommandHelp& h : kHelp)
        if (command.empty() || command == h.command) out << h.text;
    if (command.empty()) out << "  trapworks --help | --version\n";
    out << kHelpFooter;
}

bool isHelp(const std::string& arg) { return arg == "--help" || arg == "-h"; }

// A usage error: the message, then a pointer to --help; exit code 2.
int usageError(std::ostream& err, const std::string& message) {
    err << "trapworks: " << message << "\n(see trapworks --help)\n";
    return kExitUsage;
}

// Messages are printed even when the run gave no dump; a null dump only drops the summary line.
// The caller may pass its error stream as `out` to keep standard output free for JSON.
void printResult(const HeadlessResult& r, std::ostream& out, std::ostream& err) {
    for (const auto& m : r.messages) err << m << "\n";
    if (r.dump.is_null()) return;
    std::string scenes;
    for (const auto& s : r.scenesVisited) scenes += (scenes.empty() ? "" : " -> ") + s;
    out << "ran " << r.dump["frame"].get<unsigned long long>() << " frames; scenes: " << scenes << "\n";
}

// --touch, or --set TYPE.FIELD=VALUE with its value at args[i + 1] (i moves past it). Returns
// false when args[i] is neither; a bad value leaves the usage error in `error`.
bool readOverrideOption(const std::vector<std::string>& args, std::size_t& i, std::vector<FieldOverride>& out,
                        std::string& error) {
    if (args[i] == "--touch") {
        // Touch mode goes into the same list as --set, so the two keep their command-line order
        // and a later override of the same field can still win.
        out.push_back(touchModeOverride());
        return true;
    }
    if (args[i] != "--set") return false;
    if (i + 1 >= args.size()) {
        error = "--set needs TYPE.FIELD=VALUE";
        return true;
    }
    std::vector<LoadProblem> problems;
    // The value is consumed before it is parsed, so `i` stands on it whether or not parsing
    // succeeds. The error branch reads problems.front() and so depends on parseFieldOverride
    // adding at least one problem whenever it returns nothing.
    if (auto o = parseFieldOverride(args[++i], problems)) out.push_back(std::move(*o));
    else error = problems.front().text();
    return true;
}

// The options a command takes besides --set and --touch: those with a value, and flags.
struct OptionSpec {
    std::vector<std::string> valued;
    std::vector<std::string> flags;
    bool presses = false;  // --press FRAME:KEY, repeatable
};

// A command's options as given, each checked against its spec.
struct Options {
    // Keyed by the option as typed, dashes included, such as "--scene". readOption refuses a
    // second value for the same key, so nothing is silently overwritten.
    std::map<std::string, std::string> values;
    std::vector<std::string> flags;
    std::vector<FieldOverride> overrides;
    std::vector<WindowPress> presses;

    [[nodiscard]] bool has(const std::string& option) const { return values.count(option) != 0; }
    [[nodiscard]] bool flag(const std::string& f) const {
        return std::find(flags.begin(), flags.end(), f) != flags.end();
    }
    // An option that was not given and one given as "" both come back as ""; a caller that must
    // tell them apart asks has() first.
    [[nodiscard]] std::string value(const std::string& option) const {
        auto it = values.find(option);
        return it != values.end() ? it->second : std::string();
    }
};

// Reads args[i] (and its value) into `out`; "" or the usage error.
std::string readOption(const std::vector<std::string>& args, std::size_t& i, const OptionSpec& spec,
                       Options& out) {
    // A reference into args, not to "the current argument": it still names the option after `i`
    // has moved on to the value, which the messages and the store into `values` below rely on.
    const std::string& a = args[i];
    if (std::find(spec.flags.begin(), spec.flags.end(), a) != spec.flags.end()) {
        out.flags.push_back(a);
        return {};
    }
    // A true result means the option was recognised, not that it was good. Returning `error`
    // covers both outcomes, since it is still empty after a valid override.
    if (std::string error; readOverrideOption(args, i, out.overrides, error)) return error;
    if (spec.presses && a == "--press") {
        std::string error;
        std::optional<WindowPress> press =
            i + 1 < args.size() ? parseWindowPress(args[++i], error) : std::nullopt;
        if (!press) return "--press " + (error.empty() ? "needs FRAME:KEY" : error);
        out.presses.push_back(*press);
        return {};
    }
    if (std::find(spec.valued.begin(), spec.valued.end(), a) == spec.valued.end())
        return "unknown option " + a;
    // An argument that starts with "--" and has more after it counts as the next option, so
    // `--scene --frames 5` reports that --scene needs a value. A single "-" must get through,
    // because `--dump -` means standard output, and "-1" gets through to be judged by the range
    // check.
    if (i + 1 >= args.size() || (args[i + 1].rfind("--", 0) == 0 && args[i + 1].size() > 2))
        return a + " needs a value";
    if (out.has(a)) return a + " given twice";
    out.values[a] = args[++i];
    return {};
}

// Every option after the command name; "" or the usage error.
std::string readOptions(const std::vector<std::string>& args, const OptionSpec& spec, Options& out) {
    // Starts at 1 because args[0] is the command. readOption leaves `i` on the last argument it
    // used, so the increment lands on the next option.
    for (std::size_t i = 1; i < args.size(); ++i)
        if (std::string error = readOption(args, i, spec, out); !error.empty()) return error;
    return {};
}

// A whole number option within [least, most] into `value` (left as it is when not given); "" or
// the usage error, in the frame-count form when `frames`.
std::string readWhole(const Options& o, const std::string& option, long long least, long long most,
                      long long& value, bool frames = false) {
    if (!o.has(option)) return {};
    // Text that is no integer and a number out of range end in the same message: `--spread 2000`
    // with limits 0 and 1000 gives "--spread expects a whole number from 0 to 1000, got 2000".
    // `value` is written only on success, so a default placed there by the caller survives.
    const std::optional<long long> n = parseInteger(o.value(option));
    if (n && *n >= least && *n <= most) {
        value = *n;
        return {};
    }
    const std::string expected = frames ? framesExpected(option, least)
                                        : option + " expects a whole number from " + std::to_string(least) +
                                              " to " + std::to_string(most);
    return expected + ", got " + o.value(option);
}

// --dt into `dt` (left unset when not given); "" or the usage error.
std::string readFrameTime(const Options& o, std::optional<float>& dt) {
    if (!o.has("--dt")) return {};
    // The range is tested on the double, before the narrowing to float, so the value judged is the
    // one the user typed.
    const std::optional<double> d = parseDecimal(o.value("--dt"));
    if (!d || !frameTimeOk(*d)) return frameTimeExpected("--dt") + ", got " + o.value("--dt");
    dt = static_cast<float>(*d);
    return {};
}

// --campaign, else the campaign found from where the program is; "" or the usage error.
std::string readCampaign(const Options& o, std::string& dir) {
    // A named folder is passed on as it is; only the default goes through the search for
    // campaign.json. A campaign that is missing or broken there shows up later, when it is loaded.
    if (o.has("--campaign")) {
        dir = o.value("--campaign");
        return {};
    }
    std::string why;
    dir = defaultCampaignOrExplain(why);
    return dir.empty() ? why : std::string();
}

// What both kinds of run read the same way.
struct RunBasics {
    // 0 both when --frames is missing and when it is given as 0. The headless command needs the
    // difference and asks has("--frames") instead of looking here.
    long long frames = 0;
    std::optional<float> dt;
    std::string campaignDir;
};

std::string readRunBasics(const Options& o, RunBasics& basics) {
    if (std::string e = readWhole(o, "--frames", 0, kMaxFrames, basics.frames, true); !e.empty()) return e;
    // An empty name is refused here because further on "" is how a scene that was not given is
    // handed to the runner; `--scene ""` would otherwise quietly mean the default.
    if (o.has("--scene") && o.value("--scene").empty())
        return "--scene expects a scene name or build index, got an empty one";
    return readFrameTime(o, basics.dt);
}

int runHeadlessCommand(const Options& o, const RunBasics& basics, std::ostream& out, std::ostream& err) {
    // Options that only make sense in a window are refused instead of ignored, and before the
    // campaign search, so that a mixed-up command line is reported ahead of anything about files.
    if (o.has("--screenshot"))
        return usageError(err, "run: --screenshot needs a window; leave out --headless");
    if (o.has("--record")) return usageError(err, "run: --record needs a window; leave out --headless");
    if (!o.presses.empty()) return usageError(err, "run: --press needs a window; leave out --headless");
    if (!o.has("--frames")) return usageError(err, "run --headless: --frames N is required");
    HeadlessOptions h;
    if (std::string e = readCampaign(o, h.campaignDir); !e.empty()) return usageError(err, "run: " + e);
    h.scene = o.value("--scene");
    h.frames = static_cast<int>(basics.frames);
    h.dt = basics.dt;
    h.inputFile = o.value("--input");
    h.storePath = o.value("--store");
    const std::string dump = o.value("--dump");
    // "-" is not a file name: dumpFile stays empty and the document is printed from the result
    // after the run.
    if (dump != "-") h.dumpFile = dump;
    // Stays 0 when --dump-every is missing, while a given value must be at least 1, so 0 can only
    // mean that no interval was asked for.
    long long every = 0;
    if (std::string e = readWhole(o, "--dump-every", 1, kMaxFrames, every, true); !e.empty())
        return usageError(err, "run: " + e);
    if (o.has("--dump-every") && dump.empty()) return usageError(err, "run: --dump-every needs --dump FILE");
    h.dumpEvery = static_cast<int>(every);
    h.echoLog = o.flag("--verbose");
    h.fieldOverrides = o.overrides;
    HeadlessResult r = runHeadless(h);
    // With `--dump -` the summary moves to the error stream, which leaves nothing but the JSON
    // document on standard output for a program that reads it through a pipe.
    printResult(r, dump == "-" ? err : out, err);
    // The replace handler matters: by default the JSON library throws on text that is not valid
    // UTF-8, and with it such bytes are written as the replacement character. The 2 is the indent.
    if (dump == "-" && !r.dump.is_null())
        out << dumpDocument(r, h.dumpEvery).dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
            << "\n";
    return r.exitCode;
}

int runWindowCommand(const Options& o, const RunBasics& basics, std::ostream& err, const CliHooks& hooks) {
    // The counterpart of the refusals in runHeadlessCommand. It comes before the test for a
    // window, so a forgotten --headless is named as such even in a build that has no window.
    for (const char* headlessOnly : {"--input", "--dump", "--dump-every"})
        if (o.has(headlessOnly))
            return usageError(err,
                              std::string("run: ") + headlessOnly + " is for headless runs (add --headless)");
    // An empty hook means the program was built without window support. The command line itself
    // was fine, so this returns kExitFailed directly and does not go through usageError, which
    // would point to --help.
    if (!hooks.window) {
        err << "trapworks: this build has no window (SDL2 was not found); use run --headless\n";
        return kExitFailed;
    }
    WindowOptions w;
    if (std::string e = readCampaign(o, w.campaignDir); !e.empty()) return usageError(err, "run: " + e);
    w.scene = o.value("--scene");
    w.storePath = o.value("--store");
    w.frames = static_cast<int>(basics.frames);
    w.fieldOverrides = o.overrides;
    w.presses = o.presses;
    w.screenshot = o.value("--screenshot");
    w.recordFile = o.value("--record");
    // A screenshot run gets a fixed frame time, the default one if --dt is missing, and needs at
    // least one frame because the last frame is the picture. A run without a screenshot keeps the
    // frame time WindowOptions starts with unless --dt was given.
    if (!w.screenshot.empty()) {
        if (w.frames < 1) return usageError(err, "run: --screenshot needs --frames N (1 or more)");
        w.dummyVideo = true;
        w.dt = basics.dt.value_or(kDefaultFrameTime);
    } else if (basics.dt) {
        w.dt = *basics.dt;
    }
    return hooks.window(w);
}

// One spec serves windowed and headless runs. An option of the wrong kind is therefore read
// without complaint and refused later, with a message that says which kind of run it belongs to
// and not just "unknown option".
const OptionSpec kRunOptions{
    .valued = {"--campaign", "--scene", "--frames", "--dt", "--input", "--store", "--dump", "--dump-every",
               "--screenshot", "--record"},
    .flags = {"--headless", "--verbose"},
    .presses = true,
};

int runCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               const CliHooks& hooks) {
    Options o;
    if (std::string e = readOptions(args, kRunOptions, o); !e.empty()) return usageError(err, "run: " + e);
    // Read before the choice between window and headless, so a bad --frames, --scene or --dt gives
    // the same message for both.
    RunBasics basics;
    if (std::string e = readRunBasics(o, basics); !e.empty()) return usageError(err, "run: " + e);
    return o.flag("--headless") ? runHeadlessCommand(o, basics, out, err)
                                : runWindowCommand(o, basics, err, hooks);
}

// `n` is a distance without a sign; the side supplies it. 3 frames early prints as "-3" and 3
// frames late as "+3".
std::string signedFrames(int n, bool early) { return (early ? "-" : "+") + std::to_string(n); }

void printTolerance(const ToleranceOptions& o, const ToleranceResult& r, bool showLost, std::ostream& out) {
    out << o.scene << " with " << o.inputFile << " at ";
    // A positive time is the one step used for the frames; otherwise the line says that the
    // script's own times applied.
    if (r.dt > 0.0f) out << r.dt << " s a frame";
    else out << "the script's own frame times";
    out << ", won on reaching " << r.goal << "\n";
    out << "  as written: " << (r.unperturbedWins ? "wins" : "does not win") << "\n";
    // Rounded for reading only: a rate of 0.996 prints as 100%. The --require test in
    // toleranceCommand compares the unrounded rate, so a run shown as 100% can still fall below a
    // limit of 1.
    const long long percent = std::llround(r.winRate() * 100.0);
    out << "  " << r.wins << " of " << r.tries << " tries won (" << percent
        << "%) with every event moved by up to " << o.spread << " frame" << (o.spread == 1 ? "" : "s")
        << " either way (seed " << o.seed << ")\n";
    if (!r.windows.empty()) {
        out << "  each event alone (early / late: how far it may move and still win, and what ends it):\n";
        for (const EventWindow& w : r.windows) {
            // The event's pointer; the file is the script named above.
            const std::string prefix = o.inputFile + ":";
            // rfind with position 0 is a "starts with" test. For the script walk.json the place
            // "walk.json:/events/3" is shortened to "/events/3"; a place with another start is
            // printed whole.
            const std::string event = w.place.rfind(prefix, 0) == 0 ? w.place.substr(prefix.size()) : w.place;
            char line[256];
            // The widths are minimums: a longer event or action name is not cut, it only pushes
            // the rest of its row to the right. The buffer size limits the row as a whole, and
            // snprintf never writes past it.
            std::snprintf(line, sizeof line,
                          "    %-12s frame %5lld  %-16s %4s %-6s %4s %-6s player (%.2f, %.2f)\n",
                          event.c_str(), w.frame, w.action.c_str(), signedFrames(w.early, true).c_str(),
                          w.earlyEnd.c_str(), signedFrames(w.late, false).c_str(), w.lateEnd.c_str(),
                          w.player.x, w.player.y);
            out << line;
        }
    }
    if (showLost) {
        for (const LostTry& t : r.lost) {
            out << "  try " << t.index << " lost in " << (t.lastScene.empty() ? "(no scene)" : t.lastScene)
                << ", player at (" << t.player.x << ", " << t.player.y << "); moves:";
            // Only positive moves need a sign added, as negative numbers bring their own: 2, 0 and
            // -1 print as "+2 0 -1".
            for (int m : t.moves) out << " " << (m > 0 ? "+" : "") << m;
            out << "\n";
        }
    }
}

const OptionSpec kToleranceOptions{
    .valued = {"--campaign", "--scene", "--input", "--frames", "--dt", "--spread", "--tries", "--seed",
               "--goal", "--reach", "--require"},
    .flags = {"--windows", "--lost"},
};

// The measure's options from the command line; "" or the usage error.
std::string readToleranceOptions(const Options& o, ToleranceOptions& t) {
    // Looked at before the values are parsed, so a missing option is reported ahead of a malformed
    // one.
    for (const char* required : {"--scene", "--input", "--frames"})
        if (!o.has(required)) return std::string(required) + " is required";
    // The copies start with the values already in `t`, because readWhole leaves its target alone
    // when the option is missing; that is how the defaults of ToleranceOptions survive. They are
    // long long to match readWhole and are narrowed after their ranges have been checked.
    long long frames = 0, spread = t.spread, tries = t.tries, seed = static_cast<long long>(t.seed),
              reach = t.windowReach;
    // The braces run all six reads, from left to right, before the loop looks at the first result,
    // so with several bad values the earliest in this list is the one reported. The whole numbers
    // reach `t` only after the loop; --dt is written to `t.dt` straight away.
    for (std::string e :
         {readWhole(o, "--frames", 1, kMaxFrames, frames, true), readWhole(o, "--spread", 0, 1000, spread),
          readWhole(o, "--tries", 1, 1000000, tries), readWhole(o, "--seed", 0, 9007199254740991LL, seed),
          readWhole(o, "--reach", 1, 100000, reach), readFrameTime(o, t.dt)})
        if (!e.empty()) return e;
    t.frames = static_cast<int>(frames);
    t.spread = static_cast<int>(spread);
    t.tries = static_cast<int>(tries);
    t.seed = static_cast<std::uint64_t>(seed);
    t.windowReach = static_cast<int>(reach);
    t.windows = o.flag("--windows");
    t.scene = o.value("--scene");
    t.inputFile = o.value("--input");
    t.goal = o.value("--goal");
    t.fieldOverrides = o.overrides;
    // Left to the end so that the disk is searched only once the other options are known to be
    // good.
    return readCampaign(o, t.campaignDir);
}

int toleranceCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Options o;
    ToleranceOptions t;
    if (std::string e = readOptions(args, kToleranceOptions, o); !e.empty())
        return usageError(err, "tolerance: " + e);
    if (std::string e = readToleranceOptions(o, t); !e.empty()) return usageError(err, "tolerance: " + e);
    // Unset means that no limit was asked for. It is parsed before the measurement, so a mistyped
    // rate is reported at once and not after a long series of plays.
    std::optional<double> require;
    if (o.has("--require")) {
        require = parseDecimal(o.value("--require"));
        if (!require || *require < 0.0 || *require > 1.0)
            return usageError(
                err, "tolerance: --require expects a win rate from 0 to 1, got " + o.value("--require"));
    }
    const ToleranceResult r = measureTolerance(t);
    for (const auto& m : r.messages) err << m << "\n";
    // A measurement that failed has no rate worth printing; its messages are already out and its
    // exit code is passed on unchanged.
    if (r.exitCode != 0) return r.exitCode;
    printTolerance(t, r, o.flag("--lost"), out);
    // Strictly below: a rate equal to the limit passes. The report has been printed by now, so a
    // failing run still shows its figures.
    if (require && r.winRate() < *require) {
        err << "trapworks: the win rate " << r.winRate() << " is below the required " << *require << "\n";
        return kExitFailed;
    }
    return 0;
}

int checkCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 const CliHooks& hooks) {
    bool strict = false;
    std::optional<std::string> folder;
    for (std::size_t i = 1; i < args.size(); ++i) {
        // Parsed by hand because the folder is a bare argument, which readOption would refuse as
        // an unknown option. Only a leading "--" marks an option here, so a name with a single
        // dash is taken as the folder.
        if (args[i] == "--strict") strict = true;
        else if (args[i].rfind("--", 0) == 0) return usageError(err, "check: unknown option " + args[i]);
        else if (folder) return usageError(err, "check takes at most one folder");
        else folder = args[i];
    }
    std::string why;
    const std::string dir = folder ? *folder : defaultCampaignOrExplain(why);
    if (dir.empty()) return usageError(err, "check: " + why);
    const CampaignCheck check = checkCampaignFully(dir, registerGameBehaviours, hooks.decode);
    // Findings go to `out` whatever the verdict; on failure just the closing count goes to `err`.
    for (const auto& p : check.problems) out << p.text() << "\n";
    for (const auto& w : check.warnings)
        out << w.file << ":" << w.pointer << ": warning: " << w.message << "\n";
    // Adds the plural "s" for every number except 1: "1 problem", "0 problems".
    auto count = [](std::size_t n, const char* one) {
        return std::to_string(n) + " " + one + (n == 1 ? "" : "s");
    };
    // Two warnings and no problem fail only with --strict, as "0 problems and 2 warnings in levels
    // (--strict fails on warnings)". Without it the same campaign reaches the success line below,
    // which ends in "(2 warnings)".
    if (!check.problems.empty() || (strict && !check.warnings.empty())) {
        err << count(check.problems.size(), "problem");
        if (!check.warnings.empty()) err << " and " << count(check.warnings.size(), "warning");
        err << " in " << dir << (check.problems.empty() ? " (--strict fails on warnings)" : "") << "\n";
        return kExitFailed;
    }
    // Loaded once more just to count the scenes for the success line; the verdict was reached
    // above.
    CampaignLoad load = loadCampaign(dir);
    out << dir << ": " << load.campaign.scenes.size() << " scenes load without problems";
    if (!check.warnings.empty()) out << " (" << count(check.warnings.size(), "warning") << ")";
    out << "\n";
    return 0;
}

// The empty name for None makes the callers print "Jump()" for a method without an argument and
// "Jump(int)" for one that takes a whole number. The return after the switch covers a value
// outside the listed kinds.
const char* argName(ArgKind k) {
    switch (k) {
        case ArgKind::None:
            return "";
        case ArgKind::Bool:
            return "bool";
        case ArgKind::Int:
            return "int";
        case ArgKind::Float:
            return "float";
        case ArgKind::String:
            return "string";
    }
    return "";
}

constexpr const char* kNoMeaning = "(no meaning written)";

// A field's starting value as a level file writes it.
std::string defaultText(const nlohmann::json& fields, const std::string& name) {
    // "?" marks a field that the dump of a fresh behaviour does not contain, so a gap in the dump
    // shows in the text and does not stop the command.
    if (!fields.contains(name)) return "?";
    // An indent of -1 keeps the value on one line, which a table cell needs. Strings keep their
    // JSON quotes, so a text field starts as "\"abc\"" does in a level file.
    return fields[name].dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// "" means that the field is not a link and tells the callers to leave out the arrow. A link whose
// target type is not known to the registry still gets one, to "any object".
std::string linkTarget(const Registry& registry, const FieldInfo& f) {
    if (f.kind != FieldKind::Object && f.kind != FieldKind::Component) return {};
    const std::string target = registry.targetOf(f);
    return target.empty() ? "any object" : target;
}

// The starting values of every field of a type (a fresh behaviour, as a level file sees it).
nlohmann::json defaultsOf(Engine& engine, const TypeInfo& type) {
    // The behaviour is made only to be dumped and is freed on return. The JSON is returned by
    // value, so it does not depend on the object it was read from.
    std::unique_ptr<Behaviour> fresh = type.create();
    return dumpBehaviour(engine, *fresh)["fields"];
}

// Plain text for a terminal, private fields included; referenceSection writes the Markdown form
// with public fields only. Both take links, defaults and argument names from the same helpers, so
// a change there shows in both.
void describeText(Engine& engine, const TypeInfo& type, std::ostream& out) {
    const Registry& registry = engine.registry();
    const nlohmann::json defaults = defaultsOf(engine, type);
    out << type.name << (type.group.empty() ? "" : " (" + type.group + ")") << "\n";
    out << "  " << (type.meaning.empty() ? kNoMeaning : type.meaning) << "\n";
    out << "fields:" << (type.fields.empty() ? " none" : "") << "\n";
    for (const auto& f : type.fields) {
        out << "  " << f.name << "  " << kindName(f.kind) << (f.isArray ? "[]" : "") << "  "
            << (f.access == Access::Public ? "public" : "private");
        if (const std::string target = linkTarget(registry, f); !target.empty()) out << "  -> " << target;
        if (f.needed) out << "  needed";
        out << "  = " << defaultText(defaults, f.name) << "\n";
        out << "      " << (f.meaning.empty() ? kNoMeaning : f.meaning) << "\n";
    }
    out << "methods:" << (type.methods.empty() ? " none" : "") << "\n";
    for (const auto& m : type.methods) {
        out << "  " << m.name << "(" << argName(m.arg) << ")";
        // An offset of 1 prints as "+1" and one of -1 as "-1", since the number brings its own
        // minus. The test is on the optional, so an offset of 0 is still printed, as "+0".
        if (m.sceneOffset) out << "  loads scene " << (*m.sceneOffset < 0 ? "" : "+") << *m.sceneOffset;
        out << "\n      " << (m.meaning.empty() ? kNoMeaning : m.meaning) << "\n";
    }
    if (!type.tagsNeeded.empty()) {
        out << "looks up tags:";
        for (const auto& t : type.tagsNeeded)
            out << " \"" << t.tag << "\"" << (t.when ? " (in some set-ups)" : "");
        out << "\n";
    }
}

// A bare "|" would end the column in a Markdown table, even between backticks, so "a|b" becomes
// "a\|b".
std::string cell(std::string text) {
    std::string out;
    for (char c : text) out += c == '|' ? std::string("\\|") : std::string(1, c);
    return out;
}

}  // namespace

namespace {

// One type's section of the behaviour reference: its meaning, public fields, methods and tags.
void referenceSection(Engine& engine, const TypeInfo& type, std::ostream& out) {
    const Registry& registry = engine.registry();
    const nlohmann::json defaults = defaultsOf(engine, type);
    out << "\n### " << type.name << "\n\n" << (type.meaning.empty() ? kNoMeaning : type.meaning) << "\n";
    bool anyPublic = false;
    // Looks ahead for a public field, so a type with only private ones gets no table header
    // without rows.
    for (const auto& f : type.fields) anyPublic = anyPublic || f.access == Access::Public;
    if (anyPublic) {
        out << "\n| field | kind | starts as | meaning |\n|---|---|---|---|\n";
        for (const auto& f : type.fields) {
            if (f.access != Access::Public) continue;
            // The link target and "needed" are folded into the kind column, for example
            // "component[] -> Door, needed" if the kind is named "component"; describeText gives
            // them as separate parts of a line.
            std::string kind = std::string(kindName(f.kind)) + (f.isArray ? "[]" : "");
            if (const std::string target = linkTarget(registry, f); !target.empty()) kind += " -> " + target;
            if (f.needed) kind += ", needed";
            out << "| `" << f.name << "` | " << cell(kind) << " | `" << cell(defaultText(defaults, f.name))
                << "` | " << cell(f.meaning.empty() ? kNoMeaning : f.meaning) << " |\n";
        }
    }
    if (!type.methods.empty()) {
        out << "\n| method | meaning |\n|---|---|\n";
        for (const auto& m : type.methods) {
            std::string meaning = m.meaning.empty() ? kNoMeaning : m.meaning;
            if (m.sceneOffset)
                meaning += " (loads scene " + std::string(*m.sceneOffset < 0 ? "" : "+") +
                           std::to_string(*m.sceneOffset) + ")";
            out << "| `" << m.name << "(" << argName(m.arg) << ")` | " << cell(meaning) << " |\n";
        }
    }
    if (!type.tagsNeeded.empty()) {
        out << "\nLooks up the tag" << (type.tagsNeeded.size() == 1 ? "" : "s");
        for (std::size_t i = 0; i < type.tagsNeeded.size(); ++i)
            out << (i == 0 ? " " : ", ") << "\"" << type.tagsNeeded[i].tag << "\"";
        out << " in its scene.\n";
    }
}

}  // namespace

// Prints the whole page in one go from a new Engine, so the result depends on the registered types
// and not on a campaign or a running scene.
void writeBehaviourReference(std::ostream& out) {
    Engine engine;
    registerGameBehaviours(engine.registry());
    const Registry& registry = engine.registry();
    // This wording is part of the generated page. After a change here or in referenceSection,
    // docs/behaviours.md has to be written again with the command it names.
    out << "# Behaviour reference\n\n"
           "Every behaviour a level file can name, grouped by the subsystem that registers it: what it is\n"
           "for, its public fields (kind, starting value, meaning) and the methods a button or an animation\n"
           "event can call. Written by `trapworks describe --all --markdown > docs/behaviours.md`; a test\n"
           "fails when this page no longer matches the program. Private fields are run-time state and not\n"
           "listed; `trapworks describe TYPE` shows them too.\n";
    // Keeps each group once, in the order in which it first turns up among the names. The linear
    // search preserves that order, which a set would replace with its own.
    std::vector<std::string> groups;
    for (const auto& name : registry.names()) {
        const std::string& g = registry.find(name)->group;
        if (std::find(groups.begin(), groups.end(), g) == groups.end()) groups.push_back(g);
    }
    for (const auto& group : groups) {
        // Types registered without a group share one section headed "other". The inner loop goes
        // through all names again for each group, so types keep the registry's order within their
        // section.
        out << "\n## " << (group.empty() ? "other" : group) << "\n";
        for (const auto& name : registry.names())
            if (const TypeInfo& type = *registry.find(name); type.group == group)
                referenceSection(engine, type, out);
    }
}

namespace {

int describeCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // The two words are accepted in this order only; `--markdown --all` falls through to the usage
    // error below.
    if (args.size() == 3 && args[1] == "--all" && args[2] == "--markdown") {
        writeBehaviourReference(out);
        return 0;
    }
    if (args.size() == 2 && args[1] == "--all") {
        Engine engine;
        registerGameBehaviours(engine.registry());
        bool first = true;
        for (const auto& name : engine.registry().names()) {
            if (!first) out << "\n";
            first = false;
            describeText(engine, *engine.registry().find(name), out);
        }
        return 0;
    }
    if (args.size() != 2 || args[1].rfind("--", 0) == 0)
        return usageError(err, "describe needs one behaviour type (or --all, or --all --markdown)");
    Engine engine;
    registerGameBehaviours(engine.registry());
    const TypeInfo* type = engine.registry().find(args[1]);
    // The command line was well formed, so this is an ordinary failure with code 1 and a
    // suggestion of similar names, not a usage error.
    if (type == nullptr) {
        err << "trapworks: unknown behaviour type \"" << args[1] << "\""
            << didYouMean(args[1], engine.registry().names()) << " (trapworks behaviours lists them)\n";
        return 1;
    }
    describeText(engine, *type, out);
    return 0;
}

// The demo's walk in touch mode, fed after each frame: a thumb pushes the scene's on-screen
// joystick right, lets go, and pushes it left.
void pushJoystick(Engine& engine, int framesRun) {
    // Looked up again on each call, so the walk follows a change of scene. Without a scene, a
    // "rocker" object or an OverlayRect on it, the frame passes with no input.
    SceneObject* rocker = engine.hasScene() ? engine.scene().findByTag("rocker") : nullptr;
    const OverlayRect* rect = rocker ? rocker->get<OverlayRect>() : nullptr;
    if (rect == nullptr) return;
    const OverlayRect::Box box = rect->box(engine.screenSize(), engine.settings().referenceResolution);
    // The stick is pushed from its middle to its edge. For a box from (100, 500) to (300, 700) the
    // centre is (200, 600) and the reach 100, so pushing right moves the pointer to (300, 600).
    const Vec2 centre{(box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2};
    const float reach = (box.max.x - box.min.x) / 2;
    Input& input = engine.input();
    // The button goes down at the centre and the pointer moves one frame later, so the joystick
    // sees a press on itself followed by a drag. Pressing at 30 and 240 and letting go at 200 and
    // 360 matches the walking times of the keyboard script in demoHeadless.
    if (framesRun == 30 || framesRun == 240) {
        input.setPointer(centre);
        input.setPointerButton(true);
    }
    if (framesRun == 31) input.setPointer({centre.x + reach, centre.y});
    if (framesRun == 241) input.setPointer({centre.x - reach, centre.y});
    if (framesRun == 200 || framesRun == 360) input.setPointerButton(false);
}

// What the headless demo did: the scenes, where the player ended, the log and the sounds.
void reportDemo(const HeadlessResult& r, std::ostream& out) {
    std::string scenes;
    for (const auto& s : r.scenesVisited) scenes += (scenes.empty() ? "" : " -> ") + s;
    out << "scenes visited: " << scenes << "\n";
    for (const auto& o2 : r.dump["objects"]) {
        if (o2["tag"] == "Player") {
            const auto& p = o2["position"];
            out << "player \"" << o2["id"].get<std::string>() << "\" ends at (" << p[0] << ", " << p[1]
                << ")\n";
        }
    }
    const auto& log = r.dump["log"];
    out << "debug log (" << log.size() << " lines):\n";
    for (const auto& line : log) out << "  " << line.get<std::string>() << "\n";
    // Counts by "object:source"; the map sorts the keys, so the list does not depend on which
    // sound came first. Events whose "play" is false are left out.
    std::map<std::string, int> plays;
    for (const auto& e : r.dump["soundEvents"])
        if (e["play"].get<bool>())
            ++plays[e["object"].get<std::string>() + ":" + e["source"].get<std::string>()];
    out << "sounds played:" << (plays.empty() ? " none" : "");
    for (const auto& [sound, count] : plays) out << " " << sound << " x" << count;
    out << "\n";
}

// No window: play the demo campaign headless for a while with a short walk, and tell what happened.
int demoHeadless(std::ostream& out, std::ostream& err, std::vector<FieldOverride> overrides) {
    std::string why;
    const std::string dir = defaultCampaignOrExplain(why);
    if (dir.empty()) return usageError(err, why);
    // Loaded ahead of the run to learn which scene is the demo scene, and to print the problems of
    // a broken campaign instead of playing it.
    CampaignLoad load = loadCampaign(dir);
    if (!load.ok()) {
        for (const auto& p : load.problems) err << p.text() << "\n";
        return 1;
    }
    HeadlessOptions o;
    o.campaignDir = dir;
    // The scene option is text that holds a name or a build index, so the index is passed in its
    // written form.
    o.scene = std::to_string(load.campaign.demoScene);
    // The last scripted input comes at frame 360, which leaves 240 frames for the scene to play
    // out before the report.
    o.frames = 600;
    o.inputText = R"({"events": [
        {"frame": 30, "axis": "Horizontal", "value": 1},
        {"frame": 90, "tap": "Space"},
        {"frame": 150, "tap": "J"},
        {"frame": 200, "axis": "Horizontal", "value": 0},
        {"frame": 240, "axis": "Horizontal", "value": -1},
        {"frame": 300, "tap": "Space"},
        {"frame": 360, "axis": "Horizontal", "value": 0}
    ]})";
    // Asked before the overrides are moved into the options further down; afterwards the list can
    // no longer be relied on.
    const bool touch = inTouchMode(overrides);
    if (touch) {
        // The script drives the axis and keys directly. It is dropped here so that the joystick
        // alone moves the player.
        o.inputText.clear();
        o.afterFrame = pushJoystick;
        out << "no window available: playing " << o.frames
            << " frames of the demo campaign headless in touch mode, pushing the on-screen joystick "
            << "right and back\n";
    } else {
        out << "no window available: playing " << o.frames
            << " frames of the demo campaign headless, walking right, "
            << "jumping, attacking and walking back\n";
    }
    o.fieldOverrides = std::move(overrides);
    HeadlessResult r = runHeadless(o);
    for (const auto& m : r.messages) err << m << "\n";
    // A run that failed early may have no dump; its messages and exit code are then the whole
    // answer.
    if (!r.dump.is_null()) reportDemo(r, out);
    return r.exitCode;
}

}  // namespace

int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const CliHooks& hooks) {
    // Plain play: only --touch and --set.
    if (args.empty() || args[0] == "--touch" || args[0] == "--set") {
        WindowOptions w;
        for (std::size_t i = 0; i < args.size(); ++i) {
            std::string error;
            // A false result leaves `i` in place, so args[i] is still the word that was not
            // understood. `--touch run` ends here, which is why the message says where the options
            // of a run belong.
            if (!readOverrideOption(args, i, w.fieldOverrides, error))
                return usageError(err, "unknown option " + args[i] + " (options for a run go after run)");
            if (!error.empty()) return usageError(err, error);
        }
        std::string why;
        w.campaignDir = defaultCampaignOrExplain(why);
        if (w.campaignDir.empty()) return usageError(err, why);
        // Whether a window can open is known only by trying: SDL picks the video driver.
        if (hooks.window) {
            // Only kNoDisplay leads on to the headless demo. Any other code, a failure included,
            // is the result of a session that did get a window and is returned as it is.
            const int code = hooks.window(w);
            if (code != kNoDisplay) return code;
        }
        return demoHeadless(out, err, std::move(w.fieldOverrides));
    }
    const std::string& command = args[0];
    // Also true for "", the entry for plain play, and so `help` without a topic passes the test
    // below and prints everything.
    const auto known = [](const std::string& name) {
        return std::any_of(std::begin(kHelp), std::end(kHelp),
                           [&](const CommandHelp& h) { return name == h.command; });
    };
    if (isHelp(command) || command == "help") {
        // A topic is read only after the word help: `help check` prints one command, while `--help
        // check` ignores the second word and prints them all.
        const std::string topic = args.size() > 1 && command == "help" ? args[1] : "";
        if (!known(topic)) return usageError(err, "help: unknown command " + topic);
        printHelp(out, topic);
        return 0;
    }
    if (command == "--version") {
        out << "trapworks " << kVersion << "\n";
        return 0;
    }
    // COMMAND --help anywhere among its arguments: that command's help, whatever else is there.
    if (known(command) && std::any_of(args.begin() + 1, args.end(), isHelp)) {
        printHelp(out, command);
        return 0;
    }
    if (command == "run") return runCommand(args, out, err, hooks);
    if (command == "check") return checkCommand(args, out, err, hooks);
    if (command == "tolerance") return toleranceCommand(args, out, err);
    if (command == "behaviours") {
        if (args.size() != 1) return usageError(err, "behaviours takes no arguments");
        // Names need no more than a registry, so no Engine is built here; describe needs one to
        // dump starting values.
        Registry registry;
        registerGameBehaviours(registry);
        for (const auto& name : registry.names()) out << name << "\n";
        return 0;
    }
    if (command == "describe") return describeCommand(args, out, err);
    if (command == "tiled-project") return tiledProjectCommand(args, out, err);
    // Reached when no branch matched, so a command listed in kHelp but not handled above would
    // also be called unknown.
    return usageError(err, "unknown command " + command);
}

}  // namespace trap
