/*
 * Draws each particle that still has life left as a filled square that shrinks and fades as it
 * ages.
 */
#include <algorithm>
#include <cmath>

#include "app/effects.h"
#include "app/sdl_art.h"

namespace trap::sdl {

void drawParticles(SDL_Renderer* renderer, const std::vector<Particle>& particles, float pixelsPerUnit,
                   const std::function<SDL_FPoint(Vec2)>& toScreen) {
    for (const Particle& p : particles) {
        // The share of life remaining; a life of zero counts as spent, which also avoids dividing
        // by it.
        const float left = p.life > 0.0f ? 1.0f - p.age / p.life : 0.0f;
        if (left <= 0.0f) continue;
        const SDL_FPoint at = toScreen(p.position);
        // Whole pixels, so the bursts look like the sprites' pixel art.
        const float side = std::max(2.0f, std::round(p.size * pixelsPerUnit * (0.5f + 0.5f * left)));
        const auto channel = [](float v) {
            return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
        };
        // Opacity holds until a third of the life is gone, then fades linearly: left at 0.5 gives
        // 0.75 of the colour's own alpha.
        SDL_SetRenderDrawColor(renderer, channel(p.colour.r), channel(p.colour.g), channel(p.colour.b),
                               channel(p.colour.a * std::min(1.0f, left * 1.5f)));
        const SDL_FRect square{std::round(at.x - side * 0.5f), std::round(at.y - side * 0.5f), side, side};
        SDL_RenderFillRectF(renderer, &square);
    }
}

}  // namespace trap::sdl
