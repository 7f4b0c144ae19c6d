#include "story/props.h"

#include "platform/animator.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "player/player.h"
#include "triggers/trigger.h"

namespace trap {

namespace {

void lockPlayer(SceneObject* player, bool locked) {
    auto& p = need<Player>(player, "player");
    p.CantAttact = locked;
    p.CantJump = locked;
    p.CantMoveX = locked;
}

}  // namespace

void Old::describe(TypeBuilder<Old>& t) {
    t.about("The old man: asks his question when the player walks in and hands out three gifts once the player agrees.");
    t.needsTag("Player");
    t.field("TalkYes", &Old::TalkYes);
    t.needed();
    t.field("TalkNo", &Old::TalkNo);
    t.needed();
    t.field("YesOrNo", &Old::YesOrNo);
    t.needed();
    t.field("Agree", &Old::Agree);
    t.field("Sword", &Old::Sword);
    t.needed();
    t.field("Shield", &Old::Shield);
    t.needed();
    t.field("Book", &Old::Book);
    t.needed();
    t.field("AlreadyTalk", &Old::AlreadyTalk);
    t.field("player", &Old::player, Access::Private);
    t.field("AlreadySet", &Old::AlreadySet, Access::Private);
    t.method("Yes", &Old::Yes);
    t.method("No", &Old::No);
}

void Old::onCreate() { player = engine().scene().findByTag("Player"); }

void Old::onFrame() {
    if (need(YesOrNo, "YesOrNo").activeInHierarchy()) AlreadyTalk = true;
    if (!Agree || !AlreadyTalk || AlreadySet) return;
    AlreadySet = true;
    need(Shield, "Shield").activate();
    need(Sword, "Sword").activate();
    need(Book, "Book").activate();
}

void Old::onTriggerEnter(Collider& other) {
    if (!other.compareTag("Player") || Agree || !AlreadyTalk) return;
    need(YesOrNo, "YesOrNo").activate();
    need<Animator>(player, "player").setFloat("Run", 0.0f);
    need<Body>(player, "player").setVelocityX(0.0f);
    lockPlayer(player, true);
}

void Old::Yes() {
    need(YesOrNo, "YesOrNo").deactivate();
    need(TalkYes, "TalkYes").activate();
    Agree = true;
}

void Old::No() {
    need(YesOrNo, "YesOrNo").deactivate();
    need(TalkNo, "TalkNo").activate();
    Agree = false;
}

void Book::describe(TypeBuilder<Book>& t) {
    t.about("A book page that freezes the player while open.");
    t.needsTag("Player");
    t.field("BookNews", &Book::BookNews);
    t.needed();
    t.field("player", &Book::player, Access::Private);
    t.link("Trigger1", &Book::Trigger1, "Trigger");
    t.link("Trigger2", &Book::Trigger2, "Trigger");
    t.field("Talk1", &Book::Talk1);
    t.needed();
    t.field("Talk2", &Book::Talk2);
    t.needed();
    t.method("showBook", &Book::showBook);
    t.method("CloseBook", &Book::CloseBook);
}

void Book::onCreate() { player = engine().scene().findByTag("Player"); }

void Book::showBook() {
    if (need(Talk1, "Talk1").activeInHierarchy() || need(Talk2, "Talk2").activeInHierarchy()) return;
    need(BookNews, "BookNews").activate();
    need<Body>(player, "player").setVelocityX(0.0f);
    lockPlayer(player, true);
}

void Book::CloseBook() {
    need(BookNews, "BookNews").deactivate();
    if (isTriggered(Trigger1, "Trigger1") && !isTriggered(Trigger2, "Trigger2")) return;
    lockPlayer(player, false);
}

void Tips::describe(TypeBuilder<Tips>& t) {
    t.about("Two tip pages, each shown with the button that turns to the other.");
    t.field("Tips1", &Tips::Tips1);
    t.needed();
    t.field("Tips2", &Tips::Tips2);
    t.needed();
    t.field("button1", &Tips::button1);
    t.needed();
    t.field("button2", &Tips::button2);
    t.needed();
    t.method("showTips1", &Tips::showTips1);
    t.method("showTips2", &Tips::showTips2);
}

void Tips::showTips1() {
    need(Tips1, "Tips1").activate();
    need(Tips2, "Tips2").deactivate();
    need(button2, "button2").deactivate();
    need(button1, "button1").activate();
}

void Tips::showTips2() {
    need(Tips1, "Tips1").deactivate();
    need(Tips2, "Tips2").activate();
    need(button1, "button1").deactivate();
    need(button2, "button2").activate();
}

}  // namespace trap
