// Test support: build scenes in code and drive an engine frame by frame.
//
//   TestEngine t;                                   // engine + MemoryStore + recording sound,
//                                                   // game behaviours registered (installGame)
//   SceneBuilder b = t.builder();
//   SceneObject& player = b.object("Player", {.tag = "Player", .position = {0, 1}})
//                             .with<Body>({.gravityScale = 0})
//                             .with<Collider>({.size = {1, 2}})
//                             .behaviour<Player>([](Player& p) { p.Computer = true; });
//   b.object("Floor", {.tag = "Ground", .position = {0, -1}}).with<Collider>({.size = {20, 1}});
//   t.start(b);                                     // becomes the current scene
//
//   t.press(Key::D);                                // held from the next frame on
//   t.step(30);                                     // 30 frames of 1/60 s
//   EXPECT_GT(player.transform().position().x, 0);
//
// Level data is applied in the behaviour's set-up lambda, before creation, just as the loader
// does. Creation hooks run at the first step. For scenes that load by index or name, give the
// engine a scene list made of recipes with addScene() and start one with startAt().
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/render.h"
#include "platform/sound.h"

namespace trap::test {

// What an object starts with. Designated initialisers: {.tag = "Enemy", .layer = 8}.
struct ObjectDesc {
    std::string tag = "Untagged";
    int layer = 0;
    Vec3 position{};        // local position (world position for root objects)
    float rotation = 0.0f;  // local rotation, degrees
    Vec3 scale{1.0f, 1.0f, 1.0f};
    SceneObject* parent = nullptr;
    bool active = true;
    std::string id;  // "" = no level-file id
};

class SceneBuilder;

// A freshly made object, for adding components and behaviours in a chain. Converts to the
// SceneObject& it wraps.
class ObjectBuilder {
public:
    ObjectBuilder(SceneBuilder& scene, SceneObject& object) : scene_(&scene), object_(&object) {}

    // An engine component: with<Collider>({.isSensor = true}); components without a Desc take
    // constructor arguments: with<Animator>(controller).
    template <class C>
    requires requires { typename C::Desc; }
    ObjectBuilder& with(typename C::Desc desc = {}) {
        object_->add<C>(std::move(desc));
        return *this;
    }
    template <class C, class... Args>
    ObjectBuilder& with(Args&&... args) {
        object_->add<C>(std::forward<Args>(args)...);
        return *this;
    }
    // A behaviour; `setup` sets its fields as level data would, before creation.
    template <class B>
    ObjectBuilder& behaviour(std::function<void(B&)> setup = {});

    // A child of this object.
    ObjectBuilder child(std::string name, ObjectDesc desc = {});

    // The component or behaviour T on the object (throws when there is none: a broken test).
    template <class T>
    [[nodiscard]] T& get() const {
        T* t = object_->get<T>();
        if (t == nullptr) throw std::logic_error("SceneBuilder: object has no such component");
        return *t;
    }
    [[nodiscard]] SceneObject& object() const { return *object_; }
    operator SceneObject&() const { return *object_; }
    SceneObject* operator->() const { return object_; }
    SceneObject* operator&() const { return object_; }  // so &b.object(...) is the object's address

private:
    SceneBuilder* scene_;
    SceneObject* object_;
};

// Builds one scene in code. The scene is not current until handed to the engine
// (TestEngine::start, or Engine::setScene(builder.finish())).
class SceneBuilder {
public:
    explicit SceneBuilder(Engine& engine, std::string name = "Test", int buildIndex = 0);
    // Adopts a scene made elsewhere (the scene-list recipes get one).
    explicit SceneBuilder(Scene& scene);

    ObjectBuilder object(std::string name, ObjectDesc desc = {});

    template <class C>
    requires requires { typename C::Desc; }
    C& component(SceneObject& o, typename C::Desc desc = {}) { return o.add<C>(std::move(desc)); }
    template <class B>
    B& behaviour(SceneObject& o, std::function<void(B&)> setup = {}) {
        B& b = o.add<B>();
        if (setup) setup(b);
        return b;
    }

    [[nodiscard]] Scene& scene() const { return *scene_; }
    [[nodiscard]] Engine& engine() const { return scene_->engine(); }
    // Hands over the scene (once).
    [[nodiscard]] std::unique_ptr<Scene> finish();

private:
    std::unique_ptr<Scene> owned_;
    Scene* scene_;
};

template <class B>
ObjectBuilder& ObjectBuilder::behaviour(std::function<void(B&)> setup) {
    scene_->behaviour<B>(*object_, std::move(setup));
    return *this;
}

// An engine for one test: a MemoryStore, a RecordingSoundBackend and the game's behaviours.
class TestEngine {
public:
    explicit TestEngine(EngineSettings settings = {});

