/*
 * Casts a ray every frame, draws the beam up to where it hits and ends the level if the hit is the
 * player. The drawn line and the kill test share one ray, so the beam seen is the beam that kills.
 */
#include "hazards/laser.h"

#include <cmath>

#include "flow/game_manager.h"
#include "platform/engine.h"
#include "platform/scene.h"

namespace trap {

void KillLine::describe(TypeBuilder<KillLine>& t) {
    t.about(
        "A laser along the object's x axis to the first collider in the way; it kills when that collider is "
        "the player.");
    t.link("GameManager", &KillLine::GameManager, "GameManager");
    t.needed();
    t.means(
        "The object carrying the level's GameManager, whose game over is called on each frame the beam's "
        "first hit is the player.");
    t.field("Beam", &KillLine::Beam);
    t.means(
        "The line drawn as the beam; the line drawer on the laser's own object replaces it at creation and "
        "is switched on.");
    t.field("vector2", &KillLine::vector2, Access::Private);
    t.means(
        "Where the latest frame's ray met its first collider, in world coordinates: the beam's far end (the "
        "world origin if it met nothing).");
}

void KillLine::onCreate() {
    Beam = object().get<LineDrawer>();
    LineDrawer& beam = need(Beam, "Beam");
    beam.setEnabled(true);
    // The end points set each frame are world coordinates; read as local ones, they would shift
    // the line by the object's own position.
    beam.desc.worldSpace = true;
}

void KillLine::onFrame() {
    const Vec3 origin = transform().position();
    // The rotation alone gives the direction: a negative x scale does not reverse the beam.
    const float radians = transform().rotation() * kDegToRad;
    // A rotation of 0 gives (1, 0), to the right; 90 degrees gives about (0, 1), straight up.
    const Vec2 direction{std::cos(radians), std::sin(radians)};
    const HitRecord hit = object().scene().physics().raycast(origin.xy(), direction);
    vector2 = hit.point;
    need(Beam, "Beam").setPositions(origin, {vector2.x, vector2.y, 0.0f});
    // A miss has no collider, hence the null test first. Only the first hit counts, so a collider
    // in between shields the player.
    if (hit.collider != nullptr && hit.collider->compareTag("Player"))
        need<trap::GameManager>(GameManager, "GameManager").GameOver();
}

}  // namespace trap
