/*
 * Makes, detects and strips the single field override that stands for touch mode. Detection and
 * removal share one test on type and field, so other overrides pass through untouched.
 */
#include "app/touch_mode.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace trap {

namespace {

bool setsInputMode(const FieldOverride& o) { return o.type == "Player" && o.field == "Computer"; }

}  // namespace

FieldOverride touchModeOverride() {
    FieldOverride o;
    o.type = "Player";
    o.field = "Computer";
    o.value = std::make_shared<const nlohmann::json>(false);
    o.file = "--touch";
    return o;
}

bool inTouchMode(const std::vector<FieldOverride>& overrides) {
    // Searched from the back so the latest setting decides: true followed by false counts as touch
    // mode.
    auto last = std::find_if(overrides.rbegin(), overrides.rend(), setsInputMode);
    return last != overrides.rend() && last->value && *last->value == false;
}

std::vector<FieldOverride> withTouchMode(std::vector<FieldOverride> overrides, bool on) {
    std::erase_if(overrides, setsInputMode);
    if (on) overrides.push_back(touchModeOverride());
    return overrides;
}

}  // namespace trap
