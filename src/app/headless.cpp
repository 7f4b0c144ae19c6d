#include "app/headless.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/input_script.h"
#include "app/launch.h"
#include "game.h"
#include "platform/dump.h"
#include "platform/loader.h"

namespace trap {

using nlohmann::json;

namespace {

// Why a dump cannot go to `path` before anything runs ("" when it may).
std::string dumpPathProblem(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        return "cannot write the dump to " + path + ": it is a directory";
    return {};
}

}  // namespace

json dumpDocument(const HeadlessResult& r, int dumpEvery) {
    if (dumpEvery <= 0) return r.dump;
    json out = json::array();
    for (const auto& d : r.dumps) out.push_back(d);
    if (!r.dump.is_null() && (r.dumps.empty() || r.dumps.back()["frame"] != r.dump["frame"]))
        out.push_back(r.dump);
    return out;
}

namespace {

// Why the options cannot run ("" when they can). The CLI reads the same ranges from text.
std::string optionsProblem(const HeadlessOptions& o) {
    if (!framesOk(o.frames)) return framesExpected("--frames") + ", got " + std::to_string(o.frames);
    if (o.dt && !frameTimeOk(*o.dt)) return frameTimeExpected("--dt") + ", got " + std::to_string(*o.dt);
    if (o.dumpEvery < 0 || !framesOk(o.dumpEvery))
        return framesExpected("--dump-every", 1) + ", got " + std::to_string(o.dumpEvery);
    if (!o.dumpFile.empty())
        if (std::string problem = dumpPathProblem(o.dumpFile); !problem.empty()) return "--dump: " + problem;
    return {};
}

std::optional<InputScript> readScript(const HeadlessOptions& o, std::vector<LoadProblem>& problems) {
    if (o.script) return *o.script;
    if (!o.inputFile.empty()) return loadInputScript(o.inputFile, problems);
    if (!o.inputText.empty()) return parseInputScript(o.inputText, "<input script>", problems);
    return InputScript{};
}

// One run from its first frame to its report: the engine, the script and what happened so far.
class Run {
public:
    // `dt`: every frame's time; 0 = the script's own frame times.
    Run(const HeadlessOptions& options, HeadlessResult& result, InputScript script, float dt)
        : o_(options), r_(result), script_(std::move(script)), dt_(dt) {
        if (dt_ <= 0.0f) frameTimes_ = script_.frameTimes;
    }

    // The start: the launch's checks, the engine and the start scene. False when it did not start.
    bool start() {
        LaunchRequest request{.campaignDir = o_.campaignDir, .scene = o_.scene, .install = o_.install};
        request.fieldOverrides = script_.fieldOverrides;
        request.fieldOverrides.insert(request.fieldOverrides.end(), o_.fieldOverrides.begin(),
                                      o_.fieldOverrides.end());
        // A scene that fails to build during the run stops it: headless runs report, never limp on.
        request.onBuild = [failed = failedLoads_](const SceneBuild& b) {
            failed->insert(failed->end(), b.problems.begin(), b.problems.end());
        };
        LaunchCheck check = prepareLaunch(std::move(request));
        if (!check.launch) return stop(check.exitCode, std::move(check.messages));
        std::string storeProblem;
        std::unique_ptr<Store> store = openStore(o_.storePath, storeProblem);
        if (!storeProblem.empty()) r_.messages.push_back("settings store: " + storeProblem);
        engine_ = check.launch->makeEngine(std::move(store), std::make_unique<RecordingSoundBackend>());
        engine_->log().echo = o_.echoLog;
        if (std::vector<std::string> lines = check.launch->loadStartScene(*engine_); !lines.empty())
            return stop(kExitFailed, std::move(lines));
        failedLoads_->clear();
        r_.scenesVisited.push_back(engine_->sceneName());
        loads_ = engine_->scenesLoaded();
        return true;
    }

