// The windowed front end: one SDL window letterboxed to the campaign's reference resolution,
// the frame loop, device input (keyboard, mouse, every finger, one gamepad) fed to the engine, the
// window's own keys (fullscreen, pause, mute), and the screenshot mode used without a display.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/launch.h"
#include "app/recorder.h"
#include "app/sdl_audio.h"
#include "app/sdl_draw.h"
#include "app/touch_mode.h"
#include "app/window.h"
#include "app/window_config.h"
#include "game.h"
#include "platform/engine.h"
#include "platform/loader.h"

namespace trap {

namespace {

using sdl::Viewport;

constexpr float kMaxFrameTime = 1.0f / 20.0f;
constexpr float kPacedFrameTime = 1.0f / 60.0f;  // without vsync, frames are spaced this far
constexpr float kScreenshotFrameTime = 1.0f / 60.0f;
constexpr float kAdvertSeconds = 4.0f;
constexpr float kNoticeSeconds = 12.0f;     // problems stay long enough to be read
constexpr float kInfoNoticeSeconds = 3.0f;  // a notice such as F2's goes quickly

// SDL and its satellite libraries for the length of one run.
class SdlSession {
public:
    explicit SdlSession(bool dummyVideo) {
        if (dummyVideo) SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
        if (!startVideo()) {
            error_ = std::string("cannot start SDL video: ") + SDL_GetError();
            noVideo_ = true;
            return;
        }
        sdl_ = true;
        // Positional buttons (south, east, west, north) whatever the labels on the pad say.
        SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
        // A machine without controller support still plays with the keyboard.
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
            std::fprintf(stderr, "trapworks: no gamepad support: %s\n", SDL_GetError());
        // Without a display SDL still starts, on a driver that draws where nobody sees it.
        const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        if (!dummyVideo && (driver == "offscreen" || driver == "dummy" || driver == "evdev")) {
            error_ = "no display: SDL's video driver \"" + driver + "\" shows no window";
            noVideo_ = true;
            return;
        }
        if (TTF_Init() != 0) {
            error_ = std::string("cannot start SDL_ttf: ") + TTF_GetError();
            return;
        }
        ttf_ = true;
        IMG_Init(IMG_INIT_PNG);
        img_ = true;
    }
    ~SdlSession() {
        if (img_) IMG_Quit();
        if (ttf_) TTF_Quit();
        if (sdl_) SDL_Quit();
    }
    SdlSession(const SdlSession&) = delete;
    SdlSession& operator=(const SdlSession&) = delete;
    [[nodiscard]] const std::string& error() const { return error_; }
    // The error is that video did not start (no display, no usable driver).
    [[nodiscard]] bool noVideo() const { return noVideo_; }

private:
    // SDL's own probe tries Wayland first, and the Wayland library complains on the terminal
    // when there is no XDG_RUNTIME_DIR, where no Wayland display can be reached anyway; then the
    // other drivers are tried one by one instead, in SDL's order.
    static bool startVideo() {
        if (SDL_Init(SDL_INIT_EVENTS) != 0) return false;
        const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
        const char* runtime = SDL_getenv("XDG_RUNTIME_DIR");
        const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
        const bool waylandReachable =
            (runtime != nullptr && runtime[0] != '\0') || (wayland != nullptr && wayland[0] == '/');
        if ((chosen != nullptr && chosen[0] != '\0') || waylandReachable)
            return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
            const std::string name = SDL_GetVideoDriver(i) ? SDL_GetVideoDriver(i) : "";
            if (name.empty() || name == "wayland") continue;
            SDL_SetHint(SDL_HINT_VIDEODRIVER, name.c_str());
            const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
            SDL_SetHint(SDL_HINT_VIDEODRIVER, nullptr);
            if (started) return true;
        }
        return false;
    }

