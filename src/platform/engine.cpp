#include "platform/engine.h"

#include <cxxabi.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>

#include "platform/animator.h"
#include "platform/engine_internal.h"
#include "platform/focus.h"
#include "platform/overlay.h"
#include "platform/physics_internal.h"
#include "platform/render.h"
#include "platform/spare_nodes.h"

namespace trap {

std::string LoadProblem::text() const {
    std::string out = file;
    if (!pointer.empty()) out += ":" + pointer;
    if (!out.empty()) out += ": ";
    return out + message;
}

namespace {

// The fixed-step loop's sums lose a hair of float precision; without the slack a world exactly
// level with the frame's game time would sometimes run one step too many.
constexpr float kStepSlack = 1e-6f;

// New store keys a scene may set in play without allocating (achievements, collectibles, saves).
constexpr std::size_t kStoreKeyRoom = 16;
// Characters of an aborted hook's report (and of its key) that need no allocation.
constexpr std::size_t kReportRoom = 256;

void appendTypeName(std::string& out, const Behaviour& b, const Registry& registry) {
    if (const TypeInfo* t = b.type() ? b.type() : registry.of(b)) {
        out += t->name;
        return;
    }
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(b).name(), nullptr, nullptr, &status);
    out += status == 0 && demangled != nullptr ? demangled : typeid(b).name();
    std::free(demangled);
}

// "Parent/Child/Object".
void appendPath(std::string& out, const SceneObject& o) {
    if (o.parent() != nullptr) {
        appendPath(out, *o.parent());
        out += '/';
    }
    out += o.name();
}

std::size_t indexOnObject(const Behaviour& b) {
    const auto& components = b.object().components();
    for (std::size_t i = 0; i < components.size(); ++i)
        if (components[i].get() == &b) return i;
    return components.size();
}

}  // namespace

struct Engine::Impl {
    struct RoutineEntry {
        Behaviour* owner = nullptr;
        Routine routine;
        bool running = false;  // its body is executing: destroying it now would pull the floor away
        bool stopped = false;
        // The frame it was started in, if it was started inside one: that frame's time went by
        // before the routine existed, so its first wait does not count it.
        std::optional<unsigned long long> startFrame;
    };

    // One list per frame-loop hook, holding only the behaviours that override it. Behaviours live
    // as long as their scene, so entries are never removed; activity is checked at each call.
    std::vector<Behaviour*> frameHooks;
    std::vector<Behaviour*> afterFrameHooks;
    std::vector<Behaviour*> physicsStepHooks;
    std::vector<Behaviour*> pendingCreation;
    std::vector<Behaviour*> creating;  // the frame's batch of pendingCreation, storage kept
    std::vector<Animator*> animators;
    std::vector<Camera*> cameras;
    std::vector<std::unique_ptr<RoutineEntry>> routines;
    // Entries of finished routines, kept for the next start: starting a routine in play takes
    // one of these (and its frame from RoutineFrames), so it allocates nothing.
    std::vector<std::unique_ptr<RoutineEntry>> spareRoutines;

    // Each pointer's current press: the objects that got onPress (they get the matching
    // onRelease) and the button held down, which clicks when that pointer comes up on it.
    struct Press {
        std::vector<SceneObject*> objects;
        OverlayButton* button = nullptr;
    };
    std::array<Press, kPointers> presses;

    // Aborts already reported, across scene loads, so a level reloaded after each death does not
    // repeat the same line. A hook that aborts every frame builds its key in `abortKey` and finds
    // it there; a first report takes a spare node and a spare line, so neither allocates.
    std::map<std::string, bool> abortsNoted;
    SpareNodes<std::map<std::string, bool>, kReportRoom> spareAbortNodes;
    std::vector<std::string> spareLines;
    std::string abortKey;

    OverlayButton* focused = nullptr;
    std::function<bool(const Engine&)> focusGate;
    std::function<void(Scene&)> sceneSetUp;

