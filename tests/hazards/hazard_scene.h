// A small level for the hazard, mover, achievement and reaction tests: the player scene of the
// player tests plus the level's GameManager with its menu and panels, and builders for slimes,
// Trigger areas and hit areas. Every test runs frames of exactly one physics step.
#pragma once

#include <functional>
#include <string>

#include "flow/game_manager.h"
#include "hazards/slime.h"
#include "platform/render.h"
#include "player/player_scene.h"
#include "player/source.h"
#include "triggers/trigger.h"

namespace trap::test {

inline constexpr float kDt = 0.02f;
inline constexpr int kBlockLayer = 11;  // a layer only the slime's PlayerMask names

struct Level {
    PlayerScene p;
    SceneObject* menu = nullptr;
    SceneObject* back = nullptr;
    GameManager* manager = nullptr;
};

inline Level buildLevel(SceneBuilder& b, const PlayerOptions& opt = {}) {
    Level l;
    l.p = buildPlayerScene(b, opt);
    l.menu = &b.object("GameOverMenu", {.active = false}).object();
    SceneObject* tip = &b.object("Tip", {.active = false}).object();
    SceneObject* tips = &b.object("tips", {.active = false}).object();
    l.back = &b.object("Back", {.tag = "Back"}).object();
    SceneObject* menu = l.menu;
    l.manager = &b.behaviour<GameManager>(*l.p.controller, [menu, tip, tips](GameManager& g) {
        g.GameOverMenu = menu;
        g.Tip = tip;
        g.tips = tips;
        g.LevelNumber = 1;
        g.MostLevelNumber = 1;
    });
    return l;
}

// The manager's flag, read as the state dump reads it.
inline bool gameOver(Engine& engine, GameManager& manager) {
    return fieldOf<bool>(engine, manager, "gameOver");
}

struct SlimeOptions {
    Vec3 position{3.0f, 0.5f, 0.0f};
    bool canBeAttact = true;
    bool canBeAngry = false;
    bool activeNotFalse = false;
    bool isCrack = false;
    float back = 4.0f;
    std::string name = "Slime";
};

// A slime resting on the floor, its PlayerMask naming kBlockLayer.
inline SceneObject& addSlime(SceneBuilder& b, const Level& l, const SlimeOptions& o = {}) {
    ObjectBuilder s = b.object(o.name, {.tag = "Enemy", .position = o.position});
    s.with<Body>({.gravityScale = 0.0f, .constraints = Constraints::FreezeRotation})
        .with<Collider>({.size = {1.0f, 1.0f}, .friction = 0.0f})
        .with<Animator>()
        .with<SoundSource>(SoundSource::Desc{.name = "die", .clip = "preset:slime"});
    SceneObject* so = &s.object();
    s.behaviour<Source>([so](Source& src) { src.audioShilaimuSource = so->sound("die"); });
    SceneObject* gc = l.p.controller;
    s.behaviour<SHIlaimu>([o, gc](SHIlaimu& sl) {
        sl.back = o.back;
        sl.PlayerMask = LayerMask::only(kBlockLayer);
        sl.CanBeAttact = o.canBeAttact;
        sl.Gamemanager = gc;
        sl.CanBeAngry = o.canBeAngry;
        sl.ActiveNotFalse = o.activeNotFalse;
        sl.isCrack = o.isCrack;
    });
    return *so;
}

// The player's attack hit area: an inactive sensor tagged "PlayerAttact" at `at`.
inline SceneObject& addHitArea(SceneBuilder& b, Vec3 at) {
    return b.object("Hit", {.tag = "PlayerAttact", .position = at, .active = false})
        .with<Body>({.gravityScale = 0.0f})
        .with<Collider>({.size = {1.2f, 1.2f}, .isSensor = true})
        .object();
}

// A Trigger area whose flag the tests set by hand, out of everybody's way.
inline SceneObject& addTrigger(SceneBuilder& b, std::string name = "Sensor", bool fired = false) {
    ObjectBuilder o = b.object(std::move(name), {.position = {0.0f, 50.0f, 0.0f}});
    o.behaviour<Trigger>([fired](Trigger& t) { t.isTrigger = fired; });
    return o.object();
}

}  // namespace trap::test
