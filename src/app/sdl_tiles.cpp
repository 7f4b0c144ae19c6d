/*
 * Draws textured boxes and glowing beams as coloured quads through SDL_RenderGeometry. drawTiled
 * works in the object's own space and passes each corner through the transform and then toScreen,
 * so a box may be turned or scaled; drawGlow takes points already on the screen.
 */
#include <algorithm>
#include <cmath>

#include "app/sdl_art.h"
#include "platform/object.h"

namespace trap::sdl {

void drawTiled(SDL_Renderer* renderer, SDL_Texture* body, SDL_Texture* top, const Transform& transform,
               Vec2 offset, Vec2 size, Vec2 tile, SDL_Color colour,
               const std::function<SDL_FPoint(Vec2)>& toScreen) {
    if (body == nullptr || size.x <= 0.0f || size.y <= 0.0f) return;
    // A side of 0 stretches one copy over the whole box that way (a row of spikes repeats
    // sideways and fills its height).
    if (tile.x <= 0.0f) tile.x = size.x;
    if (tile.y <= 0.0f) tile.y = size.y;
    // A box hundreds of copies long (a stretched test object) is drawn with bigger copies rather
    // than thousands of quads.
    constexpr float kMaxCopies = 4096.0f;
    // A grid of 128 by 128 copies is 16384, four times the limit, so the tile doubles both ways
    // and 64 by 64 copies remain.
    const float copies = std::ceil(size.x / tile.x) * std::ceil(size.y / tile.y);
    if (copies > kMaxCopies) tile = tile * std::sqrt(copies / kMaxCopies);
    const Vec2 topLeft = offset + Vec2{-size.x * 0.5f, size.y * 0.5f};
    // The small slack stops a rounding error from adding an empty sliver: 3.0001 copies count as
    // 3, while 2.5 still give 3 with the last one cut.
    const int columns = static_cast<int>(std::ceil(size.x / tile.x - 1e-3f));
    const int rows = static_cast<int>(std::ceil(size.y / tile.y - 1e-3f));
    // Two triangles that share the diagonal from corner a to corner c.
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    const Vec2 overlap = tile * 0.02f;
    for (int row = 0; row < rows; ++row) {
        const float y0 = static_cast<float>(row) * tile.y;
        const float y1 = std::min(size.y, y0 + tile.y);
        // A cut copy shows only part of its texture instead of squeezing it: half a tile of height
        // gives v = 0.5.
        const float v = (y1 - y0) / tile.y;
        // Local y points up and rows count downwards, so row 0 is the upper edge; without a top
        // texture it uses the body's.
        SDL_Texture* texture = row == 0 && top != nullptr ? top : body;
        for (int column = 0; column < columns; ++column) {
            const float x0 = static_cast<float>(column) * tile.x;
            const float x1 = std::min(size.x, x0 + tile.x);
            const float u = (x1 - x0) / tile.x;
            // Inner copies reach a little under their neighbours, so no hairline of background
            // shows between them where the edges round apart.
            const float right = x1 < size.x ? x1 + overlap.x : x1;
            // The last row and column are not extended, so the box keeps its exact size.
            const float bottom = y1 < size.y ? y1 + overlap.y : y1;
            const SDL_FPoint a = toScreen(transform.transformPoint(topLeft + Vec2{x0, -y0}));
            const SDL_FPoint b = toScreen(transform.transformPoint(topLeft + Vec2{right, -y0}));
            const SDL_FPoint c = toScreen(transform.transformPoint(topLeft + Vec2{right, -bottom}));
            const SDL_FPoint d = toScreen(transform.transformPoint(topLeft + Vec2{x0, -bottom}));
            SDL_Vertex vertices[4] = {{a, colour, {0.0f, 0.0f}},
                                      {b, colour, {u, 0.0f}},
                                      {c, colour, {u, v}},
                                      {d, colour, {0.0f, v}}};
            SDL_RenderGeometry(renderer, texture, vertices, 4, indices, 6);
        }
    }
}

// Layers three untextured strips along the line from a to b, from wide and faint to narrow and
// stronger, so the light builds up towards the middle. The renderer's draw blend mode decides how
// they mix with what lies beneath.
void drawGlow(SDL_Renderer* renderer, SDL_FPoint a, SDL_FPoint b, float width, Color colour) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // A beam of no length has no direction, and the divisions by length below would fail.
    if (length <= 0.0f || colour.a <= 0.0f) return;
    constexpr float kWidths[] = {6.0f, 3.5f, 2.0f};
    constexpr float kAlphas[] = {0.10f, 0.16f, 0.24f};
    for (int i = 0; i < 3; ++i) {
        // For a width of 4 the strips are 24, 14 and 8 wide; a very thin beam still gets at least
        // 2.
        const float half = std::max(2.0f, width * kWidths[i]) * 0.5f;
        // The direction turned by a right angle and scaled to half the strip's width, giving the
        // offset to either side.
        const float nx = -dy / length * half;
        const float ny = dx / length * half;
        // Reach past the ends too, so the beam's tips glow.
        const float ex = dx / length * half * 0.5f;
        // The extension is a quarter of the strip's width, so a strip 24 wide reaches 6 past each
        // end.
        const float ey = dy / length * half * 0.5f;
        const SDL_Color c{static_cast<Uint8>(std::clamp(colour.r, 0.0f, 1.0f) * 255.0f),
                          static_cast<Uint8>(std::clamp(colour.g, 0.0f, 1.0f) * 255.0f),
                          static_cast<Uint8>(std::clamp(colour.b, 0.0f, 1.0f) * 255.0f),
                          static_cast<Uint8>(std::clamp(colour.a * kAlphas[i], 0.0f, 1.0f) * 255.0f)};
        SDL_Vertex v[4] = {{{a.x - ex + nx, a.y - ey + ny}, c, {0.0f, 0.0f}},
                           {{b.x + ex + nx, b.y + ey + ny}, c, {0.0f, 0.0f}},
                           {{b.x + ex - nx, b.y + ey - ny}, c, {0.0f, 0.0f}},
                           {{a.x - ex - nx, a.y - ey - ny}, c, {0.0f, 0.0f}}};
        const int indices[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(renderer, nullptr, v, 4, indices, 6);
    }
}

}  // namespace trap::sdl
