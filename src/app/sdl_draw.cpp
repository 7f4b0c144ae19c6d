/*
 * Paints a frame back to front: background, backdrop, world renderers, lines, particles, overlay,
 * optional debug view, then the front end's advert, pause menu and notices. Painter::draw is the
 * entry point; it sets the blend mode and uiScale_ before anything else, because the helpers below
 * rely on both. World points go through a View to become viewport pixels, while overlay boxes are
 * in viewport pixels already. The play boxes are collected after the world is drawn and before the
 * overlay, which reads them to choose its tints. Textures for texts, images and sprites are kept
 * between frames and belong to TextCache or Painter, so the raw pointers passed around here are
 * borrowed.
 */
#include "app/sdl_draw.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/sdl_art.h"
#include "app/sdl_fonts.h"
#include "platform/animator.h"
#include "platform/engine.h"
#include "platform/joystick.h"
#include "platform/loader.h"
#include "platform/physics.h"
#include "platform/reflect.h"
#include "platform/render.h"

namespace trap::sdl {

namespace {

constexpr float kPi = 3.14159265358979f;
// The font must draw Latin text and the Chinese of the coin counter ("金币数").
constexpr const char* kFontSample = "Aa0:金币数";

// Debug view palette: outlines are blue for solid colliders and yellow for sensors. kTriggerSet
// fills the closed colliders of an object whose trigger flag is on, in place of the sensor fill.
constexpr Color kSolidColour{0.3f, 0.9f, 1.0f, 0.9f};
constexpr Color kSensorColour{1.0f, 0.8f, 0.2f, 0.9f};
constexpr Color kSensorFill{1.0f, 0.8f, 0.2f, 0.15f};
constexpr Color kTriggerSet{1.0f, 0.2f, 0.9f, 0.4f};

// Clamping comes before the cast because tints and scene colours may leave 0..1, and a value above
// 255 would wrap in a Uint8. For example 1.2 gives 255, and 0.5 gives 127.5, which rounds to 128.
SDL_Color toSdl(Color c) {
    auto channel = [](float v) {
        return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

// Multiplies channel by channel, alpha included, so a white opaque tint leaves a colour unchanged
// and an alpha of 0.35 fades it to about a third.
Color times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
Color withAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

// A convex polygon as a triangle fan.
void fillConvex(SDL_Renderer* r, const std::vector<SDL_FPoint>& points, Color colour) {
    // Fewer than three points have no area, and the reserve below would underflow for them, since
    // points.size() - 2 is unsigned.
    if (points.size() < 3 || colour.a <= 0.0f) return;
    SDL_Color c = toSdl(colour);
    std::vector<SDL_Vertex> vertices;
    vertices.reserve(points.size());
    for (SDL_FPoint p : points) vertices.push_back({p, c, {0.0f, 0.0f}});
    std::vector<int> indices;
    indices.reserve((points.size() - 2) * 3);
    // Each triangle shares point 0, so n points give n - 2 triangles. Five points give (0,1,2),
    // (0,2,3) and (0,3,4), which is the nine indices reserved above. The fan covers the shape
    // exactly only when it is convex.
    for (int i = 1; i + 1 < static_cast<int>(points.size()); ++i)
        indices.insert(indices.end(), {0, i, i + 1});
    // With no texture, SDL blends the triangles by the renderer's draw blend mode, which
    // Painter::draw sets; without it a translucent colour would be drawn opaque.
    SDL_RenderGeometry(r, nullptr, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                       static_cast<int>(indices.size()));
}

// Takes the points by value because closing the shape appends to them. SDL joins neighbours only,
// so n points make n - 1 segments, and the first point must be repeated to draw the last side.
void outline(SDL_Renderer* r, std::vector<SDL_FPoint> points, bool closed, Color colour) {
    if (points.size() < 2) return;
    if (closed) points.push_back(points.front());
    SDL_Color c = toSdl(colour);
    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
    SDL_RenderDrawLinesF(r, points.data(), static_cast<int>(points.size()));
}

// A segment `width` pixels wide.
void thickLine(SDL_Renderer* r, SDL_FPoint a, SDL_FPoint b, float width, Color colour) {
    float dx = b.x - a.x;
    float dy = b.y - a.y;
    float length = std::sqrt(dx * dx + dy * dy);
    // A segment without length has no direction, and the normal below would divide by zero.
    if (length <= 0.0f) return;
    // A quad thinner than a pixel could fall between pixel centres and vanish, so thin lines use
    // SDL's own line drawing.
    if (width <= 1.0f) {
        outline(r, {a, b}, false, colour);
        return;
    }
    // The normal is the direction turned a quarter and scaled to half the width. From (0,0) to
    // (10,0) at width 4 it is (0,2), so the quad's corners are (0,2), (10,2), (10,-2) and (0,-2).
    float nx = -dy / length * width * 0.5f;
    float ny = dx / length * width * 0.5f;
    fillConvex(r, {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}},
               colour);
}

void fillBox(SDL_Renderer* r, OverlayRect::Box box, Color colour) {
    if (colour.a <= 0.0f) return;
    SDL_Color c = toSdl(colour);
    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
    // SDL wants a corner and a size, while overlay boxes hold two corners. As in outline, the draw
    // colour is renderer state, so it is set right before each use.
    SDL_FRect rect{box.min.x, box.min.y, box.max.x - box.min.x, box.max.y - box.min.y};
    SDL_RenderFillRectF(r, &rect);
}

// The first point isn't repeated at the end: fillConvex doesn't need it, and outline adds it when
// asked for a closed shape.
std::vector<SDL_FPoint> circlePoints(SDL_FPoint centre, float radius, int segments = 32) {
    std::vector<SDL_FPoint> points;
    for (int i = 0; i < segments; ++i) {
        float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
        points.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
    }
    return points;
}

// The points of an ellipse (or circle) in an object's local space.
std::vector<Vec2> ellipseLocal(Vec2 centre, Vec2 radii, int segments = 32) {
    std::vector<Vec2> points;
    for (int i = 0; i < segments; ++i) {
        float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
        points.push_back({centre.x + radii.x * std::cos(a), centre.y + radii.y * std::sin(a)});
    }
    return points;
}

// A capsule of full size `size` around `centre`, upright when taller than wide.
std::vector<Vec2> capsuleLocal(Vec2 centre, Vec2 size) {
    // The shorter side gives the cap radius and the longer one the distance between the cap
    // centres. Size (2,6) gives radius 1 and half 2, so the caps sit 2 above and 2 below the
    // centre. Equal sides give half 0, which is a circle.
    bool upright = size.y >= size.x;
    float radius = (upright ? size.x : size.y) * 0.5f;
    float half = std::max(0.0f, (upright ? size.y : size.x) * 0.5f - radius);
    Vec2 axis = upright ? Vec2{0.0f, 1.0f} : Vec2{1.0f, 0.0f};
    // The angle where the first cap starts: 0 for an upright capsule, whose first cap is the top
    // half, and -90 degrees for a flat one, whose first cap is the right half.
    float base = upright ? 0.0f : -0.5f * kPi;
    std::vector<Vec2> points;
    constexpr int kHalf = 12;
    // Each cap sweeps half a turn and the second continues from the angle where the first ended,
    // so the points run once around the shape. The straight sides appear where the last point of
    // one cap meets the first of the other, giving 26 points in all.
    for (int end = 0; end < 2; ++end) {
        Vec2 cap = centre + axis * (end == 0 ? half : -half);
        for (int i = 0; i <= kHalf; ++i) {
            float a = base + kPi * (static_cast<float>(end) + static_cast<float>(i) / kHalf);
            points.push_back({cap.x + radius * std::cos(a), cap.y + radius * std::sin(a)});
        }
    }
    return points;
}

// A collider's outline in world space, and whether it is closed.
std::pair<std::vector<Vec2>, bool> colliderShape(const Collider& collider) {
    const Collider::Desc& d = collider.desc();
    const Transform& t = collider.object().transform();
    std::vector<Vec2> local;
    bool closed = true;
    switch (d.shape) {
        case ShapeKind::Box:
            // Corners go top left, top right, bottom right, bottom left, around the edge rather
            // than across it, so that both the fan and the outline come out right.
            local = {d.offset + Vec2{-d.size.x, d.size.y} * 0.5f, d.offset + d.size * 0.5f,
                     d.offset + Vec2{d.size.x, -d.size.y} * 0.5f, d.offset - d.size * 0.5f};
            break;
        case ShapeKind::Circle: {
            // Circles stay round: the radius follows the larger world scale.
            Vec3 s = t.lossyScale();
            // At scale (2,1) a radius of 0.5 becomes 1. The absolute values keep a mirrored
            // object's radius positive.
            float radius = d.radius * std::max(std::fabs(s.x), std::fabs(s.y));
            Vec2 centre = t.transformPoint(d.offset);
            // Returns early because these points are in world space already; the shared loop below
            // would apply the transform a second time.
            return {ellipseLocal(centre, {radius, radius}, 24), true};
        }
        case ShapeKind::Capsule:
            local = capsuleLocal(d.offset, d.size);
            break;
        case ShapeKind::Polygon:
            for (Vec2 p : d.points) local.push_back(d.offset + p);
            break;
        case ShapeKind::Edge:
            for (Vec2 p : d.points) local.push_back(d.offset + p);
            // An open chain: it is outlined without a closing side, and drawDebug never fills it.
            closed = false;
            break;
    }
    std::vector<Vec2> world;
    world.reserve(local.size());
    // Transforming each point, rather than a size, lets rotation, mirroring and uneven scale reach
    // the outline.
    for (Vec2 p : local) world.push_back(t.transformPoint(p));
    return {world, closed};
}

// How faint a HUD button is drawn over the play, and what counts as play: drawn renderers of at
// most this many square units (floors and walls are bigger) that are not faint.
constexpr float kSeeThroughAlpha = 0.35f;
constexpr float kMaxPlayArea = 6.0f;

bool coversPlay(const std::vector<OverlayRect::Box>& play, const OverlayRect::Box& box) {
    return std::any_of(play.begin(), play.end(), [&](const OverlayRect::Box& p) {
        // Boxes that merely touch don't count, because the comparisons are strict: a box ending at
        // x = 100 doesn't cover a button starting at 100.
        return p.min.x < box.max.x && p.max.x > box.min.x && p.min.y < box.max.y && p.max.y > box.min.y;
    });
}

bool triggerFlagSet(Behaviour& behaviour) {
    const TypeInfo* type = behaviour.type();
    // Finds the flag by reflection, by type name and field name, so renaming either would make
    // this return false without any error.
    if (type == nullptr || type->name != "Trigger") return false;
    const FieldInfo* field = type->field("isTrigger");
    // The address comes back untyped, so the cast below is valid only for a single bool; a field
    // of another kind or an array is refused first.
    if (field == nullptr || field->kind != FieldKind::Bool || field->isArray) return false;
    return *static_cast<const bool*>(field->address(behaviour));
}

}  // namespace

Viewport letterbox(int outputWidth, int outputHeight, Vec2 reference) {
    float rw = std::max(1.0f, reference.x);
    float rh = std::max(1.0f, reference.y);
    // The tighter axis decides the scale. An output of 1920 by 1080 with a reference of 800 by 600
    // gives min(2.4, 1.8) = 1.8, so the viewport is 1440 by 1080, with x = 240 and y = 0.
    float scale = std::min(static_cast<float>(outputWidth) / rw, static_cast<float>(outputHeight) / rh);
    Viewport v;
    // Kept to at least one pixel, so a tiny or empty output can't give code that divides by the
    // screen size a zero.
    v.w = std::max(1, static_cast<int>(std::lround(rw * scale)));
    v.h = std::max(1, static_cast<int>(std::lround(rh * scale)));
    v.x = (outputWidth - v.w) / 2;
    v.y = (outputHeight - v.h) / 2;
    return v;
}

// ---- text ----

TextCache::TextCache(SDL_Renderer* renderer, std::string fontPath)
    : renderer_(renderer), fontPath_(std::move(fontPath)) {}

TTF_Font* TextCache::font(int pixelSize) {
    if (auto it = fonts_.find(pixelSize); it != fonts_.end()) return it->second.get();
    if (fontPath_.empty()) return nullptr;  // no font was found; said so at start
    FontPtr f(TTF_OpenFontIndex(fontPath_.c_str(), pixelSize, 0));
    if (!f && !fontWarned_) {
        std::fprintf(stderr, "trapworks: cannot open font %s: %s (texts are not drawn)\n", fontPath_.c_str(),
                     TTF_GetError());
        fontWarned_ = true;
    }
    // A failed open is stored too, as a null pointer, so the same size isn't tried again at every
    // text. fontWarned_ is shared by all sizes, which keeps the message to one.
    return (fonts_[pixelSize] = std::move(f)).get();
}

const TextCache::Entry* TextCache::get(const std::string& text, int pixelSize, int wrapWidth, int align) {
    if (text.empty()) return nullptr;
    // The text comes last in the key: the three numbers before it can't contain the separator, so
    // a text with a '|' in it can't be confused with another entry. Colour is left out because
    // drawText applies it when drawing.
    std::string key = std::to_string(pixelSize) + '|' + std::to_string(wrapWidth) + '|' +
                      std::to_string(align) + '|' + text;
    if (auto it = entries_.find(key); it != entries_.end()) {
        it->second.lastUsed = frame_;
        return &it->second;
    }
    TTF_Font* f = font(pixelSize);
    if (f == nullptr) return nullptr;
    // Alignment is state of the font, and the font is shared by all texts of its size, so it is
    // set before each rendering. It places the lines of a wrapped text against each other;
    // drawText places the whole block.
    TTF_SetFontWrappedAlign(f, align < 0   ? TTF_WRAPPED_ALIGN_LEFT
                               : align > 0 ? TTF_WRAPPED_ALIGN_RIGHT
                                           : TTF_WRAPPED_ALIGN_CENTER);
    // A wrap width of 0 breaks lines only at newlines. White is used because a colour mod
    // multiplies the texture, and white takes on any tint unchanged.
    SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), SDL_Color{255, 255, 255, 255},
                                                          static_cast<Uint32>(std::max(0, wrapWidth)));
    if (surface == nullptr) return nullptr;
    Entry entry;
    entry.texture.reset(SDL_CreateTextureFromSurface(renderer_, surface));
    entry.w = surface->w;
    entry.h = surface->h;
    entry.lastUsed = frame_;
    // Freed before the texture is checked, so that both outcomes release the surface; its size has
    // been copied by now.
    SDL_FreeSurface(surface);
    if (!entry.texture) return nullptr;
    SDL_SetTextureBlendMode(entry.texture.get(), SDL_BLENDMODE_BLEND);
    // The pointer stays valid while other texts are added, since map nodes don't move, but
    // endFrame may erase the entry, so callers must not keep it across frames.
    return &(entries_[key] = std::move(entry));
}

