// Chasers: enemies and objects that react to where the player is or what the player does. They
// move only by writing their own body's velocity, and only the component they drive; the other
// stays what the physics made it.
#pragma once

#include "platform/physics.h"
#include "platform/reflect.h"

namespace trap {

// A walker that stands still until one of its two horizontal sight rays has once met a collider on
// PlayerMask; from then on it walks towards the player's x for good, facing its way, and stands
// while within 0.2 of it. Its picture faces left at a positive x scale.
class FollowPlayerX : public Behaviour {
public:
    static void describe(TypeBuilder<FollowPlayerX>& t);
    void onCreate() override;
    void onFrame() override;

    void Move();
    // One ray from its own world position + foot, `diraction` a unit vector, against `layer`.
    [[nodiscard]] HitRecord Raycast(Vec2 foot, Vec2 diraction, float lengh, LayerMask layer) const;

    Body* rb = nullptr;
    SceneObject* Player = nullptr;
    LayerMask PlayerMask{};
    float lengh = 0.0f;
    bool isSee = false;  // latched at the first sighting
    float LeftSpeedX = 0.0f;
    float RightSpeedX = 0.0f;
    Vec2 footDistance{};

private:
    float distance = 0.0f;  // own world x minus the player's
    float TranLocalX = 0.0f;
};

// A slime that jumps whenever the player jumps: while its SHIlaimu lives and one of its two foot
// rays finds ground, every frame in which the player rises faster than 5 units per second sets its
// vertical velocity to JumpSpeed.
class JumpWithPlayer : public Behaviour {
public:
    static void describe(TypeBuilder<JumpWithPlayer>& t);
    void onCreate() override;
    void onFrame() override;

    [[nodiscard]] HitRecord Raycast(Vec2 foot, Vec2 diraction, float lengh, LayerMask layer) const;

    Body* rb = nullptr;
    SceneObject* Player = nullptr;
    float JumpSpeed = 0.0f;  // units per second, up; a JumpHigh pad raises it
    bool isGround = false;
    LayerMask Ground{};
    float footDistance = 0.0f;    // each foot ray's x offset, one on each side
    float distanceGround = 0.0f;  // each foot ray's length

private:
    bool isJumpping = false;  // latched at the first jump
};

// Once its Trigger has fired: falls at Speed (negative is down) while copying the player's
// horizontal velocity, and vanishes when the player enters it.
class FallFollow : public Behaviour {
public:
    static void describe(TypeBuilder<FallFollow>& t);
    void onCreate() override;
    void onFrame() override;
    void onTriggerEnter(Collider& other) override;

    Body* rb = nullptr;
    float Speed = 0.0f;
    SceneObject* Player = nullptr;
    SceneObject* Trigger = nullptr;
};

}  // namespace trap
