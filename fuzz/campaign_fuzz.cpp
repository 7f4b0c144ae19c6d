// Fuzzes the campaign settings file (campaign.json): settings, layers, collision matrix, scene list
// and overrides.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/loader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    trap::CampaignLoad load = trap::loadCampaignText("fuzz/corpus/campaign_dir", text);
    for (const auto& p : load.problems) (void)p.text();
    return 0;
}
