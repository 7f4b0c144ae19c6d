// The state dump: everything a test or a person needs to see what a scene is doing, as JSON.
// Written by the headless runner (`--dump`); the format is documented in docs/headless.md.
#pragma once

#include <nlohmann/json.hpp>

#include "platform/engine.h"

namespace trap {

// The whole state: scene, frame, time, every object with its components and behaviours (all
// fields, private ones included), the store, the debug log, the recorded sound events and the
// pointers that are down (the mouse, each finger).
// Without a current scene "scene" is null and "objects" empty.
[[nodiscard]] nlohmann::json dumpState(Engine& engine);

// One object (the element of "objects").
[[nodiscard]] nlohmann::json dumpObject(Engine& engine, SceneObject& object);

// One behaviour: {"type", "enabled", "created", "fields": {name: value}}.
[[nodiscard]] nlohmann::json dumpBehaviour(Engine& engine, Behaviour& behaviour);

}  // namespace trap
