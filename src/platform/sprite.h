// Sprites: pixel art kept as text (a palette and rows of characters per frame) in the campaign's
// sprites/ folder, and the animations that pick a frame from an animator's state. The format is
// documented in docs/sprites.md. Only the window draws sprites; the engine never reads them
// while playing, so a headless run plays the same with or without them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/math.h"

namespace trap {

class Animator;

struct Sprite {
    struct Animation {
        std::string state;        // the animator state it plays in; "" = the fallback animation
        std::string when;         // a bool parameter that must also be true ("" = none)
        std::vector<int> frames;  // indices into `frames`
        float fps = 8.0f;
        bool loop = true;
    };
    std::string name;  // the file name under sprites/, as level data names it
    int width = 0;     // pixels per frame
    int height = 0;
    std::vector<std::string> frameNames;
    // Each frame is width x height pixels, row by row from the top, as 0xRRGGBBAA.
    std::vector<std::vector<std::uint32_t>> frames;
    std::vector<Animation> animations;  // tested in file order
    // A sprite that repeats across its renderer's box instead of stretching over it (ground,
    // walls, rows of spikes): one copy per `size` world units, cut at the box's far edges.
    struct Tiling {
        Vec2 size{1.0f, 1.0f};
        int top = -1;  // the frame for the top row of copies (grass on the ground); -1: the same
    };
    std::optional<Tiling> tile;
};

// Reads a sprite from the text of its file; problems name `file` and the JSON pointer.
std::optional<Sprite> parseSpriteText(const std::string& text, const std::string& file,
                                      const std::string& name, std::vector<LoadProblem>& problems);
// Reads campaignDir/sprites/NAME through the campaign's asset-path check.
std::optional<Sprite> loadSpriteFile(const std::string& campaignDir, const std::string& name,
                                     std::vector<LoadProblem>& problems);
// Every sprite file (*.json) under campaignDir/sprites/, by name; what fails is in `problems`.
std::map<std::string, std::shared_ptr<const Sprite>> loadSpriteFolder(const std::string& campaignDir,
                                                                      std::vector<LoadProblem>& problems);

// The frame to show: the first animation for the animator's current state whose `when` holds,
// else the fallback animation (no `state`), else the first one; its frame at the state's time
// (`clock` seconds when there is no animator). A looping animation cycles; one that does not
// stops on its last frame, so a death plays once.
[[nodiscard]] int spriteFrame(const Sprite& sprite, const Animator* animator, float clock);

}  // namespace trap
