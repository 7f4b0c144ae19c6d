// Campaign reading: campaign.json gives the project settings (title, reference resolution,
// physics, layer names, layer pairs that ignore each other), the ordered scene list and the
// start and demo scenes. A scene entry only records how to build its scene (its file and its
// overrides, checked for form here); the scene file is read when the scene loads, or for every
// scene at once by checkCampaign, which also reads every template and sprite file, used or not.
#include <algorithm>
#include <map>
#include <set>

#include "platform/loader_passes.h"
#include "platform/sprite.h"

namespace trap {

using nlohmann::json;

namespace {

using loading::inQuotes;
using loading::joinPath;
namespace fs = std::filesystem;

// The step, the step count and the scale are read into a local first and stored only once they
// pass their range check, so a rejected value leaves the earlier setting standing and the
// remaining keys still get read and reported.
void readPhysics(const json& v, const JsonPlace& at, Problems& p, PhysicsSettings& s) {
    if (!v.is_object()) {
        addProblem(p, at, "expected an object of physics settings, got " + describeJson(v));
        return;
    }
    checkKeys(v, at, p, "physics settings",
              {"gravity", "fixedStep", "maxStepsPerFrame", "unitsPerMetre", "queriesHitTriggers",
               "queriesStartInColliders"});
    if (v.contains("gravity")) readValue(v["gravity"], at / "gravity", p, s.gravity);
    if (v.contains("fixedStep")) {
        float step = s.fixedStep;
        if (readPositive(v["fixedStep"], at / "fixedStep", p, step)) {
            if (step > 1.0f)
                addProblem(p, at / "fixedStep",
                           "expected a fixed step of at most 1 second, got " + v["fixedStep"].dump());
            else s.fixedStep = step;
        }
    }
    if (v.contains("maxStepsPerFrame")) {
        int n = s.maxStepsPerFrame;
        if (readValue(v["maxStepsPerFrame"], at / "maxStepsPerFrame", p, n)) {
            if (n < 1 || n > 100)
                addProblem(p, at / "maxStepsPerFrame", "expected 1..100 steps, got " + std::to_string(n));
            else s.maxStepsPerFrame = n;
        }
    }
    if (v.contains("unitsPerMetre")) {
        float units = s.unitsPerMetre;
        if (readPositive(v["unitsPerMetre"], at / "unitsPerMetre", p, units)) {
            if (std::string why = PhysicsLimits::checkUnitsPerMetre(units); !why.empty())
                addProblem(p, at / "unitsPerMetre", "expected a scale Box2D can work at: " + why);
            else s.unitsPerMetre = units;
        }
    }
    // This has to come after both gravity and unitsPerMetre are settled, because the limit applies
    // to their quotient: a gravity of 980 with 100 units per metre is judged as 9.8. It also runs
    // when the file gives only one of the two, so changing the scale alone can push the existing
    // gravity out of range; the problem is then placed at unitsPerMetre.
    if (std::string why = PhysicsLimits::checkAcceleration(s.gravity * (1.0f / s.unitsPerMetre));
        !why.empty())
        addProblem(p, v.contains("gravity") ? at / "gravity" : at / "unitsPerMetre",
                   "the gravity cannot be simulated (after dividing by unitsPerMetre): " + why);
    if (v.contains("queriesHitTriggers"))
        readValue(v["queriesHitTriggers"], at / "queriesHitTriggers", p, s.queriesHitTriggers);
    if (v.contains("queriesStartInColliders"))
        readValue(v["queriesStartInColliders"], at / "queriesStartInColliders", p, s.queriesStartInColliders);
}

// Names go into the slots of a list the caller has already sized; it must have a slot for each
// index 0..31, since the write below is not bounds-checked. Layers the file does not mention keep
// the name they had.
void readLayers(const json& v, const JsonPlace& at, Problems& p, std::vector<std::string>& names) {
    if (!v.is_object()) {
        addProblem(p, at, "expected an object of layer number -> name, got " + describeJson(v));
        return;
    }
    for (auto it = v.begin(); it != v.end(); ++it) {
        const JsonPlace where = at / it.key();
        int index = -1;
        const std::string& k = it.key();
        // Two digits at most keeps std::stoi from overflowing or throwing. "7" and "07" both give
        // 7, while "", "-1" and "3a" leave index at -1; "32" does parse and is turned away by the
        // range test that follows.
        if (!k.empty() && k.size() <= 2 &&
            std::all_of(k.begin(), k.end(), [](char c) { return c >= '0' && c <= '9'; }))
            index = std::stoi(k);
        if (index < 0 || index > 31) {
            addProblem(p, where, "expected a layer number 0..31 as the key, got " + inQuotes(k));
            continue;
        }
        std::string name;
        if (!readValue(it.value(), where, p, name)) continue;
        if (name.empty()) {
            addProblem(p, where, "expected a non-empty layer name");
            continue;
        }
        names[index] = name;
    }
    // Comparing waits until all names are stored, so a clash with a name set before reading is
    // found too: calling layer 5 "Default" while layer 0 still has that name is reported at layer
    // 5, mentioning layer 0. Unnamed slots are equal to each other and must be skipped.
    for (std::size_t i = 0; i < names.size(); ++i)
        for (std::size_t j = i + 1; j < names.size(); ++j)
            if (!names[i].empty() && names[i] == names[j])
                addProblem(
                    p, at / std::to_string(j),
                    "duplicate layer name " + inQuotes(names[j]) + " (also layer " + std::to_string(i) + ")");
}

void readCollisions(const json& v, const JsonPlace& at, Problems& p, PhysicsSettings& s) {
    if (!v.is_object()) {
        addProblem(p, at, "expected an object {\"ignore\": [[layer, layer], ...]}, got " + describeJson(v));
        return;
    }
    checkKeys(v, at, p, "collisions", {"ignore"});
    if (!v.contains("ignore")) return;
    const json& pairs = v["ignore"];
    if (!pairs.is_array()) {
        addProblem(p, at / "ignore", "expected a list of layer pairs, got " + describeJson(pairs));
        return;
    }
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const JsonPlace where = at / "ignore" / i;
        if (!pairs[i].is_array() || pairs[i].size() != 2) {
            addProblem(p, where, "expected a pair [layer, layer], got " + describeJson(pairs[i]));
            continue;
        }
        int a = 0;
        int b = 0;
        // Layers are resolved against s.layerNames, so the names must be complete by now. When the
        // first layer of a pair is bad the second is not looked at, and the pair changes nothing.
        if (!readLayer(pairs[i][0], where / 0, p, s.layerNames, a) ||
            !readLayer(pairs[i][1], where / 1, p, s.layerNames, b))
            continue;
        // Both rows are cleared to keep the table symmetric: [2, 5] clears bit 5 of collides[2]
        // and bit 2 of collides[5]. A pair naming the same layer twice makes that layer ignore
        // itself. The unsigned 1u keeps the shift well defined for bit 31.
        s.collides[a] &= ~(1u << b);
        s.collides[b] &= ~(1u << a);
    }
}

// A scene reference: a build index or a scene name.
std::optional<int> readSceneRef(const json& v, const JsonPlace& at, Problems& p,
                                const std::vector<SceneEntry>& scenes) {
    // A string is matched against the names from the front, so a duplicated name means its
    // earliest scene. Anything else must read as an integer within the list. The scene found may
    // still lack a build function if its entry was faulty; that was reported with the entry.
    if (v.is_string()) {
        for (std::size_t i = 0; i < scenes.size(); ++i)
            if (scenes[i].name == v.get<std::string>()) return static_cast<int>(i);
        addProblem(p, at, "no scene named " + v.dump() + " in \"scenes\"");
        return std::nullopt;
    }
    int index = 0;
    if (!readValue(v, at, p, index)) return std::nullopt;
    if (index < 0 || index >= static_cast<int>(scenes.size())) {
        addProblem(p, at,
                   "expected a build index 0.." + std::to_string(static_cast<int>(scenes.size()) - 1) +
                       ", got " + v.dump());
        return std::nullopt;
    }
    return index;
}

// Shared end of both loading functions. It returns a campaign in all cases, filled as far as the
// text allowed, with the defaults elsewhere; callers tell success from the problem list. `early`
// carries what went wrong before there was any text to parse.
CampaignLoad campaignFrom(const std::string& dir, const std::optional<std::string>& text, Problems&& early) {
    CampaignLoad out;
    out.problems = std::move(early);
    Campaign& c = out.campaign;
    Problems& p = out.problems;
    c.dir = dir;
    const std::string file = joinPath(dir, "campaign.json");
    const JsonPlace root{file, ""};
    PhysicsSettings& physics = c.settings.physics;
    // Set before anything is read, so that the file can rename these two layers and "collisions"
    // can refer to them by name even without a "layers" object.
    physics.layerNames[0] = "Default";
    physics.layerNames[kIgnoreRaycastLayer] = "Ignore Raycast";

    // No text means the read failed, and its problem already came in through `early`.
    if (!text) return out;
    std::optional<json> j = parseJsonText(*text, file, p);
    if (!j) return out;
    if (!j->is_object()) {
        addProblem(p, root, "expected a campaign object {\"scenes\": [...], ...}, got " + describeJson(*j));
        return out;
    }
    checkKeys(*j, root, p, "the campaign",
              {"title", "referenceResolution", "physics", "layers", "collisions", "startScene", "demoScene",
               "scenes"});
    if (j->contains("title")) readValue((*j)["title"], root / "title", p, c.title);
    if (j->contains("referenceResolution")) {
        Vec2 res = c.settings.referenceResolution;
        if (readValue((*j)["referenceResolution"], root / "referenceResolution", p, res)) {
            if (res.x < 1 || res.y < 1)
                addProblem(p, root / "referenceResolution",
                           "expected a resolution of at least [1, 1] pixels");
            else c.settings.referenceResolution = res;
        }
    }
    if (j->contains("physics")) readPhysics((*j)["physics"], root / "physics", p, physics);
    if (j->contains("layers")) readLayers((*j)["layers"], root / "layers", p, physics.layerNames);
    // Collisions come after layers because a pair may use names that "layers" has just defined.
    if (j->contains("collisions")) readCollisions((*j)["collisions"], root / "collisions", p, physics);

    // Without scenes there is nothing that startScene or demoScene could refer to, so both are
    // left unread and only this problem is added.
    if (!j->contains("scenes") || !(*j)["scenes"].is_array() || (*j)["scenes"].empty()) {
        addProblem(p, j->contains("scenes") ? root / "scenes" : root,
                   "expected \"scenes\": a non-empty list of {\"name\": ..., \"file\": ...}");
        return out;
    }
    const json& scenes = (*j)["scenes"];
    // Maps a scene name to the first index that used it; emplace does not overwrite, so a third
    // scene of the same name is also reported against the first.
    std::map<std::string, std::size_t> names;
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        const JsonPlace at = root / "scenes" / i;
        const json& e = scenes[i];
        SceneEntry entry;
        if (!e.is_object()) {
            addProblem(p, at,
                       "expected a scene entry {\"name\": ..., \"file\": ...}, got " + describeJson(e));
            // Even an unusable entry takes its place in the list. Dropping it would shift the
            // build index of the scenes after it, and numeric references would then point at the
            // wrong scene.
            c.scenes.push_back(std::move(entry));
            continue;
        }
        checkKeys(e, at, p, "a scene entry", {"name", "file", "overrides"});
        std::string sceneFile;
        // readValue has already reported a name of the wrong type, so the message below is kept
        // for a name that is missing or an empty string.
        if (!e.contains("name") || !readValue(e["name"], at / "name", p, entry.name) || entry.name.empty()) {
            if (!e.contains("name") || (e["name"].is_string() && entry.name.empty()))
                addProblem(p, at, "expected a non-empty scene \"name\"");
        } else if (auto [it, fresh] = names.emplace(entry.name, i); !fresh) {
            addProblem(p, at / "name",
                       "duplicate scene name " + inQuotes(entry.name) + " (also scene " +
                           std::to_string(it->second) + ")");
        }
        if (!e.contains("file")) {
            addProblem(p, at, "expected a scene \"file\"");
        } else if (readValue(e["file"], at / "file", p, sceneFile)) {
            if (sceneFile.empty()) {
                addProblem(p, at / "file", "expected a non-empty file name");
            } else if (AssetPath a = assetPath(dir, AssetKind::Scene, sceneFile); !a.problem.empty()) {
                addProblem(p, at / "file", a.problem);
                // Clearing the name is what keeps a refused path from getting a build function
                // further down.
                sceneFile.clear();
            }
        }
        // The parsed document is local to this function, but the scene is built later, so the
        // overrides are copied out of it. The shared pointer lets copies of the entry share that
        // one copy; it stays null when the entry has no overrides.
        std::shared_ptr<const json> overrides;
        if (e.contains("overrides")) {
            loading::checkOverrideShape(e["overrides"], at / "overrides", p);
            overrides = std::make_shared<const json>(e["overrides"]);
        }
        // A scene without a usable file keeps an empty build, which callers must test before
        // calling. The captures are by value because the function outlives this loop;
        // loadSceneFile gets a null pointer when there are no overrides.
        if (!sceneFile.empty()) {
            entry.build = [dir, sceneFile, overrides, name = entry.name](Engine& engine, int buildIndex) {
                return loadSceneFile(engine, dir, sceneFile, overrides.get(), name, buildIndex);
            };
        }
        c.scenes.push_back(std::move(entry));
    }
    if (j->contains("startScene")) {
        if (auto s = readSceneRef((*j)["startScene"], root / "startScene", p, c.scenes)) c.startScene = *s;
    }
    // The demo falls back to the start scene, also when a demoScene is given but cannot be
    // resolved, so this must follow the reading of startScene.
    c.demoScene = c.startScene;
    if (j->contains("demoScene")) {
        if (auto s = readSceneRef((*j)["demoScene"], root / "demoScene", p, c.scenes)) c.demoScene = *s;
    }
    return out;
}

}  // namespace

