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
#include "app/tolerance.h"
#include "app/tiled_cli.h"
#include "app/touch_mode.h"
#include "game.h"
#include "platform/dump.h"
#include "platform/loader.h"
#include "platform/overlay.h"
#include "platform/scene.h"
#include "platform/version.h"

namespace trap {

namespace {

constexpr const char* kUsage =
    "usage:\n"
    "  trapworks [--touch] [--set TYPE.FIELD=VALUE]...\n"
    "                                     play the demo campaign (levels/) in a window;\n"
    "                                     without a display, play it headless and print what happened\n"
    "  trapworks run --headless [--campaign DIR] [--scene NAME|INDEX] --frames N [--dt SECONDS]\n"
    "                [--input FILE] [--store FILE] [--dump FILE|-] [--dump-every K] [--verbose]\n"
    "                                     run frames without a window and write a JSON state dump\n"
    "  trapworks run [--campaign DIR] [--scene NAME|INDEX] [--store FILE] [--frames N --screenshot "
    "FILE.png]\n"
    "                                     play in a window; with --screenshot, render N frames with\n"
    "                                     the dummy video driver and save the last one;\n"
    "                                     --press FRAME:KEY (repeatable) presses a window key\n"
    "                                     (Escape, F11, Alt+Enter, M, F2, Up, Down, Enter) there\n"
    "      every form of play and run also takes:\n"
    "      --set TYPE.FIELD=VALUE         give a public field of every behaviour of that type this\n"
    "                                     value in every scene (VALUE as in level files: false, 7,\n"
    "                                     '\"text\"'); repeatable, the last one of a field wins\n"
    "      --touch                        touch mode: --set Player.Computer=false (on-screen\n"
    "                                     joystick and buttons; F2 switches it in the window)\n"
    "  trapworks tolerance --scene NAME|INDEX --input FILE --frames N [--campaign DIR] [--dt SECONDS]\n"
    "                [--spread K] [--tries N] [--seed S] [--goal SCENE] [--windows] [--reach R]\n"
    "                [--lost] [--require RATE] [--set TYPE.FIELD=VALUE]... [--touch]\n"
    "                                     play a level's input script many times with every event\n"
    "                                     moved by up to K frames (default 3) and print how often it\n"
    "                                     still wins; --windows: how far each event alone may move\n"
    "  trapworks check [DIR] [--strict]   load every scene of a campaign (default levels/) and every\n"
    "                                     file it names, and report every problem as\n"
    "                                     file:pointer: message; likely mistakes are warnings, which\n"
    "                                     fail the check only with --strict\n"
    "  trapworks behaviours               list the registered behaviour types\n"
    "  trapworks tiled-project DIR        write DIR/campaign.tiled-project: the behaviours and\n"
    "                                     components as Tiled custom types (docs/tiled.md)\n"
    "  trapworks describe TYPE|--all [--markdown]\n"
    "                                     a behaviour's fields (kind, starting value, meaning) and\n"
    "                                     methods; --all --markdown writes docs/behaviours.md\n"
    "  trapworks --help | --version\n"
    "\n"
    "Headless and screenshot runs use an in-memory settings store unless --store names a file;\n"
    "windowed runs use --store or the per-user store. Formats: docs/headless.md,\n"
    "docs/level-format.md.\n";

// The most frames one run may ask for (about 19 days of play at 60 frames a second).
constexpr long long kMaxFrames = 100000000;

// A usage error: the message, then a pointer to --help; exit code 2.
int usageError(std::ostream& err, const std::string& message) {
    err << "trapworks: " << message << "\n(see trapworks --help)\n";
    return 2;
}

std::optional<long long> parseInteger(const std::string& s) {
    if (s.empty()) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno != 0 || end != s.c_str() + s.size()) return std::nullopt;
    return v;
}

std::optional<double> parseDecimal(const std::string& s) {
    if (s.empty()) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (errno != 0 || end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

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
        out.push_back(touchModeOverride());
        return true;
    }
    if (args[i] != "--set") return false;
    if (i + 1 >= args.size()) {
        error = "--set needs TYPE.FIELD=VALUE";
        return true;
    }
    std::vector<LoadProblem> problems;
    if (auto o = parseFieldOverride(args[++i], problems)) out.push_back(std::move(*o));
    else error = problems.front().text();
    return true;
}

int runCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               const CliHooks& hooks) {
    std::map<std::string, std::string> values;
    std::vector<FieldOverride> overrides;
    std::vector<WindowPress> presses;
    bool headless = false;
    bool verbose = false;
    static const char* const kValued[] = {"--campaign", "--scene", "--frames",     "--dt",        "--input",
                                          "--store",    "--dump",  "--dump-every", "--screenshot"};
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--headless") {
            headless = true;
            continue;
        }
        if (a == "--verbose") {
            verbose = true;
            continue;
        }
        if (std::string error; readOverrideOption(args, i, overrides, error)) {
            if (!error.empty()) return usageError(err, "run: " + error);
            continue;
        }
        if (a == "--press") {
            std::string error;
            std::optional<WindowPress> press =
                i + 1 < args.size() ? parseWindowPress(args[++i], error) : std::nullopt;
            if (!press) return usageError(err, "run: --press " + (error.empty() ? "needs FRAME:KEY" : error));
            presses.push_back(*press);
            continue;
        }
        if (std::find(std::begin(kValued), std::end(kValued), a) == std::end(kValued))
            return usageError(err, "run: unknown option " + a);
        if (i + 1 >= args.size() || (args[i + 1].rfind("--", 0) == 0 && args[i + 1].size() > 2))
            return usageError(err, "run: " + a + " needs a value");
        if (values.count(a)) return usageError(err, "run: " + a + " given twice");
        values[a] = args[++i];
    }
    auto value = [&](const char* k) { return values.count(k) ? values[k] : std::string(); };

    int frames = 0;
    if (values.count("--frames")) {
        auto n = parseInteger(values["--frames"]);
        if (!n || *n < 0 || *n > kMaxFrames)
            return usageError(err, "run: --frames expects a whole number of frames 0 or more (at most " +
                                       std::to_string(kMaxFrames) + "), got " + values["--frames"]);
        frames = static_cast<int>(*n);
    }
    if (values.count("--scene") && values["--scene"].empty())
        return usageError(err, "run: --scene expects a scene name or build index, got an empty one");
    float dt = 1.0f / 60.0f;
    if (values.count("--dt")) {
        auto d = parseDecimal(values["--dt"]);
        if (!d || *d <= 0.0 || *d > 10.0)
            return usageError(err, "run: --dt expects seconds above 0 and at most 10, got " + values["--dt"]);
        dt = static_cast<float>(*d);
    }

    if (headless) {
        if (values.count("--screenshot"))
            return usageError(err, "run: --screenshot needs a window; leave out --headless");
        if (!presses.empty()) return usageError(err, "run: --press needs a window; leave out --headless");
        if (!values.count("--frames")) return usageError(err, "run --headless: --frames N is required");
        HeadlessOptions o;
        if (values.count("--campaign")) o.campaignDir = value("--campaign");
        else if (std::string why; (o.campaignDir = defaultCampaignOrExplain(why)).empty())
            return usageError(err, "run: " + why);
        o.scene = value("--scene");
        o.frames = frames;
        if (values.count("--dt")) o.dt = dt;
        o.inputFile = value("--input");
        o.storePath = value("--store");
        const std::string dump = value("--dump");
        if (dump != "-") o.dumpFile = dump;
        if (values.count("--dump-every")) {
            auto k = parseInteger(values["--dump-every"]);
            if (!k || *k < 1 || *k > kMaxFrames)
                return usageError(err, "run: --dump-every expects a whole number of frames 1 or more (at most " +
                                           std::to_string(kMaxFrames) + "), got " + values["--dump-every"]);
            if (dump.empty()) return usageError(err, "run: --dump-every needs --dump FILE");
            o.dumpEvery = static_cast<int>(*k);
        }
        o.echoLog = verbose;
        o.fieldOverrides = std::move(overrides);
        HeadlessResult r = runHeadless(o);
        printResult(r, dump == "-" ? err : out, err);
        if (dump == "-" && !r.dump.is_null())
            out << dumpDocument(r, o.dumpEvery).dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
                << "\n";
        return r.exitCode;
    }

    for (const char* headlessOnly : {"--input", "--dump", "--dump-every"})
        if (values.count(headlessOnly))
            return usageError(err,
                              std::string("run: ") + headlessOnly + " is for headless runs (add --headless)");
    if (!hooks.window) {
        err << "trapworks: this build has no window (SDL2 was not found); use run --headless\n";
        return 1;
    }
    WindowOptions w;
    if (values.count("--campaign")) w.campaignDir = value("--campaign");
    else if (std::string why; (w.campaignDir = defaultCampaignOrExplain(why)).empty())
        return usageError(err, "run: " + why);
    w.scene = value("--scene");
    w.storePath = value("--store");
    w.frames = frames;
    w.fieldOverrides = std::move(overrides);
    w.presses = std::move(presses);
    w.screenshot = value("--screenshot");
    if (!w.screenshot.empty()) {
        if (frames < 1) return usageError(err, "run: --screenshot needs --frames N (1 or more)");
        w.dummyVideo = true;
        w.dt = values.count("--dt") ? dt : 1.0f / 60.0f;
    } else if (values.count("--dt")) {
        w.dt = dt;
    }
    return hooks.window(w);
}