void TextCache::endFrame() {
    ++frame_;
    // Sweeping every 60th frame spares a walk over the map each time. An entry last used at frame
    // 59 goes at frame 240, being 181 frames old; one used at frame 60 is exactly 180 old then and
    // stays until frame 300.
    if (frame_ % 60 != 0) return;
    std::erase_if(entries_, [&](const auto& kv) { return frame_ - kv.second.lastUsed > 180; });
}

// ---- the painter ----

// World to viewport pixels: the engine's own mapping (the main camera, or its fallback), so
// drawing and pointer picking agree.
struct Painter::View {
    const Engine* engine = nullptr;
    Vec2 screen{};
    float pixelsPerUnit = 1.0f;

    Vec2 shake{};  // pixels the world is pushed this frame (the effects' shake)

    [[nodiscard]] SDL_FPoint toScreen(Vec2 world) const {
        // The shake is added after the mapping, so it moves what is drawn through this view and
        // leaves the engine's own mapping alone.
        Vec2 p = engine->worldToScreen(world);
        return {p.x + shake.x, p.y + shake.y};
    }
    [[nodiscard]] std::vector<SDL_FPoint> toScreen(const std::vector<Vec2>& world) const {
        std::vector<SDL_FPoint> out;
        out.reserve(world.size());
        for (Vec2 p : world) out.push_back(toScreen(p));
        return out;
    }
};

