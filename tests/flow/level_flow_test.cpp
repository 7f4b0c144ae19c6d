/*
 * Walks a player into a sensor box and checks what the box does to the game's progress. A continue
 * point raises the manager's LoadNumber from 1 to 2 and switches itself off; an exit reads that
 * same number, or its own offset, to choose the scene to load. Both use one level layout, and each
 * test takes a step after starting, before it presses keys. The last test needs no engine and
 * reads the campaign's JSON files directly.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "flow/game_manager.h"
#include "flow/level_flow.h"
#include "platform/loader.h"
#include "player/player_scene.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// At 0.02 s a step, a run of 1.5 s is 75 steps.
constexpr float kDt = 0.02f;

// A player standing on a floor with the game controller's manager, and one sensor box a few units
// to its right (a continue point or an exit).
struct FlowLevel {
    PlayerScene s;
    SceneObject* point = nullptr;
    // Reached through the controller object, so it works only while the scene that built this
    // level is loaded.
    [[nodiscard]] GameManager& manager() const { return *s.controller->get<GameManager>(); }
};

// The `point` callback receives the sensor's builder and the game controller, and adds the
// behaviour under test. This lets continue points and exits share one layout.
FlowLevel buildFlowLevel(SceneBuilder& b, int loadNumber,
                         const std::function<void(ObjectBuilder&, SceneObject*)>& point) {
    FlowLevel l;
    l.s = buildPlayerScene(b);
    b.behaviour<GameManager>(*l.s.controller, [loadNumber](GameManager& m) { m.LoadNumber = loadNumber; });
    ObjectBuilder p = b.object("Point", {.position = {3.0f, 1.0f, 0.0f}});
    // One unit wide around x = 3, so it reaches from 2.5 to 3.5. As a sensor it reports the player
    // without blocking the way.
    p.with<Collider>({.size = {1.0f, 2.0f}, .isSensor = true});
    point(p, l.s.controller);
    l.point = &p.object();
    return l;
}

// A crate pushed in at run time where the point stands, to touch it without being the player.
void dropCrateOnThePoint(Scene& scene) {
    SceneObject& box = scene.create("Crate");
    box.setTag("Box");
    box.transform().setPosition({3.0f, 1.0f, 0.0f});
    // Without gravity the crate stays where it is put instead of dropping out of the sensor.
    box.add<Body>(Body::Desc{.gravityScale = 0.0f});
    // Half a unit wide, from x = 2.75 to 3.25, so it lies wholly inside the sensor's width and
    // surely overlaps it.
    box.add<Collider>(Collider::Desc{.size = {0.5f, 0.5f}});
}

// ---- continue points ----

struct LevelSaveTest : ::testing::Test {
    TestEngine t{playerPhysics()};
    FlowLevel l;

    void build(int loadNumber = 1) {
        // Started straight from a builder, without a scene list, because these tests read the
        // manager's number and load nothing.
        SceneBuilder b = t.builder();
        l = buildFlowLevel(b, loadNumber, [](ObjectBuilder& p, SceneObject* gc) {
            p.behaviour<LevelSave>([gc](LevelSave& s) { s.Gamemanger = gc; });
        });
        t.start(b);
        t.step(1, kDt);
    }
    // Walks the player right over the point, then back left past its start.
    void walkOver() {
        t.press(Key::D);
        t.run(1.5f, kDt);
        // Released so that the player does not go on running right while walkBack holds A.
        t.release(Key::D);
    }
    void walkBack() {
        t.press(Key::A);
        t.run(1.5f, kDt);
        t.release(Key::A);
    }
};

TEST_F(LevelSaveTest, PassingTheContinuePointMakesTheGameOverLoadTheNextScene) {
    build();
    walkOver();
    // Past the sensor's right edge at 3.5, so a number that did not change cannot be blamed on a
    // player who never arrived.
    ASSERT_GT(l.s.player->transform().position().x, 4.0f);
    EXPECT_EQ(l.manager().LoadNumber, 2);
    EXPECT_FALSE(l.point->get<Collider>()->enabled());
}

TEST_F(LevelSaveTest, WalkingBackOverTheContinuePointDoesNothing) {
    build();
    walkOver();
    ASSERT_EQ(l.manager().LoadNumber, 2);
    // Set back by hand because a second firing would not show at 2: only a 1 is ever raised.
    l.manager().LoadNumber = 1;
    walkBack();
    // Left of the sensor's edge at 2.5, so the player has crossed the whole point again.
    ASSERT_LT(l.s.player->transform().position().x, 2.0f);
    EXPECT_EQ(l.manager().LoadNumber, 1) << "the point fired once; its collider is off";
}

// The point is used up even when it changes nothing: a LoadNumber of 3 stays 3, but the collider
// still goes off.
TEST_F(LevelSaveTest, OnlyALoadNumberOfOneIsChanged) {
    build(3);
    walkOver();
    EXPECT_EQ(l.manager().LoadNumber, 3);
    EXPECT_FALSE(l.point->get<Collider>()->enabled());
}

TEST_F(LevelSaveTest, OthersThanThePlayerDoNotFireIt) {
    build();
    dropCrateOnThePoint(t.scene());
    t.step(5, kDt);
    EXPECT_EQ(l.manager().LoadNumber, 1);
    // The point has to stay armed after the crate, or the player could no longer use it.
    EXPECT_TRUE(l.point->get<Collider>()->enabled());
}

// ---- exits ----

struct ExitCase {
    std::string name;
    int loadNumber;
    // Chooses the source of the jump: true takes the exit's own levelNumber, false the manager's
    // loadNumber.
    bool loadByMe;
    int levelNumber;
    int expectedIndex;  // the exit sits in scene 3
};

class LoadMapTest : public ::testing::TestWithParam<ExitCase> {};

// From scene 3, a LoadNumber of 1 leads to 4 and 2 leads to 5, while any other value loads
// nothing. With LoadByMe the exit adds its own number: -3 leads to 0, and +1 leads to 4 even when
// the manager holds 2, which would have given 5.
TEST_P(LoadMapTest, TheExitLoadsTheSceneItsSettingsName) {
    const ExitCase c = GetParam();
    TestEngine t{playerPhysics()};
    for (int i = 0; i < 6; ++i) {
        t.addScene("Scene" + std::to_string(i), [i, c](SceneBuilder& b) {
            // The other scenes stay empty, so D, still held after the load, cannot carry a player
            // into a second exit and change the index again.
            if (i != 3) return;
            buildFlowLevel(b, c.loadNumber, [c](ObjectBuilder& p, SceneObject* gc) {
                p.behaviour<LoadMap>([c, gc](LoadMap& m) {
                    m.GameMannager = gc;
                    m.LoadByMe = c.loadByMe;
                    m.LevelNumber = c.levelNumber;
                });
            });
        });
    }
    t.startAt(3);
    t.step(1, kDt);
    // Half a second with no key held shows that neither creating the exit nor waiting near it
    // loads anything.
    t.run(0.5f, kDt);
    EXPECT_EQ(t->sceneIndex(), 3) << "nothing happens before the player arrives";
    t.press(Key::D);
    t.run(1.5f, kDt);
    EXPECT_EQ(t->sceneIndex(), c.expectedIndex);
}

INSTANTIATE_TEST_SUITE_P(Exits, LoadMapTest,
                         ::testing::Values(ExitCase{"NextSceneWhileLoadNumberIsOne", 1, false, 0, 4},
                                           ExitCase{"SkipsTheResumedSceneAfterAContinuePoint", 2, false, 0,
                                                    5},
                                           ExitCase{"NothingForAnotherLoadNumber", 0, false, 0, 3},
                                           ExitCase{"OwnOffsetBackwards", 1, true, -3, 0},
                                           ExitCase{"OwnOffsetIgnoresTheManager", 2, true, 1, 4}),
                         [](const auto& info) { return info.param.name; });

TEST(LoadMapOthers, ACrateInTheExitLoadsNothing) {
    TestEngine t{playerPhysics()};
    // The exit sits in the middle of three scenes, so a load in either direction would change the
    // index.
    for (int i = 0; i < 3; ++i) {
        t.addScene("Scene" + std::to_string(i), [i](SceneBuilder& b) {
            if (i != 1) return;
            buildFlowLevel(b, 1, [](ObjectBuilder& p, SceneObject* gc) {
                p.behaviour<LoadMap>([gc](LoadMap& m) { m.GameMannager = gc; });
            });
        });
    }
    t.startAt(1);
    t.step(1, kDt);
    dropCrateOnThePoint(t.scene());
    t.step(5, kDt);
    EXPECT_EQ(t->sceneIndex(), 1);
}

// ---- the demo campaign: nothing interim is left ----

// The interim corridors that once held the level slots are gone: every scene of the campaign is
// filed under its own name, titled without "interim", and each level's entry has the number of
// its own slot, so the level select and every exit land on a designed scene.
TEST(CampaignScenes, NoSceneIsFiledOrTitledAsInterim) {
    const std::string dir = std::string(TRAP_SOURCE_DIR) + "/levels";
    const nlohmann::json list = nlohmann::json::parse(std::ifstream(dir + "/campaign.json"))["scenes"];
    int levels = 0;
    for (const auto& entry : list) {
        const std::string name = entry["name"];
        const std::string file = entry["file"];
        EXPECT_EQ(file.find("interim"), std::string::npos) << name << " is filed as " << file;
        const nlohmann::json scene = nlohmann::json::parse(std::ifstream(dir + "/" + file));
        std::string texts;
        // A std::function because the lambda calls itself by name to go down through the children;
        // a text can sit at any depth.
        std::function<void(const nlohmann::json&)> collect = [&](const nlohmann::json& o) {
            if (o.contains("text") && o["text"].contains("text"))
                texts += o["text"]["text"].get<std::string>() + "\n";
            if (o.contains("children"))
                for (const auto& c : o["children"]) collect(c);
        };
        for (const auto& o : scene["objects"]) collect(o);
        std::string lower = texts;
        // The cast matters for text outside ASCII: tolower is undefined for a negative char.
        // `texts` keeps its own case for the failure message.
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(lower.find("interim"), std::string::npos) << name << " shows: " << texts;
        // rfind from position 0 tests for a prefix. Names ending in 'b' are left out, so Level15
        // counts and a Level15b would not.
        if (name.rfind("Level", 0) == 0 && name.back() != 'b') ++levels;
    }
    EXPECT_EQ(levels, 25);
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
