/*
 * Gives loader tests a throwaway campaign folder on disk and turns JSON text written there into a
 * live scene. ScratchCampaign owns the folder from construction to destruction. loadScene writes
 * the standard campaign file and one scene into it, reads the campaign back, makes an engine from
 * its settings and builds the scene with that engine. Tests then look objects up by id in the
 * result, which holds engine and scene together.
 */
#include "loader/loader_support.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <fstream>
#include <stdexcept>

#include "game.h"

namespace trap::test {

namespace fs = std::filesystem;

ScratchCampaign::ScratchCampaign() {
    // The process id separates test programs that run at once, and the counter separates instances
    // within one process.
    static std::atomic<int> counter{0};
    const fs::path base = fs::temp_directory_path() /
                          ("trap_loader_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    fs::remove_all(base);
    fs::create_directories(base);
    dir_ = base.generic_string();
}

ScratchCampaign::~ScratchCampaign() {
    // With an error_code a failed removal is reported in ec; a throw from a destructor would end
    // the program.
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

void ScratchCampaign::write(const std::string& relative, const std::string& text) const {
    const fs::path p = fs::path(dir_) / relative;
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

void ScratchCampaign::writeCampaign(const std::string& extraEntries) const {
    // extraEntries lands right after the first scene's object inside the array, so a non-empty
    // value has to start with a comma.
    write("campaign.json", R"({
  "layers": {"8": "Crack", "9": "Ground", "10": "Player"},
  "scenes": [{"name": "S", "file": "scenes/s.json"})" +
                               extraEntries + "]}");
}

std::unique_ptr<Engine> engineFor(const Campaign& campaign) {
    auto engine = std::make_unique<Engine>(campaign.settings);
    registerGameBehaviours(engine->registry());
    registerLoaderProbes(engine->registry());
    return engine;
}

Loaded loadScene(const ScratchCampaign& c, const std::string& scene) {
    c.writeCampaign();
    c.write("scenes/s.json", scene);
    CampaignLoad load = loadCampaign(c.dir());
    EXPECT_TRUE(load.ok()) << describe(load.problems);
    Loaded out;
    out.engine = engineFor(load.campaign);
    out.build = loadSceneFile(*out.engine, c.dir(), "scenes/s.json", nullptr, "S", 0);
    return out;
}

SceneObject& Loaded::object(const std::string& id) const {
    SceneObject* o = build.scene ? build.scene->findById(id) : nullptr;
    if (o == nullptr) throw std::logic_error("no object with id " + id);
    return *o;
}

std::string describe(const std::vector<LoadProblem>& problems) {
    std::string out;
    for (const auto& p : problems) out += p.text() + "\n";
    return out.empty() ? "(no problems)" : out;
}

}  // namespace trap::test
