// The loader turns level files into scenes in passes, each in a file of its own:
//
//   parse    a front end reads a scene file into a SceneDescription: every value as the author
//            wrote it with its place, a file and a JSON pointer (scene_json.cpp for scene files);
//   expand   each described object is merged with the templates it names into an ObjectDraft,
//            ids inside a template made local to the instance (loader_templates.cpp);
//   build    the drafts become objects, components and behaviours in a new scene, links and
//            button bindings gathered (loader_build.cpp);
//   resolve  links and bindings are set once every object exists (loader_build.cpp);
//   override the campaign entry's overrides are applied (loader_overrides.cpp), then run-wide
//            field overrides as the scene is handed out (withFieldOverrides).
//
// Every pass reports problems at the place of the value that caused them and goes on, so one
// load lists all it can; a scene with any problem is dropped whole, never handed out half-built.
// Campaign reading is loader_campaign.cpp, the files that level data names loader_assets.cpp.
#include "platform/loader.h"

#include "platform/loader_passes.h"
#include "platform/scene_description.h"
#include "platform/tiled_map.h"

namespace trap {

using nlohmann::json;

namespace loading {

std::string joinPath(const std::string& dir, const std::string& file) {
    return (fs::path(dir) / file).lexically_normal().generic_string();
}

std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }

std::string listOf(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& i : items) out += (out.empty() ? "" : ", ") + i;
    return out.empty() ? "none" : out;
}

namespace {

// The scene's own physics scale, checked against what Box2D and the campaign's gravity allow.
std::optional<float> sceneScale(const SourceValue& v, const Engine& engine, Problems& p) {
    float units = 0;
    if (!readPositive(*v.json, v.place, p, units)) return std::nullopt;
    if (std::string why = PhysicsLimits::checkUnitsPerMetre(units); !why.empty()) {
        addProblem(p, v.place, "expected a scale Box2D can work at: " + why);
        return std::nullopt;
    }
    if (std::string g = PhysicsLimits::checkAcceleration(engine.settings().physics.gravity * (1.0f / units));
        !g.empty()) {
        addProblem(p, v.place, "the campaign's gravity cannot be simulated at this scale: " + g);
        return std::nullopt;
    }
    return units;
}

}  // namespace

bool checkKeys(const SourceValue& object, Problems& p, std::string_view what,
               std::span<const std::string_view> allowed) {
    bool ok = true;
    for (const auto& [key, value] : object.members()) ok = checkKey(key, value.place, p, what, allowed) && ok;
    return ok;
}

bool checkKeys(const SourceValue& object, Problems& p, std::string_view what,
               std::initializer_list<std::string_view> allowed) {
    return checkKeys(object, p, what, std::span<const std::string_view>(allowed.begin(), allowed.size()));
}

}  // namespace loading

SceneBuild loadSceneFile(Engine& engine, const std::string& campaignDir, const std::string& file,
                         const json* overrides, const std::string& sceneName, int buildIndex) {
    Problems p;
    const AssetPath path = assetPath(campaignDir, AssetKind::Scene, file);
    if (!path.problem.empty()) {
        p.push_back({loading::joinPath(campaignDir, "campaign.json"),
                     "/scenes/" + std::to_string(buildIndex) + "/file", path.problem});
        return SceneBuild{nullptr, std::move(p)};
    }
    std::optional<std::string> text = readTextFile(path.path, p);
    if (!text) return SceneBuild{nullptr, std::move(p)};
    return loadSceneText(engine, campaignDir, file, *text, overrides, sceneName, buildIndex);
}

SceneBuild loadSceneText(Engine& engine, const std::string& campaignDir, const std::string& file,
                         const std::string& text, const json* overrides, const std::string& sceneName,
                         int buildIndex) {
    const SceneDescription description = tiled::isMapFile(file)
                                             ? tiled::readMapScene(text, campaignDir, file, engine.registry(),
                                                                   engine.settings().physics.layerNames)
                                             : readSceneJson(text, loading::joinPath(campaignDir, file));
    return buildScene(engine, campaignDir, description, overrides, sceneName, buildIndex);
}

SceneBuild buildScene(Engine& engine, const std::string& campaignDir, const SceneDescription& description,
                      const json* overrides, const std::string& sceneName, int buildIndex) {
    SceneBuild out;
    Problems& p = out.problems;
    p = description.problems;
    std::optional<float> units;
    if (description.unitsPerMetre) units = loading::sceneScale(*description.unitsPerMetre, engine, p);
    if (!description.objects) return out;

    auto scene = std::make_unique<Scene>(engine, sceneName, buildIndex);
    if (units) scene->physics().setUnitsPerMetre(*units);
    loading::Expander expander(campaignDir, p);
    std::vector<loading::ObjectDraft> drafts;
    drafts.reserve(description.objects->size());
    for (const SourceValue& object : *description.objects) {
        loading::ObjectDraft draft;
        if (expander.expand(object, nullptr, expander.fullIdOf(object, nullptr), draft))
            drafts.push_back(std::move(draft));
    }
    loading::Builder builder(engine, *scene, p, campaignDir, buildIndex);
    for (const auto& draft : drafts) builder.build(draft, nullptr);
    builder.resolveLinks();
    if (overrides != nullptr)
        loading::applyOverrides(*scene, *overrides,
                                JsonPlace{loading::joinPath(campaignDir, "campaign.json"),
                                          "/scenes/" + std::to_string(buildIndex) + "/overrides"},
                                p);
    if (p.empty()) builder.checkPhysicsRange();
    if (p.empty()) builder.collectWarnings(out.warnings);
    if (p.empty()) out.scene = std::move(scene);
    return out;
}

}  // namespace trap
