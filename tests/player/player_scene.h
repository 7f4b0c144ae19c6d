// A small level for the player tests: the player on a floor, the on-screen joystick and the game
// controller object with the music.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/animator.h"
#include "platform/joystick.h"
#include "platform/physics.h"
#include "platform/sound.h"
#include "player/player.h"
#include "player/source.h"
#include "support/engine_fixture.h"

namespace trap::test {

// Ground rays look at this layer alone. They start inside the player's own collider, so the player
// has to be on another layer or it would count as its own floor.
inline constexpr int kGroundLayer = 9;
inline constexpr int kPlayerLayer = 10;

struct PlayerOptions {
    // True reads the keyboard, false the on-screen joystick.
    bool computer = true;
    bool floor = true;  // a floor under the player's feet
    float floorHalfWidth = 10.0f;
    // Zero keeps the player where it is put and leaves a vertical velocity as it was set, so exact
    // values can be compared.
    float gravityScale = 1.0f;
    Vec3 position{0.0f, 0.5f, 0.0f};  // the collider is 1 high: feet at y 0, the floor's top
    // Runs after the default fields are set, so it can override any of them.
    std::function<void(Player&)> setup;
};

// Plain pointers into the built scene, which owns the objects. They are null until
// buildPlayerScene() fills them, and `floor` stays null when no floor is asked for. The accessors
// dereference without a check.
struct PlayerScene {
    SceneObject* player = nullptr;
    SceneObject* controller = nullptr;
    SceneObject* rocker = nullptr;
    SceneObject* floor = nullptr;

    [[nodiscard]] Player& behaviour() const { return *player->get<Player>(); }
    [[nodiscard]] Body& body() const { return *player->get<Body>(); }
    [[nodiscard]] Animator& anim() const { return *player->get<Animator>(); }
    [[nodiscard]] Joystick& joystick() const { return *rocker->get<Joystick>(); }
    [[nodiscard]] SoundSource& sound(const std::string& name) const { return *player->sound(name); }
    [[nodiscard]] SoundSource& music() const { return *controller->sound("bgm"); }
};

inline EngineSettings playerPhysics() {
    EngineSettings s;
    s.physics.gravity = {0.0f, -30.0f};
    s.physics.fixedStep = 0.02f;
    return s;
}

// Adds the pieces to `b` and returns handles to them.
inline PlayerScene buildPlayerScene(SceneBuilder& b, const PlayerOptions& opt = {}) {
    PlayerScene s;
    // The player finds this object and the game controller by tag, so the tag spellings must stay
    // as they are; a test breaks a link by changing the tag.
    s.rocker = &b.object("Rocker", {.tag = "rocker"}).with<Joystick>({.axes = Joystick::Axes::Both});

    ObjectBuilder gc = b.object("GameController", {.tag = "GameControler"});
    gc.with<SoundSource>(SoundSource::Desc{.name = "bgm", .clip = "preset:music", .loop = true});
    SoundSource* bgm = gc->sound("bgm");
    // Captures the pointer by value, so the setup does not depend on this function's locals when
    // it runs.
    gc.behaviour<Source>([bgm](Source& src) { src.audioBGMSource = bgm; });
    s.controller = &gc.object();

    if (opt.floor) {
        s.floor =
            &b.object("Floor", {.tag = "Ground", .layer = kGroundLayer, .position = {0.0f, -0.5f, 0.0f}})
                 .with<Collider>({.size = {2.0f * opt.floorHalfWidth, 1.0f}});
    }

    ObjectBuilder p = b.object("Player", {.tag = "Player", .layer = kPlayerLayer, .position = opt.position});
    p.with<Body>({.gravityScale = opt.gravityScale, .constraints = Constraints::FreezeRotation})
        .with<Collider>({.size = {0.5f, 1.0f}, .friction = 0.0f})
        .with<Animator>()
        .with<SoundSource>(SoundSource::Desc{.name = "jump", .clip = "preset:jump"})
        .with<SoundSource>(SoundSource::Desc{.name = "attack", .clip = "preset:attack"})
        .with<SoundSource>(SoundSource::Desc{.name = "death", .clip = "preset:death"});
    SceneObject* po = &p.object();
    p.behaviour<Source>([po](Source& src) {
        src.audioJumpSource = po->sound("jump");
        src.audioAttactSource = po->sound("attack");
        src.audioDieSource = po->sound("death");
    });
    // The options are often a temporary, so what the setup needs is copied out of them and not
    // held by reference.
    const bool computer = opt.computer;
    auto setup = opt.setup;
    p.behaviour<Player>([po, computer, setup](Player& pl) {
        pl.Ground = LayerMask::only(kGroundLayer);
        pl.jumpForce = 10.0f;
        pl.Speed = 5.0f;
        pl.Computer = computer;
        pl.rb = po->get<Body>();
        pl.coll = po->get<Collider>();
        // Has to stay last, or the defaults above would overwrite the caller's changes.
        if (setup) setup(pl);
    });
    s.player = po;
    return s;
}

// Reads a field as the state dump does (private ones included).
template <class T>
T& fieldOf(Engine& engine, Behaviour& b, const std::string& name) {
    // The cast is not checked, so T must be the exact type of the field. The reference leads into
    // the live behaviour, and an unknown type or field name throws.
    const TypeInfo* type = engine.registry().of(b);
    const FieldInfo* f = type ? type->field(name) : nullptr;
    if (f == nullptr) throw std::logic_error("no field " + name);
    return *static_cast<T*>(f->address(b));
}

// What a class shows to level files, the dump and bindings: fields in order, the private ones,
// and its methods.
struct Registered {
    // Holds the private fields as well; `privates` repeats just those names.
    std::vector<std::string> fields;
    std::vector<std::string> privates;
    std::vector<std::string> methods;
};

inline Registered registered(Engine& engine, const std::string& type) {
    const TypeInfo* info = engine.registry().find(type);
    if (info == nullptr) throw std::logic_error("not registered: " + type);
    Registered r;
    for (const FieldInfo& f : info->fields) {
        r.fields.push_back(f.name);
        if (f.access == Access::Private) r.privates.push_back(f.name);
    }
    for (const MethodInfo& m : info->methods) r.methods.push_back(m.name);
    return r;
}

}  // namespace trap::test
