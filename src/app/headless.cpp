#include "app/headless.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/input_script.h"
#include "game.h"
#include "platform/dump.h"
#include "platform/loader.h"

namespace trap {

using nlohmann::json;

namespace {

// Why a dump cannot go to `path` before anything runs ("" when it may).
std::string dumpPathProblem(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return "cannot write the dump to " + path + ": it is a directory";
    return {};
}

// Writes next to the target and renames over it, so a reader never sees half a dump.
std::optional<std::string> writeFileAtomically(const std::string& path, const std::string& text) {
    if (std::string problem = dumpPathProblem(path); !problem.empty()) return problem;
    const std::string tmp = path + ".tmp";
    {
        errno = 0;
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return "cannot write " + path + ": " + std::strerror(errno != 0 ? errno : EIO);
        out << text;
        out.flush();
        if (!out) return "cannot write " + path + ": " + std::strerror(errno != 0 ? errno : EIO);
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return "cannot write " + path + ": " + ec.message();
    }
    return std::nullopt;
}

void addProblems(HeadlessResult& r, const std::vector<LoadProblem>& problems) {
    for (const auto& p : problems) r.messages.push_back(p.text());
}

}  // namespace

json dumpDocument(const HeadlessResult& r, int dumpEvery) {
    if (dumpEvery <= 0) return r.dump;
    json out = json::array();
    for (const auto& d : r.dumps) out.push_back(d);
    if (!r.dump.is_null() && (r.dumps.empty() || r.dumps.back()["frame"] != r.dump["frame"])) out.push_back(r.dump);
    return out;
}

int sceneNamed(const std::vector<SceneEntry>& scenes, const std::string& nameOrIndex) {
    const bool digits = !nameOrIndex.empty() && nameOrIndex.size() < 6 &&
                        std::all_of(nameOrIndex.begin(), nameOrIndex.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (digits) {
        const int index = std::stoi(nameOrIndex);
        return index < static_cast<int>(scenes.size()) ? index : -1;
    }
    for (std::size_t i = 0; i < scenes.size(); ++i)
        if (scenes[i].name == nameOrIndex) return static_cast<int>(i);
    return -1;
}

HeadlessResult runHeadless(const HeadlessOptions& o) {
    HeadlessResult r;
    auto fail = [&r](int code, std::string message) {
        r.exitCode = code;
        if (!message.empty()) r.messages.push_back(std::move(message));
        return r;
    };
    if (o.frames < 0) return fail(2, "--frames: expected 0 or more frames, got " + std::to_string(o.frames));
    if (o.dt && (!(*o.dt > 0.0f) || !std::isfinite(*o.dt) || *o.dt > 10.0f))
        return fail(2, "--dt: expected a frame time in seconds, above 0 and at most 10");
    if (o.dumpEvery < 0) return fail(2, "--dump-every: expected a positive number of frames");
    if (!o.dumpFile.empty())
        if (std::string problem = dumpPathProblem(o.dumpFile); !problem.empty()) return fail(2, "--dump: " + problem);

    // The script first: a typo in it should not cost a whole run.
    std::vector<LoadProblem> problems;
    std::optional<InputScript> script = InputScript{};
    if (o.script) script = *o.script;
    else if (!o.inputFile.empty()) script = loadInputScript(o.inputFile, problems);
    else if (!o.inputText.empty()) script = parseInputScript(o.inputText, "<input script>", problems);
    if (!script) {
        addProblems(r, problems);
        return fail(2, "");
    }
    r.dt = o.dt ? *o.dt : script->dt ? *script->dt : 1.0f / 60.0f;
    script = retimed(*script, r.dt);

    CampaignLoad load = loadCampaign(o.campaignDir);
    if (!load.ok()) {
        addProblems(r, load.problems);
        return fail(1, "");
    }
    Campaign& campaign = load.campaign;

    std::unique_ptr<Store> store;
    if (o.storePath.empty()) {
        store = std::make_unique<MemoryStore>();
    } else {
        auto file = std::make_unique<FileStore>(o.storePath);
        if (!file->problem().empty()) r.messages.push_back("settings store: " + file->problem());
        store = std::move(file);
    }
    Engine engine(campaign.settings, std::move(store), std::make_unique<RecordingSoundBackend>());
    engine.log().echo = o.echoLog;
    if (o.install) o.install(engine);
    else installGame(engine);

    std::vector<FieldOverride> overrides = script->fieldOverrides;
    overrides.insert(overrides.end(), o.fieldOverrides.begin(), o.fieldOverrides.end());
    problems = checkFieldOverrides(overrides, engine.registry(), campaign.settings.physics.layerNames);
    if (!problems.empty()) {
        addProblems(r, problems);
        return fail(2, "");
    }

    // A scene that fails to build during the run stops it: headless runs report, never limp on.
    auto failedLoads = std::make_shared<std::vector<LoadProblem>>();
    std::vector<SceneEntry> list = withFieldOverrides(campaign.scenes, std::move(overrides));
    for (auto& entry : list) {
        if (!entry.build) continue;
        entry.build = [inner = entry.build, failedLoads](Engine& e, int index) {
            SceneBuild build = inner(e, index);
            failedLoads->insert(failedLoads->end(), build.problems.begin(), build.problems.end());
            return build;
        };
    }
    engine.setSceneList(std::move(list));

    int start = campaign.startScene;
    if (!o.scene.empty()) {
        start = sceneNamed(engine.sceneList(), o.scene);
        if (start < 0)
            return fail(2, "--scene: no scene " + o.scene + " in " + o.campaignDir + "/campaign.json (" +
                               std::to_string(engine.sceneList().size()) + " scenes)");
    }
    problems = engine.loadSceneNow(start);
    if (!problems.empty()) {
        addProblems(r, problems);
        return fail(
            1, "cannot load scene " + std::to_string(start) + " (" + engine.sceneList()[start].name + ")");
    }
    failedLoads->clear();
    r.scenesVisited.push_back(engine.sceneName());
    int loads = engine.scenesLoaded();

    ScriptPlayer player(std::move(*script));
    int ran = 0;
    for (; ran < o.frames; ++ran) {
        if (auto error = player.feed(engine, ran)) {
            r.exitCode = 1;
            r.messages.push_back(*error);
            break;
        }
        engine.frame(r.dt);
        if (!failedLoads->empty()) {
            addProblems(r, *failedLoads);
            r.messages.push_back("a scene failed to load after frame " + std::to_string(ran) +
                                 "; the run stops");
            r.exitCode = 1;
            ++ran;
            break;
        }
        if (engine.scenesLoaded() != loads) {
            loads = engine.scenesLoaded();
            r.scenesVisited.push_back(engine.sceneName());
        }
        if (o.afterFrame) o.afterFrame(engine, ran + 1);
        if (o.dumpEvery > 0 && (ran + 1) % o.dumpEvery == 0) r.dumps.push_back(dumpState(engine));
        if (engine.quitRequested()) {
            r.messages.push_back("the game quit after frame " + std::to_string(ran));
            ++ran;
            break;
        }
        if (o.stopAfter && o.stopAfter(engine)) {
            ++ran;
            break;
        }
    }
    for (const auto& note : player.notes()) r.messages.push_back(note);
    if (std::size_t late = player.eventsAfter(ran); late > 0 && r.exitCode == 0)
        r.messages.push_back(std::to_string(late) + " input event(s) fall after the last frame run (" +
                             std::to_string(ran) + ") and never happened");
    if (engine.store().dirty() && !engine.store().flush()) {
        auto* file = dynamic_cast<FileStore*>(&engine.store());
        r.messages.push_back("settings store: " + (file ? file->problem() : std::string("cannot write")));
        if (r.exitCode == 0) r.exitCode = 1;
    }

    r.dump = dumpState(engine);
    if (!o.dumpFile.empty()) {
        if (auto error = writeFileAtomically(o.dumpFile, dumpDocument(r, o.dumpEvery).dump(
                                                             2, ' ', false, json::error_handler_t::replace) +
                                                             "\n")) {
            r.messages.push_back(*error);
            if (r.exitCode == 0) r.exitCode = 1;
        }
    }
    return r;
}

}  // namespace trap
