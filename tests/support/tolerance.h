// The tolerance measure for tests: a level's walkthrough played `tries` times on the demo
// campaign with every event moved independently by up to `spread` frames (seeded, so a failure
// plays again the same way). A designed level's walkthrough must win at least 9 tries in 10:
//
//     const ToleranceResult t = measureTolerance({.scene = "Level3",
//                                                 .script = script("level03_walkthrough.json"),
//                                                 .frames = 960, .tries = 30, .seed = 3});
//     EXPECT_GE(t.winRate(), 0.9) << describeLosses(t);
//
// Each try is a whole run of the level, so a few dozen tries is the budget; the command line
// measures hundreds when tuning a level. Under the sanitizers the walkthrough is played once,
// unmoved (below): the perturbed tries are the release run's.
#pragma once

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>

#include "app/tolerance.h"

namespace trap::test {

struct ToleranceRun {
    std::string scene;   // the level's start scene
    std::string script;  // path of the walkthrough
    int frames = 0;      // frames each try runs at most
    int spread = 3;      // frames each event may move either way
    int tries = 30;
    std::uint64_t seed = 1;
    std::optional<float> dt;  // unset = the script's "dt"
    bool windows = false;     // also each event's own window (slow: many runs per event)
    std::string goal;         // "" = the scene after the level and its continue scenes
    std::string campaignDir = TRAP_SOURCE_DIR "/levels";
};

using ToleranceResult = trap::ToleranceResult;

inline ToleranceResult measureTolerance(const ToleranceRun& run) {
    ToleranceOptions o;
    o.campaignDir = run.campaignDir;
    o.scene = run.scene;
    o.inputFile = run.script;
    o.frames = run.frames;
    o.dt = run.dt;
    o.spread = run.spread;
    o.tries = run.tries;
    o.seed = run.seed;
    o.windows = run.windows;
    o.goal = run.goal;
#if defined(__SANITIZE_ADDRESS__)
    // Under the sanitizers only the unmoved walkthrough is played: memory safety is the question
    // there, and the win rate over dozens of perturbed tries is measured by the release run.
    o.tries = 1;
    o.spread = 0;
    o.windows = false;
#endif
    return trap::measureTolerance(o);
}

// The lost tries, one a line (try number, where it ended, every event's move), for a failure message.
inline std::string describeLosses(const ToleranceResult& r) {
    std::ostringstream out;
    for (const auto& m : r.messages) out << m << "\n";
    out << r.wins << " of " << r.tries << " tries won; lost:\n";
    for (const LostTry& t : r.lost) {
        out << "  try " << t.index << " ended in " << t.lastScene << " at (" << t.player.x << ", "
            << t.player.y << "), moves";
        for (int m : t.moves) out << " " << m;
        out << "\n";
    }
    return out.str();
}

}  // namespace trap::test