std::string signedFrames(int n, bool early) { return (early ? "-" : "+") + std::to_string(n); }

void printTolerance(const ToleranceOptions& o, const ToleranceResult& r, bool showLost, std::ostream& out) {
    out << o.scene << " with " << o.inputFile << " at " << r.dt << " s a frame, won on reaching " << r.goal
        << "\n";
    out << "  as written: " << (r.unperturbedWins ? "wins" : "does not win") << "\n";
    const long long percent = std::llround(r.winRate() * 100.0);
    out << "  " << r.wins << " of " << r.tries << " tries won (" << percent
        << "%) with every event moved by up to " << o.spread << " frame" << (o.spread == 1 ? "" : "s")
        << " either way (seed " << o.seed << ")\n";
    if (!r.windows.empty()) {
        out << "  each event alone (early / late: how far it may move and still win, and what ends it):\n";
        for (const EventWindow& w : r.windows) {
            // The event's pointer; the file is the script named above.
            const std::string prefix = o.inputFile + ":";
            const std::string event = w.place.rfind(prefix, 0) == 0 ? w.place.substr(prefix.size()) : w.place;
            char line[256];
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
            for (int m : t.moves) out << " " << (m > 0 ? "+" : "") << m;
            out << "\n";
        }
    }
}

int toleranceCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    ToleranceOptions o;
    std::map<std::string, std::string> values;
    bool showLost = false;
    static const char* const kValued[] = {"--campaign", "--scene",  "--input",  "--frames",
                                          "--dt",       "--spread", "--tries",  "--seed",
                                          "--goal",     "--reach",  "--require"};
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--windows") {
            o.windows = true;
            continue;
        }
        if (a == "--lost") {
            showLost = true;
            continue;
        }
        if (std::string error; readOverrideOption(args, i, o.fieldOverrides, error)) {
            if (!error.empty()) return usageError(err, "tolerance: " + error);
            continue;
        }
        if (std::find(std::begin(kValued), std::end(kValued), a) == std::end(kValued))
            return usageError(err, "tolerance: unknown option " + a);
        if (i + 1 >= args.size() || (args[i + 1].rfind("--", 0) == 0 && args[i + 1].size() > 2))
            return usageError(err, "tolerance: " + a + " needs a value");
        if (values.count(a)) return usageError(err, "tolerance: " + a + " given twice");
        values[a] = args[++i];
    }
    for (const char* required : {"--scene", "--input", "--frames"})
        if (!values.count(required))
            return usageError(err, std::string("tolerance: ") + required + " is required");
    // Whole numbers within [low, high]; false (with the usage error written) otherwise.
    auto whole = [&](const char* option, long long low, long long high, long long& outValue) {
        if (!values.count(option)) return true;
        auto n = parseInteger(values[option]);
        if (!n || *n < low || *n > high) {
            usageError(err, std::string("tolerance: ") + option + " expects a whole number from " +
                                std::to_string(low) + " to " + std::to_string(high) + ", got " +
                                values[option]);
            return false;
        }
        outValue = *n;
        return true;
    };
    long long frames = 0, spread = o.spread, tries = o.tries, seed = static_cast<long long>(o.seed),
              reachFrames = o.windowReach;
    if (!whole("--frames", 1, 100000000, frames) || !whole("--spread", 0, 1000, spread) ||
        !whole("--tries", 1, 1000000, tries) || !whole("--seed", 0, 9007199254740991LL, seed) ||
        !whole("--reach", 1, 100000, reachFrames))
        return 2;
    o.frames = static_cast<int>(frames);
    o.spread = static_cast<int>(spread);
    o.tries = static_cast<int>(tries);
    o.seed = static_cast<std::uint64_t>(seed);
    o.windowReach = static_cast<int>(reachFrames);
    if (values.count("--dt")) {
        auto d = parseDecimal(values["--dt"]);
        if (!d || *d <= 0.0 || *d > 10.0)
            return usageError(
                err, "tolerance: --dt expects seconds above 0 and at most 10, got " + values["--dt"]);
        o.dt = static_cast<float>(*d);
    }
    std::optional<double> require;
    if (values.count("--require")) {
        require = parseDecimal(values["--require"]);
        if (!require || *require < 0.0 || *require > 1.0)
            return usageError(
                err, "tolerance: --require expects a win rate from 0 to 1, got " + values["--require"]);
    }
    if (values.count("--campaign")) o.campaignDir = values["--campaign"];
    else if (std::string why; (o.campaignDir = defaultCampaignOrExplain(why)).empty())
        return usageError(err, "tolerance: " + why);
    o.scene = values["--scene"];
    o.inputFile = values["--input"];
    o.goal = values.count("--goal") ? values["--goal"] : std::string();

    const ToleranceResult r = measureTolerance(o);
    for (const auto& m : r.messages) err << m << "\n";
    if (r.exitCode != 0) return r.exitCode;
    printTolerance(o, r, showLost, out);
    if (require && r.winRate() < *require) {
        err << "trapworks: the win rate " << r.winRate() << " is below the required " << *require << "\n";
        return 1;
    }
    return 0;
}

int checkCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    bool strict = false;
    std::optional<std::string> folder;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--strict") strict = true;
        else if (args[i].rfind("--", 0) == 0) return usageError(err, "check: unknown option " + args[i]);
        else if (folder) return usageError(err, "check takes at most one folder");
        else folder = args[i];
    }
    std::string why;
    const std::string dir = folder ? *folder : defaultCampaignOrExplain(why);
    if (dir.empty()) return usageError(err, "check: " + why);
    const CampaignCheck check = checkCampaignFully(dir, registerGameBehaviours);
    for (const auto& p : check.problems) out << p.text() << "\n";
    for (const auto& w : check.warnings)
        out << w.file << ":" << w.pointer << ": warning: " << w.message << "\n";
    auto count = [](std::size_t n, const char* one) {
        return std::to_string(n) + " " + one + (n == 1 ? "" : "s");
    };
    if (!check.problems.empty() || (strict && !check.warnings.empty())) {
        err << count(check.problems.size(), "problem");
        if (!check.warnings.empty()) err << " and " << count(check.warnings.size(), "warning");
        err << " in " << dir << (check.problems.empty() ? " (--strict fails on warnings)" : "") << "\n";
        return 1;
    }
    CampaignLoad load = loadCampaign(dir);
    out << dir << ": " << load.campaign.scenes.size() << " scenes load without problems";
    if (!check.warnings.empty()) out << " (" << count(check.warnings.size(), "warning") << ")";
    out << "\n";
    return 0;
}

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
    if (!fields.contains(name)) return "?";
    return fields[name].dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string linkTarget(const Registry& registry, const FieldInfo& f) {
    if (f.kind != FieldKind::Object && f.kind != FieldKind::Component) return {};
    const std::string target = registry.targetOf(f);
    return target.empty() ? "any object" : target;
}

