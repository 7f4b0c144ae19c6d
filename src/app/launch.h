// The one way every front end starts a campaign (the window, its screenshots, the headless runner
// and through it the tolerance measure): read the campaign, check the field overrides against
// the registry, resolve the start scene, then make the engine, install the game, give it the
// scene list with the overrides and load the start scene. Each step reports what went wrong as
// full lines with the exit code the program returns for it; nothing is half-started.
//
// The first steps (prepareLaunch) need no device, so a front end finds a bad --set or --scene
// before it opens a window; the engine comes after, with the store and sound backend the front
// end chose.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/loader.h"
#include "platform/sound.h"
#include "platform/store.h"

namespace trap {

// Exit codes: 0 done, 1 a campaign or scene that does not load or a file not written, 2 bad
// arguments (options, overrides, scripts).
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

struct LaunchRequest {
    std::string campaignDir = "levels";
    std::string scene;  // start scene by name or build index; "" = the campaign's start
    // Field values for every scene, in order (the last one of a field wins).
    std::vector<FieldOverride> fieldOverrides;
    // Installs the behaviours and game hooks; default installGame.
    std::function<void(Engine&)> install;
    // Called with every scene build of the run (the start scene's and each later load).
    std::function<void(const SceneBuild&)> onBuild;
};

// A launch whose checks passed: what the engine is made from.
class Launch {
public:
    Launch(LaunchRequest request, Campaign campaign, int start);

    [[nodiscard]] const Campaign& campaign() const { return campaign_; }
    // The folder the campaign's files are in.
    [[nodiscard]] const std::string& campaignDir() const { return campaignDir_; }
    [[nodiscard]] int startScene() const { return start_; }
    [[nodiscard]] const std::vector<FieldOverride>& fieldOverrides() const { return request_.fieldOverrides; }

    // The engine with the game installed and the campaign's scene list (with the overrides) set.
    [[nodiscard]] std::unique_ptr<Engine> makeEngine(std::unique_ptr<Store> store,
                                                     std::unique_ptr<SoundBackend> sound) const;
    // Loads the start scene now; the lines say why it did not load (none when it did).
    [[nodiscard]] std::vector<std::string> loadStartScene(Engine& engine) const;

private:
    LaunchRequest request_;
    Campaign campaign_;
    std::string campaignDir_;
    int start_ = 0;
};

struct LaunchCheck {
    std::optional<Launch> launch;       // set when every check passed
    int exitCode = 0;                   // otherwise why not: kExitFailed or kExitUsage
    std::vector<std::string> messages;  // and the lines that say so
};

// Reads the campaign, checks the overrides and resolves the start scene; opens nothing.
[[nodiscard]] LaunchCheck prepareLaunch(LaunchRequest request);

// The scene a command line names: a build index written in digits, or a scene's name; -1 when the
// list has no such scene.
[[nodiscard]] int sceneNamed(const std::vector<SceneEntry>& scenes, const std::string& nameOrIndex);
// The message for a --scene (or --goal) that names no scene of the campaign in `dir`.
[[nodiscard]] std::string noSceneMessage(const std::string& option, const std::string& wanted,
                                         const std::string& dir, std::size_t sceneCount);

// The settings store a run plays with: in memory when `path` is "", else the file (a problem
// reading it is left in `problem`; the run goes on with what could be read).
[[nodiscard]] std::unique_ptr<Store> openStore(const std::string& path, std::string& problem);

// Writes next to the target and renames over it, so a reader never sees half a file; the problem
// when it cannot.
[[nodiscard]] std::optional<std::string> writeFileAtomically(const std::string& path,
                                                             const std::string& text);

// ---- options that several commands share, checked in one place ----

// The most frames one run may ask for (about 19 days of play at 60 frames a second).
inline constexpr long long kMaxFrames = 100000000;

// What a frame count or a frame time option must be, as a usage message ends it with ", got X":
// "--frames expects a whole number of frames 0 or more (at most 100000000)".
[[nodiscard]] std::string framesExpected(const std::string& option, long long least = 0);
[[nodiscard]] std::string frameTimeExpected(const std::string& option);
[[nodiscard]] bool framesOk(long long frames, long long least = 0);
[[nodiscard]] bool frameTimeOk(double seconds);  // above 0, at most 10 seconds

// Whole numbers and decimals as an option's value; nullopt when the text is not one.
[[nodiscard]] std::optional<long long> parseInteger(const std::string& text);
[[nodiscard]] std::optional<double> parseDecimal(const std::string& text);

}  // namespace trap
