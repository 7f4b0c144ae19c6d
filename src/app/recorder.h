// Recording a play session as an input script (`trapworks run --record FILE`). The window feeds
// every piece of device input through a SessionRecorder, which hands it on to the engine's input
// unchanged and, when recording, writes it down as the script events that do the same; after
// each frame it is told the frame's real frame time. `run --headless --input FILE` then plays the
// session again to the same end state. Format: docs/headless.md.
//
// What the script cannot say is turned into what it stands for: the gamepad's buttons become the
// keys they are mapped to (south Space and, for menus, Enter; west J; north R; the d-pad the arrow
// keys) and its left stick the A and D keys of the horizontal axis, read at the frame's start as
// the engine reads it. Each key counts as held while the keyboard or the pad holds it, as in Input.
// Pointer positions are written for the screen a headless replay has, scaled from the window's.
// Things only the window does (a reload, a touch-mode switch, the pause menu's scene change) cannot
// be replayed; they are noted in the script's "comment".
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/input.h"
#include "platform/loader.h"
#include "platform/math.h"

namespace trap {

class SessionRecorder {
public:
    // `recording` false: input is only handed on. `replayScreen` is the screen a replay has.
    SessionRecorder(Input& input, bool recording, Vec2 replayScreen);

    // ---- device input, handed on to the engine's input ----
    void setKey(Key k, bool down);
    void setPointer(PointerId p, Vec2 screenPixels);
    void setPointerButton(PointerId p, bool down);
    void setPadButton(PadButton b, bool down);
    void setPadStick(Vec2 value);
    void clearPad();
    void releaseAll();
    // The stand-in advert paid out or was closed (the window does both).
    void advertRewarded();
    void advertDismissed();

    // The screen the session plays on now (the window's letterboxed area), in pixels.
    void setScreen(Vec2 screenPixels) { screen_ = screenPixels; }
    // The field overrides every scene loads with, written as the script's "set".
    void setFieldOverrides(const std::vector<FieldOverride>& overrides) { overrides_ = overrides; }
    // A frame ran for `dt` seconds; input fed from now on belongs to the next one.
    void frameRan(float dt);
    // Something a replay cannot do happened (in the player's words, "F5 reload").
    void note(const std::string& what);

    [[nodiscard]] bool recording() const { return recording_; }
    [[nodiscard]] long long framesRun() const { return static_cast<long long>(frameTimes_.size()); }
    // The session so far as an input script.
    [[nodiscard]] nlohmann::json script() const;
    // Writes script() to `path`, one event a line (whole or not at all); "" when written, else the
    // problem.
    [[nodiscard]] std::string save(const std::string& path) const;

private:
    static constexpr std::uint8_t kKeyboard = 1;
    static constexpr std::uint8_t kPad = 2;
    static constexpr std::size_t kKeys = static_cast<std::size_t>(Key::Count);

    void hold(Key k, std::uint8_t source, bool down);
    void holdStick();
    void flushPointer(PointerId p);
    void add(nlohmann::json event);
    [[nodiscard]] nlohmann::json pointerEvent(PointerId p, const char* what);
    [[nodiscard]] nlohmann::json at(Vec2 screenPixels) const;

    Input& input_;
    bool recording_ = false;
    Vec2 replayScreen_{};
    Vec2 screen_{};
    std::array<std::uint8_t, kKeys> held_{};  // kKeyboard | kPad
    std::array<bool, static_cast<std::size_t>(PadButton::Count)> padHeld_{};
    Vec2 stick_{};
    std::array<bool, kPointers> pointerHeld_{};
    std::array<std::optional<Vec2>, kPointers> pendingAt_{};  // moved since the last event written
    std::vector<FieldOverride> overrides_;
    std::vector<float> frameTimes_;
    std::vector<nlohmann::json> events_;
    std::vector<std::string> notes_;
};

}  // namespace trap
