/*
 * Turns differences between two looks at the scene into particles and a shake of the view. Each
 * observe call ages what is already flying, then compares the player's animation, the sounds' play
 * counts and the drawn objects with what the previous call stored. A difference goes to burst,
 * which counts it, may start a shake and adds particles. Order matters: startOfScene clears the
 * stored state before the watchers read it, and watchPlayer runs before watchVanished because its
 * result keeps the player out of the list of drawn objects.
 */
#include "app/effects.h"

#include <algorithm>
#include <cmath>

#include "platform/animator.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/sound.h"

namespace trap {

namespace {

constexpr float kTwoPi = 6.2831853f;
// Things bigger than this (whole floors switched off by a trap) or fainter (sensors, marks)
// leave quietly.
constexpr float kMaxBurstArea = 6.0f;
constexpr float kMinBurstAlpha = 0.9f;
// At this number burst stops adding particles, though the event is still counted and still shakes
// the view.
constexpr std::size_t kMaxParticles = 2048;

// What is picked up rather than broken: the sprites of coins, keys, notes and the pickups.
bool isPickup(const Renderer& r) {
    static constexpr const char* kPickups[] = {"coin.json", "key.json",    "key_crystal.json", "note.json",
                                               "grow.json", "shrink.json", "jump.json"};
    // The sprite name must match exactly; an object vanishing under another name bursts as a
    // Break.
    return std::any_of(std::begin(kPickups), std::end(kPickups),
                       [&](const char* name) { return r.desc.sprite == name; });
}

Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

float Effects::random() {
    // xorshift32: the effects' own numbers, so drawing never moves the game's randomness.
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    // The top 24 bits fit a float exactly, so the result can be 0 but never reaches 1.
    return static_cast<float>(seed_ >> 8) / static_cast<float>(1u << 24);
}

Vec2 Effects::shake() const {
    if (shakeLeft_ <= 0.0f || shakeLength_ <= 0.0f) return {};
    // The push fades linearly: a death's 0.18 with 0.175 of its 0.35 seconds left gives 0.09. The
    // two axes swing at different rates, so the view jitters instead of circling.
    const float strength = shakeStrength_ * (shakeLeft_ / shakeLength_);
    return {strength * std::sin(clock_ * 71.0f), strength * std::cos(clock_ * 53.0f)};
}

void Effects::startShake(float strength, float seconds) {
    // The faded strength is worked out before the fields are overwritten, so a weaker shake never
    // cuts a stronger one short. A death (0.18 for 0.35 s) during an explosion (0.3 for 0.5 s)
    // with 0.4 s left finds 0.24 and goes on with 0.24 over 0.4 s.
    const float current =
        shakeLeft_ > 0.0f && shakeLength_ > 0.0f ? shakeStrength_ * shakeLeft_ / shakeLength_ : 0.0f;
    shakeStrength_ = std::max(strength, current);
    shakeLength_ = std::max(seconds, shakeLeft_);
    shakeLeft_ = shakeLength_;
}

int Effects::startBurst(Burst kind, Vec2 size) {
    switch (kind) {
        case Burst::Death:
            ++counts_.deaths;
            startShake(0.18f, 0.35f);
            return 28;
        case Burst::Pickup:
            ++counts_.pickups;
            return 12;
        case Burst::Break:
            ++counts_.breaks;
            // More pieces for bigger things, within limits: 1 by 1 gives 14, 2 by 1 gives 28, 3 by
            // 1 would give 42 and is held at 30.
            return std::clamp(static_cast<int>(size.x * size.y * 14.0f), 12, 30);
        case Burst::Explosion:
            ++counts_.explosions;
            startShake(0.3f, 0.5f);
            return 40;
    }
    return 0;
}

// One particle of a burst of that kind, flying off in `direction`.
Particle Effects::particle(Burst kind, Vec2 direction, Color colour) {
    Particle p;
    switch (kind) {
        case Burst::Death:
            p.velocity = direction * (2.0f + random() * 4.0f) + Vec2{0.0f, 2.0f};
            p.colour = random() < 0.3f ? Color{1.0f, 1.0f, 1.0f, 1.0f} : colour;
            p.size = 0.08f + random() * 0.08f;
            p.life = 0.5f + random() * 0.4f;
            p.gravity = 12.0f;
            break;
        case Burst::Pickup:
            p.velocity = direction * (1.0f + random() * 1.5f) + Vec2{0.0f, 1.5f};
            p.colour = mix(colour, {1.0f, 1.0f, 0.9f, 1.0f}, random() * 0.7f);
            p.size = 0.05f + random() * 0.06f;
            p.life = 0.35f + random() * 0.3f;
            break;
        case Burst::Break:
            // Pieces take just the sideways part of the direction and start upwards at 1 to 5, so
            // they hop up before gravity pulls them down.
            p.velocity = Vec2{direction.x * (1.5f + random() * 3.0f), 1.0f + random() * 4.0f};
            p.colour = mix(colour, {0.0f, 0.0f, 0.0f, 1.0f}, random() * 0.4f);
            p.size = 0.12f + random() * 0.16f;
            p.life = 0.6f + random() * 0.4f;
            p.gravity = 20.0f;
            break;
        case Burst::Explosion:
            p.velocity = direction * (3.0f + random() * 7.0f);
            // The caller's colour is ignored here, which is why watchExplosions can pass an empty
            // one.
            p.colour = mix({1.0f, 0.85f, 0.25f, 1.0f}, {0.9f, 0.25f, 0.1f, 1.0f}, random());
            p.size = 0.1f + random() * 0.16f;
            p.life = 0.4f + random() * 0.5f;
            p.gravity = 6.0f;
            break;
    }
    return p;
}

void Effects::burst(Burst kind, Vec2 at, Vec2 size, Color colour) {
    const int count = startBurst(kind, size);
    for (int i = 0; i < count && particles_.size() < kMaxParticles; ++i) {
        const float angle = random() * kTwoPi;
        const Vec2 direction{std::cos(angle), std::sin(angle)};
        // Particles start spread over the box of `size` centred on `at`, not from one point.
        const Vec2 position = at + Vec2{(random() - 0.5f) * size.x, (random() - 0.5f) * size.y};
        Particle p = particle(kind, direction, colour);
        p.position = position;
        particles_.push_back(p);
    }
}

void Effects::advanceParticles(float dt) {
    clock_ += dt;
    shakeLeft_ = std::max(0.0f, shakeLeft_ - dt);
    for (Particle& p : particles_) {
        p.age += dt;
        // Velocity changes before position, so gravity already acts in the same step. Bursts are
        // added after this pass, so a new particle is first shown at age 0.
        p.velocity.y -= p.gravity * dt;
        p.position = p.position + p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
}

bool Effects::startOfScene(const Engine& engine) {
    if (engine.scenesLoaded() == scenesLoaded_) return false;
    scenesLoaded_ = engine.scenesLoaded();
    // Entries of the old scene would otherwise look like things that vanished, and its play counts
    // like new explosions. The counts, the clock and the seed carry on.
    seen_.clear();
    particles_.clear();
    shakeLeft_ = 0.0f;
    playerDying_ = false;
    soundPlays_.clear();
    return true;
}

// The player's death: its animator entering "Die". Returns the player's object, if any.
const SceneObject* Effects::watchPlayer(const Scene& scene, bool fresh) {
    for (const Renderer* r : scene.renderers()) {
        const SceneObject& o = r->object();
        if (o.tag() != "Player" || !o.activeInHierarchy()) continue;
        const Animator* animator = o.get<Animator>();
        if (animator == nullptr) continue;
        const bool dying = animator->currentState() == "Die";
        // Only the change into "Die" bursts, not each frame spent there. A scene that starts with
        // the player dying just records the state.
        if (dying && !playerDying_ && !fresh)
            burst(Burst::Death, o.transform().position().xy(), r->desc.size, r->desc.color);
        playerDying_ = dying;
        return &o;
    }
    return nullptr;
}

// Explosions: a sound of the explosion preset that played this frame.
void Effects::watchExplosions(const Scene& scene) {
    const auto& sounds = scene.soundSources();
    // -1 means no count is known yet. When the number of sources changes, indexes may no longer
    // match, so this frame just takes new counts and bursts nothing.
    if (soundPlays_.size() != sounds.size()) soundPlays_.assign(sounds.size(), -1);
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        const SoundSource* s = sounds[i];
        const int plays = s->playCount();
        if (soundPlays_[i] >= 0 && plays > soundPlays_[i] && s->desc().clip == "preset:explosion")
            burst(Burst::Explosion, s->object().transform().position().xy(), {0.6f, 0.6f}, {});
        soundPlays_[i] = plays;
    }
}

// What was drawn last frame and has gone (destroyed, or its object switched off): picked up or
// broken. Merely hidden renderers (a blink, a trap that hides) leave no burst.
void Effects::watchVanished(const Scene& scene, const SceneObject* player, bool fresh) {
    now_.clear();
    for (const Renderer* r : scene.renderers()) {
        if (!r->drawn() || &r->object() == player) continue;
        const Vec3 scale = r->object().transform().lossyScale();
        // A mirrored object has a negative scale, hence the absolute values; the area test below
        // needs real sizes.
        const Vec2 size{std::fabs(r->desc.size.x * scale.x), std::fabs(r->desc.size.y * scale.y)};
        if (r->desc.color.a < kMinBurstAlpha || size.x * size.y > kMaxBurstArea) continue;
        now_.push_back({&r->object(), r->object().transform().transformPoint(r->desc.offset), size,
                        r->desc.color, isPickup(*r)});
    }
    auto byObject = [](const Seen& a, const Seen& b) { return a.object < b.object; };
    std::sort(now_.begin(), now_.end(), byObject);
    if (!fresh) {
        for (const Seen& was : seen_) {
            // The remembered object may no longer exist, so its pointer is compared as an address
            // and never followed. The burst uses the position, size and colour saved last frame.
            if (std::binary_search(now_.begin(), now_.end(), was, byObject)) continue;
            // An object missing from the new list may just be hidden, faded below the alpha limit
            // or grown past the area limit. While it is active it has not gone.
            const bool stillThere =
                std::any_of(scene.renderers().begin(), scene.renderers().end(), [&](const Renderer* r) {
                    return &r->object() == was.object && r->object().activeInHierarchy();
                });
            if (stillThere) continue;
            burst(was.pickup ? Burst::Pickup : Burst::Break, was.position, was.size, was.colour);
        }
    }
    // This frame's list becomes the one to compare with; the old one is cleared and refilled next
    // time.
    std::swap(seen_, now_);
}

void Effects::observe(const Engine& engine, float dt) {
    // A long pause counts as 0.1 s at most, so particles do not jump; a NaN or infinite time
    // counts as 0.
    advanceParticles(std::isfinite(dt) ? std::clamp(dt, 0.0f, 0.1f) : 0.0f);
    if (!engine.hasScene()) return;
    const Scene& scene = engine.scene();
    const bool fresh = startOfScene(engine);
    const SceneObject* player = watchPlayer(scene, fresh);
    watchExplosions(scene);
    watchVanished(scene, player, fresh);
}

}  // namespace trap
