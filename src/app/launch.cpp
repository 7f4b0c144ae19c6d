/*
 * Turns a launch request into a running scene in two stages, and holds the small helpers that
 * front ends share for files and option values. prepareLaunch reads the campaign and tests the
 * request against it, then moves both into a Launch, or returns an exit code with message lines.
 * The Launch then makes an engine, and loadStartScene must be given an engine that already has
 * this campaign's scene list, since it passes only an index. Failures come back as values: message
 * lines, a -1 or an empty optional.
 */
#include "app/launch.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "game.h"

namespace trap {

namespace {

void addLines(std::vector<std::string>& lines, const std::vector<LoadProblem>& problems) {
    for (const LoadProblem& p : problems) lines.push_back(p.text());
}

// An empty install function falls back to installGame. The override check and the real engine both
// come through here, so they see the same registered types.
void installWith(const std::function<void(Engine&)>& install, Engine& engine) {
    if (install) install(engine);
    else installGame(engine);
}

// The overrides against the types the run installs, before anything is made for real: a bare
// engine with the same installation holds exactly that registry.
std::vector<LoadProblem> overrideProblems(const LaunchRequest& request, const Campaign& campaign) {
    // Without overrides the throwaway engine is never built.
    if (request.fieldOverrides.empty()) return {};
    Engine bare;
    installWith(request.install, bare);
    return checkFieldOverrides(request.fieldOverrides, bare.registry(), campaign.settings.physics.layerNames);
}

}  // namespace

Launch::Launch(LaunchRequest request, Campaign campaign, int start)
    : request_(std::move(request)), campaign_(std::move(campaign)), start_(start) {
    // Runs after both parameters were moved from, so it reads the members. A campaign that carries
    // no folder of its own takes the requested one.
    campaignDir_ = campaign_.dir.empty() ? request_.campaignDir : campaign_.dir;
}

std::unique_ptr<Engine> Launch::makeEngine(std::unique_ptr<Store> store,
                                           std::unique_ptr<SoundBackend> sound) const {
    auto engine = std::make_unique<Engine>(campaign_.settings, std::move(store), std::move(sound));
    installWith(request_.install, *engine);
    std::vector<SceneEntry> list = withFieldOverrides(campaign_.scenes, request_.fieldOverrides);
    if (request_.onBuild) {
        for (SceneEntry& entry : list) {
            if (!entry.build) continue;
            // The old build function is captured by copy because the assignment replaces it. The
            // hook sees the finished build before the engine receives it.
            entry.build = [inner = entry.build, onBuild = request_.onBuild](Engine& e, int index) {
                SceneBuild build = inner(e, index);
                onBuild(build);
                return build;
            };
        }
    }
    engine->setSceneList(std::move(list));
    return engine;
}

std::vector<std::string> Launch::loadStartScene(Engine& engine) const {
    const std::vector<LoadProblem> problems = engine.loadSceneNow(start_);
    if (problems.empty()) return {};
    // start_ indexes the list unchecked, so it must be a valid position in this engine's scene
    // list.
    std::vector<std::string> lines{"cannot load scene " + std::to_string(start_) + " (" +
                                   engine.sceneList()[static_cast<std::size_t>(start_)].name + "):"};
    addLines(lines, problems);
    return lines;
}

LaunchCheck prepareLaunch(LaunchRequest request) {
    LaunchCheck check;
    // Moves the result out, so callers must return at once. Messages end up as heading (pushed
    // before the call), problems, then the closing line.
    auto fail = [&check](int code, const std::vector<LoadProblem>& problems, std::string line = {}) {
        check.exitCode = code;
        addLines(check.messages, problems);
        if (!line.empty()) check.messages.push_back(std::move(line));
        return std::move(check);
    };
    CampaignLoad load = loadCampaign(request.campaignDir);
    if (!load.ok()) {
        check.messages.push_back("cannot load the campaign in " + request.campaignDir + ":");
        return fail(kExitFailed, load.problems);
    }
    if (std::vector<LoadProblem> problems = overrideProblems(request, load.campaign); !problems.empty()) {
        check.messages.push_back("bad field overrides:");
        return fail(kExitUsage, problems);
    }
    // The campaign's own start stays in force when the request names no scene.
    int start = load.campaign.startScene;
    if (!request.scene.empty()) {
        start = sceneNamed(load.campaign.scenes, request.scene);
        if (start < 0)
            return fail(
                kExitUsage, {},
                noSceneMessage("--scene", request.scene, request.campaignDir, load.campaign.scenes.size()));
    }
    // The request is moved only here because the checks above still read it.
    check.launch.emplace(std::move(request), std::move(load.campaign), start);
    return check;
}

// Text made only of digits is always taken as an index, so a scene named "12" cannot be reached by
// that name. With duplicate names the first one wins.
int sceneNamed(const std::vector<SceneEntry>& scenes, const std::string& nameOrIndex) {
    const bool digits = !nameOrIndex.empty() && std::all_of(nameOrIndex.begin(), nameOrIndex.end(),
                                                            [](char c) { return c >= '0' && c <= '9'; });
    if (digits) {
        // Compared as text first, so no number of digits can overflow.
        const std::string count = std::to_string(scenes.size());
        // Drops leading zeros but keeps one digit: "007" becomes "7", and "000" becomes "0".
        const std::string index =
            nameOrIndex.substr(std::min(nameOrIndex.find_first_not_of('0'), nameOrIndex.size() - 1));
        // With equal lengths, text order is numeric order. For 12 scenes, "9" is shorter and
        // passes, "11" sorts below "12" and passes, "12" fails. An empty list has count "0", so
        // even "0" gives -1.
        const bool below = index.size() < count.size() || (index.size() == count.size() && index < count);
        return below ? std::stoi(index) : -1;
    }
    for (std::size_t i = 0; i < scenes.size(); ++i)
        if (scenes[i].name == nameOrIndex) return static_cast<int>(i);
    return -1;
}

std::string noSceneMessage(const std::string& option, const std::string& wanted, const std::string& dir,
                           std::size_t sceneCount) {
    return option + ": no scene " + wanted + " in " + dir + "/campaign.json (" + std::to_string(sceneCount) +
           " scenes, named or numbered from 0)";
}

// With an empty path `problem` is left untouched, so the caller should start it empty.
std::unique_ptr<Store> openStore(const std::string& path, std::string& problem) {
    if (path.empty()) return std::make_unique<MemoryStore>();
    auto file = std::make_unique<FileStore>(path);
    problem = file->problem();
    return file;
}

// Writes next to the target and renames over it, so a reader never sees half a dump.
std::optional<std::string> writeFileAtomically(const std::string& path, const std::string& text) {
    if (std::error_code ec; std::filesystem::is_directory(path, ec))
        return "cannot write " + path + ": it is a directory";
    const std::string tmp = path + ".tmp";
    {
        // Cleared so that a leftover error from an earlier call is not reported; EIO stands in
        // when the stream fails without setting errno.
        errno = 0;
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return "cannot write " + path + ": " + std::strerror(errno != 0 ? errno : EIO);
        out << text;
        // Pushes buffered text out now, so a full disk shows up in the check below and the old
        // target stays in place. The block's end closes the file before the rename.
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

std::string framesExpected(const std::string& option, long long least) {
    return option + " expects a whole number of frames " + std::to_string(least) + " or more (at most " +
           std::to_string(kMaxFrames) + ")";
}

std::string frameTimeExpected(const std::string& option) {
    return option + " expects seconds above 0 and at most 10";
}

// Both ends are included: with `least` 0, 0 and kMaxFrames pass and -1 fails.
bool framesOk(long long frames, long long least) { return frames >= least && frames <= kMaxFrames; }

bool frameTimeOk(double seconds) { return std::isfinite(seconds) && seconds > 0.0 && seconds <= 10.0; }

std::optional<long long> parseInteger(const std::string& text) {
    if (text.empty()) return std::nullopt;
    // strtoll sets errno on overflow but never clears it, so it must start at 0.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // The end pointer must reach the end of the text: "12x" stops at the x and is refused, as is a
    // number too large for long long.
    if (errno != 0 || end != text.c_str() + text.size()) return std::nullopt;
    return v;
}

std::optional<double> parseDecimal(const std::string& text) {
    if (text.empty()) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // strtod also accepts "inf" and "nan", which the finite test turns away; "1e999" is out of
    // range and fails too.
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace trap
