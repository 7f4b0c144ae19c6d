#include "platform/loader.h"

#include <nlohmann/json.hpp>

namespace trap {

CampaignLoad loadCampaign(const std::string& dir) {
    CampaignLoad out;
    out.campaign.dir = dir;
    out.problems.push_back({dir + "/campaign.json", "", "loader not ready yet"});
    return out;
}

SceneBuild loadSceneFile(Engine& engine, const std::string& campaignDir, const std::string& file,
                         const nlohmann::json* overrides, const std::string& sceneName, int buildIndex) {
    SceneBuild out;
    out.problems.push_back({campaignDir + "/" + file, "", "loader not ready yet"});
    return out;
}

std::vector<LoadProblem> checkCampaign(const std::string& dir, void (*registerBehaviours)(Registry&)) {
    return loadCampaign(dir).problems;
}

}  // namespace trap