    std::string error_;
    bool noVideo_ = false;
    bool sdl_ = false;
    bool ttf_ = false;
    bool img_ = false;
};

struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct RendererDeleter {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using WindowPtr = std::unique_ptr<SDL_Window, WindowDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, RendererDeleter>;
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Where frames go: a resizable window, or (dummy video) a software renderer drawing into a
// surface of exactly the reference size.
struct Target {
    WindowPtr window;
    SurfacePtr surface;
    RendererPtr renderer;

    [[nodiscard]] std::pair<int, int> outputSize() const {
        int w = 1;
        int h = 1;
        SDL_GetRendererOutputSize(renderer.get(), &w, &h);
        return {w, h};
    }
    // Window coordinates (what mouse events carry) per output pixel, for high-DPI displays.
    [[nodiscard]] Vec2 outputPerWindow() const {
        if (!window) return {1.0f, 1.0f};
        int ww = 1;
        int wh = 1;
        SDL_GetWindowSize(window.get(), &ww, &wh);
        auto [ow, oh] = outputSize();
        return {static_cast<float>(ow) / static_cast<float>(std::max(1, ww)),
                static_cast<float>(oh) / static_cast<float>(std::max(1, wh))};
    }
};

std::optional<Target> openTarget(const WindowOptions& options, const WindowConfig& config,
                                 const std::string& title, int refW, int refH, std::string& error) {
    Target t;
    if (options.dummyVideo) {
        // A window of exactly the reference size on the dummy driver, drawn by the software
        // renderer, so the window's own keys (fullscreen) act as they would on a display; a plain
        // surface where even that cannot be made.
        t.window.reset(SDL_CreateWindow(title.c_str(), 0, 0, refW, refH, 0));
        if (t.window) t.renderer.reset(SDL_CreateRenderer(t.window.get(), -1, SDL_RENDERER_SOFTWARE));
        if (!t.renderer) {
            t.window.reset();
            t.surface.reset(SDL_CreateRGBSurfaceWithFormat(0, refW, refH, 32, SDL_PIXELFORMAT_ARGB8888));
            if (t.surface) t.renderer.reset(SDL_CreateSoftwareRenderer(t.surface.get()));
        }
    } else {
        // The size kept from the last run, else the largest of the campaign's aspect that fits
        // nine tenths of the desktop; a kept size is shrunk to the desktop it opens on.
        SDL_DisplayMode desktop{};
        const bool known = SDL_GetDesktopDisplayMode(0, &desktop) == 0;
        const WindowSize fitted = fitWindow({known ? desktop.w : 0, known ? desktop.h : 0}, {refW, refH});
        int w = config.width > 0 ? config.width : fitted.width;
        int h = config.height > 0 ? config.height : fitted.height;
        if (known && (w > desktop.w || h > desktop.h)) {
            w = fitted.width;
            h = fitted.height;
        }
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        t.window.reset(
            SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags));
        if (t.window) {
            t.renderer.reset(
                SDL_CreateRenderer(t.window.get(), -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
            if (!t.renderer) t.renderer.reset(SDL_CreateRenderer(t.window.get(), -1, SDL_RENDERER_SOFTWARE));
        }
    }
    if (!t.renderer) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return std::nullopt;
    }
    return t;
}

std::optional<Key> keyOf(SDL_Scancode code) {
    switch (code) {
        case SDL_SCANCODE_SPACE:
            return Key::Space;
        case SDL_SCANCODE_J:
            return Key::J;
        case SDL_SCANCODE_R:
            return Key::R;
        case SDL_SCANCODE_O:
            return Key::O;
        case SDL_SCANCODE_A:
            return Key::A;
        case SDL_SCANCODE_D:
            return Key::D;
        case SDL_SCANCODE_LEFT:
            return Key::Left;
        case SDL_SCANCODE_RIGHT:
            return Key::Right;
        case SDL_SCANCODE_UP:
            return Key::Up;
        case SDL_SCANCODE_DOWN:
            return Key::Down;
        case SDL_SCANCODE_ESCAPE:
            return Key::Escape;
        case SDL_SCANCODE_F1:
            return Key::F1;
        case SDL_SCANCODE_F5:
            return Key::F5;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return Key::Enter;
        default:
            return std::nullopt;
    }
}

std::vector<std::string> problemLines(const std::string& heading, const std::vector<LoadProblem>& problems) {
    std::vector<std::string> lines{heading};
    for (const LoadProblem& p : problems) lines.push_back(p.text());
    return lines;
}

void printLines(const std::vector<std::string>& lines) {
    for (const std::string& l : lines) std::fprintf(stderr, "trapworks: %s\n", l.c_str());
}

class Window {
public:
    // `replayScreen`: the screen a headless replay of a recording has.
    Window(const WindowOptions& options, Target& target, Engine& engine, const Launch& launch,
           WindowConfig config, Vec2 replayScreen)
        : options_(options),
          target_(target),
          engine_(engine),
          input_(engine.input(), !options.recordFile.empty(), replayScreen),
          painter_(target.renderer.get(), launch.campaignDir()),
          scenes_(launch.campaign().scenes),
          overrides_(options.fieldOverrides),
          config_(config) {
        sdl::setMuted(config_.muted);
        input_.setFieldOverrides(overrides_);
    }
    ~Window() { closePad(); }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    int run(int startIndex);
    // Writes the recording, when there is one; false when it could not be written.
    bool saveRecording();
    // Shows problem lines over the scene for a while (and prints them).
    void notice(std::vector<std::string> lines);
    // A short notice that is no problem (F2, mute): shown quietly for a few seconds.
    void inform(std::string line);
    // The window's settings as they are now, for the next run.
    [[nodiscard]] WindowConfig config() const { return config_; }

private:
    void handle(const SDL_Event& e);
    bool handleSystem(const SDL_Event& e);
    void handleGame(const SDL_Event& e);
    bool handleWindowKey(const SDL_KeyboardEvent& key);
    void handlePaused(const SDL_Event& e);
    void pause();
    void carryOut(PauseMenu::Item item);
    void toggleFullscreen();
    void toggleMute();
    void openPad(int deviceIndex);
    void closePad();
    void padButton(Uint8 button, bool down);
    void pressWindowKeys(int frame);
    void pointerAt(PointerId p, float windowX, float windowY);
    void pointerButton(PointerId p, bool down);
    void finger(const SDL_TouchFingerEvent& e, Uint32 type);
    void reload();
    void switchTouchMode();
    void watchLoadProblems();
    void tickAdvert(float realDt);
    bool saveScreenshot(const Viewport& viewport);
    // One pass of the frame loop: input, the game's frame (unless paused) and the picture.
    // False ends the loop; `code` is then the exit code.
    bool loopOnce(int& framesRun, int& code);
    // The frame time of the frame about to run: fixed, or the real time since the last one.
    float nextFrameTime(float& real);
    void render();
    void pace(Uint64 frameStart) const;

    const WindowOptions& options_;
    Target& target_;
    Engine& engine_;
    SessionRecorder input_;  // every piece of device input goes through it to the engine
    sdl::Painter painter_;
    std::vector<SceneEntry> scenes_;        // the campaign's, without field overrides
    std::vector<FieldOverride> overrides_;  // what every scene loads with now (F2 changes it)
    Viewport viewport_{};
    bool quit_ = false;
    bool debug_ = false;
    int wantedScene_ = 0;  // what F5 reloads while no scene could be loaded
    std::array<std::optional<SDL_FingerID>, kFingers> fingers_{};  // which SDL finger each slot holds
    std::array<bool, kPointers> swallowPointerUp_{};
    float advertShown_ = -1.0f;  // seconds the current advert has been up; < 0: none
    std::vector<std::string> notice_;
    bool noticeIsProblem_ = true;
    float noticeLeft_ = 0.0f;
    std::vector<std::string> seenProblems_;
    WindowConfig config_;
    PauseMenu pause_;
    SDL_GameController* pad_ = nullptr;
    SDL_JoystickID padId_ = -1;
    WindowSize windowedSize_{};  // the window's size before it went fullscreen
    // The frame loop's clock.
    bool fixed_ = false;  // a fixed frame time (--dt, or a run of --frames)
    float fixedDt_ = kScreenshotFrameTime;
    bool vsync_ = false;
    float ticksPerSecond_ = 1.0f;
    Uint64 last_ = 0;
};

void Window::notice(std::vector<std::string> lines) {
    printLines(lines);
    notice_ = std::move(lines);
    noticeIsProblem_ = true;
    noticeLeft_ = kNoticeSeconds;
}

void Window::inform(std::string line) {
    notice_ = {std::move(line)};
    noticeIsProblem_ = false;
    noticeLeft_ = kInfoNoticeSeconds;
}

void Window::reload() {
    int index = engine_.hasScene() ? engine_.sceneIndex() : wantedScene_;
    std::vector<LoadProblem> problems = engine_.loadSceneNow(index);
    if (problems.empty()) {
        notice_.clear();
        std::fprintf(stderr, "trapworks: reloaded scene %d\n", index);
    } else {
        notice(
            problemLines("reloading scene " + std::to_string(index) + " failed; the scene stays:", problems));
    }
    seenProblems_.clear();
    for (const LoadProblem& p : engine_.lastLoadProblems()) seenProblems_.push_back(p.text());
}

// F2: the same scene again, with the player switched between touch and keyboard input. Like F5 it
// starts the scene over.
void Window::switchTouchMode() {
    const bool touch = !inTouchMode(overrides_);
    input_.note("F2 touch mode switch");
    overrides_ = withTouchMode(std::move(overrides_), touch);
    engine_.setSceneList(withFieldOverrides(scenes_, overrides_));
    reload();
    if (notice_.empty())
        inform(touch ? "Touch mode: on-screen joystick and buttons (F2: keyboard)"
                     : "Keyboard mode, as the level files set it (F2: touch)");
}

// A load that the game requested during a frame and that failed leaves its problems here.
void Window::watchLoadProblems() {
    std::vector<std::string> now;
    for (const LoadProblem& p : engine_.lastLoadProblems()) now.push_back(p.text());
    if (now == seenProblems_) return;
    seenProblems_ = now;
    if (!now.empty())
        notice(problemLines("a scene load failed; the scene stays:", engine_.lastLoadProblems()));
}

void Window::pointerAt(PointerId p, float windowX, float windowY) {
    Vec2 scale = target_.outputPerWindow();
    input_.setPointer(p, {windowX * scale.x - static_cast<float>(viewport_.x),
                          windowY * scale.y - static_cast<float>(viewport_.y)});
}

void Window::pointerButton(PointerId p, bool down) {
    // While the stand-in advert covers the screen, a click closes it and the game does not see
    // that press. It pays only once it has run its full length (tickAdvert), so a click that
    // closes it early earns nothing.
    bool& swallow = swallowPointerUp_[static_cast<std::size_t>(p)];
    if (down && advertShown_ >= 0.0f) {
        engine_.adverts().dismiss();
        input_.advertDismissed();
        advertShown_ = -1.0f;
        swallow = true;
        return;
    }
    if (!down && swallow) {
        swallow = false;
        return;
    }
    input_.setPointerButton(p, down);
}

// Each finger takes a free slot at its down and keeps it until its up; an eleventh finger is
// ignored.
void Window::finger(const SDL_TouchFingerEvent& e, Uint32 type) {
    int slot = -1;
    for (int i = 0; i < kFingers; ++i)
        if (fingers_[static_cast<std::size_t>(i)] == e.fingerId) slot = i;
    if (slot < 0 && type == SDL_FINGERDOWN)
        for (int i = 0; i < kFingers && slot < 0; ++i)
            if (!fingers_[static_cast<std::size_t>(i)]) {
                slot = i;
                fingers_[static_cast<std::size_t>(i)] = e.fingerId;
            }
    if (slot < 0) return;
    int w = static_cast<int>(viewport_.w);
    int h = static_cast<int>(viewport_.h);
    if (target_.window) SDL_GetWindowSize(target_.window.get(), &w, &h);
    const PointerId p = fingerPointer(slot);
    pointerAt(p, e.x * static_cast<float>(w), e.y * static_cast<float>(h));
    if (type == SDL_FINGERDOWN) pointerButton(p, true);
    if (type == SDL_FINGERUP) {
        pointerButton(p, false);
        fingers_[static_cast<std::size_t>(slot)].reset();
    }
}

// The window's and the devices' own events; true when `e` was one of them.
bool Window::handleSystem(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            return true;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
            // Keys, fingers and buttons released while another window had the focus would
            // otherwise stay held; and a game left alone waits for its player.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                input_.releaseAll();
                pause();
            }
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && target_.window &&
                (SDL_GetWindowFlags(target_.window.get()) &
                 (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED)) == 0) {
                config_.width = e.window.data1;
                config_.height = e.window.data2;
            }
            return true;
        case SDL_CONTROLLERDEVICEADDED:
            if (pad_ == nullptr) openPad(e.cdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (pad_ != nullptr && e.cdevice.which == padId_) {
                closePad();
                for (int i = 0; i < SDL_NumJoysticks() && pad_ == nullptr; ++i)
                    if (SDL_IsGameController(i)) openPad(i);
            }
            return true;
        default:
            return false;
    }
}