Painter::Painter(SDL_Renderer* renderer, std::string campaignDir)
    : renderer_(renderer), campaignDir_(std::move(campaignDir)), text_(renderer, [] {
          // Runs while the members are being initialised, so text_ is built with its final path.
          // An empty path isn't fatal: TextCache then returns no entry and drawText draws nothing.
          std::string problem;
          std::string path = findFont(kFontSample, problem);
          if (path.empty())
              std::fprintf(stderr, "trapworks: no font for texts: %s (texts are not drawn)\n",
                           problem.c_str());
          return path;
      }()) {
    loadSprites();
}

void Painter::loadSprites() {
    std::vector<LoadProblem> problems;
    for (auto& [name, sprite] : loadSpriteFolder(campaignDir_, problems)) {
        SpriteTextures& entry = sprites_[name];
        entry.sprite = sprite;
        for (const auto& pixels : sprite->frames) {
            TexturePtr texture(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA8888,
                                                 SDL_TEXTUREACCESS_STATIC, sprite->width, sprite->height));
            if (texture) {
                // The last argument is the length of a row in bytes, at four bytes per RGBA pixel.
                SDL_UpdateTexture(texture.get(), nullptr, pixels.data(), sprite->width * 4);
                SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
                SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeNearest);  // crisp pixels
            } else {
                std::fprintf(stderr, "trapworks: cannot make a texture for sprite %s: %s\n", name.c_str(),
                             SDL_GetError());
            }
            // A texture that failed is added as null too, so positions in entry.frames keep
            // matching those in sprite->frames, by which spriteTexture looks them up.
            entry.frames.push_back(std::move(texture));
        }
    }
    for (const auto& p : problems)
        std::fprintf(stderr, "trapworks: %s (drawn as its shape)\n", p.text().c_str());
}

