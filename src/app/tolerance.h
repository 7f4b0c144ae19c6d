// The tolerance measure: how far a person's timing may spread before an input script stops
// winning its level. Each try plays the script with every event moved independently by up to
// `spread` frames either way (seeded, so a try can be played again); a try is won when the scene
// after the level is reached. The CLI (`trapworks tolerance`) wraps it; tests call it in-process.
// Format and rules: docs/headless.md.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/input_script.h"
#include "platform/math.h"

namespace trap {

struct ToleranceOptions {
    std::string campaignDir = "levels";
    std::string scene;        // the level's start scene, by name or build index (required)
    std::string inputFile;    // the input script that wins the level (required)
    int frames = 0;           // frames each try runs at most (> 0)
    std::optional<float> dt;  // frame time; unset = the script's "dt", else 1/60
    int spread = 3;           // each event moves by up to this many frames either way (>= 0)
    int tries = 50;           // perturbed tries (> 0)
    std::uint64_t seed = 1;   // try t plays the spread drawn from (seed, t)
    bool windows = false;     // also measure each event's own timing window
    int windowReach = 30;     // how far each way a window is looked for, in frames (> 0)
    std::string goal;         // the scene that wins; "" = the one after the level and its continue scenes
    std::vector<FieldOverride> fieldOverrides;  // as --set, for every scene of every try
};

// How far one event alone can move and the script still wins.
struct EventWindow {
    std::string place;   // "file:/events/3"
    std::string action;  // "tap Space", "axis +1", ...
    long long frame = 0;
    int early = 0;  // it may come this many frames earlier (0 or more) ...
    int late = 0;   // ... or this many later
    // Why the window ends there: "loses", "start" (frame 0), "order" (the key's neighbouring
    // event) or "reach" (windowReach frames and still winning).
    std::string earlyEnd;
    std::string lateEnd;
    Vec3 player{};  // where the player is at the end of the event's frame, unperturbed
};

// A lost try: its number and the moves of every event (in script order), to play it again.
struct LostTry {
    int index = 0;
    std::vector<int> moves;
    std::string lastScene;  // where the try ended
    Vec3 player{};          // and the player there
};

struct ToleranceResult {
    int exitCode = 0;                   // 0 measured; 1 a load failed; 2 bad options or script
    std::vector<std::string> messages;  // problems, each a full line
    std::string goal;                   // the scene whose arrival wins
    float dt = 0.0f;                    // the frame time the tries ran at; 0: the script's own times
    bool unperturbedWins = false;       // the script as written wins
    int tries = 0;
    int wins = 0;
    std::vector<EventWindow> windows;  // with `windows`: one per event, in script order
    std::vector<LostTry> lost;         // every lost try, in order

    [[nodiscard]] double winRate() const { return tries > 0 ? static_cast<double>(wins) / tries : 0.0; }
};

ToleranceResult measureTolerance(const ToleranceOptions& options);

// The moves of try `index`: one per event, each in [-spread, spread], the same for the same
// (seed, index) everywhere.
std::vector<int> spreadMoves(std::size_t events, int spread, std::uint64_t seed, int index);

// `script` with event i moved by moves[i] frames (in script order), never before frame 0, and
// every key's own events kept in their order: an event that would pass the one before it on the
// same key (the axis counts as A and D; each finger is one channel, the primary pointer and the
// clicks another) comes one
// frame after it instead, or in the same frame when the two were written for the same frame.
InputScript movedScript(const InputScript& script, const std::vector<int>& moves);

}  // namespace trap
