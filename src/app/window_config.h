// What the window keeps between runs (its size, fullscreen, mute) and the pieces of the window's
// behaviour that need no SDL: the opening size and the pause menu. The window front end uses
// them; tests drive them directly. docs/window.md describes the file.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace trap {

// The window's own settings, in a small JSON file beside the settings store (never in the store:
// the game's keys are the game's).
//   { "width": 1600, "height": 900, "fullscreen": false, "muted": false }
struct WindowConfig {
    int width = 0;  // 0: not chosen yet (the window opens at fitWindow's size)
    int height = 0;
    bool fullscreen = false;
    bool muted = false;
};

// The config file beside a store file: "<store's folder>/window.json".
[[nodiscard]] std::string windowConfigPath(const std::string& storePath);

// Reads the file. A missing file gives the defaults silently; a bad one gives the defaults and a
// problem naming the file and the JSON pointer, and is moved aside ("<path>.bad-N") so the next
// save does not overwrite what the player wrote.
WindowConfig loadWindowConfig(const std::string& path, std::vector<LoadProblem>& problems);
// Writes it (a temporary file renamed over the old one). Returns the problem, or "".
std::string saveWindowConfig(const std::string& path, const WindowConfig& config);

struct WindowSize {
    int width = 0;
    int height = 0;
    friend bool operator==(WindowSize, WindowSize) = default;
};
inline void PrintTo(WindowSize s, std::ostream* os) { *os << s.width << "x" << s.height; }
// The largest window of the reference's aspect ratio that fits `share` of the desktop (at least
// 320 pixels wide, when the desktop allows it).
[[nodiscard]] WindowSize fitWindow(WindowSize desktop, WindowSize reference, float share = 0.9f);

// A window key pressed by the program itself at a rendered frame (`run --press FRAME:KEY`), so
// screenshot runs can show what the window's own keys do. Keys: Escape, F11, Alt+Enter, M, F2,
// Up, Down, Enter.
struct WindowPress {
    int frame = 0;
    std::string key;
};
// Parses "FRAME:KEY"; on a bad value returns nothing and says why in `error`.
[[nodiscard]] std::optional<WindowPress> parseWindowPress(const std::string& text, std::string& error);
inline constexpr const char* kWindowPressKeys[] = {"Escape", "F11", "Alt+Enter", "M",
                                                   "F2",     "Up",  "Down",      "Enter"};

// The pause overlay: Escape (or the pad's start button) opens it, the frame loop stands still
// while it is up (the game's time scale is left alone), and its three items are picked with the
// arrows and Enter, the d-pad and south, or the pointer.
class PauseMenu {
public:
    enum class Item { Resume, StartMenu, Quit };
    static constexpr Item kItems[] = {Item::Resume, Item::StartMenu, Item::Quit};
    static const char* label(Item item);

    [[nodiscard]] bool open() const { return open_; }
    [[nodiscard]] Item selected() const { return selected_; }
    void show() {
        open_ = true;
        selected_ = Item::Resume;
    }
    void hide() { open_ = false; }
    // Moves the selection one item up (-1) or down (+1), stopping at the ends.
    void move(int by);
    // Enter: the selected item, which closes the menu (the caller carries it out).
    Item choose();
    void select(Item item) { selected_ = item; }

private:
    bool open_ = false;
    Item selected_ = Item::Resume;
};

// Where the pause menu's panel and items are on a screen (pixels, y down), shared by the drawing
// and the pointer.
struct PauseLayout {
    float x = 0, y = 0, w = 0, h = 0;  // the panel
    float itemX = 0, itemW = 0, itemH = 0;
    float itemTop[3] = {0, 0, 0};
};
[[nodiscard]] PauseLayout pauseLayout(Vec2 screen);
// The item under a pointer, or -1.
[[nodiscard]] int pauseItemAt(const PauseLayout& layout, Vec2 pixel);

}  // namespace trap
