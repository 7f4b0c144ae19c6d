// Level files: campaign.json (project settings + ordered scene list) and scene files.
// The format is documented in docs/level-format.md. Every problem names the file, the JSON
// pointer of the offending value and what was expected; a scene with problems is never built.
#pragma once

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

// Loads every scene of a campaign into a scratch engine and returns every problem found (of the
// campaign file, every scene and every template file, used or not), each reported once.
std::vector<LoadProblem> checkCampaign(const std::string& dir, void (*registerBehaviours)(Registry&));

}  // namespace trap
