// The scene list, deferred loads and what a load discards.
#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/probe.h"
#include "support/engine_fixture.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// Counts frames and keeps a value that only level data or play can change.
class Counter : public Behaviour {
public:
    // Starts at 0 in a newly built scene, so its value tells a fresh counter from one that has
    // been running.
    int frames = 0;
    bool touched = false;
    int RequestLoad = -1;  // build index to request on the first frame, -1 none
    std::string RequestName;
    void onFrame() override {
        ++frames;
        // The index is asked for before the name, so with both set the name is the later request.
        // Each is repeated every frame while its field stays set.
        if (RequestLoad >= 0) engine().loadScene(RequestLoad);
        if (!RequestName.empty()) engine().loadScene(RequestName);
    }
};

// A scene list of three scenes, each holding one Counter on an object named after the scene.
struct ThreeScenes : ::testing::Test {
    TestEngine t;
    void SetUp() override {
        // The order of this list gives the build indexes: Zero is 0, One is 1, Two is 2.
        for (const char* name : {"Zero", "One", "Two"})
            t.addScene(name, [name](SceneBuilder& b) { b.object(name).behaviour<Counter>(); });
    }
    // Looks the counter up afresh each time, because a reference taken before a load belongs to
    // the discarded scene. It works while the current scene holds an object with the scene's own
    // name.
    Counter& counter() { return *t.scene().findByName(t->sceneName())->get<Counter>(); }
};

TEST_F(ThreeScenes, ScenesLoadByBuildIndexAndByName) {
    t.startAt(1);
    EXPECT_EQ(t->sceneIndex(), 1);
    EXPECT_EQ(t->sceneName(), "One");
    EXPECT_EQ(t->sceneIndexOf("Two"), 2);
    EXPECT_EQ(t->sceneIndexOf("Nine"), -1);
    t->loadScene("Two");
    EXPECT_EQ(t->sceneName(), "One") << "a request waits for the end of the frame";
    // The request was made between frames, and it too is carried out by the next step.
    t.step();
    EXPECT_EQ(t->sceneName(), "Two");
    EXPECT_EQ(t->sceneIndex(), 2);
}

TEST_F(ThreeScenes, ALoadRequestedDuringAFrameTakesEffectAfterItAndTheLastRequestWins) {
    t.startAt(0);
    t.step();
    counter().RequestLoad = 1;
    counter().RequestName = "Two";  // asked after the index: wins
    t.step();
    EXPECT_EQ(t->sceneName(), "Two");
    // Zero and Two make 2; the overridden request for One was not loaded on the way.
    EXPECT_EQ(t->scenesLoaded(), 2);
}

// Once, asks for a scene built in code and for scene "Two" of the list, in the order given.
class TwoRequests : public Behaviour {
public:
    bool builtFirst = true;
    bool asked = false;
    void onFrame() override {
        // exchange returns the old value, so the first frame goes on and later ones return at
        // once.
        if (std::exchange(asked, true)) return;
        // The scene is built right here, but handing it over inside a frame only files a request,
        // which a later loadScene can replace.
        auto built = [this] { engine().setScene(SceneBuilder(engine(), "Built").finish()); };
        if (builtFirst) built();
        engine().loadScene("Two");
        if (!builtFirst) built();
    }
};

TEST_F(ThreeScenes, ASceneBuiltInCodeDuringAFrameIsARequestAndTheLastRequestWins) {
    for (const bool builtFirst : {true, false}) {
        t.startAt(0);
        // Added to a running scene, so it is created and makes its requests in the next step.
        t.scene().findByName("Zero")->add<TwoRequests>().builtFirst = builtFirst;
        t.step();
        EXPECT_EQ(t->sceneName(), builtFirst ? "Two" : "Built") << "built first: " << builtFirst;
    }
}