void Window::handle(const SDL_Event& e) {
    if (handleSystem(e)) return;
    if (e.type == SDL_KEYDOWN && !e.key.repeat && handleWindowKey(e.key)) return;
    if (pause_.open()) {
        handlePaused(e);
        return;
    }
    handleGame(e);
}

// What the game plays with: keys, the mouse, fingers and the pad, fed through the recorder.
void Window::handleGame(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) break;
            std::optional<Key> key = keyOf(e.key.keysym.scancode);
            if (!key) break;
            bool down = e.type == SDL_KEYDOWN;
            input_.setKey(*key, down);
            if (down && *key == Key::F1) debug_ = !debug_;
            if (down && *key == Key::F5) {
                input_.note("F5 reload");
                reload();
            }
            break;
        }
        // Touch screens also send synthesised mouse events; those are dropped so a tap counts once.
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                pointerAt(kMousePointer, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            pointerAt(kMousePointer, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            pointerButton(kMousePointer, e.type == SDL_MOUSEBUTTONDOWN);
            break;
        // Every finger is a pointer of its own (the engine picks the primary one).
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            finger(e.tfinger, e.type);
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (pad_ != nullptr && e.caxis.which == padId_ &&
                (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)) {
                const float x = SDL_GameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_LEFTX) / 32767.0f;
                const float y = SDL_GameControllerGetAxis(pad_, SDL_CONTROLLER_AXIS_LEFTY) / 32767.0f;
                input_.setPadStick({std::clamp(x, -1.0f, 1.0f), std::clamp(y, -1.0f, 1.0f)});
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (pad_ != nullptr && e.cbutton.which == padId_)
                padButton(e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        default:
            break;
    }
}

namespace {

std::optional<PadButton> padButtonOf(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return PadButton::South;
        case SDL_CONTROLLER_BUTTON_B:
            return PadButton::East;
        case SDL_CONTROLLER_BUTTON_X:
            return PadButton::West;
        case SDL_CONTROLLER_BUTTON_Y:
            return PadButton::North;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return PadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return PadButton::DpadRight;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return PadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return PadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_START:
            return PadButton::Start;
        default:
            return std::nullopt;
    }
}

}  // namespace

