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
    if (Collider* c = object.firstWhere<Collider>([](const Collider& c) { return c.desc().shape == ShapeKind::Box; })) return *c;
    throw HookAborted{"box collider"};
}

}  // namespace

void Coin::describe(TypeBuilder<Coin>& t) {
    t.about("A coin: plays the \"CoinSound\" object's sound and vanishes when the player touches it.");
    t.needsTag("CoinSound");
    t.link("CoinSound", &Coin::CoinSound, "Source");
}

void Coin::onCreate() { CoinSound = object().scene().findByTag("CoinSound"); }

void Coin::onTriggerEnter(Collider& other) {
    if (!other.compareTag("Player")) return;
    need<Source>(CoinSound, "CoinSound").CoinSource();
    object().deactivate();
}

void Key::describe(TypeBuilder<Key>& t) {
    t.about("A key taken on touch (hidden but still readable by doors); the hidden key is remembered in the store.");
    t.field("GetKey", &Key::GetKey);
    t.field("HideKey", &Key::HideKey);
}

void Key::onFrame() {
    // Exactly 1: any other stored value leaves the hidden key in play.
    if (!HideKey || engine().store().get(keys::kHideKey) != 1) return;
    need<Renderer>(&object(), "Renderer").setEnabled(false);
    boxColliderOf(object()).setEnabled(false);
}

void Key::onTriggerEnter(Collider& other) {
    if (!other.compareTag("Player")) return;
    GetKey = true;
    need<Source>(&object(), "Source").CoinSource();
    need<Renderer>(&object(), "Renderer").setEnabled(false);
    boxColliderOf(object()).setEnabled(false);
    if (HideKey) engine().store().set(keys::kHideKey, 1);
}

void Door::describe(TypeBuilder<Door>& t) {
    t.about("A solid door that opens when the player bumps it holding its key; the hidden door answers to the stored hidden key.");
    t.link("Key", &Door::Key, "Key");
    t.field("obj", &Door::obj);
    t.field("HideDoor", &Door::HideDoor);
    t.link("DoorSource", &Door::DoorSource, "Source");
    t.needed();
}

void Door::onCollisionEnter(Collider& other) {
    if (!other.compareTag("Player")) return;
    if (!HideDoor) {
        if (need<progress::Key>(Key, "Key").GetKey) open();
        return;
    }
    const int hidden = engine().store().get(keys::kHideKey);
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
    t.about("A note piece to collect, or (Combine) the board that assembles the three pieces and earns \"AllNotes\".");
    t.field("Note1", &Note::Note1);
    t.field("Note2", &Note::Note2);
    t.field("Note3", &Note::Note3);
    t.field("objNote1", &Note::objNote1);
    t.field("objNote2", &Note::objNote2);
    t.field("objNote3", &Note::objNote3);
    t.field("Combine", &Note::Combine);
    t.field("Button", &Note::Button);
    t.needed();
    t.link("Achievement", &Note::Achievement, "Achievements");
    t.field("AlreadySet", &Note::AlreadySet);
    t.method("LoadMap", &Note::LoadMap).loadsOffset(55);
}

void Note::onCreate() {
    if (engine().store().get(keys::kAllNotes) != 1) return;
    need(Button, "Button").activate();
    object().deactivate();
}

void Note::onFrame() {
    Store& store = engine().store();
    if (const int note = collectedNote(); note != 0) {
        if (Combine && !AlreadySet) {
            SceneObject* const pieces[] = {objNote1, objNote2, objNote3};
            need(pieces[note - 1], "objNote").activate();
            AlreadySet = true;
        }
        if (store.get(keys::kAllNotes) == 1) object().deactivate();
    }

    if (!Combine) return;
    if (!need(objNote1, "objNote1").activeInHierarchy()) return;
    if (!need(objNote2, "objNote2").activeInHierarchy()) return;
    if (!need(objNote3, "objNote3").activeInHierarchy()) return;
    objNote1->deactivate();
    objNote2->deactivate();
    objNote3->deactivate();
    need(Button, "Button").activate();
    if (store.get(keys::kAllNotes) == 0) {
        store.set(keys::kAllNotes, 1);
        need<Achievements>(Achievement, "Achievement").AchievementShow();
    }
}

void Note::onTriggerEnter(Collider& other) {
    if (!other.compareTag("Player")) return;
    Store& store = engine().store();
    if (Note1) store.set(keys::kNote1, 1);
    else if (Note2) store.set(keys::kNote2, 1);
    else if (Note3) store.set(keys::kNote3, 1);
    object().deactivate();
}

void Note::LoadMap() { engine().loadScene(engine().sceneIndex() + 55); }

// The first note flag of this instance (1 to 3) whose store key reads 1, or 0 for none.
int Note::collectedNote() {
    const Store& store = engine().store();
    if (Note1 && store.get(keys::kNote1) == 1) return 1;
    if (Note2 && store.get(keys::kNote2) == 1) return 2;
    if (Note3 && store.get(keys::kNote3) == 1) return 3;
    return 0;
}

}  // namespace trap::progress
