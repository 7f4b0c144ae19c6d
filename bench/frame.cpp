// What a frame costs, beyond the physics step (bench/physics_step.cpp compares that one with a
// bare Box2D world):
//   hook_dispatch   Engine::frame(0) of a scene of N behaviours whose onFrame returns at once; the
//                   counter ns_per_behaviour is the frame's time over N (everything else in the
//                   frame included, so it is an upper bound on the dispatch);
//   demo_level      each demo level's walkthrough played headless from its scene, as the replay
//                   tests play it; counters: played frames, heap allocations per played frame and
//                   in the worst played frame, and the time of a played frame. Frames that load
//                   a scene are left out: the one at whose end the load is made and the next one,
//                   which runs the new scene's creation hooks;
//   scene_load / scene_load_file / bare_build   a scene of N boxes built in code, or loaded from
//                   a level file, and run to its first step, against the same world built
//                   directly with Box2D and stepped once.
//
// Allocations are counted by replacing the global operator new in this program only.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <execinfo.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/headless.h"
#include "platform/behaviour.h"
#include "platform/engine.h"
#include "platform/loader.h"

namespace {

std::atomic<long long> gAllocations{0};
// Set during the frames of the level TRAP_ALLOC_TRACE names ("level01"): every allocation then
// has its call stack kept (in storage made beforehand, so tracing allocates nothing itself), and a
// played frame that allocated prints those stacks to stderr as addresses in this program
// (docs/performance.md turns them into function names). It also passes through
// allocatedWhileTracing, where a debugger can break.
bool gTracing = false;
constexpr int kStackDepth = 14;
constexpr int kStacksKept = 64;
void* gStacks[kStacksKept][kStackDepth];
int gStackDepths[kStacksKept];
int gStacksTaken = 0;

[[gnu::noinline]] void allocatedWhileTracing(std::size_t n) {
    asm volatile("" : : "r"(n) : "memory");
    if (gStacksTaken < kStacksKept) {
        gStackDepths[gStacksTaken] = backtrace(gStacks[gStacksTaken], kStackDepth);
        ++gStacksTaken;
    }
}

void printStacks(const char* level, int frame) {
    for (int i = 0; i < gStacksTaken; ++i) {
        std::fprintf(stderr, "%s: played frame %d, allocation %d:\n", level, frame, i + 1);
        backtrace_symbols_fd(gStacks[i], gStackDepths[i], 2);
    }
}

void* counted(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (gTracing) allocatedWhileTracing(n);
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}

void* countedAligned(std::size_t n, std::align_val_t a) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t align = static_cast<std::size_t>(a);
    if (void* p = std::aligned_alloc(align, (std::max<std::size_t>(n, 1) + align - 1) / align * align))
        return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t n) { return counted(n); }