    // Every frame the options ask for, or until something ends the run early.
    void play() {
        ScriptPlayer player(std::move(script_));
        int ran = 0;
        while (ran < o_.frames && step(player, ran)) {
        }
        for (const auto& note : player.notes()) r_.messages.push_back(note);
        if (std::size_t late = player.eventsAfter(ran); late > 0 && r_.exitCode == 0)
            r_.messages.push_back(std::to_string(late) + " input event(s) fall after the last frame run (" +
                                  std::to_string(ran) + ") and never happened");
    }

    // The store written back, the final dump taken and, with --dump, written.
    void finish() {
        if (engine_->store().dirty() && !engine_->store().flush()) {
            auto* file = dynamic_cast<FileStore*>(&engine_->store());
            failLate("settings store: " + (file ? file->problem() : std::string("cannot write")));
        }
        r_.dump = dumpState(*engine_);
        if (o_.dumpFile.empty()) return;
        const std::string text =
            dumpDocument(r_, o_.dumpEvery).dump(2, ' ', false, json::error_handler_t::replace) + "\n";
        if (auto error = writeFileAtomically(o_.dumpFile, text)) failLate(*error);
    }

private:
    bool stop(int code, std::vector<std::string> lines) {
        r_.exitCode = code;
        r_.messages.insert(r_.messages.end(), lines.begin(), lines.end());
        return false;
    }
    void failLate(std::string message) {
        r_.messages.push_back(std::move(message));
        if (r_.exitCode == 0) r_.exitCode = kExitFailed;
    }

    // Frame `ran`: its input, the frame, and what the run watches after it. False ends the run.
    bool step(ScriptPlayer& player, int& ran) {
        if (auto error = player.feed(*engine_, ran)) return stop(kExitFailed, {*error});
        engine_->frame(frameTimes_.empty() ? dt_
                                           : frameTimes_[std::min<std::size_t>(ran, frameTimes_.size() - 1)]);
        ++ran;
        if (!failedLoads_->empty()) {
            for (const auto& p : *failedLoads_) r_.messages.push_back(p.text());
            return stop(kExitFailed, {"a scene failed to load after frame " + std::to_string(ran - 1) +
                                      "; the run stops"});
        }
        if (engine_->scenesLoaded() != loads_) {
            loads_ = engine_->scenesLoaded();
            r_.scenesVisited.push_back(engine_->sceneName());
        }
        if (o_.afterFrame) o_.afterFrame(*engine_, ran);
        if (o_.dumpEvery > 0 && ran % o_.dumpEvery == 0) r_.dumps.push_back(dumpState(*engine_));
        if (engine_->quitRequested()) {
            r_.messages.push_back("the game quit after frame " + std::to_string(ran - 1));
            return false;
        }
        return !(o_.stopAfter && o_.stopAfter(*engine_));
    }

    const HeadlessOptions& o_;
    HeadlessResult& r_;
    InputScript script_;  // until play() hands it to the player
    float dt_;
    std::vector<float> frameTimes_;  // a recorded session's, when the run names no frame time
    std::shared_ptr<std::vector<LoadProblem>> failedLoads_ = std::make_shared<std::vector<LoadProblem>>();
    std::unique_ptr<Engine> engine_;
    int loads_ = 0;
};

}  // namespace

HeadlessResult runHeadless(const HeadlessOptions& o) {
    HeadlessResult r;
    if (std::string problem = optionsProblem(o); !problem.empty()) {
        r.exitCode = kExitUsage;
        r.messages.push_back(std::move(problem));
        return r;
    }
    // The script first: a typo in it should not cost a whole run.
    std::vector<LoadProblem> problems;
    std::optional<InputScript> script = readScript(o, problems);
    if (!script) {
        for (const auto& p : problems) r.messages.push_back(p.text());
        r.exitCode = kExitUsage;
        return r;
    }
    // A frame time named for the run wins; a script's own frame times play as they were made.
    if (o.dt || script->frameTimes.empty()) {
        r.dt = o.dt ? *o.dt : script->dt ? *script->dt : kDefaultFrameTime;
        script = retimed(*script, r.dt);
    }
    Run run(o, r, std::move(*script), r.dt);
    if (!run.start()) return r;
    run.play();
    run.finish();
    return r;
}

}  // namespace trap
