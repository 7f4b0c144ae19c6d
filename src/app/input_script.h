// Input scripts for headless runs: what the player does, addressed by frame number. The format is
// documented in docs/headless.md.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/loader.h"

namespace trap {

struct ScriptEvent {
    enum class Kind {
        KeyDown,
        KeyUp,
        KeyTap,
        Axis,
        PointerMove,
        PointerDown,
        PointerUp,
        Click,
        AdvertReward,
        AdvertDismiss
    };
    long long frame = 0;  // fed before the frame with this number runs (the first frame is 0)
    Kind kind = Kind::KeyDown;
    Key key = Key::Space;
    int axis = 0;              // Axis: -1, 0 or 1
    Vec2 at{};                 // pointer events, screen pixels
    bool hasAt = false;        // down / up may leave the position where it is
    int finger = -1;           // pointer events: the finger 0..9, or -1 for the primary pointer
    std::string id;            // Click: the button's object id
    bool otherThread = false;  // AdvertReward from a thread other than the main one
    std::string place;         // "file:/events/3", for run-time messages
    std::string pointer;       // "/events/3", for problems found after sorting
};

struct InputScript {
    std::vector<ScriptEvent> events;            // sorted by frame, file order kept within a frame
    std::vector<FieldOverride> fieldOverrides;  // "set": for every scene of the run
    std::optional<float> dt;                    // "dt": the frame time the script was made for, seconds
    // "dt" as a list (a recorded session): frame i ran frameTimes[i] seconds; frames past the
    // list's end run at its last time. Empty when "dt" is one number or missing.
    std::vector<float> frameTimes;
};

// Parses a script; problems name the file and the JSON pointer of the bad event.
std::optional<InputScript> parseInputScript(const std::string& text, const std::string& file,
                                            std::vector<LoadProblem>& problems);
std::optional<InputScript> loadInputScript(const std::string& path, std::vector<LoadProblem>& problems);

// The script played at another frame time: every event keeps its moment (frame x the script's
// "dt", or the sum of its frame times before that frame) and happens at the nearest frame of
// `dt`, in the same order. A script without "dt" is returned as it is: its frame numbers are all
// it says.
InputScript retimed(const InputScript& script, float dt);

// Feeds a script into an engine frame by frame.
class ScriptPlayer {
public:
    // Room for the taps to release, so feeding a frame allocates nothing.
    explicit ScriptPlayer(InputScript script) : script_(std::move(script)) {
        releases_.reserve(script_.events.size());
    }
    // Feeds every event of frame `frame` (and releases the keys tapped in the frame before).
    // Returns a message when an event cannot happen (no such button); the run should stop.
    std::optional<std::string> feed(Engine& engine, long long frame);
    // Notes kept for the run's report (dropped rewards, ...).
    [[nodiscard]] const std::vector<std::string>& notes() const { return notes_; }
    // Events at frames the run never reached.
    [[nodiscard]] std::size_t eventsAfter(long long frames) const;

private:
    std::optional<std::string> apply(Engine& engine, const ScriptEvent& e, long long frame);

    InputScript script_;
    std::size_t next_ = 0;
    std::vector<std::pair<long long, Key>> releases_;
    std::vector<std::string> notes_;
};

// The key of a script name ("Space", "J", "Left", ...), if any; and the name of a key.
std::optional<Key> keyFromName(const std::string& name);
[[nodiscard]] const char* keyName(Key key);

}  // namespace trap
