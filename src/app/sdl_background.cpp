// The lands' backdrops: three silhouettes behind each level, drawn in code, that scroll slower
// than the world the farther they are. The valley (levels 1 to 8 and the opening) has mountains,
// hills and a tree line; the workshop (9 to 16) chimneys, rooftops and pipes; the keep (17 to 25)
// peaks, towers and pillars. Menus and story pages keep their plain background.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "app/sdl_art.h"
#include "platform/engine.h"

namespace trap::sdl {

namespace {

enum class Land { None, Valley, Works, Keep };

Land landOf(const std::string& scene) {
    if (scene == "Opening" || scene.rfind("Playground", 0) == 0) return Land::Valley;
    if (scene.rfind("Level", 0) != 0) return Land::None;
    const int n = std::atoi(scene.c_str() + 5);
    if (n < 1) return Land::None;
    return n <= 8 ? Land::Valley : n <= 16 ? Land::Works : Land::Keep;
}

float hash(int i) {
    std::uint32_t x = static_cast<std::uint32_t>(i) * 747796405u + 2891336453u;
    x = ((x >> ((x >> 28u) + 4u)) ^ x) * 277803737u;
    return static_cast<float>((x >> 22u) ^ x) / 4294967295.0f;
}

enum class Outline { Smooth, Trees, Blocks, Towers, Pillars };

struct Layer {
    float scroll;  // how far it moves for a unit the camera moves (0 still, 1 with the world)
    float top;     // the silhouette's mean height, as a fraction of the screen from the top
    float height;  // how far it rises and falls, in reference pixels
    Outline outline;
    Color colour;
};

// The silhouette's top at x (reference pixels along the layer), in reference pixels above `top`.
float rise(const Layer& l, float x) {
    switch (l.outline) {
        case Outline::Smooth:
            return l.height * (0.55f * std::sin(x / 170.0f) + 0.3f * std::sin(x / 63.0f + 1.3f) +
                               0.15f * std::sin(x / 23.0f + 0.4f));
        case Outline::Trees: {
            const float crowns =
                std::fabs(std::sin(x / 14.0f)) * 0.5f + std::fabs(std::sin(x / 37.0f)) * 0.5f;
            return l.height * (0.3f * std::sin(x / 120.0f) + crowns);
        }
        case Outline::Blocks: {
            const int cell = static_cast<int>(std::floor(x / 90.0f));
            float h = l.height * (0.2f + 0.8f * hash(cell));
            // a chimney on some roofs
            const float in = x - static_cast<float>(cell) * 90.0f;
            if (hash(cell * 7 + 3) > 0.55f && in > 55.0f && in < 70.0f) h += l.height * 0.9f;
            return h;
        }
        case Outline::Towers: {
            const int cell = static_cast<int>(std::floor(x / 140.0f));
            const float in = x - static_cast<float>(cell) * 140.0f;
            float h = l.height * 0.15f;
            if (in < 50.0f) {
                h = l.height * (0.6f + 0.4f * hash(cell));
                if (std::fmod(in, 12.0f) < 6.0f) h += 8.0f;  // battlements
            } else if (std::fmod(in, 16.0f) < 8.0f) {
                h += 6.0f;  // the wall's own battlements
            }
            return h;
        }
        case Outline::Pillars: {
            const float in = std::fmod(std::fmod(x, 220.0f) + 220.0f, 220.0f);
            return in < 30.0f ? l.height : -l.height * 2.0f;  // columns; nothing between them
        }
    }
    return 0.0f;
}

const Layer* layersOf(Land land) {
    static const Layer kValley[] = {
        {0.08f, 0.52f, 60.0f, Outline::Smooth, {0.17f, 0.21f, 0.31f, 1.0f}},
        {0.22f, 0.64f, 36.0f, Outline::Smooth, {0.15f, 0.24f, 0.24f, 1.0f}},
        {0.4f, 0.74f, 30.0f, Outline::Trees, {0.12f, 0.2f, 0.17f, 1.0f}},
    };
    static const Layer kWorks[] = {
        {0.08f, 0.5f, 70.0f, Outline::Blocks, {0.2f, 0.18f, 0.24f, 1.0f}},
        {0.22f, 0.62f, 50.0f, Outline::Blocks, {0.17f, 0.16f, 0.2f, 1.0f}},
        {0.4f, 0.8f, 24.0f, Outline::Pillars, {0.13f, 0.13f, 0.16f, 1.0f}},
    };
    static const Layer kKeep[] = {
        {0.08f, 0.5f, 80.0f, Outline::Smooth, {0.18f, 0.16f, 0.27f, 1.0f}},
        {0.22f, 0.6f, 90.0f, Outline::Towers, {0.15f, 0.13f, 0.22f, 1.0f}},
        {0.4f, 0.78f, 30.0f, Outline::Pillars, {0.12f, 0.1f, 0.17f, 1.0f}},
    };
    return land == Land::Valley ? kValley : land == Land::Works ? kWorks : kKeep;
}

// Stars, all but still: one at most in each cell of the sky, shifted a little with the camera.
void drawStars(SDL_Renderer* renderer, Vec2 screen, float uiScale, float cameraShift, float strip) {
    constexpr int kCell = 64;  // reference pixels
    const float shift = cameraShift * 0.02f / uiScale;
    const int first = static_cast<int>(std::floor(shift / kCell));
    const int columns = static_cast<int>(screen.x / uiScale / kCell) + 2;
    for (int column = first; column < first + columns; ++column)
        for (int row = 0; row < 5; ++row) {
            const int cell = column * 7 + row * 131;
            if (hash(cell) < 0.55f) continue;
            const float x = (static_cast<float>(column * kCell) + hash(cell + 1) * kCell - shift) * uiScale;
            const float y = (static_cast<float>(row * kCell) + hash(cell + 2) * kCell) * uiScale;
            const Uint8 light = static_cast<Uint8>(140 + 100 * hash(cell + 3));
            SDL_SetRenderDrawColor(renderer, light, light, static_cast<Uint8>(std::min(255, light + 20)),
                                   255);
            const float side = hash(cell + 4) > 0.85f ? strip * 0.75f : std::max(1.0f, strip * 0.5f);
            const SDL_FRect star{std::round(x), std::round(y), side, side};
            SDL_RenderFillRectF(renderer, &star);
        }
}

// One silhouette layer, in strips of `strip` pixels, scrolled by its share of the camera's move.
void drawLayer(SDL_Renderer* renderer, const Layer& l, Vec2 screen, float uiScale, Vec2 cameraShift,
               float strip) {
    const float shiftX = cameraShift.x * l.scroll;
    const float shiftY = cameraShift.y * l.scroll * 0.5f;
    SDL_SetRenderDrawColor(renderer, static_cast<Uint8>(l.colour.r * 255.0f),
                           static_cast<Uint8>(l.colour.g * 255.0f), static_cast<Uint8>(l.colour.b * 255.0f),
                           255);
    for (float x = 0.0f; x < screen.x; x += strip) {
        const float along = (x + shiftX) / uiScale;
        const float topY = l.top * screen.y + shiftY - rise(l, std::floor(along / 4.0f) * 4.0f) * uiScale;
        const float y = std::round(std::max(0.0f, topY) / strip) * strip;
        if (y >= screen.y) continue;
        const SDL_FRect r{x, y, strip, screen.y - y};
        SDL_RenderFillRectF(renderer, &r);
    }
}

}  // namespace

void drawBackdrop(SDL_Renderer* renderer, const Engine& engine, Vec2 screen, float uiScale) {
    const Land land = landOf(engine.sceneName());
    if (land == Land::None) return;
    const Layer* layers = layersOf(land);
    // Where the camera looks, in pixels from the world's origin.
    const Vec2 centre = engine.screenToWorld(screen * 0.5f);
    const float pixelsPerUnit =
        std::fabs(engine.worldToScreen({1.0f, 0.0f}).x - engine.worldToScreen({0.0f, 0.0f}).x);
    const Vec2 cameraShift = centre * pixelsPerUnit;
    const float strip = std::max(1.0f, std::round(4.0f * uiScale));  // chunky, like the sprites' pixels
    if (land != Land::Works)
        drawStars(renderer, screen, uiScale, cameraShift.x, strip);  // the workshop's sky is smoke
    for (int i = 0; i < 3; ++i) drawLayer(renderer, layers[i], screen, uiScale, cameraShift, strip);
}

}  // namespace trap::sdl