SDL_Texture* Painter::spriteTexture(const std::string& name, const Renderer& renderer, float clock) {
    auto it = sprites_.find(name);
    if (it == sprites_.end()) {
        // Remembers the names already reported, since this is reached again in every frame that
        // draws the renderer.
        if (std::find(spritesWarned_.begin(), spritesWarned_.end(), name) == spritesWarned_.end()) {
            spritesWarned_.push_back(name);
            std::fprintf(stderr, "trapworks: no sprite %s under sprites/ (drawn as its shape)\n",
                         name.c_str());
        }
        return nullptr;
    }
    const int frame = spriteFrame(*it->second.sprite, renderer.object().get<Animator>(), clock);
    // May be null when that frame's texture couldn't be made, in which case drawWorld falls back
    // to an image or the plain shape.
    return it->second.frames[static_cast<std::size_t>(frame)].get();
}

void Painter::draw(Engine& engine, const Viewport& viewport, const Extras& extras) {
    Vec2 screen{static_cast<float>(viewport.w), static_cast<float>(viewport.h)};
    // Must be set before any pass runs: text sizes, padding, the focus ring and the notice rows
    // are all multiplied by it.
    uiScale_ = OverlayRect::scaleFor(screen, engine.settings().referenceResolution);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);

    View view;
    view.engine = &engine;
    view.screen = screen;
    Color background{0.1f, 0.12f, 0.16f, 1.0f};
    if (engine.hasScene()) {
        if (const Camera* camera = engine.mainCamera()) background = camera->desc.background;
        SDL_FPoint a = view.toScreen({0.0f, 0.0f});
        SDL_FPoint b = view.toScreen({1.0f, 0.0f});
        // Measures the scale by mapping two points one unit apart: if they land at x = 640 and x =
        // 704, a unit is 64 pixels. Line widths, particles and the shake depend on it, so it comes
        // before them.
        view.pixelsPerUnit = std::fabs(b.x - a.x);
    }
    // Alpha is forced to 1 because this fill is blended; a translucent camera background would let
    // the previous contents show through.
    fillBox(renderer_, {{0.0f, 0.0f}, screen}, withAlpha(background, 1.0f));

    if (engine.hasScene()) {
        // The effects follow the game's clock: they stop with it behind the game-over menu.
        const float now = engine.time();
        // A clock that reads less than at the last frame counts as no time passed, so the effects
        // never receive a negative step. Going from 12.0 to 0.5 gives 0, and the next frame
        // measures from 0.5.
        effects_.observe(engine, now >= lastTime_ ? now - lastTime_ : 0.0f);
        lastTime_ = now;
        const Vec2 shake = effects_.shake() * view.pixelsPerUnit;
        // World y points up and screen y down, so the vertical part changes sign.
        view.shake = {shake.x, -shake.y};
        drawBackdrop(renderer_, engine, screen, uiScale_);
        drawWorld(engine, view);
        drawLines(engine, view);
        drawParticles(renderer_, effects_.particles(), view.pixelsPerUnit,
                      [&](Vec2 p) { return view.toScreen(p); });
        // These three passes prepare what drawOverlay reads: the play boxes for its tints, the
        // talk box shifts and the banners that get a star. Running them later would draw the
        // overlay with the previous frame's values.
        collectPlay(engine);
        placeTalkBoxes(engine, screen);
        findBanners(engine);
        drawOverlay(engine, screen);
        if (extras.debug) drawDebug(engine, view, extras.recording);
    }
    // These layers don't need a scene, so a notice about a failed load can still be shown. Their
    // order puts the notice over the pause menu and the pause menu over the advert.
    if (extras.advert) drawAdvert(screen, extras.advertSecondsLeft);
    if (extras.pause != nullptr && extras.pause->open()) drawPause(screen, *extras.pause);
    if (!extras.notice.empty()) drawNotice(screen, extras.notice, extras.noticeIsProblem);
    text_.endFrame();
}

