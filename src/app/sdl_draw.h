// Drawing a scene with an SDL_Renderer: world renderers through the main camera, line drawers,
// the overlay (panels, texts, buttons, the joystick), the debug view and the front end's own
// notices (load problems, the stand-in advert).
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/effects.h"
#include "app/window_config.h"
#include "platform/math.h"
#include "platform/overlay.h"
#include "platform/sprite.h"

namespace trap {
class Engine;
class Joystick;
class Renderer;
class SceneObject;
}  // namespace trap

namespace trap::sdl {

struct TextureDeleter {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;
struct FontDeleter {
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};
using FontPtr = std::unique_ptr<TTF_Font, FontDeleter>;

// The letterboxed area of the render output: the largest rectangle of the reference aspect
// ratio that fits, centred. Its size is the engine's screen size.
struct Viewport {
    int x = 0;
    int y = 0;
    int w = 1;
    int h = 1;
};
[[nodiscard]] Viewport letterbox(int outputWidth, int outputHeight, Vec2 reference);

// What the front end adds on top of the scene this frame.
struct Extras {
    bool debug = false;
    std::vector<std::string> notice;  // lines shown over the scene when not empty
    bool noticeIsProblem = true;      // problems on red; otherwise a quiet notice
    bool advert = false;
    float advertSecondsLeft = 0.0f;
    const PauseMenu* pause = nullptr;  // the pause overlay, when it is open
    std::string recording;             // the file a recording goes to; "" when not recording
};

// Rendered text textures, keyed by text, pixel size, wrap width and alignment; entries not
// drawn for a few seconds are dropped (typed-out dialogue makes a new string every letter).
class TextCache {
public:
    TextCache(SDL_Renderer* renderer, std::string fontPath);
    struct Entry {
        TexturePtr texture;
        int w = 0;
        int h = 0;
        unsigned long long lastUsed = 0;
    };
    // White text (tint with colour mod), or nullptr when it cannot be drawn.
    const Entry* get(const std::string& text, int pixelSize, int wrapWidth, int align);
    void endFrame();

private:
    TTF_Font* font(int pixelSize);
    SDL_Renderer* renderer_;
    std::string fontPath_;
    std::map<int, FontPtr> fonts_;
    std::map<std::string, Entry> entries_;
    unsigned long long frame_ = 0;
    bool fontWarned_ = false;
};

class Painter {
public:
    Painter(SDL_Renderer* renderer, std::string campaignDir);
    // Draws one frame into the viewport (the caller clears and presents).
    void draw(Engine& engine, const Viewport& viewport, const Extras& extras);

private:
    struct View;
    void drawWorld(Engine& engine, const View& view);
    void drawLines(Engine& engine, const View& view);
    // Talk boxes that would cover the player or the speaker are drawn at the top or the bottom
    // instead (sdl_layout.cpp); talkShiftOf is how far an overlay element is moved down for it.
    void placeTalkBoxes(Engine& engine, Vec2 screen);
    [[nodiscard]] float talkShiftOf(const SceneObject& object) const;
    // The achievement banners on screen (an Achievements behaviour's "Achievement" link), which
    // get a star.
    void findBanners(Engine& engine);
    [[nodiscard]] OverlayRect::Box screenBoxOf(const Engine& engine, const Renderer& r) const;
    // The screen boxes of what moves or kills this frame, which the HUD must not hide.
    void collectPlay(Engine& engine);
    struct OverlayItem {
        SceneObject* object;
        const OverlayRect* rect;  // nullptr for a bare text
        int order;
    };
    std::vector<OverlayItem> overlayItems(Engine& engine);
    [[nodiscard]] Color overlayTint(const OverlayItem& item, const OverlayRect::Box& box) const;
    void drawOverlayPanel(const OverlayItem& item, const OverlayRect::Box& box, Color tint);
    void drawJoystick(const Joystick& stick, const OverlayRect::Box& box, float alpha);
    void drawFocusRing(const OverlayRect::Box& box);
    void drawOverlay(Engine& engine, Vec2 screen);
    void drawDebug(Engine& engine, const View& view, const std::string& recording);
    void drawAdvert(Vec2 screen, float secondsLeft);
    void drawNotice(Vec2 screen, const std::vector<std::string>& lines, bool problem);
    void drawPause(Vec2 screen, const PauseMenu& menu);
    void drawText(const std::string& text, float fontSize, OverlayRect::Box box, int align, Color color,
                  bool wrap = true);
    SDL_Texture* image(const std::string& file);
    // The texture of one frame of a sprite a renderer names, or nullptr (drawn as its shape).
    SDL_Texture* spriteTexture(const std::string& name, const Renderer& renderer, float clock);
    void loadSprites();

    SDL_Renderer* renderer_;
    std::string campaignDir_;
    TextCache text_;
    std::map<std::string, TexturePtr> images_;  // null entries: files that failed (reported once)
    // The campaign's sprites, made into one texture per frame at start-up.
    struct SpriteTextures {
        std::shared_ptr<const Sprite> sprite;
        std::vector<TexturePtr> frames;
    };
    std::map<std::string, SpriteTextures> sprites_;
    std::vector<std::string> spritesWarned_;
    float uiScale_ = 1.0f;  // viewport pixels per reference pixel
    struct TalkShift {
        const SceneObject* box = nullptr;
        float shift = 0.0f;  // viewport pixels down (negative: up)
    };
    std::vector<TalkShift> talkShifts_;
    std::vector<const SceneObject*> banners_;
    int talkScene_ = -1;
    // Reference pixels kept free above a talk box moved to the top (the HUD's buttons) and below
    // one moved to the bottom.
    static constexpr float kTalkTopMargin = 90.0f;
    static constexpr float kTalkBottomMargin = 20.0f;
    std::vector<OverlayRect::Box> playBoxes_;  // collectPlay's boxes, reused each frame
    Effects effects_;                          // bursts and shake, drawing only
    float lastTime_ = 0.0f;                    // the engine's clock at the last frame drawn
};

}  // namespace trap::sdl
