// The engine: owns the current scene, time, input, the settings store, the registry, sound,
// adverts and the debug log, and runs the frame pipeline. One per program (or per test).
//
// Frame pipeline, one call of frame(dt):
//   1. input latched, then the presentation's frame start (overlay layout, playOnAwake sounds,
//      joysticks fed from the pointer);
//   2. pending creation hooks (those pending when the frame began); then the frame time is taken:
//      deltaTime = dt x time scale;
//   3. fixed physics steps from an accumulator of scaled time, at most maxStepsPerFrame (each:
//      physics-step hooks, step, contact dispatch);
//   4. pointer press/release, for each pointer (the mouse, each finger) on its own: the topmost
//      overlay element under it, else the world collider under it; its up releases what its down
//      pressed; then the keyboard / pad focus over the overlay's buttons (platform/focus.h);
//   5. frame hooks;  6. routines;  7. animators;  8. after-frame hooks;
//   then the sound backend's update and the store flush (if a value changed);
//   9. a requested scene load replaces the scene (last request wins).
// Frame time is dt x time scale; at time scale 0 frames still run with frame time 0 and physics,
// routines and animators stand still. The time scale survives scene loads. docs/engine.md has
// the details.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/adverts.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/reflect.h"
#include "platform/scene.h"
#include "platform/sound.h"
#include "platform/store.h"

namespace trap {

class OverlayButton;

// What a scene load produces: the scene, or the problems that stopped it (nothing half-loaded).
struct LoadProblem {
    std::string file;
    std::string pointer;  // JSON pointer of the offending value ("" for the whole file)
    std::string message;
    [[nodiscard]] std::string text() const;  // "file:pointer: message"
};
struct SceneBuild {
    std::unique_ptr<Scene> scene;
    std::vector<LoadProblem> problems;
    // Likely authoring mistakes that do not stop the scene from loading (an exit past the scene
    // list, a needed link left empty, a looked-up tag missing); `check` prints them.
    std::vector<LoadProblem> warnings;
};

// The ordered scene list. Each entry builds its scene on demand (from a level file, or from
// code in tests).
struct SceneEntry {
    std::string name;
    std::function<SceneBuild(Engine&, int buildIndex)> build;
};

// Project-wide settings (campaign.json). Each scene's physics world starts from `physics`.
struct EngineSettings {
    PhysicsSettings physics{};
    Vec2 referenceResolution{1280.0f, 720.0f};  // overlay pixel space
};

class Engine {
public:
    explicit Engine(EngineSettings settings = {}, std::unique_ptr<Store> store = nullptr,
                    std::unique_ptr<SoundBackend> sound = nullptr);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    [[nodiscard]] const EngineSettings& settings() const { return settings_; }
    [[nodiscard]] Registry& registry() { return registry_; }
    [[nodiscard]] const Registry& registry() const { return registry_; }
    [[nodiscard]] Store& store() { return *store_; }
    [[nodiscard]] Input& input() { return input_; }
    [[nodiscard]] const Input& input() const { return input_; }
    [[nodiscard]] DebugLog& log() { return log_; }
    [[nodiscard]] SoundBackend& sound() { return *sound_; }
    [[nodiscard]] Adverts& adverts() { return adverts_; }

    // ---- time ----
    [[nodiscard]] float deltaTime() const { return deltaTime_; }  // scaled frame time, seconds
    [[nodiscard]] float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    [[nodiscard]] float timeScale() const { return timeScale_; }
    // Default 1; negative values count as 0. It survives scene loads.
    void setTimeScale(float s) { timeScale_ = s < 0.0f ? 0.0f : s; }
    [[nodiscard]] float time() const { return time_; }  // game seconds since the scene loaded
    [[nodiscard]] unsigned long long frameCount() const { return frameCount_; }  // frames run in total
    [[nodiscard]] float fixedDeltaTime() const { return settings_.physics.fixedStep; }

    // ---- scenes ----
    void setSceneList(std::vector<SceneEntry> list) { sceneList_ = std::move(list); }
    [[nodiscard]] const std::vector<SceneEntry>& sceneList() const { return sceneList_; }
    [[nodiscard]] int sceneIndexOf(std::string_view name) const;  // -1 when unknown
    // Loads a scene now (start-up and tests). Returns the problems; on failure the current scene
    // stays. Called during a frame it is only a request, like loadScene (replacing the scene under
    // a running hook would destroy the caller), and returns no problems.
    std::vector<LoadProblem> loadSceneNow(int buildIndex);
    // Takes ownership of a scene built in code for this engine and makes it current now (during a
    // frame: after it); its creation hooks run at the start of the next frame.
    void setScene(std::unique_ptr<Scene> scene);
    // Requests, carried out at the end of the current frame (or of the next one, when made between
    // frames); the last request wins. An index or name not in the list is logged and ignored.
    void loadScene(int buildIndex);
    void loadScene(std::string_view name);
    [[nodiscard]] bool hasScene() const { return scene_ != nullptr; }
    [[nodiscard]] Scene& scene() const { return *scene_; }  // only while hasScene()
    [[nodiscard]] int sceneIndex() const;
    [[nodiscard]] const std::string& sceneName() const;
    // The problems of the last failed load (the scene stayed), for the front ends.
    [[nodiscard]] const std::vector<LoadProblem>& lastLoadProblems() const { return lastLoadProblems_; }
    [[nodiscard]] int scenesLoaded() const { return scenesLoaded_; }

