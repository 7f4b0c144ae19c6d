/*
 * Splits the missile's work in two: the frame method latches isBig from the scale, and the trigger
 * callback acts on that latch and on the tag of what was entered. The giant is killed by clearing
 * isAlive on its SHIlaimu, whose own frame method then plays the death. Turning points use a
 * Source on the missile itself, bridges the linked one.
 */
#include "hazards/missile.h"

#include "hazards/slime.h"
#include "platform/engine.h"
#include "player/source.h"
#include "progress/achievements.h"
#include "progress/keys.h"

namespace trap {

void Missile::describe(TypeBuilder<Missile>& t) {
    t.about("A projectile moved by movers; grown to double size it kills the giant; it sounds on impact.");
    t.field("isBig", &Missile::isBig);
    t.means("On for good once the missile's x scale is exactly 2; only then does it kill the giant.");
    t.link("Acheve", &Missile::Acheve, "Achievements");
    t.needed();
    t.means(
        "The object carrying the Achievements that shows the banner the first time \"HugeManKiller\" is "
        "earned.");
    t.link("BoomSource", &Missile::BoomSource, "Source");
    t.needed();
    t.means(
        "The object carrying the Source whose big boom plays when the missile enters a collider tagged "
        "\"Brige\".");
}

void Missile::onFrame() {
    // Exact comparison on purpose: 1.99 or a mirrored -2 is not big.
    if (transform().localScale().x * 0.5f == 1.0f) isBig = true;
}

void Missile::onTriggerEnter(Collider& other) {
    if (isBig && other.compareTag("HugeMan")) {
        Store& store = engine().store();
        // The stored 1 is written before the banner is shown, so a later kill finds it and skips
        // both.
        if (store.get(keys::kHugeManKiller) == 0) {
            store.set(keys::kHugeManKiller, 1);
            need<Achievements>(Acheve, "Acheve").AchievementShow();
        }
        // Outside the first-time test, so a repeated kill still works.
        need<SHIlaimu>(&other.object(), "SHIlaimu").isAlive = false;
        return;
    }
    if (other.compareTag("Point")) {
        need<Source>(&object(), "Source").DestroySource();
    } else if (other.compareTag("Brige")) {
        need<Source>(BoomSource, "BoomSource").BigBoomSource();
    }
}

}  // namespace trap
