// `trapworks tiled-project DIR`: the Tiled project of a campaign (docs/tiled.md).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace trap {

// The file name the project is written under, in the campaign folder.
inline constexpr const char* kTiledProjectFile = "campaign.tiled-project";

// Writes DIR/campaign.tiled-project from the registry and DIR/campaign.json (its layers).
int tiledProjectCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace trap
