/*
 * Runs a pressure plate, a lever and a chest, each turning contacts with its own area into a
 * sound, an animation and a change to a linked object. The plate does all its work inside the
 * contact callbacks. The lever and the chest mostly note a contact in a field there and act on it
 * in onFrame, which merges several contacts between two frames into one step; the lever's
 * explosion is the exception and happens within the contact. Sounds come from the Source on the
 * same object, and the animator is found once in onCreate and checked at each use.
 */
#include "triggers/switches.h"

#include "flow/game_manager.h"
#include "gadgets/movers.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "player/source.h"
#include "progress/achievements.h"
#include "progress/keys.h"

namespace trap {

namespace {

Source& ownSource(Behaviour& b) { return need<Source>(&b.object(), "Source"); }

// The lever's counters are 32-bit and wrap rather than overflow.
int plusOne(int n) { return static_cast<int>(static_cast<unsigned>(n) + 1u); }

// Speed in units per second and run length in seconds, so a full lever run covers 2 x 3 = 6 units.
constexpr float kLeverSpeed = 2.0f;
constexpr float kLeverRun = 3.0f;
// Seconds from the opening hit to the reveal.
constexpr float kChestDelay = 1.0f;

}  // namespace

void Switch::describe(TypeBuilder<Switch>& t) {
    t.about(
        "A pressure plate: while the player or a box rests on it, `obj` is shown (SetTrue) or hidden, and "
        "switched back when empty.");
    t.field("obj", &Switch::obj);
    t.needed();
    t.means(
        "The object switched: set to SetTrue while the plate is pressed and to the opposite when it is "
        "empty.");
    t.field("anim", &Switch::anim, Access::Private);
    t.means("The plate's own animator (\"Open\" when pressed, \"Idel\" when released); found when created.");
    t.field("PlayerOn", &Switch::PlayerOn, Access::Private);
    t.means("Whether something tagged \"Player\" is on the plate (one flag, not a count).");
    t.field("BoxOn", &Switch::BoxOn, Access::Private);
    t.means("Whether something tagged \"Box\" is on the plate (one flag: the first box to leave clears it).");
    t.field("Moved", &Switch::Moved, Access::Private);
    t.means("Whether the plate is pressed, so a second arrival presses it no further.");
    t.field("MirrorBoxOn", &Switch::MirrorBoxOn, Access::Private);
    t.means("Whether something tagged \"MirrorBox\" is on the plate.");
    t.field("SetTrue", &Switch::SetTrue);
    t.means(
        "The active state obj takes while the plate is pressed (on: shown, off: hidden); every exit while "
        "the plate is empty applies the opposite and plays the sound again.");
}

void Switch::onCreate() { anim = object().get<Animator>(); }

// Notes who arrived first and decides afterwards. If the player steps on, the plate is pressed; a
// box that follows just sets BoxOn, because Moved is set. When the player leaves, BoxOn keeps the
// plate down, and it is released once the box goes too.
void Switch::onTriggerEnter(Collider& other) {
    if (other.compareTag("Player")) PlayerOn = true;
    else if (other.compareTag("Box")) BoxOn = true;
    else if (other.compareTag("MirrorBox")) MirrorBoxOn = true;
    if (!(PlayerOn || BoxOn || MirrorBoxOn) || Moved) return;
    need(obj, "obj").setActive(SetTrue);
    // Set after obj has been switched, so with obj missing the plate does not count as pressed and
    // the next arrival tries again.
    Moved = true;
    need(anim, "anim").setTrigger("Open");
    ownSource(*this).SwitchSource();
}

// Runs on every exit while the plate is empty, whatever left: each re-applies the release.
void Switch::onTriggerExit(Collider& other) {
    if (other.compareTag("Player")) PlayerOn = false;
    else if (other.compareTag("Box")) BoxOn = false;
    else if (other.compareTag("MirrorBox")) MirrorBoxOn = false;
    if (PlayerOn || BoxOn || MirrorBoxOn) return;
    need(obj, "obj").setActive(!SetTrue);
    // Arms the plate again; without this the next arrival would stop at the Moved test and press
    // nothing.
    Moved = false;
    need(anim, "anim").setTrigger("Idel");
    ownSource(*this).SwitchSource();
}

void Level::describe(TypeBuilder<Level>& t) {
    t.about(
        "A lever the player touches or hits: switches once, moves a platform up and down (CanLoop), or "
        "breaks or explodes after hits.");
    t.link("Gamemanager", &Level::Gamemanager, "GameManager");
    t.needed([](const Level& l) { return l.CanBoom && l.CanBeBroke; });
    t.means("The object with the level's GameManager, told to end the game when the lever explodes.");
    t.field("CanBeBroke", &Level::CanBeBroke);
    t.means("When on, the player's attack hits count: the third breaks the lever (needed for CanBoom too).");
    t.field("anim", &Level::anim);
    t.means("The lever's own animator (\"TrunOn\", \"TrunOff\", \"Broke\", \"Boom\"); found when created.");
    t.field("isBroke", &Level::isBroke);
    t.means("Set when the lever has broken: its collider turns off and obj's body is let go.");
    t.field("BrokeNumber", &Level::BrokeNumber);
    t.means("Attack hits counted (0 when created); at 3 the lever breaks.");
    t.field("TouchNumber", &Level::TouchNumber);
    t.means("Touches counted (0 when created); with CanLoop odd touches move obj down, even ones up.");
    t.link("obj", &Level::obj, "Body");
    t.means("The platform moved or released: it carries a MoveWithTimeY and a physics body.");
    t.field("CanBoom", &Level::CanBoom);
    t.means(
        "When on (with CanBeBroke), the first attack hit explodes the lever and ends the game, earning "
        "\"LevelDie\" the first time.");
    t.field("CanLoop", &Level::CanLoop);
    t.means(
        "When on, each touch reverses obj: down at 2 units per second, then up, each run lasting 3 seconds "
        "less what was left of the run it reverses (3 from rest); off: the lever switches once and moves "
        "nothing.");
    t.field("isTouch", &Level::isTouch);
    t.means("A touch waiting for the next frame; several touches in one frame count once.");
    t.field("EnemyTouch", &Level::EnemyTouch);
    t.means("When on, enemies touching the lever work it too.");
    t.field("isSet", &Level::isSet, Access::Private);
    t.means("Set when a lever without CanLoop has been switched, so later touches do nothing.");
    t.link("Acheve", &Level::Acheve, "Achievements");
    t.needed([](const Level& l) { return l.CanBoom && l.CanBeBroke; });
    t.means("The object with the Achievements that shows the \"LevelDie\" banner.");
    t.method("SetActiveFalse", &Level::SetActiveFalse);
    t.means("Hides the lever; bind it as an event at the end of its break or explosion animation.");
}

// Overwrites counts set in the level, so the first touch is number 1, which is odd and moves the
// platform down. isBroke is not reset: a lever that starts with it set does not go through
// breakStep.
void Level::onCreate() {
    BrokeNumber = 0;
    TouchNumber = 0;
    anim = object().get<Animator>();
}

void Level::onTriggerEnter(Collider& other) {
    // Just noted here; touchStep does the work in the next onFrame. An attack hit has its own tag
    // and does not count as a touch.
    if (other.compareTag("Player") || (other.compareTag("Enemy") && EnemyTouch)) isTouch = true;
    if (!other.compareTag("PlayerAttact") || !CanBeBroke) return;
    if (CanBoom) {
        Store& store = engine().store();
        // The stored mark limits the banner, not the explosion: with the mark at another value
        // than 0, the sound, animation and GameOver below still run. It is written before the
        // banner is asked for, so the banner is not requested twice.
        if (store.get(keys::kLevelDie) == 0) {
            store.set(keys::kLevelDie, 1);
            need<Achievements>(Acheve, "Acheve").AchievementShow();
        }
        ownSource(*this).LevelBoomSource();
        need(anim, "anim").setTrigger("Boom");
        need<GameManager>(Gamemanager, "Gamemanager").GameOver();
    }
    // Also reached after an explosion. The break itself waits for breakStep.
    BrokeNumber = plusOne(BrokeNumber);
}

// The touch goes first, so a touch in the same frame as the breaking hit still sets the platform's
// speed and timer before breakStep frees its body.
void Level::onFrame() {
    touchStep();
    breakStep();
}

// Several touches before this frame count once. A run reversed midway lasts as long as the
// platform had travelled: the mover's Timer becomes 3 minus what was left of it.
void Level::touchStep() {
    if (!isTouch) return;
    TouchNumber = plusOne(TouchNumber);
    const int n = TouchNumber;
    if (CanLoop) {
        // Compares with 0 and not with 1, because after the counter wraps to negative values an
        // odd number gives a remainder of -1. The wrap goes from an odd number to an even one, so
        // down and up keep alternating.
        const bool down = n % 2 != 0;
        ownSource(*this).LevelSource();
        auto& mover = need<MoveWithTimeY>(obj, "obj");
        mover.SpeedY = down ? -kLeverSpeed : kLeverSpeed;
        // From rest Timer is 0 and becomes 3. Touched 1 second into a run, it holds 2 and becomes
        // 1, and 1 second at 2 units per second brings the platform back over the 2 units it had
        // moved.
        mover.Timer = kLeverRun - mover.Timer;
        need(anim, "anim").setTrigger(down ? "TrunOn" : "TrunOff");
    } else if (!isSet) {
        isSet = true;
        ownSource(*this).LevelSource();
        need(anim, "anim").setTrigger("TrunOn");
    }
    // Cleared for both kinds of lever, also when isSet made the touch do nothing; otherwise one
    // touch would be handled again each frame.
    isTouch = false;
}

// Tests for fewer than 3 rather than exactly 3, since several hits may land between frames: 2 hits
// followed by 2 more give 4 and still break the lever. isBroke then keeps the break from
// repeating.
void Level::breakStep() {
    if (BrokeNumber < 3 || isBroke) return;
    ownSource(*this).LevelBreakSource();
    isBroke = true;
    need(anim, "anim").setTrigger("Broke");
    need<Collider>(&object(), "Collider").setEnabled(false);
    // Frees rotation as well as position, unlike the plank in ShowWoodPorad. A lever without
    // CanLoop uses its obj link here for the first time.
    need<Body>(obj, "obj").setConstraints(Constraints::None);
}

// Neither breaking nor exploding hides the object, so the lever stays on screen until this is
// called.
void Level::SetActiveFalse() { object().deactivate(); }

void Box::describe(TypeBuilder<Box>& t) {
    t.about("A chest that the player's first attack hit opens, revealing `obj` a second later.");
    t.field("anim", &Box::anim);
    t.means("The chest's own animator (\"Open\"); found when created.");
    t.field("obj", &Box::obj);
    t.needed();
    t.means("The object revealed when the chest opens.");
    t.field("isOpen", &Box::isOpen);
    t.means(
        "The chest is opening: set by the first attack hit and cleared when it opens; set in the level, the "
        "chest opens by itself.");
    t.field("Timer", &Box::Timer, Access::Private);
    t.means(
        "Seconds left before the chest opens; 1 when created, and it opens once the time left is below 0.");
    t.field("BeOpened", &Box::BeOpened, Access::Private);
    t.means("Set by the first attack hit, so later hits do nothing.");
}

void Box::onCreate() {
    Timer = kChestDelay;
    anim = object().get<Animator>();
}

// Two flags are needed because isOpen is cleared on opening while BeOpened stays set. With isOpen
// alone, a later hit would open the chest again in the next frame, as Timer is already below 0.
void Box::onTriggerEnter(Collider& other) {
    if (!other.compareTag("PlayerAttact") || BeOpened) return;
    BeOpened = true;
    isOpen = true;
}

// Opens once the delay is below 0, so at exactly 0 it waits one frame more.
void Box::onFrame() {
    if (!isOpen) return;
    // With frames of 0.25 s, four of them bring Timer from 1 to 0, the fifth to -0.25, and the
    // sixth opens the chest.
    if (Timer < 0.0f) {
        ownSource(*this).BoxSource();
        need(anim, "anim").setTrigger("Open");
        need(obj, "obj").activate();
        // Ends the countdown and keeps the opening from repeating each frame; Timer is left below
        // 0.
        isOpen = false;
    } else {
        Timer -= engine().deltaTime();
    }
}

}  // namespace trap
