// The window's feedback that is drawing only: small bursts of particles where the player dies,
// where something is picked up, breaks or explodes, and a short shake of the view on deaths and
// explosions. `Effects` watches the scene after each frame and never writes to it, so the game
// plays the same with or without it (tests/app/effects_test.cpp plays replays both ways).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/math.h"

namespace trap {

class Engine;
class Scene;
class SceneObject;

struct Particle {
    Vec2 position;  // world units
    Vec2 velocity;  // world units a second
    Color colour;
    float size = 0.1f;  // world units
    float age = 0.0f;
    float life = 0.5f;
    float gravity = 0.0f;  // world units a second squared, downwards
};

class Effects {
public:
    enum class Burst { Death, Pickup, Break, Explosion };
    // What was seen since the effects started, across scenes.
    struct Counts {
        int deaths = 0;
        int pickups = 0;
        int breaks = 0;
        int explosions = 0;
    };

    // Looks at the scene after a frame of `dt` seconds: ages the particles and the shake and starts
    // bursts for what happened in it. A newly loaded scene only starts being watched.
    void observe(const Engine& engine, float dt);

    [[nodiscard]] const std::vector<Particle>& particles() const { return particles_; }
    // How far the view is pushed now, in world units (0 when still).
    [[nodiscard]] Vec2 shake() const;
    [[nodiscard]] const Counts& counts() const { return counts_; }

private:
    struct Seen {
        const SceneObject* object = nullptr;
        Vec2 position;
        Vec2 size;
        Color colour;
        bool pickup = false;
    };
    void burst(Burst kind, Vec2 at, Vec2 size, Color colour);
    int startBurst(Burst kind, Vec2 size);  // counts it, starts its shake; how many particles
    Particle particle(Burst kind, Vec2 direction, Color colour);
    void advanceParticles(float dt);
    bool startOfScene(const Engine& engine);  // true on the first frame of a newly loaded scene
    const SceneObject* watchPlayer(const Scene& scene, bool fresh);
    void watchExplosions(const Scene& scene);
    void watchVanished(const Scene& scene, const SceneObject* player, bool fresh);
    void startShake(float strength, float seconds);
    float random();  // 0..1, the effects' own sequence (the game's randomness is never touched)

    int scenesLoaded_ = -1;
    std::vector<Seen> seen_;
    std::vector<Seen> now_;
    std::vector<int> soundPlays_;  // per sound source of the scene, the plays seen so far
    bool playerDying_ = false;
    std::vector<Particle> particles_;
    float shakeLeft_ = 0.0f;
    float shakeLength_ = 0.0f;
    float shakeStrength_ = 0.0f;
    float clock_ = 0.0f;
    std::uint32_t seed_ = 0x2545f491u;
    Counts counts_;
};

}  // namespace trap