    bool inFrame = false;
    std::unique_ptr<Scene> sceneWaiting;  // setScene() called from inside a frame

    void resetForScene() {
        frameHooks.clear();
        afterFrameHooks.clear();
        physicsStepHooks.clear();
        pendingCreation.clear();
        animators.clear();
        cameras.clear();
        for (auto& e : routines) recycle(std::move(e));
        routines.clear();
        for (Press& p : presses) {
            p.objects.clear();
            p.button = nullptr;
        }
        focused = nullptr;
    }

    std::unique_ptr<RoutineEntry> freshRoutine() {
        if (spareRoutines.empty()) return std::make_unique<RoutineEntry>();
        std::unique_ptr<RoutineEntry> e = std::move(spareRoutines.back());
        spareRoutines.pop_back();
        return e;
    }
    void recycle(std::unique_ptr<RoutineEntry> e) {
        if (e == nullptr) return;
        *e = RoutineEntry{};  // destroys its routine
        spareRoutines.push_back(std::move(e));
    }
    // Room, made while a scene loads, for what play adds to the lists as it goes: a creation
    // per behaviour, routines, presses.
    void reserveFor(const Scene& scene) {
        std::size_t behaviours = 0;
        for (const SceneObject* o : scene.objects())
            for (const auto& c : o->components())
                if (c->kind() == ComponentKind::Behaviour) ++behaviours;
        pendingCreation.reserve(behaviours);
        creating.reserve(behaviours);
        routines.reserve(std::max<std::size_t>(routines.capacity(), kRoutineRoom));
        spareRoutines.reserve(routines.capacity());
        while (spareRoutines.size() < kSpareRoutines)
            spareRoutines.push_back(std::make_unique<RoutineEntry>());
        for (Press& p : presses) p.objects.reserve(1);
    }
    // Made at each scene load: room for a few first reports in play.
    void keepRoomForReports(DebugLog& log) {
        spareAbortNodes.keep(kReports);
        while (spareLines.size() < kReports) {
            spareLines.emplace_back();
            spareLines.back().reserve(kReportRoom);
        }
        abortKey.reserve(kReportRoom);
        log.keepRoom(kReports);
    }
    static constexpr std::size_t kReports = 4;
    static constexpr std::size_t kRoutineRoom = 64;
    static constexpr std::size_t kSpareRoutines = 16;
};

Engine::Engine(EngineSettings settings, std::unique_ptr<Store> store, std::unique_ptr<SoundBackend> sound)
    : settings_(std::move(settings)),
      store_(store ? std::move(store) : std::make_unique<MemoryStore>()),
      sound_(sound ? std::move(sound) : std::make_unique<RecordingSoundBackend>()),
      impl_(std::make_unique<Impl>()),
      screenSize_(settings_.referenceResolution) {
    adverts_.setLog(&log_);
    RoutineFrames::prepare();
}

Engine::~Engine() {
    // Routines first (their frames belong to behaviours), then the scene, while sound and store
    // are still there for the components' destructors.
    impl_->routines.clear();
    impl_->sceneWaiting.reset();
    scene_.reset();
}

// ---- scenes ----

int Engine::sceneIndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < sceneList_.size(); ++i)
        if (sceneList_[i].name == name) return static_cast<int>(i);
    return -1;
}

int Engine::sceneIndex() const { return scene_ ? scene_->buildIndex() : -1; }

const std::string& Engine::sceneName() const {
    static const std::string kNone;
    return scene_ ? scene_->name() : kNone;
}

