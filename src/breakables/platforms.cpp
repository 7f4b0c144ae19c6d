/*
 * Takes bridges, cracked pieces, blocks and floors out of the scene by deactivating them when a
 * contact meets their conditions. The contact hooks make the decisions, using state that creation
 * and the per-frame hooks prepared: the bridge needs a sampled fall speed, and the floor a switch
 * that its Trigger may have changed. Crack instead carries its ground flag from one contact hook
 * to the next, and DestoryDown keeps no state and reads the player's latest upward hit.
 */
#include "breakables/platforms.h"

#include "hazards/slime.h"
#include "platform/animator.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "player/player.h"
#include "player/source.h"
#include "triggers/trigger.h"

namespace trap {

namespace {
constexpr float kCrackFrom = -5.0f;  // a landing faster than this (and slower than kCrackTo) cracks
constexpr float kCrackTo = -13.0f;
constexpr float kBreakFrom = -14.0f;  // a landing faster than this removes the bridge
// A fall at exactly this speed leaves the floor standing, because the test below breaks it only
// when the fall is faster.
constexpr float kFloorBreakSpeed = -11.0f;
constexpr int kLiftedLayer = 8;
}  // namespace

void Brige::describe(TypeBuilder<Brige>& t) {
    t.about("A bridge that only the enlarged player breaks, cracking or collapsing by how fast it lands.");
    t.needsTag("Player");
    t.field("CanBeBrake", &Brige::CanBeBrake);
    t.means(
        "When on, the enlarged player's landings can crack or remove the bridge; when off, it ignores every "
        "landing.");
    t.field("SpeedY", &Brige::SpeedY, Access::Private);
    t.means(
        "The player's y speed in world units per second, sampled every frame, so a landing is judged by its "
        "speed on the frame before the contact.");
    t.field("Player", &Brige::Player);
    t.means(
        "The object tagged \"Player\", filled in at creation; its body's y speed is sampled every frame.");
    t.field("brige", &Brige::brige);
    t.needed();
    t.means(
        "The bridge body: an enlarged player landing faster than 5 and slower than 13 units per second plays "
        "its \"Brake\" animation, faster than 14 removes it; 13 to 14 does nothing.");
    t.field("isBreak", &Brige::isBreak, Access::Private);
    t.means("On once the break sound has played; it plays once per bridge.");
}

void Brige::onCreate() { Player = object().scene().findByTag("Player"); }

void Brige::onFrame() { SpeedY = need<Body>(Player, "Player").velocity().y; }

// For the enlarged player, -8 cracks the bridge, -13.5 does nothing and -20 removes it. A landing
// at exactly -5 is still too soft to crack it.
void Brige::onTriggerEnter(Collider& other) {
    if (!other.compareTag("Player") || !CanBeBrake) return;
    const float v = SpeedY;
    // Called last in each condition, so the player component is looked up only for a speed that
    // matters. The trap:: prefix is needed because the member named Player hides the class here.
    auto bigPlayer = [&other] { return need<trap::Player>(&other.object(), "Player").isBig; };
    // Both outcomes share the flag: a bridge that cracked with the sound collapses silently on a
    // later, harder landing. Only the sound is limited this way; the animation trigger is set on
    // each cracking landing.
    auto breakSound = [this] {
        if (isBreak) return;
        need<Source>(&object(), "Source").BrigeSource();
        isBreak = true;
    };
    // Landings between 13 and 14 (inclusive) do nothing at all.
    if (v < kCrackFrom && v > kCrackTo && bigPlayer()) {
        breakSound();
        need<Animator>(brige, "brige").setTrigger("Brake");
    } else if (v < kBreakFrom && bigPlayer()) {
        breakSound();
        need(brige, "brige").deactivate();
    }
}

void Crack::describe(TypeBuilder<Crack>& t) {
    t.about(
        "The crack area of a piece: on the ground the player stepping in removes the piece; lifted off, the "
        "piece holds.");
    t.field("isTouchGround", &Crack::isTouchGround);
    t.means(
        "Whether the crack area touches a collider tagged \"Ground\": on at creation, off when any such "
        "contact ends; only while on does the player stepping in remove the piece.");
    t.field("obj", &Crack::obj);
    t.needed();
    t.means(
        "The piece carrying the crack: moved to layer 0 (\"Default\") when the area meets the ground, to "
        "layer 8 (\"Crack\") when it leaves it, removed when the player steps in.");
    t.field("obj2", &Crack::obj2);
    t.needed();
    t.means("A second object removed with the piece, and also whenever an enemy stands in the crack.");
}

// Replaces the level's value, so the player can remove the piece even before a first contact with
// the ground has been reported.
void Crack::onCreate() { isTouchGround = true; }

void Crack::onTriggerEnter(Collider& other) {
    if (other.compareTag("Ground")) {
        // Switches the piece back to breakable after it was lifted; the player's branch below
        // depends on this flag.
        isTouchGround = true;
        need(obj, "obj").setLayer(0);
    } else if (other.compareTag("Player") && isTouchGround) {
        need(obj2, "obj2").deactivate();
        need(obj, "obj").deactivate();
    }
}

// The flag is not a count of contacts. Leaving one of two ground colliders turns it off even while
// the other still touches, and it comes back only when a ground collider enters again.
void Crack::onTriggerExit(Collider& other) {
    if (!other.compareTag("Ground")) return;
    isTouchGround = false;
    need(obj, "obj").setLayer(kLiftedLayer);
}

// The enemy's flag and animation trigger are set again on each call while it stays inside, so a
// reset elsewhere does not last. Only obj2 is removed here; obj remains until the player steps in.
void Crack::onTriggerStay(Collider& other) {
    if (!other.compareTag("Enemy")) return;
    SceneObject& enemy = other.object();
    need<Animator>(&enemy, "Enemy").setTrigger("Crack");
    // The visitor tagged "Enemy" is expected to carry both an Animator and this component.
    need<SHIlaimu>(&enemy, "Enemy").isCrack = true;
    need(obj2, "obj2").deactivate();
}

void DestoryDown::describe(TypeBuilder<DestoryDown>& t) {
    t.about("A block the player breaks by jumping into it from below.");
    t.needsTag("Player");
}

void DestoryDown::onCollisionEnter(Collider& other) {
    if (!other.compareTag("Player")) return;
    // The collision alone does not tell which side was hit, so the player's upward hit record
    // decides.
    const HitRecord& up = need<trap::Player>(object().scene().findByTag("Player"), "Player").Up;
    // Comparing the owning objects by address picks out this block: when the player touches two
    // blocks at once, the one the record does not name stays. The null test must come before the
    // collider is used.
    if (up.hit && up.collider != nullptr && &up.collider->object() == &object()) object().deactivate();
}

void DestoryWithJump::describe(TypeBuilder<DestoryWithJump>& t) {
    t.about(
        "A floor that breaks when the player falls into it faster than 11; its Trigger can switch that on or "
        "off.");
    t.needsTag("Player");
    t.field("CanDestroy", &DestoryWithJump::CanDestroy);
    t.means(
        "When on, the floor breaks when the player enters it falling faster than 11 units per second; the "
        "level's value holds until the Trigger switches it.");
    t.field("Player", &DestoryWithJump::Player);
    t.means(
        "The object tagged \"Player\", filled in at creation; its fall is stopped (y speed 0) when the floor "
        "breaks.");
    t.link("Trigger", &DestoryWithJump::Trigger, "Trigger");
    t.means(
        "The object whose Trigger flag, while set, switches CanDestroy on (NeedProp) or off (Back), checked "
        "every frame.");
    t.field("NeedProp", &DestoryWithJump::NeedProp);
    t.means("When on, CanDestroy is switched on every frame the Trigger's flag is set.");
    t.field("Back", &DestoryWithJump::Back);
    t.means("When on and NeedProp is off, CanDestroy is switched off every frame the Trigger's flag is set.");
}

void DestoryWithJump::onCreate() { Player = object().scene().findByTag("Player"); }

void DestoryWithJump::onFrame() {
    // NeedProp is tested first, so it wins when both switches are on. With both off, the Trigger
    // is not consulted and CanDestroy keeps its value.
    if (NeedProp && isTriggered(Trigger, "Trigger")) {
        CanDestroy = true;
    } else if (Back && isTriggered(Trigger, "Trigger")) {
        CanDestroy = false;
    }
}

void DestoryWithJump::onTriggerEnter(Collider& other) {
    if (!CanDestroy || !other.compareTag("Player")) return;
    // Upward speeds are negative falls' opposite, so the comparison turns away rising and slow
    // players alike: -11 returns here, -11.5 goes on to break the floor.
    if (need<Body>(&other.object(), "Player").velocity().y >= kFloorBreakSpeed) return;
    Body& body = need<Body>(Player, "Player");
    // Only the vertical part is cleared: a player arriving at (3, -12) leaves at (3, 0) and keeps
    // moving sideways.
    body.setVelocity({body.velocity().x, 0.0f});
    object().deactivate();
}

}  // namespace trap
