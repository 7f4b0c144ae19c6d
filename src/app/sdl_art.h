// Drawing helpers for the campaign's art beyond one sprite stretched over its box: sprites that
// repeat across a box (ground, walls, rows of spikes), particles and the lands' backdrops.
#pragma once

#include <SDL.h>

#include <functional>
#include <vector>

#include "platform/math.h"

namespace trap {
class Engine;
class Transform;
struct Particle;
}  // namespace trap

namespace trap::sdl {

// Repeats a texture across the box of `size` around `offset` in the object's local space, one
// copy per `tile` world units from the box's top left corner; the copies at the right and
// bottom edges are cut to fit; a side of 0 is the box's own. `top` (or `body` when null) draws the top row.
void drawTiled(SDL_Renderer* renderer, SDL_Texture* body, SDL_Texture* top, const Transform& transform,
               Vec2 offset, Vec2 size, Vec2 tile, SDL_Color colour,
               const std::function<SDL_FPoint(Vec2)>& toScreen);

// The soft glow around a beam `width` pixels wide (lasers): wider, fainter strokes of its colour,
// drawn under the beam itself.
void drawGlow(SDL_Renderer* renderer, SDL_FPoint a, SDL_FPoint b, float width, Color colour);

// The effects' particles as small squares fading out with age.
void drawParticles(SDL_Renderer* renderer, const std::vector<Particle>& particles, float pixelsPerUnit,
                   const std::function<SDL_FPoint(Vec2)>& toScreen);

// The backdrop of the land the current scene lies in, behind the world (nothing for menus and
// story pages).
void drawBackdrop(SDL_Renderer* renderer, const Engine& engine, Vec2 screen, float uiScale);

// The edge of an overlay element of colour `fillColour` in [min, max] (screen pixels): a thin
// light frame for panels, a raised bevel for buttons, a sunk one while pressed. `scale` is the
// viewport's pixels per reference pixel.
enum class PanelLook { Panel, Button, Pressed };
void drawPanelEdge(SDL_Renderer* renderer, Vec2 min, Vec2 max, Color fillColour, PanelLook look, float scale);
// A small padlock in a button's top right corner (a button that cannot be pressed yet).
void drawPadlock(SDL_Renderer* renderer, Vec2 min, Vec2 max, float scale);

// A gold star at the left of an achievement's banner.
void drawStar(SDL_Renderer* renderer, Vec2 min, Vec2 max, float scale);

}  // namespace trap::sdl