std::vector<LoadProblem> Engine::loadSceneNow(int buildIndex) {
    if (impl_->inFrame) {
        // Replacing the scene under a running hook would destroy the caller; take it as a request.
        loadScene(buildIndex);
        return {};
    }
    std::vector<LoadProblem> problems;
    if (buildIndex < 0 || buildIndex >= static_cast<int>(sceneList_.size()) ||
        !sceneList_[buildIndex].build) {
        problems.push_back({"", "",
                            "no scene with build index " + std::to_string(buildIndex) +
                                " in the scene list (" + std::to_string(sceneList_.size()) + " scenes)"});
    } else {
        SceneBuild build = sceneList_[buildIndex].build(*this, buildIndex);
        problems = std::move(build.problems);
        if (problems.empty() && !build.scene)
            problems.push_back({"", "", "scene \"" + sceneList_[buildIndex].name + "\" built nothing"});
        if (problems.empty()) {
            setScene(std::move(build.scene));
            return {};
        }
    }
    for (const auto& p : problems) log_.line("scene load failed: " + p.text());
    lastLoadProblems_ = problems;
    return problems;
}

void Engine::loadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(sceneList_.size())) {
        log_.line("loadScene: no scene with build index " + std::to_string(buildIndex));
        return;
    }
    impl_->sceneWaiting.reset();  // a later request replaces a code-built scene still waiting
    pendingLoad_ = buildIndex;
}

void Engine::loadScene(std::string_view name) {
    const int index = sceneIndexOf(name);
    if (index < 0) {
        log_.line("loadScene: no scene named \"" + std::string(name) + "\" in the scene list");
        return;
    }
    loadScene(index);
}

void Engine::setScene(std::unique_ptr<Scene> scene) {
    assert(scene != nullptr && &scene->engine() == this);
    if (scene == nullptr) return;
    if (impl_->inFrame) {
        // Like a load request, and the last one wins.
        impl_->sceneWaiting = std::move(scene);
        pendingLoad_.reset();
        return;
    }
    // Everything of the old scene goes before the new one becomes current, so nothing run-time
    // survives: routines, hook lists, presses, contacts, sounds.
    impl_->resetForScene();
    sound_->stopAll();
    scene_.reset();
    scene_ = std::move(scene);
    pendingLoad_.reset();
    lastLoadProblems_.clear();
    time_ = 0.0f;
    accumulator_ = 0.0f;
    ++scenesLoaded_;
    impl_->reserveFor(*scene_);
    impl_->keepRoomForReports(log_);
    store_->keepRoomForKeys(kStoreKeyRoom);
    for (SceneObject* o : scene_->objects())
        for (std::size_t i = 0; i < o->components().size(); ++i) componentAttached(*o->components()[i]);
    if (impl_->sceneSetUp) impl_->sceneSetUp(*scene_);
}

void Engine::setSceneSetUp(std::function<void(Scene&)> setUp) { impl_->sceneSetUp = std::move(setUp); }

// ---- components and behaviours ----

void Engine::componentAttached(Component& c) {
    if (!scene_ || &c.object().scene() != scene_.get()) return;  // a scene still being built
    if (auto* b = SceneObject::as<Behaviour>(c)) {
        behaviourAttached(*b);
    } else if (auto* a = SceneObject::as<Animator>(c)) {
        impl_->animators.push_back(a);
    } else if (auto* cam = SceneObject::as<Camera>(c)) {
        impl_->cameras.push_back(cam);
    }
}

void Engine::behaviourAttached(Behaviour& b) {
    if (!scene_ || &b.object().scene() != scene_.get()) return;
    if (b.hooks() & kHookFrame) impl_->frameHooks.push_back(&b);
    if (b.hooks() & kHookAfterFrame) impl_->afterFrameHooks.push_back(&b);
    if (b.hooks() & kHookPhysicsStep) impl_->physicsStepHooks.push_back(&b);
    if (!b.created() && b.enabled() && b.object().activeInHierarchy()) impl_->pendingCreation.push_back(&b);
}

void Engine::activityChanged(SceneObject& o) {
    if (!scene_ || &o.scene() != scene_.get()) return;
    const bool active = o.activeInHierarchy();
    for (const auto& c : o.components()) {
        Behaviour* b = SceneObject::as<Behaviour>(*c);
        if (b == nullptr) continue;
        if (!active) stopRoutines(*b);
        else if (!b->created() && b->enabled()) impl_->pendingCreation.push_back(b);
    }
}

