// Touch mode as a field override: the player reads the on-screen joystick and buttons instead of
// the keyboard. `--touch` adds it for a run; F2 in the window switches it.
#pragma once

#include <vector>

#include "platform/loader.h"

namespace trap {

// Player.Computer=false, named "--touch" in problems.
[[nodiscard]] FieldOverride touchModeOverride();
// Whether the overrides put the player in touch mode: the last Player.Computer one is false.
[[nodiscard]] bool inTouchMode(const std::vector<FieldOverride>& overrides);
// The overrides without any Player.Computer one, plus the touch override when `on`: off leaves the
// level files' own input mode.
[[nodiscard]] std::vector<FieldOverride> withTouchMode(std::vector<FieldOverride> overrides, bool on);

}  // namespace trap
