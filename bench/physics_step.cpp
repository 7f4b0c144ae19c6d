// One fixed physics step of a level of N objects, three ways, and one query in it:
//   engine_frame   Engine::frame of exactly one fixed step (the whole pipeline around it),
//   physics_step   PhysicsWorld::step + dispatchContacts (sync, Box2D, write-back, contacts),
//   bare_box2d     b2World::Step of the same world built directly with Box2D;
//   raycast        one short ray cast through PhysicsWorld, the level unchanged since the last.
//
// The level: rows of 100 objects, each a static ground strip, 80 dynamic boxes sliding on it
// without friction and 19 static sensors the boxes pass in and out of. Every 100 steps the boxes
// turn round, so they stay awake and keep entering and leaving the sensors.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <valgrind/callgrind.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/engine.h"
#include "platform/physics_internal.h"

namespace {

using namespace trap;

constexpr int kPerRow = 100;
constexpr int kBoxesPerRow = 80;
constexpr int kSensorsPerRow = kPerRow - kBoxesPerRow - 1;
constexpr float kSpacing = 3.0f;
constexpr float kRowGap = 6.0f;
constexpr float kSpeed = 2.0f;
constexpr int kTurnEvery = 100;
constexpr float kStep = 0.02f;

float boxX(int i) { return static_cast<float>(i) * kSpacing; }
float sensorX(int i) { return static_cast<float>(i) * kSpacing * kBoxesPerRow / kSensorsPerRow + 1.5f; }
float groundLength() { return kSpacing * kBoxesPerRow + 40.0f; }

// Counts what the sensors report, so the dispatch has receivers.
struct Counter : Behaviour {
    long long events = 0;
    void onTriggerEnter(Collider&) override { ++events; }
    void onTriggerStay(Collider&) override { ++events; }
    void onTriggerExit(Collider&) override { ++events; }
};

// Turns every box round every kTurnEvery steps.
struct Conductor : Behaviour {
    std::vector<Body*> boxes;
    int steps = 0;
    void onPhysicsStep() override {
        if (++steps % kTurnEvery != 0) return;
        for (Body* b : boxes) b->setVelocityX(-b->velocity().x);
    }
};

struct EngineLevel {
    explicit EngineLevel(int n) {
        auto scene = std::make_unique<Scene>(engine, "Bench", 0);
        Conductor& conductor = scene->create("Conductor").add<Conductor>();
        for (int row = 0; row * kPerRow < n; ++row) {
            const float y = static_cast<float>(row) * kRowGap;
            SceneObject& ground = scene->create("Ground");
            ground.transform().setLocalPosition({groundLength() * 0.5f - 20.0f, y, 0});
            ground.add<Collider>(Collider::Desc{.size = {groundLength(), 1.0f}, .friction = 0.0f});
            for (int i = 0; i < kBoxesPerRow; ++i) {
                SceneObject& box = scene->create("Box");
                box.transform().setLocalPosition({boxX(i), y + 1.0f, 0});
                Body& body = box.add<Body>(Body::Desc{.velocity = {(row % 2 == 0 ? kSpeed : -kSpeed), 0.0f}});
                box.add<Collider>(Collider::Desc{.friction = 0.0f});
                conductor.boxes.push_back(&body);
            }
            for (int i = 0; i < kSensorsPerRow; ++i) {
                SceneObject& sensor = scene->create("Sensor");
                sensor.transform().setLocalPosition({sensorX(i), y + 1.5f, 0});
                sensor.add<Collider>(Collider::Desc{.size = {1.5f, 2.0f}, .isSensor = true});
                sensor.add<Counter>();
            }
        }
        engine.setScene(std::move(scene));
        for (int i = 0; i < 10; ++i) engine.frame(kStep);  // creation, then settle
    }
    Engine engine;
};

struct BareLevel {
    explicit BareLevel(int n) : world(b2Vec2(0.0f, -9.81f)) {
        for (int row = 0; row * kPerRow < n; ++row) {
            const float y = static_cast<float>(row) * kRowGap;
            add(b2_staticBody, {groundLength() * 0.5f - 20.0f, y}, groundLength(), 1.0f, false, {});
            for (int i = 0; i < kBoxesPerRow; ++i)
                boxes.push_back(add(b2_dynamicBody, {boxX(i), y + 1.0f}, 1.0f, 1.0f, false,
                                    {(row % 2 == 0 ? kSpeed : -kSpeed), 0.0f}));
            for (int i = 0; i < kSensorsPerRow; ++i)
                add(b2_staticBody, {sensorX(i), y + 1.5f}, 1.5f, 2.0f, true, {});
        }
        for (int i = 0; i < 10; ++i) step();
    }
    b2Body* add(b2BodyType type, b2Vec2 at, float w, float h, bool sensor, b2Vec2 velocity) {
        b2BodyDef bd;
        bd.type = type;
        bd.position = at;
        bd.linearVelocity = velocity;
        b2Body* b = world.CreateBody(&bd);
        b2PolygonShape shape;
        shape.SetAsBox(0.5f * w, 0.5f * h);
        b2FixtureDef fd;
        fd.shape = &shape;
        fd.friction = 0.0f;
        fd.isSensor = sensor;
        fd.density = type == b2_dynamicBody ? 1.0f : 0.0f;
        b->CreateFixture(&fd);
        return b;
    }
    void step() {
        if (++steps % kTurnEvery == 0)
            for (b2Body* b : boxes)
                b->SetLinearVelocity({-b->GetLinearVelocity().x, b->GetLinearVelocity().y});
        world.Step(kStep, 8, 3);
    }
    b2World world;
    std::vector<b2Body*> boxes;
    int steps = 0;
};

void engineFrame(benchmark::State& state) {
    EngineLevel level(static_cast<int>(state.range(0)));
    for (auto _ : state) level.engine.frame(kStep);
    state.counters["bodies"] = level.engine.scene().physics().bodyCount();
}

void physicsStep(benchmark::State& state) {
    EngineLevel level(static_cast<int>(state.range(0)));
    PhysicsWorld& physics = level.engine.scene().physics();
    Conductor* conductor = level.engine.scene().findFirst<Conductor>();
    for (auto _ : state) {
        conductor->onPhysicsStep();
        PhysicsInternal::step(physics, kStep);
        PhysicsInternal::dispatchContacts(physics);
    }
    state.counters["bodies"] = physics.bodyCount();
}

// A short ray down onto a box, as a behaviour's ground check casts one, with nothing changed
// since the query before: what one query costs in a level of N objects.
void raycast(benchmark::State& state) {
    EngineLevel level(static_cast<int>(state.range(0)));
    PhysicsWorld& physics = level.engine.scene().physics();
    int i = 0;
    long long hits = 0;
    for (auto _ : state) {
        hits += physics.raycast({boxX(i++ % kBoxesPerRow), 3.0f}, {0.0f, -1.0f}, 2.5f, LayerMask::all()).hit;
    }
    state.counters["hit"] = static_cast<double>(hits) / static_cast<double>(std::max(i, 1));
}

void bareBox2D(benchmark::State& state) {
    BareLevel level(static_cast<int>(state.range(0)));
    for (auto _ : state) level.step();
    state.counters["bodies"] = level.world.GetBodyCount();
}

// --ratio=STEPS: the engine frame against the bare step without the benchmark library, for a
// measure that holds on a loaded machine. For 1,000 and 10,000 objects both worlds are built and
// settled, then each runs STEPS steps with nothing else in the loop. Under callgrind
// (bench/frame_ratio.sh) only those loops are counted, one dump each, and the instruction counts
// give the ratio exactly; run plainly, it prints CPU times per step, the best of five rounds.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

int ratio(int steps) {
    for (const int n : {1000, 10000}) {
        EngineLevel engine(n);
        BareLevel bare(n);
        double best[2] = {1e30, 1e30};
        const int rounds = RUNNING_ON_VALGRIND ? 1 : 5;
        for (int round = 0; round < rounds; ++round) {
            for (int side = 0; side < 2; ++side) {
                const std::string name = (side == 0 ? "engine_frame/" : "bare_box2d/") + std::to_string(n);
                const double t0 = cpuSeconds();
                CALLGRIND_TOGGLE_COLLECT;
                if (side == 0)
                    for (int i = 0; i < steps; ++i) engine.engine.frame(kStep);
                else
                    for (int i = 0; i < steps; ++i) bare.step();
                CALLGRIND_TOGGLE_COLLECT;
                CALLGRIND_DUMP_STATS_AT(name.c_str());
                best[side] = std::min(best[side], (cpuSeconds() - t0) / steps);
            }
        }
        if (!RUNNING_ON_VALGRIND)
            std::printf("%d objects: engine frame %.1f us, bare step %.1f us, ratio %.3f\n", n, best[0] * 1e6,
                        best[1] * 1e6, best[0] / best[1]);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strncmp(argv[1], "--ratio=", 8) == 0) return ratio(std::atoi(argv[1] + 8));
    for (auto [name, fn] : {std::pair{"engine_frame", &engineFrame}, std::pair{"physics_step", &physicsStep},
                            std::pair{"bare_box2d", &bareBox2D}, std::pair{"raycast", &raycast}})
        benchmark::RegisterBenchmark(name, fn)->Arg(100)->Arg(1000)->Arg(10000)->Unit(
            benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