// The window's own keys, which never reach the game: F11 and Alt+Enter (fullscreen), Escape
// (pause), M (mute), F2 (touch mode). True when the key was one of them.
bool Window::handleWindowKey(const SDL_KeyboardEvent& key) {
    const SDL_Scancode code = key.keysym.scancode;
    const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    if (code == SDL_SCANCODE_F11 || (alt && (code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER))) {
        toggleFullscreen();
        return true;
    }
    if (code == SDL_SCANCODE_M) {
        toggleMute();
        return true;
    }
    if (code == SDL_SCANCODE_ESCAPE) {
        if (pause_.open()) pause_.hide();
        else pause();
        return true;
    }
    if (code == SDL_SCANCODE_F2 && !pause_.open()) {
        switchTouchMode();
        return true;
    }
    return false;
}

// While paused the game sees no input at all; the menu takes the arrows, Enter, the pad and the
// pointer.
void Window::handlePaused(const SDL_Event& e) {
    auto screenPoint = [this](float windowX, float windowY) {
        const Vec2 scale = target_.outputPerWindow();
        return Vec2{windowX * scale.x - static_cast<float>(viewport_.x),
                    windowY * scale.y - static_cast<float>(viewport_.y)};
    };
    auto pointAt = [this](Vec2 at, bool press) {
        const int item = pauseItemAt(pauseLayout(engine_.screenSize()), at);
        if (item < 0) return;
        pause_.select(PauseMenu::kItems[item]);
        if (press) carryOut(pause_.choose());
    };
    switch (e.type) {
        case SDL_KEYDOWN:
            if (e.key.keysym.scancode == SDL_SCANCODE_UP) pause_.move(-1);
            if (e.key.keysym.scancode == SDL_SCANCODE_DOWN) pause_.move(1);
            if (e.key.keysym.scancode == SDL_SCANCODE_RETURN ||
                e.key.keysym.scancode == SDL_SCANCODE_KP_ENTER)
                carryOut(pause_.choose());
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            if (pad_ == nullptr || e.cbutton.which != padId_) break;
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_DPAD_UP) pause_.move(-1);
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_DPAD_DOWN) pause_.move(1);
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_A) carryOut(pause_.choose());
            if (e.cbutton.button == SDL_CONTROLLER_BUTTON_B ||
                e.cbutton.button == SDL_CONTROLLER_BUTTON_START)
                pause_.hide();
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                pointAt(screenPoint(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)), false);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                pointAt(screenPoint(static_cast<float>(e.button.x), static_cast<float>(e.button.y)), true);
            break;
        case SDL_FINGERUP: {
            int w = viewport_.w;
            int h = viewport_.h;
            if (target_.window) SDL_GetWindowSize(target_.window.get(), &w, &h);
            pointAt(screenPoint(e.tfinger.x * static_cast<float>(w), e.tfinger.y * static_cast<float>(h)),
                    true);
            break;
        }
        default:
            break;
    }
}

