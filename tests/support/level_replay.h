// Headless replays of the demo levels: an input script from a replays/ folder is played by the
// in-process runner (at the frame time the script declares unless the run says otherwise), and the state the
// tests follow is recorded after every frame.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/headless.h"
#include "flow/game_manager.h"
#include "platform/scene.h"
#include "player/player.h"
#include "player/player_scene.h"

namespace trap::test {

struct ReplayFrame {
    std::string scene;
    int loads = 0;  // scenes loaded so far, the start included
    float timeScale = 1.0f;
    Vec3 player{};
    Vec3 camera{};  // the "camera" object's position, if the scene has one
    bool alive = true;
    bool gameOver = false;
    bool menu = false;
    int loadNumber = 0;
    std::map<std::string, Vec3> watched;  // world positions of the watched ids present in the scene
};

struct Replay {
    HeadlessResult result;
    std::vector<ReplayFrame> frames;  // frames[k]: the state after frame k

    // The first frame at or after `from` for which `pred` holds, or -1.
    [[nodiscard]] int first(const std::function<bool(const ReplayFrame&)>& pred, int from = 0) const {
        for (int k = from; k < static_cast<int>(frames.size()); ++k)
            if (pred(frames[k])) return k;
        return -1;
    }
    [[nodiscard]] int firstDeath() const {
        return first([](const ReplayFrame& f) { return f.gameOver; });
    }
    [[nodiscard]] int firstMenu() const {
        return first([](const ReplayFrame& f) { return f.menu; });
    }
    // The first frame past the continue point (LoadNumber 2).
    [[nodiscard]] int firstSaved() const {
        return first([](const ReplayFrame& f) { return f.loadNumber == 2; });
    }
    // The frame at whose end the second scene load (a restart or the next level) was made.
    [[nodiscard]] int firstReload() const {
        return first([](const ReplayFrame& f) { return f.loads == 2; });
    }
    [[nodiscard]] int firstIn(const std::string& scene) const {
        return first([&scene](const ReplayFrame& f) { return f.scene == scene; });
    }
    [[nodiscard]] int firstOutside(const std::string& scene) const {
        return first([&scene](const ReplayFrame& f) { return f.scene != scene; });
    }
};

struct ReplayRun {
    std::string scene;
    std::string script;  // path of the input script
    int frames = 0;
    std::optional<float> dt;                 // real seconds per frame; unset = the script's "dt"
    int dumpEvery = 0;                       // > 0: also dump every K frames into result.dumps
    std::vector<std::string> watch;          // ids whose positions each frame records
    std::string storePath;                   // "" = an empty in-memory store
    std::function<void(Engine&, int)> look;  // also called after every frame
};

inline Replay playReplay(const ReplayRun& run) {
    Replay r;
    HeadlessOptions o;
    o.campaignDir = TRAP_SOURCE_DIR "/levels";
    o.scene = run.scene;
    o.frames = run.frames;
    o.dt = run.dt;
    o.dumpEvery = run.dumpEvery;
    o.inputFile = run.script;
    o.storePath = run.storePath;
    o.afterFrame = [&r, &run](Engine& e, int frame) {
        ReplayFrame f;
        f.scene = e.sceneName();
        f.loads = e.scenesLoaded();
        f.timeScale = e.timeScale();
        Scene& s = e.scene();
        if (SceneObject* p = s.findById("player")) {
            f.player = p->transform().position();
            if (auto* pl = p->get<Player>()) f.alive = pl->isAlive;
        }
        if (SceneObject* c = s.findById("camera")) f.camera = c->transform().position();
        if (SceneObject* gc = s.findById("game_controller")) {
            if (auto* m = gc->get<GameManager>()) {
                f.gameOver = fieldOf<bool>(e, *m, "gameOver");
                f.loadNumber = m->LoadNumber;
            }
        }
        if (SceneObject* menu = s.findById("game_controller/game_over_menu")) f.menu = menu->activeSelf();
        for (const std::string& id : run.watch)
            if (SceneObject* o = s.findById(id)) f.watched[id] = o->transform().position();
        r.frames.push_back(f);
        if (run.look) run.look(e, frame);
    };
    r.result = runHeadless(o);
    return r;
}

// How often `source` on `object` was played (play true) or stopped (play false), by `dump`.
inline int soundEvents(const nlohmann::json& dump, const std::string& object, const std::string& source,
                       bool play) {
    int n = 0;
    for (const auto& e : dump["soundEvents"])
        if (e["object"] == object && e["source"] == source && e["play"] == play) ++n;
    return n;
}
inline int soundsPlayed(const nlohmann::json& dump, const std::string& object, const std::string& source) {
    return soundEvents(dump, object, source, true);
}
inline int soundsStopped(const nlohmann::json& dump, const std::string& object, const std::string& source) {
    return soundEvents(dump, object, source, false);
}

inline std::string messagesOf(const HeadlessResult& r) {
    std::string out;
    for (const auto& m : r.messages) out += m + "\n";
    return out;
}

// Checks a run of `level` that dies and is restarted with R: exit code 0, `level` visited twice (the start
// and the restart), and a first death after frame `after`. Sets `death` to that frame. Call it inside
// ASSERT_NO_FATAL_FAILURE: a fatal failure leaves `death` at -1.
inline void expectDeathAndRestart(const Replay& r, const std::string& level, int& death, int after = 0) {
    death = -1;
    ASSERT_EQ(r.result.exitCode, 0) << level << ": the run failed\n" << messagesOf(r.result);
    EXPECT_EQ(r.result.scenesVisited, (std::vector<std::string>{level, level}))
        << level << ": not restarted once";
    const int first = r.firstDeath();
    ASSERT_GT(first, after) << level << ": no death after frame " << after;
    death = first;
}

// The game-over menu shows one second (60 frames, give or take 2) after `death`.
inline void expectMenuOneSecondAfter(const Replay& r, const std::string& level, int death) {
    EXPECT_NEAR(r.firstMenu() - death, 60, 2)
        << level << ": the game-over menu is not one second after the death";
}

// Checks a run of `level` (e.g. "Level11") that dies past its continue point: exit code 0, the scenes
// visited are `level` and then `level`b, and the first death comes after frame `after` with LoadNumber 2.
// Sets `death` to that frame. Call it inside ASSERT_NO_FATAL_FAILURE: a fatal failure leaves `death` at -1.
inline void expectDeathPastContinuePoint(const Replay& r, const std::string& level, int& death,
                                         int after = 0) {
    death = -1;
    ASSERT_EQ(r.result.exitCode, 0) << level << ": the run failed\n" << messagesOf(r.result);
    EXPECT_EQ(r.result.scenesVisited, (std::vector<std::string>{level, level + "b"}))
        << level << ": not resumed in the second scene";
    const int first = r.firstDeath();
    ASSERT_GT(first, after) << level << ": no death after frame " << after;
    EXPECT_EQ(r.frames[first].loadNumber, 2) << level << ": the death came before the continue point";
    death = first;
}

// Checks that after `death` the run resumed in `level`b with the player alive and within `tolerance` of
// x = `x` one frame after the load. Sets `resumed` to the frame at whose end that scene was entered. Call it
// inside ASSERT_NO_FATAL_FAILURE: a fatal failure leaves `resumed` at -1.
inline void expectResumedAt(const Replay& r, const std::string& level, int death, float x, float tolerance,
                            int& resumed) {
    resumed = -1;
    const int in = r.firstIn(level + "b");
    ASSERT_GT(in, death) << level << ": not resumed in " << level << "b after the death";
    EXPECT_NEAR(r.frames[in + 1].player.x, x, tolerance) << level << ": resumed at the wrong place";
    EXPECT_TRUE(r.frames[in + 1].alive) << level << ": the player is dead after resuming";
    resumed = in;
}
inline void expectResumedAt(const Replay& r, const std::string& level, int death, float x, float tolerance) {
    int resumed = -1;
    expectResumedAt(r, level, death, x, tolerance, resumed);
}

}  // namespace trap::test
