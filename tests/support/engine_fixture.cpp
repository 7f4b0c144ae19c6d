/*
 * Builds scenes in code and drives an Engine one frame at a time for tests. Objects go into a
 * Scene through a builder, which gives up ownership when the scene becomes current or when a
 * scene-list recipe returns it. Input calls only change the engine's input state, so a frame has
 * to be run afterwards for the game to react. Sound checks read the events of the recording
 * backend that the engine was constructed with.
 */
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "game.h"

namespace trap::test {

ObjectBuilder ObjectBuilder::child(std::string name, ObjectDesc desc) {
    // Overwrites any parent the caller put in `desc`.
    desc.parent = object_;
    return scene_->object(std::move(name), std::move(desc));
}

// `owned_` is declared before `scene_`, so it is already set when `scene_` reads it; keep that
// order.
SceneBuilder::SceneBuilder(Engine& engine, std::string name, int buildIndex)
    : owned_(std::make_unique<Scene>(engine, std::move(name), buildIndex)), scene_(owned_.get()) {}

// `owned_` stays null here, so finish() throws on a builder that adopted its scene.
SceneBuilder::SceneBuilder(Scene& scene) : scene_(&scene) {}

ObjectBuilder SceneBuilder::object(std::string name, ObjectDesc desc) {
    SceneObject& o = scene_->create(std::move(name), desc.parent);
    if (!desc.id.empty()) o.setId(desc.id);
    if (desc.tag != o.tag()) o.setTag(desc.tag);
    if (desc.layer != 0) o.setLayer(desc.layer);
    Transform& t = o.transform();
    // The parent was given at creation, so these values are relative to it.
    t.setLocalPosition(desc.position);
    t.setLocalRotation(desc.rotation);
    t.setLocalScale(desc.scale);
    if (!desc.active) o.setActive(false);
    return ObjectBuilder(*this, o);
}

std::unique_ptr<Scene> SceneBuilder::finish() {
    if (!owned_) throw std::logic_error("SceneBuilder: the scene was already handed over");
    // The move leaves `owned_` null, which is how a second call is caught. `scene_` still points
    // to the scene.
    return std::move(owned_);
}

TestEngine::TestEngine(EngineSettings settings) {
    auto sound = std::make_unique<RecordingSoundBackend>();
    // Taken before the move below, which leaves `sound` null.
    sound_ = sound.get();
    engine_ =
        std::make_unique<Engine>(std::move(settings), std::make_unique<MemoryStore>(), std::move(sound));
    installGame(*engine_);
}

void TestEngine::start(SceneBuilder& builder) { engine_->setScene(builder.finish()); }

int TestEngine::addScene(std::string name, std::function<void(SceneBuilder&)> recipe) {
    std::vector<SceneEntry> list = engine_->sceneList();
    // The size before appending is the new entry's index: with two scenes listed, the new one gets
    // 2.
    const int index = static_cast<int>(list.size());
    // Captures by value, because the recipe runs at load time, after addScene has returned.
    list.push_back({name, [name, recipe](Engine& engine, int buildIndex) {
                        SceneBuilder b(engine, name, buildIndex);
                        if (recipe) recipe(b);
                        return SceneBuild{b.finish(), {}};
                    }});
    engine_->setSceneList(std::move(list));
    return index;
}

void TestEngine::startAt(int buildIndex) {
    const auto problems = engine_->loadSceneNow(buildIndex);
    for (const auto& p : problems) ADD_FAILURE() << "scene " << buildIndex << ": " << p.text();
}

void TestEngine::startAt(const std::string& name) {
    const int index = engine_->sceneIndexOf(name);
    if (index < 0) {
        ADD_FAILURE() << "no scene named " << name << " in the scene list";
        return;
    }
    startAt(index);
}

void TestEngine::step(int frames, float dt) {
    for (int i = 0; i < frames; ++i) engine_->frame(dt);
}

void TestEngine::run(float seconds, float dt) {
    // The small subtraction keeps float error from adding a frame: a quotient of 30.000002 gives
    // 30, while 30.6 still rounds up to 31.
    const int frames = static_cast<int>(std::ceil(seconds / dt - 1e-4f));
    step(frames, dt);
}

void TestEngine::press(Key k) { engine_->input().setKey(k, true); }
void TestEngine::release(Key k) { engine_->input().setKey(k, false); }
void TestEngine::tap(Key k) {
    engine_->input().setKey(k, true);
    engine_->input().setKey(k, false);
}
void TestEngine::hold(Key k, int frames, float dt) {
    press(k);
    step(frames, dt);
    release(k);
}

void TestEngine::pointerAt(Vec2 pixel) { engine_->input().setPointer(pixel); }
void TestEngine::pointerPress(Vec2 pixel) {
    pointerAt(pixel);
    pointerPress();
}
void TestEngine::pointerPress() { engine_->input().setPointerButton(true); }
void TestEngine::pointerRelease() { engine_->input().setPointerButton(false); }
void TestEngine::clickAt(Vec2 pixel) {
    pointerPress(pixel);
    pointerRelease();
    step();
}

void TestEngine::fingerDown(int finger, Vec2 pixel) {
    // Moves first, so that the press happens at `pixel`.
    fingerMove(finger, pixel);
    engine_->input().setPointerButton(fingerPointer(finger), true);
}
void TestEngine::fingerMove(int finger, Vec2 pixel) {
    engine_->input().setPointer(fingerPointer(finger), pixel);
}
void TestEngine::fingerUp(int finger) { engine_->input().setPointerButton(fingerPointer(finger), false); }

SceneObject* TestEngine::findAny(const std::string& name) const {
    if (!engine_->hasScene()) return nullptr;
    for (auto* o : engine_->scene().objects())
        if (o->name() == name) return o;
    // With duplicate names, the first in the scene's object order wins.
    return nullptr;
}

std::vector<std::string> TestEngine::playedOn(const SceneObject& object) const {
    // Objects without an id are matched by name, so those sharing a name share their results.
    const std::string key = object.id().empty() ? object.name() : object.id();
    std::vector<std::string> out;
    for (const auto& e : sound_->events())
        if (e.play && e.object == key) out.push_back(e.source);
    return out;
}

}  // namespace trap::test