// Opens the pause menu. Whatever is held lets go, so nothing is still pressed on resuming.
void Window::pause() {
    if (pause_.open()) return;
    input_.releaseAll();
    fingers_ = {};
    pause_.show();
}

void Window::carryOut(PauseMenu::Item item) {
    switch (item) {
        case PauseMenu::Item::Resume:
            break;
        case PauseMenu::Item::StartMenu: {
            input_.note("the pause menu's start menu");
            const int menu = engine_.sceneIndexOf("MeanMune");
            std::vector<LoadProblem> problems = engine_.loadSceneNow(menu >= 0 ? menu : 0);
            if (!problems.empty())
                notice(problemLines("loading the start menu failed; the scene stays:", problems));
            seenProblems_.clear();
            for (const LoadProblem& p : engine_.lastLoadProblems()) seenProblems_.push_back(p.text());
            break;
        }
        case PauseMenu::Item::Quit:
            quit_ = true;
            break;
    }
}

void Window::toggleFullscreen() {
    SDL_Window* window = target_.window.get();
    if (window == nullptr) return;
    const bool wasFullscreen =
        (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
    int w = 0;
    int h = 0;
    if (!wasFullscreen) SDL_GetWindowSize(window, &w, &h);
    if (SDL_SetWindowFullscreen(window, wasFullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        std::fprintf(stderr, "trapworks: cannot switch fullscreen: %s\n", SDL_GetError());
        return;
    }
    config_.fullscreen = !wasFullscreen;
    if (!wasFullscreen) {
        windowedSize_ = {w, h};
    } else if (windowedSize_.width > 0) {
        // Not every video driver gives the window its size back on leaving fullscreen.
        SDL_SetWindowSize(window, windowedSize_.width, windowedSize_.height);
    }
}

void Window::toggleMute() {
    config_.muted = !config_.muted;
    sdl::setMuted(config_.muted);
    inform(config_.muted ? "Sound off (M: on)" : "Sound on (M: off)");
}

void Window::openPad(int deviceIndex) {
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (pad == nullptr) return;
    pad_ = pad;
    padId_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    const char* name = SDL_GameControllerName(pad);
    inform(std::string("Gamepad connected: ") + (name != nullptr ? name : "unnamed"));
}

void Window::closePad() {
    if (pad_ == nullptr) return;
    SDL_GameControllerClose(pad_);
    pad_ = nullptr;
    padId_ = -1;
    input_.clearPad();
}

void Window::padButton(Uint8 button, bool down) {
    std::optional<PadButton> b = padButtonOf(button);
    if (!b) return;
    // Start opens the pause menu; as Escape it would mean nothing to the game.
    if (*b == PadButton::Start) {
        if (down) pause();
        return;
    }
    input_.setPadButton(*b, down);
}

// --press: the key goes down and up through SDL's event queue, the way the keyboard's would.
void Window::pressWindowKeys(int frame) {
    for (const WindowPress& press : options_.presses) {
        if (press.frame != frame) continue;
        const bool alt = press.key == "Alt+Enter";
        const SDL_Scancode code =
            alt ? SDL_SCANCODE_RETURN
                : SDL_GetScancodeFromName(press.key == "Enter" ? "Return" : press.key.c_str());
        for (Uint32 type : {Uint32{SDL_KEYDOWN}, Uint32{SDL_KEYUP}}) {
            SDL_Event e{};
            e.type = type;
            e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.key.keysym.scancode = code;
            e.key.keysym.sym = SDL_GetKeyFromScancode(code);
            e.key.keysym.mod = alt ? KMOD_LALT : KMOD_NONE;
            if (target_.window) e.key.windowID = SDL_GetWindowID(target_.window.get());
            SDL_PushEvent(&e);
        }
    }
}

void Window::tickAdvert(float realDt) {
    if (!engine_.adverts().showing()) {
        advertShown_ = -1.0f;
        return;
    }
    advertShown_ = advertShown_ < 0.0f ? 0.0f : advertShown_ + realDt;
    if (advertShown_ >= kAdvertSeconds) {
        engine_.adverts().reward();
        input_.advertRewarded();
        advertShown_ = -1.0f;
    }
}

bool Window::saveScreenshot(const Viewport& viewport) {
    SurfacePtr shot(SDL_CreateRGBSurfaceWithFormat(0, viewport.w, viewport.h, 32, SDL_PIXELFORMAT_ARGB8888));
    // The read covers the current viewport, which is the letterboxed area.
    if (!shot || SDL_RenderReadPixels(target_.renderer.get(), nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels,
                                      shot->pitch) != 0) {
        std::fprintf(stderr, "trapworks: cannot read the frame for the screenshot: %s\n", SDL_GetError());
        return false;
    }
    if (IMG_SavePNG(shot.get(), options_.screenshot.c_str()) != 0) {
        std::fprintf(stderr, "trapworks: cannot write screenshot %s: %s\n", options_.screenshot.c_str(),
                     IMG_GetError());
        return false;
    }
    return true;
}

int Window::run(int startIndex) {
    wantedScene_ = startIndex;
    fixed_ = options_.dt > 0.0f || options_.frames > 0;
    fixedDt_ = options_.dt > 0.0f ? options_.dt : kScreenshotFrameTime;
    SDL_RendererInfo info{};
    vsync_ = SDL_GetRendererInfo(target_.renderer.get(), &info) == 0 &&
             (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    ticksPerSecond_ = static_cast<float>(SDL_GetPerformanceFrequency());
    last_ = SDL_GetPerformanceCounter();
    if (input_.recording()) {
        const std::string line = "Recording to " + options_.recordFile + " (written when the window closes)";
        // A problem shown at the start stays; the recording is one more line of it.
        if (notice_.empty()) inform(line);
        else notice_.push_back(line);
    }
    int framesRun = 0;
    int code = 0;
    while (!quit_ && loopOnce(framesRun, code)) {
    }
    return code;
}

bool Window::loopOnce(int& framesRun, int& code) {
    auto [outW, outH] = target_.outputSize();
    viewport_ = sdl::letterbox(outW, outH, engine_.settings().referenceResolution);
    engine_.setScreenSize({static_cast<float>(viewport_.w), static_cast<float>(viewport_.h)});
    input_.setScreen(engine_.screenSize());

    pressWindowKeys(framesRun);
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    if (quit_) return false;

    const Uint64 frameStart = SDL_GetPerformanceCounter();
    float real = 0.0f;
    const float dt = nextFrameTime(real);
    // Paused, the frame loop stands still: no frame runs, so neither game time nor the
    // frame count moves, and the time scale is the game's own.
    if (!pause_.open()) {
        engine_.frame(dt);
        input_.frameRan(dt);
        watchLoadProblems();
        tickAdvert(fixed_ ? dt : real);
    }
    ++framesRun;  // frames rendered: a paused one renders without running the game
    if (quit_) return false;
    noticeLeft_ -= fixed_ ? dt : real;
    if (noticeLeft_ <= 0.0f) notice_.clear();

    render();
    const bool lastFrame = options_.frames > 0 && framesRun >= options_.frames;
    if (lastFrame && !options_.screenshot.empty() && !saveScreenshot(viewport_)) {
        code = 1;
        return false;
    }
    SDL_RenderPresent(target_.renderer.get());
    if (lastFrame || engine_.quitRequested()) return false;
    pace(frameStart);
    return true;
}

float Window::nextFrameTime(float& real) {
    const Uint64 now = SDL_GetPerformanceCounter();
    real = static_cast<float>(now - last_) / ticksPerSecond_;
    last_ = now;
    return fixed_ ? fixedDt_ : std::clamp(real, 0.0f, kMaxFrameTime);
}

void Window::render() {
    SDL_Renderer* renderer = target_.renderer.get();
    SDL_RenderSetViewport(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_Rect area{viewport_.x, viewport_.y, viewport_.w, viewport_.h};
    SDL_RenderSetViewport(renderer, &area);
    SDL_Rect clip{0, 0, viewport_.w, viewport_.h};
    SDL_RenderSetClipRect(renderer, &clip);
    sdl::Extras extras;
    extras.debug = debug_;
    extras.notice = notice_;
    extras.noticeIsProblem = noticeIsProblem_;
    extras.pause = &pause_;
    extras.advert = advertShown_ >= 0.0f;
    extras.advertSecondsLeft = kAdvertSeconds - std::max(0.0f, advertShown_);
    extras.recording = input_.recording() ? options_.recordFile : std::string();
    painter_.draw(engine_, viewport_, extras);
}

// Without vsync an idle scene would spin a core; rendered-frame runs go flat out.
void Window::pace(Uint64 frameStart) const {
    if (vsync_ || fixed_) return;
    const float spent = static_cast<float>(SDL_GetPerformanceCounter() - frameStart) / ticksPerSecond_;
    if (spent < kPacedFrameTime) SDL_Delay(static_cast<Uint32>((kPacedFrameTime - spent) * 1000.0f));
}

bool Window::saveRecording() {
    if (!input_.recording()) return true;
    if (std::string problem = input_.save(options_.recordFile); !problem.empty()) {
        std::fprintf(stderr, "trapworks: the recording: %s\n", problem.c_str());
        return false;
    }
    std::fprintf(stderr, "trapworks: recorded %lld frames to %s\n", input_.framesRun(),
                 options_.recordFile.c_str());
    return true;
}

}  // namespace

namespace {

LaunchRequest launchRequest(const WindowOptions& options) {
    return {
        .campaignDir = options.campaignDir, .scene = options.scene, .fieldOverrides = options.fieldOverrides};
}

// The campaign's reference resolution in whole pixels; false (and said why) when it is unusable.
bool referenceSize(const Launch& launch, const WindowOptions& options, int& w, int& h) {
    const Vec2 reference = launch.campaign().settings.referenceResolution;
    w = static_cast<int>(reference.x);
    h = static_cast<int>(reference.y);
    if (w > 0 && h > 0) return true;
    std::fprintf(stderr, "trapworks: %s/campaign.json: the reference resolution %dx%d is not usable\n",
                 options.campaignDir.c_str(), w, h);
    return false;
}

// The recording file is written once before play, so a session is never played for nothing.
bool recordingWritable(const WindowOptions& options) {
    if (options.recordFile.empty()) return true;
    const std::optional<std::string> problem = writeFileAtomically(
        options.recordFile, "{\"comment\": \"a session being recorded\", \"events\": []}\n");
    if (problem) std::fprintf(stderr, "trapworks: --record: %s\n", problem->c_str());
    return !problem;
}

// A screenshot run renders frames for a script or a test: like a headless run it keeps the
// player's saved game out of it unless a store is named.
std::unique_ptr<Store> windowStore(const WindowOptions& options, std::string& problem) {
    const bool scratch = !options.screenshot.empty() && options.storePath.empty();
    return openStore(scratch                     ? std::string()
                     : options.storePath.empty() ? FileStore::defaultPath()
                                                 : options.storePath,
                     problem);
}

// The window's own settings live beside the store; screenshot runs neither read nor write them.
std::string configPathOf(const WindowOptions& options) {
    return windowConfigPath(options.storePath.empty() ? FileStore::defaultPath() : options.storePath);
}

// From an open window to the end of play: the engine, the start scene, the frame loop.
int play(const WindowOptions& options, const Launch& launch, Target& target, const WindowConfig& config,
         const std::vector<LoadProblem>& configProblems) {
    std::string storeProblem;
    std::unique_ptr<Store> store = windowStore(options, storeProblem);
    // Screenshot runs are for machines without a sound card: no audio device is opened.
    std::unique_ptr<Engine> engine =
        launch.makeEngine(std::move(store), sdl::openSoundBackend(launch.campaignDir(), options.dummyVideo));
    const Vec2 headlessScreen = engine->screenSize();  // what a headless replay plays at
    engine->setScreenSize(launch.campaign().settings.referenceResolution);
    Window window(options, target, *engine, launch, config, headlessScreen);
    if (!storeProblem.empty()) window.notice({"settings store: " + storeProblem});
    if (!configProblems.empty()) window.notice(problemLines("window settings:", configProblems));
    if (std::vector<std::string> lines = launch.loadStartScene(*engine); !lines.empty()) {
        // A run that only renders frames cannot show anything useful without its scene.
        if (options.frames > 0) {
            printLines(lines);
            return 1;
        }
        window.notice(std::move(lines));
    }
    const int code = window.run(launch.startScene());
    const bool recorded = window.saveRecording();
    if (!options.dummyVideo)
        if (std::string problem = saveWindowConfig(configPathOf(options), window.config()); !problem.empty())
            std::fprintf(stderr, "trapworks: window settings: %s\n", problem.c_str());
    return code != 0 ? code : recorded ? 0 : 1;
}

}  // namespace

int runWindow(const WindowOptions& options) {
    // Before anything opens: a typo in --set or --scene is a usage error, not a window of problems.
    LaunchCheck check = prepareLaunch(launchRequest(options));
    if (!check.launch) {
        printLines(check.messages);
        return check.exitCode;
    }
    int refW = 0;
    int refH = 0;
    if (!referenceSize(*check.launch, options, refW, refH)) return 1;
    if (!recordingWritable(options)) return 2;
    SdlSession session(options.dummyVideo);
    if (!session.error().empty()) {
        std::fprintf(stderr, "trapworks: %s\n", session.error().c_str());
        // The dummy driver needs no display; when even it fails, something else is wrong.
        return session.noVideo() && !options.dummyVideo ? kNoDisplay : 1;
    }
    std::vector<LoadProblem> configProblems;
    const WindowConfig config =
        options.dummyVideo ? WindowConfig{} : loadWindowConfig(configPathOf(options), configProblems);
    const std::string& title = check.launch->campaign().title;
    std::string error;
    std::optional<Target> target =
        openTarget(options, config, title.empty() ? "Trapworks" : title, refW, refH, error);
    if (!target) {
        std::fprintf(stderr, "trapworks: %s\n", error.c_str());
        return options.dummyVideo ? 1 : kNoDisplay;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    return play(options, *check.launch, *target, config, configProblems);
}

}  // namespace trap
