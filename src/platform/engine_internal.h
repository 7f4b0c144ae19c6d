// The engine's side door: what the engine's own parts (scene objects, components, behaviours'
// routines, the physics world, the overlay, the animator) call on the Engine and the Scene. Those
// members are private, so engine.h and scene.h show game code only what it may call; each class
// befriends one access class here, whose static functions take the object first and forward.
//
// Only files under src/platform/ include this header (and a test that drives one of these steps
// on its own). Game code never does: a behaviour that needs one of these is missing an engine
// operation.
#pragma once

#include <string>
#include <utility>

#include "platform/engine.h"
#include "platform/scene.h"

namespace trap {

// ---- presentation steps of the frame ----

// The presentation services' part of a frame, run by Engine::frame right after latching input
// (before the creation hooks): places the overlay for the current screen size, starts
// playOnAwake sounds, and feeds the joysticks from the pointer.
void presentationFrameStart(Engine& engine);
// Places every overlay element of the scene (active or not) for this screen size; elements
// already placed for it are left alone, so calling it every frame costs a loop only.
void layoutOverlay(Scene& scene, Vec2 screenSize, Vec2 referenceSize);
// Starts every enabled playOnAwake source on an active object of the scene that has not started
// yet. Cheap to call every frame.
void wakeSounds(Scene& scene);
// Feeds every joystick of the current scene from the latched pointers: a pointer that went down
// this frame inside an active joystick's area takes it (the topmost such joystick, unless another
// pointer holds it), the holding pointer moves the stick, and its up lets go. Idempotent within a
// frame.
void feedJoysticks(Engine& engine);

// ---- the side doors of Engine and Scene ----

class EngineInternal {
public:
    // SceneObject::attach, for every component (behaviours included).
    static void componentAttached(Engine& e, Component& c) { e.componentAttached(c); }
    // SceneObject, when the object's activity in the hierarchy changed.
    static void activityChanged(Engine& e, SceneObject& o) { e.activityChanged(o); }
    // Component::setEnabled, for a behaviour.
    static void enabledChanged(Engine& e, Behaviour& b) { e.enabledChanged(b); }
    // Behaviour::startRoutine / stopRoutines.
    static void startRoutine(Engine& e, Behaviour& owner, Routine routine) {
        e.startRoutine(owner, std::move(routine));
    }
    static void stopRoutines(Engine& e, Behaviour& owner) { e.stopRoutines(owner); }
    // One hook call under the aborted-hook contract: HookAborted is caught and its first
    // occurrence per behaviour and field noted; anything else leaves frame().
    template <class F>
    static void callHook(Engine& e, Behaviour& b, const char* hook, F&& f) {
        e.callHook(b, hook, std::forward<F>(f));
    }
    // Every behaviour on `object` that overrides `hook` and may receive hooks now, each under
    // callHook (contacts, presses).
    template <class F>
    static void callHooks(Engine& e, SceneObject& object, Hook hook, const char* hookName, F&& f) {
        e.callHooks(object, hook, hookName, std::forward<F>(f));
    }
};

class SceneInternal {
public:
    // SceneObject::attach, for every component: the presentation lists.
    static void componentAdded(Scene& s, Component& c) { s.componentAdded(c); }
    // SceneObject, when a tag, name or id changes: the finders' indexes.
    static void reindex(Scene& s, SceneObject& object, const std::string& oldTag,
                        const std::string& oldName) {
        s.reindex(object, oldTag, oldName);
    }
    static void reindexId(Scene& s, SceneObject& object, const std::string& oldId) {
        s.reindexId(object, oldId);
    }
    // The overlay layout: bumped whenever an overlay element is listed, and the version and
    // screen size the layout was last done for.
    [[nodiscard]] static unsigned overlayVersion(const Scene& s) { return s.overlayVersion(); }
    [[nodiscard]] static auto& overlayLayoutMark(Scene& s) { return s.overlayLayoutMark(); }
};

}  // namespace trap
