// The laser: a line from the object along its local x axis to the first collider in the way,
// recast every frame. It kills when that first collider is tagged "Player", so anything in
// between (a wall, a pushed box, an enemy) shields the player and shortens the beam. A ray that
// meets nothing ends at the world origin and kills nobody; levels aim every laser at a collider.
#pragma once

#include "platform/reflect.h"
#include "platform/render.h"

namespace trap {

class KillLine : public Behaviour {
public:
    static void describe(TypeBuilder<KillLine>& t);
    void onCreate() override;
    void onFrame() override;

    SceneObject* GameManager = nullptr;
    LineDrawer* Beam = nullptr;  // replaced at creation by the line drawer on the own object

private:
    Vec2 vector2{};  // where the latest ray met its first collider, world coordinates
};

}  // namespace trap
