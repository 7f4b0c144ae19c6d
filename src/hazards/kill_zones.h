// Kill zones: spikes, pits, hidden spikes and speed gates. None kills the player directly: each
// ends the level through GameOver() on the level's GameManager, on every entry while active (they
// do not look at whether the level is already lost). Two of them also kill slimes.
#pragma once

#include "platform/physics.h"
#include "platform/reflect.h"

namespace trap {

// Kills on a solid collision; a trigger-only collider of it never kills.
class KillPlayer : public Behaviour {
public:
    static void describe(TypeBuilder<KillPlayer>& t);
    void onCollisionEnter(Collider& other) override;

    SceneObject* GameManager = nullptr;
};

// A sensor area that kills the player and, with CanKillEnemy, slimes.
class KillPlayerWithTrigger : public Behaviour {
public:
    static void describe(TypeBuilder<KillPlayerWithTrigger>& t);
    void onTriggerEnter(Collider& other) override;

    SceneObject* GameManager = nullptr;
    bool CanKillEnemy = false;
};

// A sensor area the player survives only by entering it moving up at PlayerJumpSpeed or faster
// (world units per second, up positive). Tested once, at entry.
class KillPlayerTriggerWithSpeed : public Behaviour {
public:
    static void describe(TypeBuilder<KillPlayerTriggerWithSpeed>& t);
    void onTriggerEnter(Collider& other) override;

    SceneObject* GameManager = nullptr;
    float PlayerJumpSpeed = 0.0f;
};

// The fall-out-of-the-level area.
class DieFall : public Behaviour {
public:
    static void describe(TypeBuilder<DieFall>& t);
    void onTriggerEnter(Collider& other) override;

    SceneObject* GameManager = nullptr;
};

// Hidden spikes: a sensor area that kills the player or a slime and shows its own renderer.
class GroundThun : public Behaviour {
public:
    static void describe(TypeBuilder<GroundThun>& t);
    void onTriggerEnter(Collider& other) override;

    SceneObject* GameManager = nullptr;
};

}  // namespace trap
