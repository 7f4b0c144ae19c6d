/*
 * Turns a campaign folder into a Tiled project file in that folder. The campaign is loaded first,
 * because its settings build the engine whose registry the project is derived from. Exit code 2
 * means wrong arguments, 1 a load or write failure, and 0 a finished file.
 */
#include "app/tiled_cli.h"

#include <filesystem>
#include <fstream>
#include <ostream>

#include <nlohmann/json.hpp>

#include "game.h"
#include "platform/loader.h"
#include "platform/tiled_types.h"

namespace trap {

int tiledProjectCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // A second argument starting with "--" is refused, so an option is not taken for a folder
    // name.
    if (args.size() != 2 || args[1].rfind("--", 0) == 0) {
        err << "trapworks: tiled-project needs one campaign folder (the one holding campaign.json)\n"
               "(see trapworks --help)\n";
        return 2;
    }
    const std::string& dir = args[1];
    CampaignLoad load = loadCampaign(dir);
    if (!load.ok()) {
        for (const auto& p : load.problems) err << p.text() << "\n";
        return 1;
    }
    Engine engine(load.campaign.settings);
    // Must run before projectFile, which reads the engine these behaviours are registered in.
    registerGameBehaviours(engine.registry());
    const nlohmann::json project = tiled::projectFile(engine);
    const std::string path =
        (std::filesystem::path(dir) / kTiledProjectFile).lexically_normal().generic_string();
    // Written beside and then renamed over the old one: a failed write leaves the old project whole.
    const std::string scratch = path + ".new";
    {
        std::ofstream file(scratch, std::ios::binary | std::ios::trunc);
        file << project.dump(4) << "\n";
        // Closing flushes the buffer, so the check below also catches a write that fails only at
        // the end.
        file.close();
        if (!file) {
            err << "trapworks: cannot write " << scratch << "\n";
            std::error_code ec;
            std::filesystem::remove(scratch, ec);
            return 1;
        }
    }
    std::error_code ec;
    std::filesystem::rename(scratch, path, ec);
    if (ec) {
        err << "trapworks: cannot write " << path << ": " << ec.message() << "\n";
        // This overwrites ec, so the rename's message has to be printed first.
        std::filesystem::remove(scratch, ec);
        return 1;
    }
    out << "wrote " << path << " (" << project["propertyTypes"].size() << " custom types)\n";
    return 0;
}

}  // namespace trap
