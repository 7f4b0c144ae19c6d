// The debug log and debug drawing: development output only, nothing in the game depends on it.
#pragma once

#include <string>
#include <vector>

#include "platform/math.h"

namespace trap {

struct DebugRay {
    Vec2 origin;
    Vec2 direction;  // drawn unscaled: a unit direction gives a one-unit ray
    Color color;
};

class DebugLog {
public:
    void line(std::string text);
    // Room for `n` more lines, so a line moved in from a string with room of its own allocates
    // nothing (the engine keeps such strings for reports made in play).
    void keepRoom(std::size_t n) { lines_.reserve(lines_.size() + n); }
    [[nodiscard]] const std::vector<std::string>& lines() const { return lines_; }
    // Whether some line contains `text`.
    [[nodiscard]] bool contains(const std::string& text) const;
    // Rays drawn this frame; cleared at the start of each frame.
    void drawRay(Vec2 origin, Vec2 direction, Color color) { rays_.push_back({origin, direction, color}); }
    [[nodiscard]] const std::vector<DebugRay>& rays() const { return rays_; }
    void clearRays() { rays_.clear(); }
    // Echo new lines to stderr (the program turns it on with --verbose).
    bool echo = false;

private:
    std::vector<std::string> lines_;
    std::vector<DebugRay> rays_;
};

}  // namespace trap