void Engine::enabledChanged(Behaviour& b) {
    if (!scene_ || &b.object().scene() != scene_.get()) return;
    if (b.enabled() && !b.created() && b.object().activeInHierarchy()) impl_->pendingCreation.push_back(&b);
}

// ---- routines ----

void Engine::startRoutine(Behaviour& owner, Routine routine) {
    // Like the engines this follows, a routine cannot start on an inactive object: it would be
    // stopped at once anyway.
    if (!scene_ || &owner.object().scene() != scene_.get() || !owner.object().activeInHierarchy()) return;
    impl_->routines.push_back(impl_->freshRoutine());
    Impl::RoutineEntry& e = *impl_->routines.back();
    e.owner = &owner;
    e.routine = std::move(routine);
    if (impl_->inFrame) e.startFrame = frameCount_;
    e.running = true;
    callHook(owner, "routine", [&] {
        e.routine.start();
        e.routine.rethrowError();
    });
    e.running = false;
    if (e.stopped) e.routine.reset();
}

void Engine::stopRoutines(Behaviour& owner) {
    for (auto& e : impl_->routines) {
        if (e->owner != &owner) continue;
        e->stopped = true;
        if (!e->running) e->routine.reset();
    }
}

// ---- hooks ----

void Engine::noteAbort(Behaviour& b, const char* hook, const std::string& what) {
    Impl& im = *impl_;
    const SceneObject& o = b.object();
    std::string& key = im.abortKey;
    key.clear();
    key += o.scene().name();
    key += '\x1f';
    appendPath(key, o);
    key += '\x1f';
    key += o.id();
    key += '\x1f';
    char index[24];
    const auto printed = std::to_chars(index, index + sizeof index, indexOnObject(b));
    key.append(index, printed.ptr);
    key += '\x1f';
    key += what;
    if (im.abortsNoted.contains(key)) return;
    im.spareAbortNodes.at(im.abortsNoted, key) = true;
    std::string line;
    if (!im.spareLines.empty()) {
        line = std::move(im.spareLines.back());
        im.spareLines.pop_back();
    }
    line += "hook aborted: ";
    appendTypeName(line, b, registry_);
    line += '.';
    line += hook;
    line += " on object \"";
    appendPath(line, o);
    line += '"';
    if (!o.id().empty()) {
        line += " (id \"";
        line += o.id();
        line += "\")";
    }
    line += " in scene \"";
    line += o.scene().name();
    line += "\": missing ";
    line += what;
    log_.line(std::move(line));
}

bool Engine::callMethod(Behaviour& b, std::string_view method, const std::string& arg) {
    const TypeInfo* type = b.type() ? b.type() : registry_.of(b);
    if (type == nullptr) return false;
    const MethodInfo* m = type->method(method);
    if (m == nullptr) return false;
    callHook(b, m->name.c_str(), [&] { m->call(b, arg); });
    return true;
}

// ---- focus ----

OverlayButton* Engine::focusedButton() const { return impl_->focused; }

void Engine::setFocusGate(std::function<bool(const Engine&)> gate) { impl_->focusGate = std::move(gate); }

// ---- screen ----

Camera* Engine::mainCamera() const {
    for (Camera* c : impl_->cameras)
        if (c->enabled() && c->object().activeInHierarchy()) return c;
    return nullptr;
}

Vec2 Engine::screenToWorld(Vec2 pixel) const {
    if (const Camera* c = mainCamera()) return c->screenToWorld(pixel, screenSize_);
    return {pixel.x - screenSize_.x * 0.5f, screenSize_.y * 0.5f - pixel.y};
}

Vec2 Engine::worldToScreen(Vec2 world) const {
    if (const Camera* c = mainCamera()) return c->worldToScreen(world, screenSize_);
    return {world.x + screenSize_.x * 0.5f, screenSize_.y * 0.5f - world.y};
}