    [[nodiscard]] Engine& engine() { return *engine_; }
    Engine* operator->() { return engine_.get(); }
    [[nodiscard]] Store& store() { return engine_->store(); }
    [[nodiscard]] RecordingSoundBackend& sound() { return *sound_; }
    [[nodiscard]] DebugLog& log() { return engine_->log(); }
    [[nodiscard]] Scene& scene() { return engine_->scene(); }

    // ---- scenes ----
    [[nodiscard]] SceneBuilder builder(std::string name = "Test", int buildIndex = 0) {
        return SceneBuilder(*engine_, std::move(name), buildIndex);
    }
    // Makes the built scene current; its creation hooks run in the next step.
    void start(SceneBuilder& builder);
    // Appends a scene to the engine's scene list, built afresh by `recipe` at each load. Returns
    // its build index.
    int addScene(std::string name, std::function<void(SceneBuilder&)> recipe);
    // Loads a scene of the list now (fails the test on load problems).
    void startAt(int buildIndex);
    void startAt(const std::string& name);

    // ---- time ----
    static constexpr float kFrame = 1.0f / 60.0f;
    // Runs `frames` frames of `dt` real seconds each.
    void step(int frames = 1, float dt = kFrame);
    // Runs frames until `seconds` of real time have passed (rounded up to whole frames).
    void run(float seconds, float dt = kFrame);

    // ---- keys (take effect at the next step) ----
    void press(Key k);    // goes down and stays held
    void release(Key k);  // comes up
    void tap(Key k);      // down and up before the next frame: one went-down, never held
    // Holds `k` for `frames` frames (press, step, release); the release shows in the next step.
    void hold(Key k, int frames, float dt = kFrame);

    // ---- pointer, in screen pixels (origin top left, y down) ----
    void pointerAt(Vec2 pixel);
    void pointerPress(Vec2 pixel);  // moves there and goes down
    void pointerRelease();
    void pointerPress();  // down where the pointer is
    // Down and up at `pixel` within one frame, then that frame runs.
    void clickAt(Vec2 pixel);
    // A finger of a touch screen (0 ..), each a pointer of its own; the primary pointer is the
    // one that went down while no other finger was down.
    void fingerDown(int finger, Vec2 pixel);
    void fingerMove(int finger, Vec2 pixel);
    void fingerUp(int finger);
    // The pixel showing a world point (through the main camera).
    [[nodiscard]] Vec2 pixelOf(Vec2 world) const { return engine_->worldToScreen(world); }

    // ---- looking things up, including inactive objects ----
    [[nodiscard]] SceneObject* findAny(const std::string& name) const;
    // Names of the sources played on `object` (sound events with play = true), in order.
    [[nodiscard]] std::vector<std::string> playedOn(const SceneObject& object) const;

private:
    RecordingSoundBackend* sound_;
    std::unique_ptr<Engine> engine_;
};

// A registered type's fields in registration order as "name:kind", private ones as
// "name:kind:private", and its methods by name: what the registration tables compare.
[[nodiscard]] inline std::vector<std::string> registeredFields(const TypeInfo& type) {
    std::vector<std::string> fields;
    for (const FieldInfo& f : type.fields)
        fields.push_back(f.name + ":" + kindName(f.kind) + (f.access == Access::Private ? ":private" : ""));
    return fields;
}
[[nodiscard]] inline std::vector<std::string> registeredMethods(const TypeInfo& type) {
    std::vector<std::string> methods;
    for (const MethodInfo& m : type.methods) methods.push_back(m.name);
    return methods;
}

// One row of a registration table: a type's fields as registeredFields writes them, and its
// methods (none when left out).
struct RegistrationCase {
    const char* type;
    std::vector<std::string> fields;
    std::vector<std::string> methods;
};
inline void PrintTo(const RegistrationCase& c, std::ostream* os) { *os << c.type; }

// Checks that the type is registered with exactly those fields and methods, in that order.
inline void expectRegistered(Engine& engine, const RegistrationCase& c) {
    const TypeInfo* type = engine.registry().find(c.type);
    ASSERT_NE(type, nullptr) << c.type;
    EXPECT_EQ(registeredFields(*type), c.fields);
    EXPECT_EQ(registeredMethods(*type), c.methods);
}

}  // namespace trap::test
