// Pieces for the coin, key, door and note tests: sound hubs with named sources, and the key and
// door pair. Visitors come from the trigger tests (a dynamic body without gravity, teleported).
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "platform/render.h"
#include "player/source.h"
#include "progress/collectibles.h"
#include "triggers/trigger_scene.h"

namespace trap::test {

using SoundLink = std::pair<const char*, SoundSource * Source::*>;

// A Source on `o` with one sound source per link, each named like its preset.
inline void addSounds(ObjectBuilder o, std::initializer_list<SoundLink> links) {
    for (const auto& [name, member] : links)
        o.with<SoundSource>(SoundSource::Desc{.name = name, .clip = std::string("preset:") + name});
    SceneObject* so = &o.object();
    std::vector<SoundLink> all(links);
    o.behaviour<Source>([so, all](Source& s) {
        for (const auto& [name, member] : all) s.*member = so->sound(name);
    });
}

// A key: a 1 x 1 sensor box with a renderer and the coin sound.
inline progress::Key& addKey(SceneBuilder& b, const std::string& name, Vec3 at, bool hidden = false) {
    ObjectBuilder k = b.object(name, {.position = at});
    k.with<Collider>({.size = {1.0f, 1.0f}, .isSensor = true}).with<Renderer>();
    addSounds(k, {{"coin", &Source::audioCoinSource}});
    k.behaviour<progress::Key>([hidden](progress::Key& key) { key.HideKey = hidden; });
    return *k->get<progress::Key>();
}

// A solid door (a static box) opened by `key`, its sound on `hub`.
inline progress::Door& addDoor(SceneBuilder& b, const std::string& name, Vec3 at, SceneObject* key,
                               SceneObject* hub, bool hidden = false, SceneObject* shown = nullptr) {
    ObjectBuilder d = b.object(name, {.position = at});
    d.with<Collider>({.size = {1.0f, 3.0f}});
    d.behaviour<progress::Door>([=](progress::Door& door) {
        door.Key = key;
        door.obj = shown;
        door.HideDoor = hidden;
        door.DoorSource = hub;
    });
    return *d->get<progress::Door>();
}

inline SceneObject& doorHub(SceneBuilder& b) {
    ObjectBuilder h = b.object("DoorHub", {.position = {0.0f, 80.0f, 0.0f}});
    addSounds(h, {{"door", &Source::audioOpenDoorSource}});
    return h.object();
}

// Sends `who` into `where` and lets the contact land; `away` first, so every call is a new entry.
inline void visit(TestEngine& t, SceneObject& who, Vec3 where) {
    moveTo(who, kFarAway);
    t.step(3);
    moveTo(who, where);
    t.step(3);
}

}  // namespace trap::test