// ---- the frame ----

namespace {

template <class F>
void runList(Engine& engine, const std::vector<Behaviour*>& list, const char* hook, F&& call) {
    // Indexing (not iterators): a hook may attach behaviours, which appends to the list. Those
    // are created next frame, so they are not due now.
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
        Behaviour* b = list[i];
        if (!b->receivesHooks()) continue;
        EngineInternal::callHook(engine, *b, hook, [&] { call(*b); });
    }
}

}  // namespace

void Engine::frame(float dt) {
    if (!(dt >= 0.0f)) dt = 0.0f;  // negative or NaN frame times from a bad clock
    Impl& im = *impl_;
    im.inFrame = true;
    log_.clearRays();

    // 1. input
    input_.latch();
    unscaledDeltaTime_ = dt;

    if (scene_) {
        presentationFrameStart(*this);

        // 2. creation. Only what was pending when the frame began: anything activated by a
        // creation hook waits for the next frame, like any other late activation.
        // The two lists trade storage, so neither allocates once it has room.
        im.creating.clear();
        im.creating.swap(im.pendingCreation);
        for (Behaviour* b : im.creating) {
            if (b->created() || !b->enabled() || !b->object().activeInHierarchy()) continue;
            b->created_ = true;
            if (b->hooks() & kHookCreate) callHook(*b, "onCreate", [b] { b->onCreate(); });
        }
        im.creating.clear();

        // Frame time is taken after creation, so a scene whose creation sets the time scale runs
        // its first frame at that scale.
        deltaTime_ = dt * timeScale_;
        time_ += deltaTime_;

        // 3. physics. The world is stepped until it has reached the frame's game time: the
        // accumulator holds the game time the world is behind (negative: ahead, by less than a
        // step), so the first frame of a scene already runs a step and a frame time equal to the
        // step runs exactly one per frame.
        const float step = settings_.physics.fixedStep;
        const int maxSteps = std::max(1, settings_.physics.maxStepsPerFrame);
        accumulator_ += deltaTime_;
        int steps = 0;
        while (step > 0.0f && accumulator_ > kStepSlack && steps < maxSteps) {
            runList(*this, im.physicsStepHooks, "onPhysicsStep", [](Behaviour& b) { b.onPhysicsStep(); });
            PhysicsInternal::step(scene_->physics(), step);
            PhysicsInternal::dispatchContacts(scene_->physics());
            accumulator_ -= step;
            ++steps;
        }
        // Time the capped steps could not catch up with is dropped: a long hitch plays slower
        // instead of spiralling into ever more steps per frame.
        if (accumulator_ > 0.0f) accumulator_ = 0.0f;

        // 4. pointers, then the focus
        routePointers();
        im.focused = !im.focusGate || im.focusGate(*this) ? stepFocus(*this, im.focused) : nullptr;

        // 5. frame hooks
        runList(*this, im.frameHooks, "onFrame", [](Behaviour& b) { b.onFrame(); });

        // 6. routines, 7. animators: both stand still when no game time passes.
        if (deltaTime_ > 0.0f) {
            runRoutines();
            for (std::size_t i = 0; i < im.animators.size(); ++i) {
                Animator* a = im.animators[i];
                if (a->enabled() && a->object().activeInHierarchy()) a->advance(deltaTime_);
            }
        }

        // 8. after-frame hooks
        runList(*this, im.afterFrameHooks, "onAfterFrame", [](Behaviour& b) { b.onAfterFrame(); });
    } else {
        deltaTime_ = dt * timeScale_;
    }

    sound_->update(dt);
    if (store_->dirty()) store_->flush();
    ++frameCount_;
    im.inFrame = false;

    // 9. scene change
    if (im.sceneWaiting) {
        setScene(std::move(im.sceneWaiting));
    } else if (pendingLoad_) {
        const int index = *pendingLoad_;
        pendingLoad_.reset();
        loadSceneNow(index);
    }
}