CampaignLoad loadCampaign(const std::string& dir) {
    Problems p;
    std::optional<std::string> text = readTextFile(joinPath(dir, "campaign.json"), p);
    return campaignFrom(dir, text, std::move(p));
}

// `dir` still matters although no campaign file is opened: scene files are looked up under it, and
// problems are placed in its campaign.json.
CampaignLoad loadCampaignText(const std::string& dir, const std::string& text) {
    return campaignFrom(dir, text, {});
}

std::vector<LoadProblem> checkCampaign(const std::string& dir, void (*registerBehaviours)(Registry&)) {
    return checkCampaignFully(dir, registerBehaviours).problems;
}

// Problems in the campaign do not end the check. Whatever scenes could be read are still built on
// a real engine with the caller's behaviours, so one run gathers the faults of the settings,
// scenes, templates and sprites together.
CampaignCheck checkCampaignFully(const std::string& dir, void (*registerBehaviours)(Registry&),
                                 const AssetDecoder& decode) {
    CampaignLoad load = loadCampaign(dir);
    std::vector<LoadProblem> problems = load.problems;
    std::vector<LoadProblem> warnings;
    Engine engine(load.campaign.settings);
    if (registerBehaviours != nullptr) registerBehaviours(engine.registry());
    engine.setSceneList(load.campaign.scenes);
    // Declared before `checking`, and so destroyed after it: the thread-local pointer set below
    // refers to this object for the whole check.
    const AssetDecoder decoder = decode ? decode : AssetDecoder(readableAsset);
    // Resets the thread-local pointer on every way out, including an exception from a build; left
    // set, it would dangle and make later loads on this thread check assets. Copying is deleted
    // because the destructor of a copy would switch checking off early.
    struct Checking {
        explicit Checking(const AssetDecoder* d) { loading::tCheckAssets = d; }
        ~Checking() { loading::tCheckAssets = nullptr; }
        Checking(const Checking&) = delete;
        Checking& operator=(const Checking&) = delete;
    } checking(&decoder);
    for (std::size_t i = 0; i < load.campaign.scenes.size(); ++i) {
        const SceneEntry& entry = load.campaign.scenes[i];
        // An entry without a build function was already reported while the campaign was read.
        if (!entry.build) continue;
        SceneBuild build = entry.build(engine, static_cast<int>(i));
        problems.insert(problems.end(), build.problems.begin(), build.problems.end());
        warnings.insert(warnings.end(), build.warnings.begin(), build.warnings.end());
    }
    // Every template (ours and Tiled's .tx), used or not, must at least be valid JSON.
    std::error_code ec;
    const fs::path templates = fs::path(dir) / "templates";
    // A campaign without a templates folder is fine: the test is false and its error code is
    // ignored.
    if (fs::is_directory(templates, ec)) {
        std::vector<std::string> files;
        // Incremented with an error code: an unreadable subfolder must not throw out of check.
        for (fs::recursive_directory_iterator it(templates, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec) &&
                (it->path().extension() == ".json" || it->path().extension() == ".tx"))
                files.push_back(it->path().lexically_normal().generic_string());
        // Directory order is unspecified; sorting gives the same order of problems on each run.
        std::sort(files.begin(), files.end());
        for (const auto& f : files) {
            const std::string name =
                fs::path(f).lexically_relative(templates.lexically_normal()).generic_string();
            // The path is first cut down to the name relative to the templates folder, so
            // <dir>/templates/enemies/bat.json is tested as enemies/bat.json. A name that
            // assetPath refuses is reported and the file is not parsed.
            if (AssetPath a = assetPath(dir, AssetKind::Template, name); !a.problem.empty())
                problems.push_back({f, "", a.problem});
            else readJsonFile(f, problems);
        }
    }
    // Every sprite file, used or not, must parse.
    loadSpriteFolder(dir, problems);
    // A template shared by several scenes reports its problem once.
    auto unique = [](std::vector<LoadProblem>& list) {
        // Keeps the first of the problems whose full text is equal, in their original order. The
        // text is taken before the problem is moved from.
        std::vector<LoadProblem> out;
        std::set<std::string> seen;
        for (auto& problem : list)
            if (seen.insert(problem.text()).second) out.push_back(std::move(problem));
        return out;
    };
    return {unique(problems), unique(warnings)};
}

}  // namespace trap