SDL_Texture* Painter::image(const std::string& file) {
    // The key is the name as the renderer gives it, so a hit skips both resolving the path and
    // loading. A hit may be a stored null, which means an earlier failure.
    if (auto it = images_.find(file); it != images_.end()) return it->second.get();
    const AssetPath where = assetPath(campaignDir_, AssetKind::Image, file);
    if (!where.problem.empty()) {
        std::fprintf(stderr, "trapworks: image %s: %s (drawn as a rectangle)\n", file.c_str(),
                     where.problem.c_str());
        return (images_[file] = nullptr).get();
    }
    const std::string& path = where.path;
    TexturePtr texture(IMG_LoadTexture(renderer_, path.c_str()));
    if (!texture)
        std::fprintf(stderr, "trapworks: cannot load image %s: %s (drawn as a rectangle)\n", path.c_str(),
                     IMG_GetError());
    else SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    return (images_[file] = std::move(texture)).get();
}

void Painter::drawWorld(Engine& engine, const View& view) {
    for (const Renderer* r : renderersInDrawOrder(engine.scene())) {
        const Renderer::Desc& d = r->desc;
        const Transform& t = r->object().transform();
        Vec2 half = d.size * 0.5f;
        // Top left, top right, bottom right, bottom left (y up), in world space: the transform
        // carries the parents' scale, rotation and mirroring.
        std::vector<Vec2> corners = {
            t.transformPoint(d.offset + Vec2{-half.x, half.y}), t.transformPoint(d.offset + half),
            t.transformPoint(d.offset + Vec2{half.x, -half.y}), t.transformPoint(d.offset - half)};
        SDL_Texture* texture = nullptr;
        bool sprite = false;
        if (!d.sprite.empty()) {
            // The look is chosen in order: the sprite, then the image if the shape asks for one,
            // then the plain shape. A missing picture therefore still leaves something visible.
            texture = spriteTexture(d.sprite, *r, engine.time());
            sprite = texture != nullptr;
        }
        if (texture == nullptr && d.shape == RenderShape::Image && !d.image.empty()) texture = image(d.image);
        // A non-null sprite texture proves the name is in sprites_, so the lookup with [] can't
        // insert an empty entry. Testing sprite first is what guarantees this.
        if (sprite && sprites_[d.sprite].sprite->tile) {
            const SpriteTextures& art = sprites_[d.sprite];
            const Sprite::Tiling& tiling = *art.sprite->tile;
            // A negative index means the tiling has no separate top picture, and null is passed on
            // for it.
            SDL_Texture* top =
                tiling.top >= 0 ? art.frames[static_cast<std::size_t>(tiling.top)].get() : nullptr;
            drawTiled(renderer_, texture, top, t, d.offset, d.size, tiling.size,
                      toSdl(Color{1.0f, 1.0f, 1.0f, d.color.a}), [&](Vec2 p) { return view.toScreen(p); });
        } else if (texture != nullptr) {
            // A sprite has its own colours: only the renderer's alpha applies to it.
            SDL_Color c = sprite ? toSdl(Color{1.0f, 1.0f, 1.0f, d.color.a}) : toSdl(d.color);
            std::vector<SDL_FPoint> p = view.toScreen(corners);
            // Texture corners are paired with the transformed corners in the same order, so a
            // mirrored or rotated object shows its picture mirrored or rotated as well.
            SDL_Vertex vertices[4] = {{p[0], c, {0.0f, 0.0f}},
                                      {p[1], c, {1.0f, 0.0f}},
                                      {p[2], c, {1.0f, 1.0f}},
                                      {p[3], c, {0.0f, 1.0f}}};
            const int indices[6] = {0, 1, 2, 0, 2, 3};
            SDL_RenderGeometry(renderer_, texture, vertices, 4, indices, 6);
        } else if (d.shape == RenderShape::Ellipse) {
            std::vector<Vec2> world;
            // The points are made in local space and then transformed, so a rotated or unevenly
            // scaled ellipse keeps its true form.
            for (Vec2 p : ellipseLocal(d.offset, half)) world.push_back(t.transformPoint(p));
            fillConvex(renderer_, view.toScreen(world), d.color);
        } else {
            fillConvex(renderer_, view.toScreen(corners), d.color);
        }
    }
}

void Painter::collectPlay(Engine& engine) {
    playBoxes_.clear();
    for (const Renderer* r : renderersInDrawOrder(engine.scene())) {
        const Vec3 scale = r->object().transform().lossyScale();
        // Scale is included, and the absolute value keeps mirrored objects from giving a negative
        // area. A size of (2,1) at scale (-3,1) has area 6, which is not above the limit and so
        // still counts as play.
        const float area = std::fabs(r->desc.size.x * scale.x * r->desc.size.y * scale.y);
        if (r->desc.color.a < 0.5f || area > kMaxPlayArea) continue;  // floors, walls, faint marks
        playBoxes_.push_back(screenBoxOf(engine, *r));
    }
}

