// Where the program finds its campaign when none is named with --campaign.
#pragma once

#include <string>
#include <vector>

namespace trap {

struct CampaignSearch {
    std::string dir;                  // the campaign folder found ("" = none)
    std::vector<std::string> looked;  // every folder tried, in order
};

// The first folder holding a campaign.json of: levels/ in the working folder, levels/ next to the
// program (the build tree links the demo campaign there), and the installed data folder
// (<prefix>/share/trapworks/levels beside <prefix>/bin). `programPath` is the running program
// ("" = ask the system).
CampaignSearch findDefaultCampaign(const std::string& programPath = {});

// The default campaign folder for a command, or "" with the message that says how to name one.
std::string defaultCampaignOrExplain(std::string& message);

}  // namespace trap
