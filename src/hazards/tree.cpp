/*
 * Counts attack contacts in the trigger callback and starts the fall from the frame method. The
 * tree does not turn itself: it may set the speed of the Rotate on its own object, then raises the
 * flag of the linked Trigger.
 */
#include "hazards/tree.h"

#include "gadgets/movers.h"
#include "platform/scene.h"
#include "triggers/trigger.h"

namespace trap {

void Tree::describe(TypeBuilder<Tree>& t) {
    t.about(
        "A tree the player chops: the fourth attack hit sets the Trigger its Rotate waits for, so it falls, "
        "towards the player when the player stands on its left.");
    t.needsTag("Player");
    t.field("Player", &Tree::Player, Access::Private);
    t.means(
        "The object tagged \"Player\", found at creation; its side is read once when the tree starts to "
        "fall.");
    t.field("Number", &Tree::Number);
    t.means(
        "Attack hits counted so far; at 4 or more the tree falls on the next frame (counting goes on "
        "after).");
    t.link("Trigger", &Tree::Trigger, "Trigger");
    t.needed();
    t.means(
        "The object carrying the Trigger whose flag the tree sets when it falls, which starts the tree's own "
        "Rotate; empty, the tree never falls.");
    t.field("distance", &Tree::distance, Access::Private);
    t.means(
        "The player's x minus the tree's when the fall began; below 0 (player on the left) makes the "
        "Rotate's speed 40, else the Rotate keeps its own.");
    t.field("isFalling", &Tree::isFalling, Access::Private);
    t.means("On once the fall has started; it happens once.");
}

void Tree::onCreate() { Player = object().scene().findByTag("Player"); }

void Tree::onTriggerEnter(Collider& other) {
    if (other.compareTag("PlayerAttact")) ++Number;
}

void Tree::onFrame() {
    // The fourth hit makes Number 4, so the next frame gets past this test; isFalling then stops
    // later frames from choosing the side again.
    if (isFalling || Number < 4) return;
    // Latched before the partners are reached: a tree whose links are missing never falls.
    isFalling = true;
    // With the player at x 3 and the tree at x 5 this is -2, so the speed becomes 40. At exactly 0
    // the Rotate keeps its own speed.
    distance = need(Player, "Player").transform().position().x - transform().position().x;
    if (distance < 0.0f) need<Rotate>(&object(), "Rotate").RotateSpeed = 40.0f;
    // Raised last, when the speed is already chosen. The trap:: prefix is needed because the field
    // Trigger hides the class of that name.
    need<trap::Trigger>(Trigger, "Trigger").isTrigger = true;
}

}  // namespace trap