    void quit() { quitRequested_ = true; }
    [[nodiscard]] bool quitRequested() const { return quitRequested_; }

    // Screen size in pixels (the window, or the reference resolution headless).
    [[nodiscard]] Vec2 screenSize() const { return screenSize_; }
    void setScreenSize(Vec2 s) { screenSize_ = s; }
    // The main camera's screen-to-world conversion. Without a camera one world unit is one pixel,
    // the origin at the screen centre, y up.
    [[nodiscard]] Vec2 screenToWorld(Vec2 pixel) const;
    [[nodiscard]] Vec2 worldToScreen(Vec2 world) const;  // the inverse, for tests and drawing
    [[nodiscard]] class Camera* mainCamera() const;

    // Runs one frame of dt real seconds (negative or NaN counts as 0). The front end's call: never
    // from inside a hook.
    void frame(float dt);

    // Called with each scene as it becomes current, before its creation hooks: the game adjusts
    // what the level data cannot know (which on-screen controls the input mode uses).
    void setSceneSetUp(std::function<void(Scene&)> setUp);

    // ---- focus navigation (platform/focus.h) ----
    // The button the keyboard or pad focus is on, null while none is shown.
    [[nodiscard]] OverlayButton* focusedButton() const;
    // Whether the arrows, Enter and the pad's south button belong to the focus this frame
    // (checked at step 4; closed: the focus is hidden). Without a gate they always do.
    void setFocusGate(std::function<bool(const Engine&)> gate);

    // Inside an onPress or onRelease hook: the pointer whose down or up raised it (the mouse or a
    // finger, see Input). kNoPointer anywhere else.
    [[nodiscard]] PointerId pressingPointer() const { return pressingPointer_; }
    // Calls a registered public method by name (buttons, animation events). False if not found.
    bool callMethod(Behaviour& b, std::string_view method, const std::string& arg = {});

private:
    struct Impl;
    // The engine's own parts (scene objects, components, the physics world, the overlay, the
    // animator) reach these through EngineInternal (platform/engine_internal.h); game code never
    // calls them.
    friend class EngineInternal;
    // Called by SceneObject::attach for every component (behaviours included).
    void componentAttached(Component& c);
    void behaviourAttached(Behaviour& b);
    void activityChanged(SceneObject& o);
    void enabledChanged(Behaviour& b);
    void startRoutine(Behaviour& owner, Routine routine);
    void stopRoutines(Behaviour& owner);
    // Runs one hook call with the aborted-hook contract (HookAborted caught, first one logged).
    // Nothing else is caught: any other exception leaves frame().
    template <class F>
    void callHook(Behaviour& b, const char* hook, F&& f) {
        try {
            f();
        } catch (const HookAborted& a) {
            noteAbort(b, hook, a.what);
        }
    }
    void noteAbort(Behaviour& b, const char* hook, const std::string& what);
    // Calls `f(behaviour)` for every behaviour on `object` that overrides `hook` and may receive
    // hooks at that moment (see Behaviour::receivesHooks), each call under callHook. Physics uses
    // it for contacts, the pointer routing for presses.
    template <class F>
    void callHooks(SceneObject& object, Hook hook, const char* hookName, F&& f) {
        const auto& components = object.components();
        for (std::size_t i = 0; i < components.size(); ++i) {
            Behaviour* b = SceneObject::as<Behaviour>(*components[i]);
            if (b == nullptr || (b->hooks() & hook) == 0 || !b->receivesHooks()) continue;
            callHook(*b, hookName, [&] { f(*b); });
        }
    }

    void runRoutines();
    void routePointers();
    void pointerWentDown(PointerId p, Vec2 pixel);
    void pointerWentUp(PointerId p, Vec2 pixel);

    EngineSettings settings_;
    Registry registry_;
    std::unique_ptr<Store> store_;
    std::unique_ptr<SoundBackend> sound_;
    Input input_;
    DebugLog log_;
    Adverts adverts_;
    std::vector<SceneEntry> sceneList_;
    std::unique_ptr<Scene> scene_;
    std::vector<LoadProblem> lastLoadProblems_;
    std::optional<int> pendingLoad_;
    std::unique_ptr<Impl> impl_;  // hook lists, pending creations, routines, abort notes
    float deltaTime_ = 0.0f;
    float unscaledDeltaTime_ = 0.0f;
    float timeScale_ = 1.0f;
    float time_ = 0.0f;
    float accumulator_ = 0.0f;
    unsigned long long frameCount_ = 0;
    int scenesLoaded_ = 0;
    bool quitRequested_ = false;
    PointerId pressingPointer_ = kNoPointer;
    Vec2 screenSize_{1280.0f, 720.0f};
};

}  // namespace trap