void Painter::drawLines(Engine& engine, const View& view) {
    for (SceneObject* o : engine.scene().objects()) {
        if (!o->activeInHierarchy()) continue;
        for (const LineDrawer* line : o->getAll<LineDrawer>()) {
            if (!line->enabled()) continue;
            auto [a, b] = line->worldPoints();
            // The glow is drawn first so that the line itself lies on top of it. Both get the
            // width in pixels: 0.05 units at 64 pixels per unit is 3.2.
            drawGlow(renderer_, view.toScreen(a), view.toScreen(b), line->desc.width * view.pixelsPerUnit,
                     line->desc.color);
            thickLine(renderer_, view.toScreen(a), view.toScreen(b), line->desc.width * view.pixelsPerUnit,
                      line->desc.color);
        }
    }
}

// Panels (with their texts, buttons and joysticks) and bare texts, which sit at their transform,
// back to front by order then load order.
std::vector<Painter::OverlayItem> Painter::overlayItems(Engine& engine) {
    std::vector<OverlayItem> items;
    for (OverlayRect* rect : overlayInDrawOrder(engine.scene()))
        items.push_back({&rect->object(), rect, rect->desc.order});
    // A text on an object with an OverlayRect is drawn along with its panel, so only texts without
    // one are added here; otherwise they would be drawn twice.
    for (SceneObject* o : engine.scene().objects())
        if (o->activeInHierarchy() && o->get<OverlayText>() && !o->get<OverlayRect>())
            items.push_back({o, nullptr, 0});
    // Sorts again because the bare texts were appended at the end. They have order 0, so they
    // cover panels of negative order, and among order 0 the load index decides: a text with index
    // 5 goes under a panel with index 8.
    std::stable_sort(items.begin(), items.end(), [](const OverlayItem& a, const OverlayItem& b) {
        return a.order != b.order ? a.order < b.order : a.object->loadIndex() < b.object->loadIndex();
    });
    return items;
}

// How an element is tinted: greyed when it cannot be pressed, its pressed tint when held, and
// see-through where something moving or deadly lies under a HUD button or stick (a crusher under
// the level buttons, the exit under Jump).
Color Painter::overlayTint(const OverlayItem& item, const OverlayRect::Box& box) const {
    Color tint{1.0f, 1.0f, 1.0f, 1.0f};
    if (const auto* button = item.object->get<OverlayButton>()) {
        // Tested before the pressed state, so a button that can't be pressed stays grey even while
        // held.
        if (!button->pressable()) tint = {0.55f, 0.55f, 0.55f, 0.75f};
        else if (button->pressed()) tint = button->desc.pressedTint;
    }
    if (item.rect && (item.object->get<OverlayButton>() || item.object->get<Joystick>()) &&
        coversPlay(playBoxes_, box))
        tint.a *= kSeeThroughAlpha;
    return tint;
}

// Needs an item with a rect, which drawOverlay checks. The fill comes first, then the edge, then
// the padlock and star, so each mark stays visible over what came before.
void Painter::drawOverlayPanel(const OverlayItem& item, const OverlayRect::Box& box, Color tint) {
    const Color colour = times(item.rect->desc.color, tint);
    fillBox(renderer_, box, colour);
    const auto* button = item.object->get<OverlayButton>();
    // A stick gets no panel edge, since drawJoystick draws a round rim of its own.
    if (!item.object->get<Joystick>())
        drawPanelEdge(renderer_, box.min, box.max, colour,
                      button == nullptr   ? PanelLook::Panel
                      : button->pressed() ? PanelLook::Pressed
                                          : PanelLook::Button,
                      uiScale_);
    if (button != nullptr && !button->pressable() && item.object->get<OverlayText>() != nullptr)
        drawPadlock(renderer_, box.min, box.max, uiScale_);
    if (std::find(banners_.begin(), banners_.end(), item.object) != banners_.end())
        drawStar(renderer_, box.min, box.max, uiScale_);
}

