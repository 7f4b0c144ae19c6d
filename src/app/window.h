// The windowed front end (SDL2), built only when SDL2 is available (TRAP_WITH_SDL).
#pragma once

#include <string>
#include <vector>

#include "app/window_config.h"
#include "platform/loader.h"

namespace trap {

struct WindowOptions {
    std::string campaignDir = "levels";
    std::string storePath;    // "" = the per-user default
    std::string scene;        // start scene by name or index; "" = the campaign's start
    int frames = 0;           // > 0: stop after this many frames (with screenshot)
    std::string screenshot;   // PNG written after the last frame
    bool dummyVideo = false;  // SDL's dummy video driver (no display needed)
    float dt = 0.0f;          // > 0: fixed frame time instead of the real clock
    // Field values for every scene (--set, --touch); checked before the window opens.
    std::vector<FieldOverride> fieldOverrides;
    // Window keys pressed at rendered frames (--press), for screenshots of the window's own keys.
    std::vector<WindowPress> presses;
    // "" = no recording; else the session is written here as an input script when the window
    // closes (src/app/recorder.h).
    std::string recordFile;
};

// What runWindow returns when no window can be opened: SDL's video does not start (no display,
// no usable video driver) or it cannot make a window. Distinct from the program's other exit
// codes (0 done, 1 a campaign or scene that does not load or a file not written, 2 bad
// arguments), so `trapworks` alone can fall back to the headless demo on exactly this.
inline constexpr int kNoDisplay = 3;

// Opens the window and plays until the player quits. Returns the process exit code.
int runWindow(const WindowOptions& options);

}  // namespace trap
