// Small behaviours the physics tests hang on objects to see what the engine delivers.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/physics.h"

namespace trap::test {

// Records every contact hook as "enter X", "exit X", "collide X" (X: the other collider's
// object) and counts stays. Notes any hook that arrives while its object is inactive.
struct ContactLog : Behaviour {
    std::vector<std::string> events;
    int stays = 0;
    bool hookWhileInactive = false;

    void onTriggerEnter(Collider& other) override { note("enter ", other); }
    void onTriggerStay(Collider& other) override {
        check();
        ++stays;
    }
    void onTriggerExit(Collider& other) override { note("exit ", other); }
    void onCollisionEnter(Collider& other) override { note("collide ", other); }

private:
    void check() {
        if (!object().activeInHierarchy() || !enabled()) hookWhileInactive = true;
    }
    void note(const char* what, Collider& other) {
        check();
        events.push_back(what + other.object().name());
    }
};

// Runs `action` with the other collider at each trigger or collision enter.
struct OnEnter : Behaviour {
    std::function<void(Collider&)> action;
    void onTriggerEnter(Collider& other) override { action(other); }
    void onCollisionEnter(Collider& other) override { action(other); }
};

}  // namespace trap::test
