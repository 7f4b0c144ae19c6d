/*
 * Measures how much timing error an input script bears by replaying it with moved events and
 * counting the runs that reach the goal scene. The options are checked, the script is loaded and
 * retimed, and the goal is found before anything is played. The script as written runs first,
 * because the window search needs to know whether it wins and where the player was. Random tries
 * follow, then the optional search that moves one event at a time. Both build their scripts with
 * movedScript and run them through Trial::play, and the findings gather in one ToleranceResult.
 */
#include "app/tolerance.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>

#include "app/headless.h"
#include "platform/level_json.h"
#include "platform/loader.h"

// Every try is a whole headless run in this process, from the level's start scene, ended as soon
// as the goal scene is current. The script is read once and handed to each run already moved, so
// a try costs what the level's frames cost and nothing else.

namespace trap {

using nlohmann::json;

namespace {

// A SplitMix64 step: the state advances by a fixed odd constant, and the result is mixed from a
// copy of it. Unsigned arithmetic wraps, so the same state gives the same sequence on every
// platform.
std::uint64_t splitMix(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

constexpr int kPointerChannel = -1;
constexpr int kAdvertChannel = -2;
// Fingers count downwards, so finger 2 is channel -102 and more fingers move away from the two
// channels above.
constexpr int kFingerChannels = -100;  // finger f: -100 - f

// The channels whose order an event must keep: its key; A and D for the axis (it is realised
// as holding them); one for the primary pointer and the clicks, one per finger, one for the adverts.
std::vector<int> channelsOf(const ScriptEvent& e) {
    switch (e.kind) {
        case ScriptEvent::Kind::KeyDown:
        case ScriptEvent::Kind::KeyUp:
        case ScriptEvent::Kind::KeyTap:
            return {static_cast<int>(e.key)};
        case ScriptEvent::Kind::Axis:
            return {static_cast<int>(Key::A), static_cast<int>(Key::D)};
        case ScriptEvent::Kind::PointerMove:
        case ScriptEvent::Kind::PointerDown:
        case ScriptEvent::Kind::PointerUp:
            return {e.finger >= 0 ? kFingerChannels - e.finger : kPointerChannel};
        case ScriptEvent::Kind::Click:
            return {kPointerChannel};
        case ScriptEvent::Kind::AdvertReward:
        case ScriptEvent::Kind::AdvertDismiss:
            return {kAdvertChannel};
    }
    return {};
}

// One common channel is enough. An axis event shares with a tap of A and with a tap of D, while
// those two taps do not share with each other.
bool shareChannel(const ScriptEvent& a, const ScriptEvent& b) {
    const std::vector<int> ca = channelsOf(a);
    const std::vector<int> cb = channelsOf(b);
    return std::any_of(ca.begin(), ca.end(),
                       [&](int c) { return std::find(cb.begin(), cb.end(), c) != cb.end(); });
}

// A negative finger number stands for the primary pointer, which gets no suffix.
std::string fingerOf(const ScriptEvent& e) {
    return e.finger >= 0 ? " (finger " + std::to_string(e.finger) + ")" : std::string();
}

std::string actionOf(const ScriptEvent& e) {
    switch (e.kind) {
        case ScriptEvent::Kind::KeyDown:
            return std::string("down ") + keyName(e.key);
        case ScriptEvent::Kind::KeyUp:
            return std::string("up ") + keyName(e.key);
        case ScriptEvent::Kind::KeyTap:
            return std::string("tap ") + keyName(e.key);
        case ScriptEvent::Kind::Axis:
            return e.axis > 0 ? "axis +1" : e.axis < 0 ? "axis -1" : "axis 0";
        case ScriptEvent::Kind::PointerMove:
            return "pointer move" + fingerOf(e);
        case ScriptEvent::Kind::PointerDown:
            return "pointer down" + fingerOf(e);
        case ScriptEvent::Kind::PointerUp:
            return "pointer up" + fingerOf(e);
        case ScriptEvent::Kind::Click:
            return "click " + e.id;
        case ScriptEvent::Kind::AdvertReward:
            return "advert reward";
        case ScriptEvent::Kind::AdvertDismiss:
            return "advert dismiss";
    }
    return "";
}

// What is kept of one run. The scene name and the player position keep their defaults when the
// run's dump lacks them.
struct Outcome {
    bool won = false;
    int exitCode = 0;
    std::vector<std::string> messages;
    std::string lastScene;
    Vec3 player{};
};

// What a measure plays every try with: the options of one headless run.
struct Trial {
    // Held by reference, so the options must outlive the trial.
    const ToleranceOptions& options;
    int goal = 0;

    // Runs one script to its end and reduces the result to an Outcome. The script is taken by
    // value so that a freshly moved copy can be handed on without copying its events again.
    Outcome play(InputScript script, std::function<void(Engine&, int)> afterFrame = {}) const {
        HeadlessOptions o;
        o.campaignDir = options.campaignDir;
        o.scene = options.scene;
        o.frames = options.frames;
        o.dt = options.dt;
        o.script = std::make_shared<const InputScript>(std::move(script));
        o.fieldOverrides = options.fieldOverrides;
        o.afterFrame = std::move(afterFrame);
        bool won = false;
        // The assignment is intended: the answer both ends the run and is remembered in won. The
        // local can be captured by reference because runHeadless is called before play returns.
        o.stopAfter = [this, &won](Engine& e) { return won = e.sceneIndex() == goal; };
        HeadlessResult r = runHeadless(o);
        Outcome out;
        // Reaching the goal does not count when the run itself reports an error.
        out.won = won && r.exitCode == 0;
        out.exitCode = r.exitCode;
        out.messages = std::move(r.messages);
        // Indexing a non-const JSON object with a missing key yields null, so an absent scene
        // fails the test instead of throwing.
        if (r.dump.is_object() && r.dump["scene"].is_object()) {
            out.lastScene = r.dump["scene"]["name"].get<std::string>();
            for (const json& obj : r.dump["objects"])
                if (obj["id"] == "player") {
                    const json& p = obj["position"];
                    out.player = {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
                }
        }
        return out;
    }
};

// The previous and next event of `i`'s channels, as indices (-1 when none).
std::pair<int, int> neighbours(const InputScript& s, int i) {
    // The search follows list order outwards from i and stops at the nearest event sharing a
    // channel; -1 also keeps each loop running until then.
    int before = -1;
    int after = -1;
    for (int k = i - 1; k >= 0 && before < 0; --k)
        if (shareChannel(s.events[k], s.events[i])) before = k;
    for (int k = i + 1; k < static_cast<int>(s.events.size()) && after < 0; ++k)
        if (shareChannel(s.events[k], s.events[i])) after = k;
    return {before, after};
}

// How far event i alone moves in direction `dir` (-1 or +1) and still wins; and why it stops.
std::pair<int, std::string> reach(const Trial& trial, const InputScript& s, int i, int dir) {
    const auto [before, after] = neighbours(s, i);
    const long long written = s.events[i].frame;
    std::vector<int> moves(s.events.size(), 0);
    // Steps outwards one frame at a time and stops at the first failure, so d - 1 is the last
    // distance that won. A winning distance beyond a losing one is not found. With the event at
    // frame 10 and its predecessor on the channel at 7, frames 9 and 8 are played, then 7 ends the
    // search with 2 and "order".
    for (int d = 1; d <= trial.options.windowReach; ++d) {
        const long long at = written + dir * d;
        if (at < 0) return {d - 1, "start"};
        // Checked before playing, because movedScript would otherwise hold the event back and the
        // run would test a smaller move than d.
        if (dir < 0 && before >= 0 && at <= s.events[before].frame) return {d - 1, "order"};
        if (dir > 0 && after >= 0 && at >= s.events[after].frame) return {d - 1, "order"};
        moves[i] = dir * d;
        if (!trial.play(movedScript(s, moves)).won) return {d - 1, "loses"};
    }
    return {trial.options.windowReach, "reach"};
}

// The scene list's files, to tell a level's continue scenes (the same file again) from the next level.
std::vector<std::string> sceneFiles(const std::string& dir, Problems& problems) {
    std::vector<std::string> files;
    std::optional<json> j = readJsonFile(dir + "/campaign.json", problems);
    if (!j || !j->is_object() || !(*j)["scenes"].is_array()) return files;
    // Each entry keeps its slot even without a file name, since findGoal uses the same index here
    // and in the campaign's scene list.
    for (const json& s : (*j)["scenes"])
        files.push_back(s.is_object() && s["file"].is_string() ? s["file"].get<std::string>()
                                                               : std::string());
    return files;
}

}  // namespace

// Each try derives its own state from the seed and its index, so try 7 can be rebuilt without
// drawing tries 0 to 6.
std::vector<int> spreadMoves(std::size_t events, int spread, std::uint64_t seed, int index) {
    std::uint64_t state = seed ^ (static_cast<std::uint64_t>(index) * 0xD1B54A32D192ED03ULL);
    splitMix(state);
    std::vector<int> moves(events, 0);
    // With spread 3 the span is 7, so remainders 0 to 6 become moves -3 to 3. Spread 0 gives span
    // 1 and no movement at all. A negative spread must be rejected by the caller.
    const std::uint64_t span = 2 * static_cast<std::uint64_t>(spread) + 1;
    for (int& m : moves) m = static_cast<int>(splitMix(state) % span) - spread;
    return moves;
}

// Works through the events in script order, so moves[i] matches events[i], and sorts only once all
// frames are settled.
InputScript movedScript(const InputScript& script, const std::vector<int>& moves) {
    InputScript out = script;
    std::map<int, std::pair<long long, long long>> last;  // channel -> (written frame, moved frame)
    for (std::size_t i = 0; i < out.events.size(); ++i) {
        const long long written = script.events[i].frame;
        // Events past the end of moves stay at their written frame unless the ordering below
        // pushes them later.
        long long at = std::max(0LL, written + (i < moves.size() ? moves[i] : 0));
        const std::vector<int> channels = channelsOf(out.events[i]);
        // Two Space events written at 10 and 12 with moves +3 and -1 aim for 13 and 11; the second
        // is raised to 14. Had both been written at 10, the second would land on 13 too. An event
        // with two channels takes the later of both limits.
        for (int c : channels)
            if (auto it = last.find(c); it != last.end())
                at = std::max(at, it->second.first == written ? it->second.second : it->second.second + 1);
        out.events[i].frame = at;
        // The adjusted frame is stored, not the desired one, so a push carries on to later events
        // of the channel.
        for (int c : channels) last[c] = {written, at};
    }
    // Events on different channels may have crossed, so the list is put back in frame order.
    // Stability matters: events on the same frame keep their script order, such as a press before
    // its release.
    std::stable_sort(out.events.begin(), out.events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    return out;
}

namespace {

// An empty message sets only the exit code, for callers that have already added their own
// messages.
ToleranceResult& failed(ToleranceResult& r, int code, std::string message) {
    r.exitCode = code;
    if (!message.empty()) r.messages.push_back(std::move(message));
    return r;
}

// Returns false so that the bool helpers below can record a failure and leave in one statement.
bool refuse(ToleranceResult& r, int code, std::string message) {
    failed(r, code, std::move(message));
    return false;
}

// Returns the first problem found, or an empty string when the options can be used. Later code
// relies on these ranges, such as the non-negative spread in spreadMoves.
std::string optionsProblem(const ToleranceOptions& o) {
    if (o.scene.empty()) return "--scene: the level's start scene is required";
    if (o.inputFile.empty()) return "--input: the input script that wins the level is required";
    if (!framesOk(o.frames, 1)) return framesExpected("--frames", 1) + ", got " + std::to_string(o.frames);
    if (o.spread < 0) return "--spread: expected 0 or more frames, got " + std::to_string(o.spread);
    if (o.tries <= 0) return "--tries: expected 1 or more tries, got " + std::to_string(o.tries);
    if (o.windowReach <= 0) return "--reach: expected 1 or more frames, got " + std::to_string(o.windowReach);
    if (o.dt && !frameTimeOk(*o.dt)) return frameTimeExpected("--dt") + ", got " + std::to_string(*o.dt);
    return {};
}

// The scene whose arrival wins: the one named, else the first after the level's start that is
// not the same file again (a continue point's scene).
bool findGoal(const ToleranceOptions& o, ToleranceResult& r, int& goal) {
    CampaignLoad load = loadCampaign(o.campaignDir);
    if (!load.ok()) {
        for (const auto& p : load.problems) r.messages.push_back(p.text());
        return refuse(r, 1, "");
    }
    const std::vector<SceneEntry>& scenes = load.campaign.scenes;
    const int start = sceneNamed(scenes, o.scene);
    if (start < 0) return refuse(r, 2, noSceneMessage("--scene", o.scene, o.campaignDir, scenes.size()));
    if (!o.goal.empty()) {
        goal = sceneNamed(scenes, o.goal);
        if (goal < 0) return refuse(r, 2, noSceneMessage("--goal", o.goal, o.campaignDir, scenes.size()));
    } else {
        Problems fileProblems;
        const std::vector<std::string> files = sceneFiles(o.campaignDir, fileProblems);
        // Only repeats directly after the start are skipped: for files a, a, b and start 0 the
        // goal becomes 2. If the file list could not be read, the loop does not run and the next
        // scene is the goal.
        goal = start + 1;
        while (goal < static_cast<int>(files.size()) && files[goal] == files[start]) ++goal;
        if (goal >= static_cast<int>(scenes.size()))
            return refuse(r, 2,
                          "--goal: no scene follows " + scenes[start].name + " in " + o.campaignDir +
                              "/campaign.json; name the scene that wins");
    }
    r.goal = scenes[goal].name;
    return true;
}

// The script as written; with windows, where the player is after each frame. False when it
// cannot be played at all.
bool playWritten(const Trial& trial, const InputScript& script, std::vector<Vec3>& positions,
                 ToleranceResult& r) {
    // Stays empty without windows, so nothing is recorded for runs that do not need it.
    std::function<void(Engine&, int)> record;
    if (trial.options.windows)
        record = [&positions](Engine& e, int) {
            SceneObject* p = e.hasScene() ? e.scene().findById("player") : nullptr;
            // A frame without a player repeats the last known position, so that the index still
            // equals the frame number.
            positions.push_back(p ? p->transform().position()
                                  : (positions.empty() ? Vec3{} : positions.back()));
        };
    const Outcome written = trial.play(script, std::move(record));
    // Only a run that fails to play stops the measure. A script that plays but loses goes on, with
    // unperturbedWins false.
    if (written.exitCode != 0) {
        r.messages = written.messages;
        return refuse(
            r, written.exitCode,
            "the script as written cannot be played (exit " + std::to_string(written.exitCode) + ")");
    }
    r.unperturbedWins = written.won;
    return true;
}

void playTries(const Trial& trial, const InputScript& script, ToleranceResult& r) {
    const ToleranceOptions& o = trial.options;
    for (int t = 0; t < o.tries; ++t) {
        // The try number picks the moves and is also stored with a loss, so it can be replayed.
        // The moves are handed to the lost entry only after movedScript has used them.
        std::vector<int> moves = spreadMoves(script.events.size(), o.spread, o.seed, t);
        const Outcome out = trial.play(movedScript(script, moves));
        ++r.tries;
        if (out.won) ++r.wins;
        else
            r.lost.push_back(
                {.index = t, .moves = std::move(moves), .lastScene = out.lastScene, .player = out.player});
    }
}

void measureWindows(const Trial& trial, const InputScript& script, const std::vector<Vec3>& positions,
                    ToleranceResult& r) {
    // The costly part: each event may take up to twice windowReach full runs.
    for (int i = 0; i < static_cast<int>(script.events.size()); ++i) {
        const ScriptEvent& e = script.events[i];
        EventWindow w;
        w.place = e.place;
        w.action = actionOf(e);
        w.frame = e.frame;
        // The run stops on reaching the goal, so an event may lie beyond the last recorded frame.
        // With 200 positions, an event at frame 250 gets position 199.
        if (!positions.empty())
            w.player =
                positions[std::min<std::size_t>(static_cast<std::size_t>(e.frame), positions.size() - 1)];
        // Without a winning script there is no point to search from, so both sides stay 0 and no
        // runs are spent.
        if (r.unperturbedWins) {
            std::tie(w.early, w.earlyEnd) = reach(trial, script, i, -1);
            std::tie(w.late, w.lateEnd) = reach(trial, script, i, +1);
        } else {
            w.earlyEnd = w.lateEnd = "loses";
        }
        r.windows.push_back(std::move(w));
    }
}

}  // namespace

ToleranceResult measureTolerance(const ToleranceOptions& o) {
    ToleranceResult r;
    if (std::string problem = optionsProblem(o); !problem.empty()) return failed(r, 2, std::move(problem));
    Problems problems;
    std::optional<InputScript> script = loadInputScript(o.inputFile, problems);
    if (!script) {
        for (const auto& p : problems) r.messages.push_back(p.text());
        return failed(r, 2, "");
    }
    // Moves count frames of the run, not of the frame time the script was made for; a recorded
    // session's own frame times play as they were unless a frame time is named.
    if (o.dt || script->frameTimes.empty()) {
        // A named frame time wins over the script's own, and the default comes last. When this
        // block is skipped, r.dt stays 0.
        r.dt = o.dt ? *o.dt : script->dt ? *script->dt : kDefaultFrameTime;
        script = retimed(*script, r.dt);
    }
    int goal = -1;
    if (!findGoal(o, r, goal)) return r;
    const Trial trial{o, goal};
    std::vector<Vec3> positions;  // positions[k]: the player after frame k, as written
    // Has to precede the window search, which reads the positions and the win flag it fills in.
    if (!playWritten(trial, *script, positions, r)) return r;
    playTries(trial, *script, r);
    if (o.windows) measureWindows(trial, *script, positions, r);
    return r;
}

}  // namespace trap