void* operator new[](std::size_t n) { return counted(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n == 0 ? 1 : n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n == 0 ? 1 : n);
}
void* operator new(std::size_t n, std::align_val_t a) { return countedAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return countedAligned(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

using namespace trap;
namespace fs = std::filesystem;

// ---- hook dispatch ----

struct Idle : Behaviour {
    void onFrame() override {}
};

void hookDispatch(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Engine engine;
    auto scene = std::make_unique<Scene>(engine, "Dispatch", 0);
    for (int i = 0; i < n; ++i) scene->create("Idle").add<Idle>();
    engine.setScene(std::move(scene));
    engine.frame(0.0f);  // creation
    const long long before = gAllocations.load();
    long long frames = 0;
    for (auto _ : state) {
        engine.frame(0.0f);
        ++frames;
    }
    state.counters["ns_per_behaviour"] = benchmark::Counter(
        static_cast<double>(frames) * n * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] =
        static_cast<double>(gAllocations.load() - before) / static_cast<double>(std::max(frames, 1LL));
}

// ---- the demo levels ----

struct Walkthrough {
    std::string level;   // "level01"
    std::string scene;   // its first scene's name in the campaign
    std::string script;  // path of the input script
    int frames = 0;
};

std::vector<Walkthrough> walkthroughs() {
    const fs::path root = TRAP_SOURCE_DIR;
    nlohmann::json campaign;
    std::ifstream(root / "levels/campaign.json") >> campaign;
    std::vector<Walkthrough> out;
    for (const auto& dir : fs::directory_iterator(root / "tests")) {
        const fs::path replays = dir.path() / "replays";
        if (!fs::is_directory(replays)) continue;
        for (const auto& f : fs::directory_iterator(replays)) {
            const std::string name = f.path().filename().string();
            const auto cut = name.find("_walkthrough.json");
            if (cut == std::string::npos) continue;
            Walkthrough w{.level = name.substr(0, cut), .script = f.path().string()};
            for (const auto& s : campaign["scenes"])
                if (s.value("file", "") == "scenes/" + w.level + ".json") {
                    w.scene = s["name"];
                    break;
                }
            nlohmann::json script;
            std::ifstream(f.path()) >> script;
            long long last = 0;
            for (const auto& e : script["events"]) last = std::max(last, e.value("frame", 0LL));
            // A little past the last input: the win, and the next scene's first frames.
            w.frames = static_cast<int>(last) + 120;
            if (!w.scene.empty()) out.push_back(std::move(w));
        }
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.level < b.level; });
    return out;
}

void demoLevel(benchmark::State& state, const Walkthrough& w) {
    long long played = 0, allocations = 0, worst = 0, runs = 0;
    double playedSeconds = 0.0;
    for (auto _ : state) {
        HeadlessOptions o;
        o.campaignDir = TRAP_SOURCE_DIR "/levels";
        o.scene = w.scene;
        o.frames = w.frames;
        o.inputFile = w.script;
        int loads = 0;
        int loadsBefore = 0;
        long long mark = 0;
        auto clockMark = std::chrono::steady_clock::now();
        bool first = true;
        const char* trace = std::getenv("TRAP_ALLOC_TRACE");
        const bool traced = trace != nullptr && w.level == trace;
        // The runner calls this after every frame: what happened since the last call is one
        // frame (with the script's input for it). A frame at whose end a scene loaded is left out.
        std::vector<std::pair<int, long long>> allocatingFrames;  // (frame, allocations), traced only
        if (traced) allocatingFrames.reserve(static_cast<std::size_t>(w.frames) + 1);
        o.afterFrame = [&](Engine& e, int frame) {
            const long long now = gAllocations.load(std::memory_order_relaxed);
            const auto t = std::chrono::steady_clock::now();
            // The frame after a load runs the new scene's creation hooks: part of the load too.
            const bool creating = loads != loadsBefore;
            if (!first && e.scenesLoaded() == loads && !creating) {
                const long long n = now - mark;
                ++played;
                allocations += n;
                worst = std::max(worst, n);
                if (traced && n > 0) {
                    allocatingFrames.emplace_back(frame, n);
                    printStacks(w.level.c_str(), frame);
                }
                playedSeconds += std::chrono::duration<double>(t - clockMark).count();
            }
            loadsBefore = first ? e.scenesLoaded() : loads;
            loads = e.scenesLoaded();
            first = false;
            gTracing = traced && loads == loadsBefore;  // the next frame, unless it creates a scene
            gStacksTaken = 0;
            mark = gAllocations.load(std::memory_order_relaxed);
            clockMark = std::chrono::steady_clock::now();
        };
        HeadlessResult r = runHeadless(o);
        gTracing = false;
        for (const auto& [frame, n] : allocatingFrames)
            std::fprintf(stderr, "%s: played frame %d made %lld allocations\n", w.level.c_str(), frame, n);
        if (r.exitCode != 0) {
            state.SkipWithError(
                ("the walkthrough did not run: " + (r.messages.empty() ? "" : r.messages[0])).c_str());
            return;
        }
        ++runs;
    }
    state.counters["played_frames"] = static_cast<double>(played) / static_cast<double>(std::max(runs, 1LL));
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(std::max(played, 1LL));
    state.counters["allocs_worst_frame"] = static_cast<double>(worst);
    state.counters["us_per_frame"] = playedSeconds * 1e6 / static_cast<double>(std::max(played, 1LL));
}

// ---- scene load ----

constexpr float kStep = 0.02f;

// Heap allocations of a whole iteration (load, first step, teardown) over the objects loaded.
void countAllocationsPerObject(benchmark::State& state, long long before, int objects) {
    const long long made = gAllocations.load(std::memory_order_relaxed) - before;
    state.counters["allocs_per_object"] = static_cast<double>(made) /
                                          static_cast<double>(std::max<long long>(state.iterations(), 1)) /
                                          static_cast<double>(objects);
}

// Where box i of every load stands: rows of 100, 3 units apart.
Vec2 boxPosition(int i) { return {static_cast<float>(i % 100) * 3.0f, static_cast<float>(i / 100) * 3.0f}; }

// One load of each kind, each a function of its own so that bench/load_ratio.sh can count the
// instructions of exactly one (callgrind --toggle-collect). Each returns the bodies it made.

[[gnu::noinline]] int loadInCode(int n) {
    Engine engine;
    auto scene = std::make_unique<Scene>(engine, "Load", 0);
    for (int i = 0; i < n; ++i) {
        SceneObject& box = scene->create("Box");
        const Vec2 at = boxPosition(i);
        box.transform().setLocalPosition({at.x, at.y, 0});
        box.add<Body>();
        box.add<Collider>();
    }
    engine.setScene(std::move(scene));
    engine.frame(kStep);
    return engine.scene().physics().bodyCount();
}

// -1 (and the first problem in `problem`) when the file did not load.
[[gnu::noinline]] int loadFromFile(const std::string& dir, std::string& problem) {
    Engine engine;
    SceneBuild build = loadSceneFile(engine, dir, "scenes/load.json", nullptr, "Load", 0);
    if (!build.problems.empty()) {
        problem = build.problems[0].text();
        return -1;
    }
    engine.setScene(std::move(build.scene));
    engine.frame(kStep);
    return engine.scene().physics().bodyCount();
}

[[gnu::noinline]] int buildBare(int n) {
    b2World world(b2Vec2(0.0f, -30.0f));
    for (int i = 0; i < n; ++i) {
        b2BodyDef bd;
        bd.type = b2_dynamicBody;
        bd.position = {boxPosition(i).x, boxPosition(i).y};
        b2Body* b = world.CreateBody(&bd);
        b2PolygonShape shape;
        shape.SetAsBox(0.5f, 0.5f);
        b2FixtureDef fd;
        fd.shape = &shape;
        fd.density = 1.0f;
        b->CreateFixture(&fd);
    }
    world.Step(kStep, 8, 3);
    return world.GetBodyCount();
}

void sceneLoad(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const long long before = gAllocations.load(std::memory_order_relaxed);
    for (auto _ : state) benchmark::DoNotOptimize(loadInCode(n));
    countAllocationsPerObject(state, before, n);
}

// The same boxes written as a level file (once, before timing) and loaded from it: reading and
// parsing the file, expanding, building, made current and run to the first step.
void sceneLoadFromFile(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const fs::path dir = fs::temp_directory_path() / ("trap_bench_load_" + std::to_string(::getpid()));
    fs::create_directories(dir / "scenes");
    {
        nlohmann::json objects = nlohmann::json::array();
        for (int i = 0; i < n; ++i)
            objects.push_back({{"name", "Box"},
                               {"position", {boxPosition(i).x, boxPosition(i).y}},
                               {"body", nlohmann::json::object()},
                               {"colliders", {{{"shape", "box"}, {"size", {1, 1}}}}}});
        std::ofstream(dir / "scenes/load.json") << nlohmann::json{{"objects", objects}}.dump(1);
    }
    const long long before = gAllocations.load(std::memory_order_relaxed);
    std::string problem;
    for (auto _ : state) {
        if (loadFromFile(dir.string(), problem) < 0) {
            state.SkipWithError(("the level did not load: " + problem).c_str());
            break;
        }
    }
    countAllocationsPerObject(state, before, n);
    fs::remove_all(dir);
}

void bareBuild(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(buildBare(n));
}

}  // namespace

int main(int argc, char** argv) {
    {
        void* warm[1];
        backtrace(warm, 1);  // its first call loads the unwinder, which allocates
    }
    benchmark::RegisterBenchmark("hook_dispatch", hookDispatch)->Arg(10000)->Unit(benchmark::kMicrosecond);
    for (const Walkthrough& w : walkthroughs())
        benchmark::RegisterBenchmark(("demo_level/" + w.level).c_str(),
                                     [w](benchmark::State& s) { demoLevel(s, w); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    benchmark::RegisterBenchmark("scene_load", sceneLoad)->Arg(10000)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("scene_load_file", sceneLoadFromFile)
        ->Arg(10000)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("bare_build", bareBuild)->Arg(10000)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