void Engine::runRoutines() {
    Impl& im = *impl_;
    const std::size_t n = im.routines.size();
    for (std::size_t i = 0; i < n; ++i) {
        Impl::RoutineEntry& e = *im.routines[i];
        if (e.stopped || e.routine.done() || e.startFrame == frameCount_) continue;
        e.running = true;
        callHook(*e.owner, "routine", [&] {
            e.routine.advance(deltaTime_);
            e.routine.rethrowError();
        });
        e.running = false;
        if (e.stopped) e.routine.reset();
    }
    // Finished entries go back to the spares, in the order the rest keep theirs.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < im.routines.size(); ++i) {
        auto& e = im.routines[i];
        if (e->stopped || e->routine.done()) im.recycle(std::move(e));
        else im.routines[kept++] = std::move(e);
    }
    im.routines.resize(kept);
}

void Engine::routePointers() {
    for (PointerId p = 0; p < kPointers; ++p) {
        const PointerState& pointer = input_.pointer(p);
        // Held with both edges: it came up and went down again within the frame (a quick second
        // tap), so the old press ends before the new one starts.
        if (pointer.held && pointer.wentUp && pointer.wentDown) {
            pointerWentUp(p, pointer.upPosition);
            pointerWentDown(p, pointer.position);
            continue;
        }
        if (pointer.wentDown) pointerWentDown(p, pointer.position);
        if (pointer.wentUp) pointerWentUp(p, pointer.upPosition);
    }
}

void Engine::pointerWentDown(PointerId p, Vec2 pixel) {
    Impl::Press& press = impl_->presses[static_cast<std::size_t>(p)];
    press.objects.clear();
    press.button = nullptr;
    pressingPointer_ = p;
    OverlayRect* top = overlayAt(*scene_, pixel, screenSize_, settings_.referenceResolution);
    if (top != nullptr) {
        SceneObject& o = top->object();
        press.objects.push_back(&o);
        OverlayButton* button = o.get<OverlayButton>();
        if (button != nullptr && button->pressable()) {
            press.button = button;
            button->setPressed(true);
            if (button->desc.onPress) button->click();
        }
        callHooks(o, kHookPress, "onPress", [](Behaviour& b) { b.onPress(); });
    } else if (Collider* c = scene_->physics().overlapPoint(screenToWorld(pixel))) {
        SceneObject& o = c->object();
        press.objects.push_back(&o);
        callHooks(o, kHookPress, "onPress", [](Behaviour& b) { b.onPress(); });
    }
    pressingPointer_ = kNoPointer;
}

void Engine::pointerWentUp(PointerId p, Vec2 pixel) {
    Impl::Press& press = impl_->presses[static_cast<std::size_t>(p)];
    if (OverlayButton* button = press.button) {
        press.button = nullptr;
        const OverlayRect* top = overlayAt(*scene_, pixel, screenSize_, settings_.referenceResolution);
        const bool overIt = top != nullptr && &top->object() == &button->object();
        if (button->pressed() && overIt && !button->desc.onPress) button->click();
        // Another finger still holding the same button keeps it down.
        const bool heldElsewhere =
            std::any_of(impl_->presses.begin(), impl_->presses.end(),
                        [button](const Impl::Press& other) { return other.button == button; });
        if (!heldElsewhere) button->setPressed(false);
    }
    // The release goes to whatever this pointer pressed, wherever it is now.
    pressingPointer_ = p;
    std::vector<SceneObject*> released;
    released.swap(press.objects);
    for (SceneObject* o : released)
        callHooks(*o, kHookRelease, "onRelease", [](Behaviour& b) { b.onRelease(); });
    released.clear();
    if (press.objects.empty()) press.objects.swap(released);  // keeps the capacity for the next press
    pressingPointer_ = kNoPointer;
}

}  // namespace trap
