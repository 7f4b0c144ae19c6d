// Story props: the old man who asks a yes-or-no question, the readable book and the two-page tip
// panel. Their public methods are bound to overlay buttons in the level data.
#pragma once

#include "platform/behaviour.h"
#include "platform/reflect.h"

namespace trap {

// Puts his question again whenever a player who has not agreed walks into his area (once it has
// been put at all) and hands out the three gifts once the player agrees.
class Old : public Behaviour {
public:
    static void describe(TypeBuilder<Old>& t);
    void onCreate() override;
    void onFrame() override;
    void onTriggerEnter(Collider& other) override;

    void Yes();
    void No();

    SceneObject* TalkYes = nullptr;
    SceneObject* TalkNo = nullptr;
    SceneObject* YesOrNo = nullptr;
    bool Agree = false;
    SceneObject* Sword = nullptr;
    SceneObject* Shield = nullptr;
    SceneObject* Book = nullptr;
    bool AlreadyTalk = false;  // the question has been on screen

private:
    SceneObject* player = nullptr;
    bool AlreadySet = false;  // the gifts are out
};

// Opening the page freezes the player; closing releases it unless Trigger1 has fired and
// Trigger2 not yet (the story between the two still holds the player).
class Book : public Behaviour {
public:
    static void describe(TypeBuilder<Book>& t);
    void onCreate() override;

    void showBook();
    void CloseBook();

    SceneObject* BookNews = nullptr;
    SceneObject* Trigger1 = nullptr;
    SceneObject* Trigger2 = nullptr;
    SceneObject* Talk1 = nullptr;
    SceneObject* Talk2 = nullptr;

private:
    SceneObject* player = nullptr;
};

// Two tip pages, each shown with the button that leads to the other.
class Tips : public Behaviour {
public:
    static void describe(TypeBuilder<Tips>& t);

    void showTips1();
    void showTips2();

    SceneObject* Tips1 = nullptr;
    SceneObject* Tips2 = nullptr;
    SceneObject* button1 = nullptr;
    SceneObject* button2 = nullptr;
};

}  // namespace trap