void Painter::drawJoystick(const Joystick& stick, const OverlayRect::Box& box, float alpha) {
    SDL_FPoint centre{(box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f};
    float radius = 0.5f * std::min(box.max.x - box.min.x, box.max.y - box.min.y);
    float knob = radius * 0.42f;
    Vec2 in = stick.input();
    // The knob's centre travels radius - knob, so at full deflection it touches the rim from
    // inside. A radius of 100 gives a knob of 42 and a travel of 58. Vertical input is subtracted
    // because up is positive there and screen y grows downwards.
    SDL_FPoint knobAt{centre.x + in.x * (radius - knob), centre.y - in.y * (radius - knob)};
    fillConvex(renderer_, circlePoints(centre, radius), {1.0f, 1.0f, 1.0f, 0.15f * alpha});
    outline(renderer_, circlePoints(centre, radius), true, {1.0f, 1.0f, 1.0f, 0.5f * alpha});
    fillConvex(renderer_, circlePoints(knobAt, knob),
               {1.0f, 1.0f, 1.0f, (stick.held() ? 0.75f : 0.5f) * alpha});
}

// The keyboard / pad focus: a bright frame a little outside the button.
void Painter::drawFocusRing(const OverlayRect::Box& box) {
    const float pad = 4.0f * uiScale_;
    const OverlayRect::Box ring{{box.min.x - pad, box.min.y - pad}, {box.max.x + pad, box.max.y + pad}};
    const std::vector<SDL_FPoint> corners{{ring.min.x, ring.min.y},
                                          {ring.max.x, ring.min.y},
                                          {ring.max.x, ring.max.y},
                                          {ring.min.x, ring.max.y}};
    // The modulo joins the last corner back to the first. The 3 pixel line is centred 4 pixels
    // out, so at scale 1 it covers 2.5 to 5.5 pixels from the button and leaves a small gap.
    for (std::size_t i = 0; i < corners.size(); ++i)
        thickLine(renderer_, corners[i], corners[(i + 1) % corners.size()], 3.0f * uiScale_,
                  {1.0f, 0.85f, 0.2f, 1.0f});
}

void Painter::drawOverlay(Engine& engine, Vec2 screen) {
    const Vec2 reference = engine.settings().referenceResolution;
    for (const OverlayItem& item : overlayItems(engine)) {
        Vec2 at = item.object->transform().position().xy();
        // A bare text gets an empty box at its position, taken as viewport pixels. drawText then
        // starts, centres or ends the text at that point, depending on the alignment.
        OverlayRect::Box box = item.rect ? item.rect->box(screen, reference) : OverlayRect::Box{at, at};
        // Both edges move by the same amount to keep the box's height. This comes before the tint,
        // so the overlap with play is tested where the element is really drawn.
        if (const float shift = talkShiftOf(*item.object); shift != 0.0f) {
            box.min.y += shift;
            box.max.y += shift;
        }
        const Color tint = overlayTint(item, box);
        if (item.rect) drawOverlayPanel(item, box, tint);
        if (const Joystick* stick = item.object->get<Joystick>(); stick && stick->enabled() && item.rect)
            drawJoystick(*stick, box, tint.a);
        // Wrapping is on only for texts with a panel: a bare text's box has no width, so wrapping
        // to it would break the text at almost every letter.
        if (const OverlayText* text = item.object->get<OverlayText>(); text && text->enabled())
            drawText(text->text(), text->desc.fontSize, box, text->desc.align, times(text->desc.color, tint),
                     item.rect != nullptr);
        if (const OverlayButton* focused = engine.focusedButton();
            focused != nullptr && item.rect != nullptr && &focused->object() == item.object)
            drawFocusRing(box);
    }
}

void Painter::drawText(const std::string& text, float fontSize, OverlayRect::Box box, int align, Color color,
                       bool wrap) {
    // Very small scales still get 6 pixels: a font size of 16 at scale 0.25 would be 4.
    int pixels = std::max(6, static_cast<int>(std::lround(fontSize * uiScale_)));
    // At least 1 when wrapping, because 0 tells the renderer to set no width limit.
    int wrapWidth = wrap ? std::max(1, static_cast<int>(box.max.x - box.min.x)) : 0;
    const TextCache::Entry* entry = text_.get(text, pixels, wrapWidth, align);
    if (entry == nullptr) return;
    float w = static_cast<float>(entry->w);
    float h = static_cast<float>(entry->h);
    float x = align < 0 ? box.min.x : align > 0 ? box.max.x - w : (box.min.x + box.max.x - w) * 0.5f;
    // Centred vertically for every alignment, so a text taller than its box sticks out equally
    // above and below.
    float y = (box.min.y + box.max.y - h) * 0.5f;
    SDL_Color c = toSdl(color);
    // The cached texture is shared by everyone who draws the same text, so colour and alpha are
    // set before each copy; otherwise the last user's tint would remain.
    SDL_SetTextureColorMod(entry->texture.get(), c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(entry->texture.get(), c.a);
    // Whole-pixel positions keep the glyphs sharp, since a centred text can otherwise land on half
    // a pixel.
    SDL_FRect dst{std::round(x), std::round(y), w, h};
    SDL_RenderCopyF(renderer_, entry->texture.get(), nullptr, &dst);
}

void Painter::drawDebug(Engine& engine, const View& view, const std::string& recording) {
    for (SceneObject* o : engine.scene().objects()) {
        if (!o->activeInHierarchy()) continue;
        bool flagged = false;
        // One behaviour with its flag on marks the whole object, so all its closed, enabled
        // colliders get the trigger fill.
        for (Behaviour* b : o->getAll<Behaviour>()) flagged = flagged || triggerFlagSet(*b);
        std::vector<Collider*> colliders = o->getAll<Collider>();
        for (Collider* c : colliders) {
            if (!c->enabled()) continue;
            auto [world, closed] = colliderShape(*c);
            std::vector<SDL_FPoint> points = view.toScreen(world);
            if (flagged && closed) fillConvex(renderer_, points, kTriggerSet);
            else if (c->isSensor() && closed) fillConvex(renderer_, points, kSensorFill);
            outline(renderer_, points, closed, c->isSensor() ? kSensorColour : kSolidColour);
        }
        // Without a collider there is no shape to fill, so a 16 pixel cross marks the object's
        // position. The list includes disabled colliders, so an object with only those gets
        // neither a fill nor a cross.
        if (flagged && colliders.empty()) {
            SDL_FPoint p = view.toScreen(o->transform().position().xy());
            outline(renderer_, {{p.x - 8, p.y - 8}, {p.x + 8, p.y + 8}}, false, withAlpha(kTriggerSet, 1.0f));
            outline(renderer_, {{p.x - 8, p.y + 8}, {p.x + 8, p.y - 8}}, false, withAlpha(kTriggerSet, 1.0f));
        }
    }
    for (const DebugRay& ray : engine.log().rays())
        outline(renderer_, {view.toScreen(ray.origin), view.toScreen(ray.origin + ray.direction)}, false,
                ray.color);

    // std::to_string writes six decimals, so the first four characters of 1.000000 give 1.00.
    std::string status = "debug  scene \"" + engine.sceneName() + "\" #" +
                         std::to_string(engine.sceneIndex()) + "  time scale " +
                         std::to_string(engine.timeScale()).substr(0, 4) + "  F5 reload" +
                         (recording.empty() ? std::string() : "  recording to " + recording);
    float h = 26.0f * uiScale_;
    OverlayRect::Box bar{{0.0f, view.screen.y - h}, view.screen};
    fillBox(renderer_, bar, {0.0f, 0.0f, 0.0f, 0.6f});
    // Moves only the text's left edge, after the bar has been filled to the full width.
    bar.min.x += 8.0f * uiScale_;
    drawText(status, 16.0f, bar, -1, {1.0f, 1.0f, 1.0f, 1.0f}, false);
}

void Painter::drawAdvert(Vec2 screen, float secondsLeft) {
    fillBox(renderer_, {{0.0f, 0.0f}, screen}, {0.0f, 0.0f, 0.0f, 0.85f});
    Vec2 centre = screen * 0.5f;
    Vec2 half{screen.x * 0.3f, screen.y * 0.18f};
    OverlayRect::Box panel{centre - half, centre + half};
    fillBox(renderer_, panel, {0.95f, 0.75f, 0.2f, 1.0f});
    // The title's and countdown's boxes overlap by 10 scaled pixels, but each text is centred in
    // its own box, which puts the title in the upper half and the countdown in the lower.
    OverlayRect::Box title{panel.min, {panel.max.x, centre.y + 10.0f * uiScale_}};
    drawText("Advert \xe2\x80\x94 click to close (no reward)", 36.0f, title, 0, {0.1f, 0.1f, 0.1f, 1.0f});
    OverlayRect::Box countdown{{panel.min.x, centre.y}, panel.max};
    // Rounds up so that the display reaches 0 only when the time is up: 4.2 seconds reads as 5. A
    // negative remainder is shown as 0.
    int seconds = static_cast<int>(std::ceil(std::max(0.0f, secondsLeft)));
    drawText("reward in " + std::to_string(seconds) + " s", 22.0f, countdown, 0, {0.2f, 0.2f, 0.2f, 1.0f});
}

void Painter::drawPause(Vec2 screen, const PauseMenu& menu) {
    fillBox(renderer_, {{0.0f, 0.0f}, screen}, {0.0f, 0.0f, 0.0f, 0.55f});
    // The item rows are read by index from l.itemTop, so the layout must have a row for each entry
    // of PauseMenu::kItems, in the same order.
    const PauseLayout l = pauseLayout(screen);
    fillBox(renderer_, {{l.x, l.y}, {l.x + l.w, l.y + l.h}}, {0.12f, 0.14f, 0.2f, 0.95f});
    drawText("Paused", 34.0f, {{l.x, l.y + 20.0f * uiScale_}, {l.x + l.w, l.y + 70.0f * uiScale_}}, 0,
             {1.0f, 1.0f, 1.0f, 1.0f});
    for (std::size_t i = 0; i < std::size(PauseMenu::kItems); ++i) {
        const PauseMenu::Item item = PauseMenu::kItems[i];
        const bool selected = menu.selected() == item;
        const OverlayRect::Box box{{l.itemX, l.itemTop[i]}, {l.itemX + l.itemW, l.itemTop[i] + l.itemH}};
        fillBox(renderer_, box, selected ? Color{0.95f, 0.75f, 0.2f, 1.0f} : Color{0.3f, 0.34f, 0.42f, 1.0f});
        drawText(PauseMenu::label(item), 24.0f, box, 0,
                 selected ? Color{0.1f, 0.1f, 0.1f, 1.0f} : Color{1.0f, 1.0f, 1.0f, 1.0f});
    }
}

void Painter::drawNotice(Vec2 screen, const std::vector<std::string>& lines, bool problem) {
    constexpr std::size_t kMaxLines = 10;
    float line = 24.0f * uiScale_;
    float pad = 10.0f * uiScale_;
    std::size_t shown = std::min(lines.size(), kMaxLines);
    // Adds a row for the summary when lines are left out. At scale 1, 14 lines make 20 + 24 * 11 =
    // 284 pixels, and 3 lines make 20 + 24 * 3 = 92.
    float height = pad * 2.0f + line * static_cast<float>(shown + (lines.size() > kMaxLines ? 1 : 0));
    fillBox(renderer_, {{0.0f, 0.0f}, {screen.x, height}},
            problem ? Color{0.35f, 0.05f, 0.05f, 0.9f} : Color{0.1f, 0.12f, 0.16f, 0.8f});
    // Runs one step past the shown lines: that step writes the summary, such as "... and 4 more"
    // for 14 lines, or leaves the loop when everything fitted.
    for (std::size_t i = 0; i <= shown && i < lines.size() + 1; ++i) {
        std::string text;
        if (i < shown) text = lines[i];
        else if (lines.size() > kMaxLines)
            text = "... and " + std::to_string(lines.size() - kMaxLines) + " more (see the terminal)";
        else break;
        float top = pad + line * static_cast<float>(i);
        // Wrapping is off because each row is one line high; a long message runs past the right
        // edge rather than over the row below.
        drawText(text, 16.0f, {{pad, top}, {screen.x - pad, top + line}}, -1, {1.0f, 0.92f, 0.92f, 1.0f},
                 false);
    }
}

}  // namespace trap::sdl
