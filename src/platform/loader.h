// Level files: campaign.json (project settings + ordered scene list) and scene files.
// The format is documented in docs/level-format.md. Every problem names the file, the JSON
// pointer of the offending value and what was expected; a scene with problems is never built.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/engine.h"

namespace trap {

struct Campaign {
    std::string dir;  // folder holding campaign.json
    std::string title;
    EngineSettings settings;
    std::vector<SceneEntry> scenes;  // each entry builds its scene from its file + overrides
    int startScene = 0;
    int demoScene = 0;  // what the program plays headless when no window can open (default: startScene)
};

struct CampaignLoad {
    Campaign campaign;
    std::vector<LoadProblem> problems;
    [[nodiscard]] bool ok() const { return problems.empty(); }
};

// Reads DIR/campaign.json. Scene files are read when their scene loads (or by checkCampaign).
CampaignLoad loadCampaign(const std::string& dir);
// The same from the text of a campaign.json (tests, fuzzing); DIR is where its files live.
CampaignLoad loadCampaignText(const std::string& dir, const std::string& text);

// ---- files named in level data ----

// The kinds of file that level data names: scene files (the campaign's scene list), templates,
// renderer images, sound clips and renderer sprites. Each is relative to its folder in the
// campaign (the campaign folder itself; templates/; sounds/; sprites/). A new kind is one more
// entry here and in the table in loader.cpp, and gets the same confinement.
enum class AssetKind { Scene, Template, Image, Sound, Sprite };

// Where a file that level data names lives. `path` is set only when the name resolves inside the
// campaign folder (for templates: inside templates/); an empty name, an absolute path, ".." that
// climbs out, or a symbolic link (the file's or a folder's on the way) that leads out is refused
// with `problem` saying why. Front ends open files only through it, so nothing outside the
// campaign is ever opened.
struct AssetPath {
    std::string path;
    std::string problem;
};
AssetPath assetPath(const std::string& campaignDir, AssetKind kind, const std::string& name);

// Builds one scene from a file (with an entry's overrides as JSON, may be null) for `engine`,
// whose registry must already hold the game's behaviours. Problems in the overrides point into
// campaignDir/campaign.json at /scenes/<buildIndex>/overrides. The scene is not made current.
SceneBuild loadSceneFile(Engine& engine, const std::string& campaignDir, const std::string& file,
                         const nlohmann::json* overrides, const std::string& sceneName, int buildIndex);
// The same from the text of a scene file; `file` (relative to campaignDir) only names it in
// problems. Templates are still read from campaignDir/templates/.
SceneBuild loadSceneText(Engine& engine, const std::string& campaignDir, const std::string& file,
                         const std::string& text, const nlohmann::json* overrides,
                         const std::string& sceneName, int buildIndex);

// The shared passes on a scene a front end has read (see scene_description.h): the problems the
// front end found, then template expansion, building, links and `overrides` as for a scene file.
// Nothing is built when the description has no objects.
struct SceneDescription;
SceneBuild buildScene(Engine& engine, const std::string& campaignDir, const SceneDescription& description,
                      const nlohmann::json* overrides, const std::string& sceneName, int buildIndex);

// ---- campaign-wide field overrides ----

// A value for one public field of every behaviour of a type, for a whole run
// (`--set Player.Computer=false`). It is applied to each scene as the scene loads, after the
// scene's own field values, so it wins over the level files and their templates.
struct FieldOverride {
    std::string type;                             // a registered behaviour type
    std::string field;                            // one of its public fields
    std::shared_ptr<const nlohmann::json> value;  // in the level-file form of the field's kind
    std::string file;                             // where it was written, for problems:
    std::string pointer;                          // "--set Player.Speed=7" and "", or a file and a pointer
};

// Reads "TYPE.FIELD=VALUE", VALUE in the level-file JSON form (`false`, `7`, `"text"`, `[1, 2]`).
// Problems (no "." or "=", a value that is not JSON) name `origin` as their file ("" =
// "--set TEXT"), which the override keeps.
std::optional<FieldOverride> parseFieldOverride(const std::string& text, std::vector<LoadProblem>& problems,
                                                const std::string& origin = "");
// Checks overrides before anything loads: a registered type, a public field of it and a value of
// the field's kind (layer names from the campaign). A link's id is looked up in each scene as it
// loads; a scene without it fails to load.
std::vector<LoadProblem> checkFieldOverrides(const std::vector<FieldOverride>& overrides,
                                             const Registry& registry,
                                             const std::vector<std::string>& layerNames);
// Sets the overridden fields of every behaviour of the named types in a built scene, active or
// not (before its creation hooks run). Problems are added to `problems`.
void applyFieldOverrides(Engine& engine, Scene& scene, const std::vector<FieldOverride>& overrides,
                         std::vector<LoadProblem>& problems);
// The scene list with `overrides` applied to every scene as it builds (later overrides of the
// same field win). A scene whose overrides fail is not built.
std::vector<SceneEntry> withFieldOverrides(std::vector<SceneEntry> scenes,
                                           std::vector<FieldOverride> overrides);

// How `check` opens a file that level data names (an image, a sound clip) as play would: "" when
// it can be used, else why not. The program passes one that decodes with the window's own
// libraries; readableAsset is the one that needs none.
using AssetDecoder = std::function<std::string(AssetKind kind, const std::string& path)>;
// Reads the file and checks that it holds an image (PNG, JPEG, BMP, GIF) or a sound (WAV, OGG,
// FLAC, MP3) in a form the window's loaders take: the header and, for PNG and WAV, the chunks
// that size the picture and carry the samples.
[[nodiscard]] std::string readableAsset(AssetKind kind, const std::string& path);

struct CampaignCheck {
    std::vector<LoadProblem> problems;  // the scene does not load or plays wrong
    std::vector<LoadProblem> warnings;  // likely mistakes (SceneBuild::warnings)
};

// Loads every scene of a campaign into a scratch engine and returns every problem found (of the
// campaign file, every scene and every template and sprite file, used or not), each reported once. Every
// file a scene names is opened with `decode` (readableAsset when null), and every sound preset
// is looked up by name.
CampaignCheck checkCampaignFully(const std::string& dir, void (*registerBehaviours)(Registry&),
                                 const AssetDecoder& decode = {});
// Only the problems of checkCampaignFully.
std::vector<LoadProblem> checkCampaign(const std::string& dir, void (*registerBehaviours)(Registry&));

}  // namespace trap
