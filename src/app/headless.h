// The headless runner: plays a campaign without a window or audio, with a fixed frame time and
// input from a script, and dumps the state as JSON. The CLI (`trapworks run --headless`) wraps
// it; tests call it in-process. Formats: docs/headless.md.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/input_script.h"
#include "app/launch.h"
#include "platform/engine.h"
#include "platform/loader.h"

namespace trap {

struct HeadlessOptions {
    std::string campaignDir = "levels";
    std::string scene;  // start scene by name or build index; "" = the campaign's start
    int frames = 0;     // frames to run (>= 0)
    // Real seconds per frame (> 0); unset = the script's "dt" (one time, or a recorded session's
    // time for each frame), or 1/60 when it has none.
    std::optional<float> dt;
    std::string inputFile;  // input script file; "" = none
    std::string inputText;  // or the script itself (tests); used when inputFile is ""
    // Or a script already read (the tolerance measure replays one many times); wins over both.
    std::shared_ptr<const InputScript> script;
    std::string storePath;  // "" = an in-memory store; else a FileStore at this path
    std::string dumpFile;   // "" = no file; the final dump is returned either way
    int dumpEvery = 0;      // > 0: also dump every K frames (into dumps, and the file)
    bool echoLog = false;   // echo debug log lines to stderr as they happen
    // Field values for every scene (--set, --touch), after the script's "set" (so they win);
    // checked against the registry before anything runs.
    std::vector<FieldOverride> fieldOverrides;
    // Installs the behaviours and game hooks; default installGame.
    std::function<void(Engine&)> install;
    // Called after each frame (tests may look at the engine between frames).
    std::function<void(Engine&, int frame)> afterFrame;
    // Called after each frame, after afterFrame: true ends the run there (a won try needs no more).
    std::function<bool(Engine&)> stopAfter;
};

struct HeadlessResult {
    int exitCode = 0;
    std::vector<std::string> messages;       // problems and notices, each a full line
    nlohmann::json dump;                     // the state after the last frame (null when nothing ran)
    std::vector<nlohmann::json> dumps;       // with dumpEvery: the dumps taken every K frames
    std::vector<std::string> scenesVisited;  // scene names in the order they became current
    // The frame time the run used; 0 when it played a script's own frame times (a recording).
    float dt = 0.0f;
};

// The frame time of a run that names none and plays a script that declares none.
inline constexpr float kDefaultFrameTime = 1.0f / 60.0f;

HeadlessResult runHeadless(const HeadlessOptions& options);

// What --dump writes (to a file or to standard output): the final dump, or with dumpEvery > 0 the
// array of the dumps taken every K frames, ending with the final one.
nlohmann::json dumpDocument(const HeadlessResult& result, int dumpEvery);

}  // namespace trap
