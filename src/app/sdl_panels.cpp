// The overlay's panels and buttons drawn like a game's: a frame around panels, a raised edge on
// buttons (sunk while pressed), a padlock on a button that cannot be pressed (a level not yet
// reached) and a star on an achievement's banner.
#include <algorithm>
#include <cmath>

#include "app/sdl_art.h"

namespace trap::sdl {

namespace {

SDL_Color sdlColour(Color c) {
    auto channel = [](float v) {
        return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

void fill(SDL_Renderer* r, float x, float y, float w, float h, Color c) {
    if (w <= 0.0f || h <= 0.0f || c.a <= 0.0f) return;
    const SDL_Color s = sdlColour(c);
    SDL_SetRenderDrawColor(r, s.r, s.g, s.b, s.a);
    const SDL_FRect rect{std::round(x), std::round(y), std::round(w), std::round(h)};
    SDL_RenderFillRectF(r, &rect);
}

Color shade(Color c, float by) {
    auto f = [&](float v) { return by >= 0.0f ? v + (1.0f - v) * by : v * (1.0f + by); };
    return {f(c.r), f(c.g), f(c.b), c.a};
}

}  // namespace

void drawPanelEdge(SDL_Renderer* renderer, Vec2 min, Vec2 max, Color fillColour, PanelLook look,
                   float scale) {
    const float w = max.x - min.x;
    const float h = max.y - min.y;
    if (w < 8.0f || h < 8.0f || fillColour.a < 0.3f) return;
    const float edge = std::max(1.0f, std::round(3.0f * scale));
    if (look == PanelLook::Panel) {
        const Color line = shade(fillColour, 0.25f);
        fill(renderer, min.x, min.y, w, edge * 0.67f, line);
        fill(renderer, min.x, max.y - edge * 0.67f, w, edge * 0.67f, line);
        fill(renderer, min.x, min.y, edge * 0.67f, h, line);
        fill(renderer, max.x - edge * 0.67f, min.y, edge * 0.67f, h, line);
        return;
    }
    const bool sunk = look == PanelLook::Pressed;
    const Color light = shade(fillColour, sunk ? -0.35f : 0.3f);
    const Color dark = shade(fillColour, sunk ? 0.2f : -0.4f);
    fill(renderer, min.x, min.y, w, edge, light);
    fill(renderer, min.x, min.y, edge, h, light);
    fill(renderer, min.x, max.y - edge, w, edge, dark);
    fill(renderer, max.x - edge, min.y, edge, h, dark);
}

void drawPadlock(SDL_Renderer* renderer, Vec2 min, Vec2 max, float scale) {
    // 9 x 11 pixels of art, at the button's top right corner.
    const float px = std::max(1.0f, std::round(2.0f * scale));
    const float x = max.x - px * 12.0f;
    const float y = min.y + px * 3.0f;
    if (x < min.x || y + px * 11.0f > max.y) return;
    const Color metal{0.85f, 0.82f, 0.7f, 0.9f};
    const Color body{0.78f, 0.62f, 0.2f, 0.95f};
    const Color dark{0.2f, 0.15f, 0.05f, 0.95f};
    fill(renderer, x + px * 2.0f, y, px * 5.0f, px, metal);       // shackle top
    fill(renderer, x + px * 1.0f, y + px, px, px * 4.0f, metal);  // shackle sides
    fill(renderer, x + px * 7.0f, y + px, px, px * 4.0f, metal);
    fill(renderer, x, y + px * 5.0f, px * 9.0f, px * 6.0f, body);  // body
    fill(renderer, x, y + px * 10.0f, px * 9.0f, px, dark);
    fill(renderer, x + px * 4.0f, y + px * 7.0f, px, px * 2.0f, dark);  // keyhole
}

void drawStar(SDL_Renderer* renderer, Vec2 min, Vec2 max, float scale) {
    // 11 x 11 pixels of art, centred in the banner's height, a little in from its left edge.
    static constexpr const char* kStar[] = {
        ".....o.....", "....oyo....", "....oyo....", "ooooyyyoooo", "oyyyywyyyyo", ".oyyyyyyyo.",
        "..oyyyyyo..", "..oyyoyyo..", ".oyyo.oyyo.", ".oyo...oyo.", ".oo.....oo.",
    };
    const float px = std::max(1.0f, std::round(3.0f * scale));
    const float x = min.x + px * 4.0f;
    const float y = std::round((min.y + max.y) * 0.5f - px * 5.5f);
    if (x + px * 11.0f > max.x || y < min.y || y + px * 11.0f > max.y) return;
    const Color outline{0.45f, 0.25f, 0.02f, 1.0f};
    const Color gold{1.0f, 0.95f, 0.55f, 1.0f};
    const Color shine{1.0f, 1.0f, 1.0f, 1.0f};
    for (int row = 0; row < 11; ++row)
        for (int column = 0; column < 11; ++column) {
            const char c = kStar[row][column];
            if (c == '.') continue;
            fill(renderer, x + px * static_cast<float>(column), y + px * static_cast<float>(row), px, px,
                 c == 'o'   ? outline
                 : c == 'w' ? shine
                            : gold);
        }
}

}  // namespace trap::sdl