// The starting values of every field of a type (a fresh behaviour, as a level file sees it).
nlohmann::json defaultsOf(Engine& engine, const TypeInfo& type) {
    std::unique_ptr<Behaviour> fresh = type.create();
    return dumpBehaviour(engine, *fresh)["fields"];
}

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
        if (m.sceneOffset) out << "  loads scene " << (*m.sceneOffset < 0 ? "" : "+") << *m.sceneOffset;
        out << "\n      " << (m.meaning.empty() ? kNoMeaning : m.meaning) << "\n";
    }
    if (!type.tagsNeeded.empty()) {
        out << "looks up tags:";
        for (const auto& t : type.tagsNeeded) out << " \"" << t.tag << "\"" << (t.when ? " (in some set-ups)" : "");
        out << "\n";
    }
}

std::string cell(std::string text) {
    std::string out;
    for (char c : text) out += c == '|' ? std::string("\\|") : std::string(1, c);
    return out;
}

}  // namespace

void writeBehaviourReference(std::ostream& out) {
    Engine engine;
    registerGameBehaviours(engine.registry());
    const Registry& registry = engine.registry();
    out << "# Behaviour reference\n\n"
           "Every behaviour a level file can name, grouped by the subsystem that registers it: what it is\n"
           "for, its public fields (kind, starting value, meaning) and the methods a button or an animation\n"
           "event can call. Written by `trapworks describe --all --markdown > docs/behaviours.md`; a test\n"
           "fails when this page no longer matches the program. Private fields are run-time state and not\n"
           "listed; `trapworks describe TYPE` shows them too.\n";
    std::vector<std::string> groups;
    for (const auto& name : registry.names()) {
        const std::string& g = registry.find(name)->group;
        if (std::find(groups.begin(), groups.end(), g) == groups.end()) groups.push_back(g);
    }
    for (const auto& group : groups) {
        out << "\n## " << (group.empty() ? "other" : group) << "\n";
        for (const auto& name : registry.names()) {
            const TypeInfo& type = *registry.find(name);
            if (type.group != group) continue;
            const nlohmann::json defaults = defaultsOf(engine, type);
            out << "\n### " << type.name << "\n\n" << (type.meaning.empty() ? kNoMeaning : type.meaning) << "\n";
            bool anyPublic = false;
            for (const auto& f : type.fields) anyPublic = anyPublic || f.access == Access::Public;
            if (anyPublic) {
                out << "\n| field | kind | starts as | meaning |\n|---|---|---|---|\n";
                for (const auto& f : type.fields) {
                    if (f.access != Access::Public) continue;
                    std::string kind = std::string(kindName(f.kind)) + (f.isArray ? "[]" : "");
                    if (const std::string target = linkTarget(registry, f); !target.empty())
                        kind += " -> " + target;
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
    }
}

namespace {

int describeCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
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
    SceneObject* rocker = engine.hasScene() ? engine.scene().findByTag("rocker") : nullptr;
    const OverlayRect* rect = rocker ? rocker->get<OverlayRect>() : nullptr;
    if (rect == nullptr) return;
    const OverlayRect::Box box = rect->box(engine.screenSize(), engine.settings().referenceResolution);
    const Vec2 centre{(box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2};
    const float reach = (box.max.x - box.min.x) / 2;
    Input& input = engine.input();
    if (framesRun == 30 || framesRun == 240) {
        input.setPointer(centre);
        input.setPointerButton(true);
    }
    if (framesRun == 31) input.setPointer({centre.x + reach, centre.y});
    if (framesRun == 241) input.setPointer({centre.x - reach, centre.y});
    if (framesRun == 200 || framesRun == 360) input.setPointerButton(false);
}

// No window: play the demo campaign headless for a while with a short walk, and tell what happened.
int demoHeadless(std::ostream& out, std::ostream& err, std::vector<FieldOverride> overrides) {
    std::string why;
    const std::string dir = defaultCampaignOrExplain(why);
    if (dir.empty()) return usageError(err, why);
    CampaignLoad load = loadCampaign(dir);
    if (!load.ok()) {
        for (const auto& p : load.problems) err << p.text() << "\n";
        return 1;
    }
    HeadlessOptions o;
    o.campaignDir = dir;
    o.scene = std::to_string(load.campaign.demoScene);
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
    const bool touch = inTouchMode(overrides);
    if (touch) {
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
    if (r.dump.is_null()) return r.exitCode;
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
    std::map<std::string, int> plays;
    for (const auto& e : r.dump["soundEvents"])
        if (e["play"].get<bool>())
            ++plays[e["object"].get<std::string>() + ":" + e["source"].get<std::string>()];
    out << "sounds played:" << (plays.empty() ? " none" : "");
    for (const auto& [sound, count] : plays) out << " " << sound << " x" << count;
    out << "\n";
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
            if (!readOverrideOption(args, i, w.fieldOverrides, error))
                return usageError(err, "unknown option " + args[i] + " (options for a run go after run)");
            if (!error.empty()) return usageError(err, error);
        }
        std::string why;
        w.campaignDir = defaultCampaignOrExplain(why);
        if (w.campaignDir.empty()) return usageError(err, why);
        // Whether a window can open is known only by trying: SDL picks the video driver.
        if (hooks.window) {
            const int code = hooks.window(w);
            if (code != kNoDisplay) return code;
        }
        return demoHeadless(out, err, std::move(w.fieldOverrides));
    }
    const std::string& command = args[0];
    if (command == "--help" || command == "-h" || command == "help") {
        out << kUsage;
        return 0;
    }
    if (command == "--version") {
        out << "trapworks " << kVersion << "\n";
        return 0;
    }
    if (command == "run") return runCommand(args, out, err, hooks);
    if (command == "check") return checkCommand(args, out, err);
    if (command == "tolerance") return toleranceCommand(args, out, err);
    if (command == "behaviours") {
        if (args.size() != 1) return usageError(err, "behaviours takes no arguments");
        Registry registry;
        registerGameBehaviours(registry);
        for (const auto& name : registry.names()) out << name << "\n";
        return 0;
    }
    if (command == "describe") return describeCommand(args, out, err);
    if (command == "tiled-project") return tiledProjectCommand(args, out, err);
    return usageError(err, "unknown command " + command);
}

}  // namespace trap
