// Sensor areas and visitors for the trigger tests. Visitors carry a dynamic body without gravity
// (a pair needs one dynamic body to get contacts) and are moved by teleporting.
#pragma once

#include <string>

#include "platform/physics.h"
#include "support/engine_fixture.h"
#include "triggers/trigger.h"

namespace trap::test {

inline constexpr Vec3 kFarAway{-50.0f, 0.0f, 0.0f};

// A 2 x 2 sensor area at `at`, optionally with a Trigger on it.
inline ObjectBuilder sensorArea(SceneBuilder& b, const std::string& name, Vec3 at = {}) {
    ObjectBuilder o = b.object(name, {.position = at});
    o.with<Collider>({.size = {2.0f, 2.0f}, .isSensor = true});
    return o;
}

inline Trigger& triggerArea(SceneBuilder& b, const std::string& name, Vec3 at = {}, bool usefal = false) {
    ObjectBuilder o = sensorArea(b, name, at);
    o.behaviour<Trigger>([usefal](Trigger& tr) { tr.usefal = usefal; });
    return *o->get<Trigger>();
}

// A small body far from every area; walk it in with moveTo().
inline SceneObject& visitor(SceneBuilder& b, const std::string& name, const std::string& tag,
                            Vec3 at = kFarAway) {
    ObjectBuilder o = b.object(name, {.tag = tag, .position = at});
    o.with<Body>({.gravityScale = 0.0f}).with<Collider>({.size = {0.5f, 0.5f}});
    return o.object();
}

inline void moveTo(SceneObject& o, Vec3 p) { o.transform().setPosition(p); }

}  // namespace trap::test
