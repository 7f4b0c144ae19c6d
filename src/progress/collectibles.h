// Things the player picks up and what they open: the coin that vanishes with its sound, the key
// and its door (with the hidden pair whose key is remembered in the store across scenes and
// runs), and the three note pieces that are collected anywhere and assembled on one board.
//
// These four live in trap::progress because the engine's input already names trap::Key.
#pragma once

#include "platform/behaviour.h"
#include "platform/reflect.h"

namespace trap::progress {

// Plays the coin sound of the scene's "CoinSound" object and vanishes when the player touches it.
class Coin : public Behaviour {
public:
    static void describe(TypeBuilder<Coin>& t);
    void onCreate() override;
    void onTriggerEnter(Collider& other) override;

    SceneObject* CoinSound = nullptr;
};

// Taken on touch: hidden and untouchable, but left active so that doors can still read GetKey.
// The hidden key (HideKey) records its pickup in the store and stays hidden wherever it appears.
class Key : public Behaviour {
public:
    static void describe(TypeBuilder<Key>& t);
    void onFrame() override;
    void onTriggerEnter(Collider& other) override;

    bool GetKey = false;
    bool HideKey = false;
};

// A solid door that the player's bump opens once its key is taken. The hidden door opens for the
// stored hidden key in any level; arriving with only its own ordinary key shows `obj` instead.
class Door : public Behaviour {
public:
    static void describe(TypeBuilder<Door>& t);
    void onCollisionEnter(Collider& other) override;

    SceneObject* Key = nullptr;
    SceneObject* obj = nullptr;
    bool HideDoor = false;
    SceneObject* DoorSource = nullptr;

private:
    void open();
};

// A note: a pickup that records one of "Note1".."Note3", or (Combine) one instance of the board
// that shows the piece of its flag and, once all three pieces show, assembles them, reveals
// Button and earns "AllNotes" once.
class Note : public Behaviour {
public:
    static void describe(TypeBuilder<Note>& t);
    void onCreate() override;
    void onFrame() override;
    void onTriggerEnter(Collider& other) override;

    void LoadMap();

    bool Note1 = false;
    bool Note2 = false;
    bool Note3 = false;
    SceneObject* objNote1 = nullptr;
    SceneObject* objNote2 = nullptr;
    SceneObject* objNote3 = nullptr;
    bool Combine = false;
    SceneObject* Button = nullptr;
    SceneObject* Achievement = nullptr;
    bool AlreadySet = false;

private:
    [[nodiscard]] int collectedNote();
};

}  // namespace trap::progress
