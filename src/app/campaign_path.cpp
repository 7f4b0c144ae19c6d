/*
 * Builds an ordered list of candidate folders, records each one as tried and keeps the first that
 * holds campaign.json. The explaining wrapper turns that same list into its message when the
 * search comes back empty.
 */
#include "app/campaign_path.h"

#include <filesystem>
#include <system_error>

#ifndef TRAP_DATA_FROM_BIN
#define TRAP_DATA_FROM_BIN "../share/trapworks"
#endif

namespace trap {

namespace fs = std::filesystem;

CampaignSearch findDefaultCampaign(const std::string& programPath) {
    CampaignSearch s;
    std::error_code ec;
    std::vector<fs::path> candidates = {fs::path("levels")};
    fs::path program = programPath.empty() ? fs::read_symlink("/proc/self/exe", ec) : fs::path(programPath);
    if (!program.empty()) {
        const fs::path bin = fs::absolute(program, ec).parent_path();
        candidates.push_back(bin / "levels");
        // With the default macro and a program in /opt/x/bin this gives
        // /opt/x/share/trapworks/levels; the ".." is folded as text, without looking at the disk.
        candidates.push_back((bin / TRAP_DATA_FROM_BIN / "levels").lexically_normal());
    }
    for (const fs::path& c : candidates) {
        s.looked.push_back(c.generic_string());
        if (s.dir.empty() && fs::is_regular_file(c / "campaign.json", ec)) s.dir = c.generic_string();
    }
    return s;
}

std::string defaultCampaignOrExplain(std::string& message) {
    const CampaignSearch s = findDefaultCampaign();
    if (s.dir.empty()) {
        message = "no campaign found (looked for campaign.json in";
        for (std::size_t i = 0; i < s.looked.size(); ++i) message += (i ? ", " : " ") + s.looked[i];
        message += "); name one with --campaign DIR";
    }
    return s.dir;
}

}  // namespace trap