TEST_F(ThreeScenes, LoadingDiscardsAllRunTimeStateAndKeepsTheTimeScale) {
    t.startAt(0);
    t.step(10);
    counter().touched = true;
    t->setTimeScale(0.25f);
    EXPECT_GT(t->time(), 0.0f);
    // Naming the scene that is already current must still rebuild it, which the checks on the new
    // counter show.
    t->loadScene(0);  // the same scene again
    t.step();
    // Fetched again after the load, since the earlier counter went with its scene.
    Counter& fresh = counter();
    EXPECT_FALSE(fresh.touched) << "state comes from the level data again";
    EXPECT_EQ(fresh.frames, 0) << "the new scene's hooks start next frame";
    EXPECT_EQ(t->time(), 0.0f);
    EXPECT_EQ(t->timeScale(), 0.25f);
    t.step();
    EXPECT_EQ(fresh.frames, 1);
}

TEST_F(ThreeScenes, ARequestForAnUnknownSceneIsIgnoredAndLogged) {
    t.startAt(0);
    t->loadScene("Nowhere");
    // The list ends at index 2, so this number is as unknown as the name above.
    t->loadScene(7);
    t.step();
    EXPECT_EQ(t->sceneName(), "Zero");
    EXPECT_TRUE(t.log().contains("Nowhere"));
}

TEST_F(ThreeScenes, ASceneThatFailsToBuildLeavesTheCurrentSceneInPlace) {
    std::vector<SceneEntry> list = t->sceneList();
    // Appended to a copy of the list, it gets index 3, the one loaded below. Its null scene with
    // one problem stands for a failed build.
    list.push_back({"Broken", [](Engine&, int) {
                        return SceneBuild{nullptr, {{"broken.json", "/objects/0", "expected an object"}}};
                    }});
    t->setSceneList(list);
    t.startAt(0);
    t.step();
    const auto problems = t->loadSceneNow(3);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].text(), "broken.json:/objects/0: expected an object");
    EXPECT_EQ(t->sceneName(), "Zero");
    EXPECT_EQ(t->lastLoadProblems().size(), 1u);
    // Still 1 from the step before the failed load; a rebuilt scene would have 0.
    EXPECT_EQ(counter().frames, 1);
}

// Starts a routine that would tick for ever.
class Forever : public Behaviour {
public:
    // Points to an int outside the scene, so the count can be read after the load. It must be set
    // before onCreate, as Run uses it without a check.
    int* ticks = nullptr;
    void onCreate() override { startRoutine(Run()); }
    Routine Run() {
        for (;;) {
            ++*ticks;
            // Suspends the routine on each turn; without it the loop would not return control to
            // the frame.
            co_await wait(0.0f);
        }
    }
};

TEST(SceneLoad, RoutinesDoNotSurviveALoad) {
    TestEngine t;
    int ticks = 0;
    t.addScene("A", [&](SceneBuilder& b) {
        b.object("F").behaviour<Forever>([&](Forever& f) { f.ticks = &ticks; });
    });
    t.addScene("B", [](SceneBuilder& b) { b.object("Empty"); });
    t.startAt(0);
    t.step(3);
    // Shows that the routine really ran, without which the unchanged count at the end would prove
    // nothing.
    EXPECT_GT(ticks, 0);
    t->loadScene(1);
    t.step();
    // Taken after the step that performs the load, so a tick from the old scene's last frame is
    // already included.
    const int atLoad = ticks;
    t.step(5);
    EXPECT_EQ(ticks, atLoad);
}

TEST(SceneLoad, SetSceneMakesACodeBuiltSceneCurrentNow) {
    TestEngine t;
    SceneBuilder b = t.builder("Built", 4);
    b.object("Thing", {.tag = "Box"});
    // Outside a frame the scene becomes current at once: the checks below follow without a step.
    t.start(b);
    EXPECT_TRUE(t->hasScene());
    EXPECT_EQ(t->sceneName(), "Built");
    // The index is the one given to the builder, although no scene list was set up.
    EXPECT_EQ(t->sceneIndex(), 4);
    ASSERT_NE(t.scene().findByTag("Box"), nullptr);
}

TEST(SceneLoad, QuitIsARequestTheFrontEndReads) {
    TestEngine t;
    EXPECT_FALSE(t->quitRequested());
    // Sets a flag and nothing more here: the engine stays usable, and no scene is needed.
    t->quit();
    EXPECT_TRUE(t->quitRequested());
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
