/*
 * Handles pickups and the things they unlock. Progress inside a scene travels through object
 * links, as when a door reads GetKey from its key, while progress that must outlast the scene goes
 * through the settings store, as with the hidden key and the notes. Touch hooks write that state,
 * and frame or collision hooks read it later, so a pickup never calls its door or board directly.
 * Most hooks use need(), which ends the hook at a missing link, so the order of statements decides
 * what has already happened by then.
 */
#include "progress/collectibles.h"

#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "player/source.h"
#include "progress/achievements.h"
#include "progress/keys.h"

namespace trap::progress {

namespace {

// A key is hidden by "its box collider": the first box-shaped one on its object.
Collider& boxColliderOf(SceneObject& object) {
    // Colliders of other shapes on the object are passed over and stay as they are. With no box at
    // all the throw leaves the calling hook, so nothing after the call runs.
    if (Collider* c =
            object.firstWhere<Collider>([](const Collider& c) { return c.desc().shape == ShapeKind::Box; }))
        return *c;
    throw HookAborted{"box collider"};
}

}  // namespace

void Coin::describe(TypeBuilder<Coin>& t) {
    t.about("A coin: plays the \"CoinSound\" object's sound and vanishes when the player touches it.");
    t.needsTag("CoinSound");
    t.link("CoinSound", &Coin::CoinSound, "Source");
    t.means(
        "The object whose sound hub plays the coin sound; set when created to the object tagged "
        "\"CoinSound\" (none there, or no coin sound on it, and the coin cannot be taken).");
}

void Coin::onCreate() { CoinSound = object().scene().findByTag("CoinSound"); }

void Coin::onTriggerEnter(Collider& other) {
    if (!other.compareTag("Player")) return;
    // The sound belongs to a separate object, so deactivating the coin next does not switch off
    // the object that is playing.
    need<Source>(CoinSound, "CoinSound").CoinSource();
    object().deactivate();
}

void Key::describe(TypeBuilder<Key>& t) {
    t.about(
        "A key taken on touch (hidden but still readable by doors); the hidden key is remembered in the "
        "store.");
    t.field("GetKey", &Key::GetKey);
    t.means(
        "Set when the player takes the key, which is then hidden but stays active so its doors can read "
        "this.");
    t.field("HideKey", &Key::HideKey);
    t.means(
        "When on, this is the hidden key: taking it stores \"HideKey\" 1, and while that holds 1 it is "
        "hidden and untouchable in any scene.");
}

void Key::onFrame() {
    // Exactly 1: any other stored value leaves the hidden key in play.
    if (!HideKey || engine().store().get(keys::kHideKey) != 1) return;
    // This repeats each frame while the key is stored and leaves GetKey alone. In a scene entered
    // after the pickup the key is therefore hidden with GetKey still false, and the hidden door
    // has to go by the store instead.
    need<Renderer>(&object(), "Renderer").setEnabled(false);
    boxColliderOf(object()).setEnabled(false);
}

void Key::onTriggerEnter(Collider& other) {
    if (!other.compareTag("Player")) return;
    // Set before the calls that can end the hook, so doors see the key as taken even when the
    // sound or renderer is missing. The store write comes last and happens only if all of them
    // succeeded.
    GetKey = true;
    need<Source>(&object(), "Source").CoinSource();
    need<Renderer>(&object(), "Renderer").setEnabled(false);
    boxColliderOf(object()).setEnabled(false);
    if (HideKey) engine().store().set(keys::kHideKey, 1);
}

void Door::describe(TypeBuilder<Door>& t) {
    t.about(
        "A solid door that opens when the player bumps it holding its key; the hidden door answers to the "
        "stored hidden key.");
    t.link("Key", &Door::Key, "Key");
    t.means("The object with the Key that opens this door.");
    t.field("obj", &Door::obj);
    t.means(
        "For the hidden door: the object shown when the player bumps it after taking its linked Key while "
        "\"HideKey\" is still 0 (the door stays shut).");
    t.field("HideDoor", &Door::HideDoor);
    t.means(
        "When on, this is the hidden door: it opens on a bump once \"HideKey\" holds 1, whatever its own "
        "key.");
    t.link("DoorSource", &Door::DoorSource, "Source");
    t.needed();
    t.means(
        "The object whose sound hub plays the door's opening sound; without it a hidden door never opens (an "
        "ordinary one opens all the same).");
}

void Door::onCollisionEnter(Collider& other) {
    if (!other.compareTag("Player")) return;
    if (!HideDoor) {
        // The progress:: prefix is needed because the member Key hides the class name here. GetKey
        // is read at the moment of the bump, so taking the key while already touching the door
        // does nothing until the next contact begins.
        if (need<progress::Key>(Key, "Key").GetKey) open();
        return;
    }
    const int hidden = engine().store().get(keys::kHideKey);
    // The Key link is read only while the store holds 0, so once the hidden key is stored this
    // door opens even with that link empty. A store value of 0 without the linked key falls
    // through both tests and the bump has no effect.
    if (hidden == 0 && need<progress::Key>(Key, "Key").GetKey) {
        need(obj, "obj").activate();
        return;
    }
    if (hidden == 1) {
        need<Source>(DoorSource, "DoorSource").OpenDoorSource();
        object().deactivate();
    }
}

// The ordinary door vanishes before its sound: a missing DoorSource still leaves it open.
void Door::open() {
    object().deactivate();
    need<Source>(DoorSource, "DoorSource").OpenDoorSource();
}

void Note::describe(TypeBuilder<Note>& t) {
    t.about(
        "A note piece to collect, or (Combine) the board that assembles the three pieces and earns "
        "\"AllNotes\".");
    t.field("Note1", &Note::Note1);
    t.means(
        "This note is note 1: picked up it stores \"Note1\" 1; on the board, it shows piece objNote1 once "
        "note 1 is collected.");
    t.field("Note2", &Note::Note2);
    t.means(
        "This note is note 2: picked up it stores \"Note2\" 1 (unless Note1 is on too); on the board it "
        "shows objNote2 once note 2 is collected.");
    t.field("Note3", &Note::Note3);
    t.means(
        "This note is note 3: picked up it stores \"Note3\" 1 (unless Note1 or Note2 is on too); on the "
        "board it shows objNote3 once note 3 is collected.");
    t.field("objNote1", &Note::objNote1);
    t.means(
        "The board's first piece; when all three pieces are shown, they are hidden and the board assembles.");
    t.field("objNote2", &Note::objNote2);
    t.means("The board's second piece.");
    t.field("objNote3", &Note::objNote3);
    t.means("The board's third piece.");
    t.field("Combine", &Note::Combine);
    t.means(
        "When on, this note belongs to the board: it shows one piece (the first collected among its flags), "
        "and with all three shown it reveals Button and earns \"AllNotes\".");
    t.field("Button", &Note::Button);
    t.needed();
    t.means(
        "The object (a button bound to LoadMap) shown once the notes are assembled, and at creation while "
        "\"AllNotes\" holds 1.");
    t.link("Achievement", &Note::Achievement, "Achievements");
    t.means("The object with the Achievements whose banner shows when \"AllNotes\" is first earned.");
    t.field("AlreadySet", &Note::AlreadySet);
    t.means("Set when this board note has shown its piece, so it shows it once.");
    t.method("LoadMap", &Note::LoadMap).loadsOffset(55);
    t.means("Loads the scene 55 places after this one; bind it to Button.");
}

void Note::onCreate() {
    // This applies to pickups and board notes alike: once the set has been assembled, each note
    // shows its Button and then removes itself. Button comes first, so an empty link ends the hook
    // with the note still active.
    if (engine().store().get(keys::kAllNotes) != 1) return;
    need(Button, "Button").activate();
    object().deactivate();
}

void Note::onFrame() {
    Store& store = engine().store();
    if (const int note = collectedNote(); note != 0) {
        if (Combine && !AlreadySet) {
            // Notes count from 1 and the array from 0, so note 2 picks pieces[1], which is
            // objNote2. One instance shows a single piece, so a full board takes several Combine
            // instances whose flags cover all three notes.
            SceneObject* const pieces[] = {objNote1, objNote2, objNote3};
            need(pieces[note - 1], "objNote").activate();
            // Without this mark the piece would be activated again on the next frame, undoing the
            // hiding done when the board assembles.
            AlreadySet = true;
        }
        if (store.get(keys::kAllNotes) == 1) object().deactivate();
    }

    // Each Combine instance makes this check every frame. The first to find all three pieces
    // showing hides them, and an instance linked to the same pieces then stops at the first test.
    if (!Combine) return;
    if (!need(objNote1, "objNote1").activeInHierarchy()) return;
    if (!need(objNote2, "objNote2").activeInHierarchy()) return;
    if (!need(objNote3, "objNote3").activeInHierarchy()) return;
    // The need() calls above have already ended the hook for an empty link, so the pieces are used
    // directly from here.
    objNote1->deactivate();
    objNote2->deactivate();
    objNote3->deactivate();
    need(Button, "Button").activate();
    // Button is revealed whatever the store holds; only the banner depends on the key. The key is
    // written first, so a missing Achievement link still leaves "AllNotes" earned.
    if (store.get(keys::kAllNotes) == 0) {
        store.set(keys::kAllNotes, 1);
        need<Achievements>(Achievement, "Achievement").AchievementShow();
    }
}

void Note::onTriggerEnter(Collider& other) {
    if (!other.compareTag("Player")) return;
    Store& store = engine().store();
    // Only the first flag that is on gets recorded. A note with no flag stores nothing but still
    // vanishes below.
    if (Note1) store.set(keys::kNote1, 1);
    else if (Note2) store.set(keys::kNote2, 1);
    else if (Note3) store.set(keys::kNote3, 1);
    object().deactivate();
}

// The target is relative: from scene index 3 it is 58. Adding or removing scenes in between shifts
// it, and the offset must match the loadsOffset(55) given in describe().
void Note::LoadMap() { engine().loadScene(engine().sceneIndex() + 55); }

// The first note flag of this instance (1 to 3) whose store key reads 1, or 0 for none.
int Note::collectedNote() {
    const Store& store = engine().store();
    // A flag that is on but not yet collected is skipped, not waited for: with Note1 and Note2
    // both on and only "Note2" stored, the result is 2.
    if (Note1 && store.get(keys::kNote1) == 1) return 1;
    if (Note2 && store.get(keys::kNote2) == 1) return 2;
    if (Note3 && store.get(keys::kNote3) == 1) return 3;
    return 0;
}

}  // namespace trap::progress
