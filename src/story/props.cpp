/*
 * Implements three props that react to button calls and trigger callbacks and do not call one
 * another. The old man and the book both look up the tagged player when created and freeze it
 * through lockPlayer, but they differ in the release: CloseBook can free the player itself, while
 * Yes and No leave that to the talk box they open. The gifts are handed out by polling in onFrame,
 * so Yes only has to set Agree. The tip pages keep no state beyond which of their objects are
 * active.
 */
#include "story/props.h"

#include "platform/animator.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "player/player.h"
#include "triggers/trigger.h"

namespace trap {

namespace {

// Sets the three flags together, so that a freeze and a release cover the same actions. It touches
// neither speed nor animation, so callers that freeze also zero the horizontal velocity. No count
// of holders is kept: one release undoes earlier freezes, whoever made them.
void lockPlayer(SceneObject* player, bool locked) {
    auto& p = need<Player>(player, "player");
    p.CantAttact = locked;
    p.CantJump = locked;
    p.CantMoveX = locked;
}

}  // namespace

void Old::describe(TypeBuilder<Old>& t) {
    t.about(
        "The old man: asks his question when the player walks in and hands out three gifts once the player "
        "agrees.");
    t.needsTag("Player");
    t.field("TalkYes", &Old::TalkYes);
    t.needed();
    t.means("The talk box shown when the player agrees.");
    t.field("TalkNo", &Old::TalkNo);
    t.needed();
    t.means("The talk box shown when the player declines.");
    t.field("YesOrNo", &Old::YesOrNo);
    t.needed();
    t.means(
        "The panel with the yes and no buttons: the level shows it first; afterwards the old man shows it "
        "again (and freezes the player) each time a player who has not agreed walks in.");
    t.field("Agree", &Old::Agree);
    t.means(
        "Whether the player has agreed: set by Yes, cleared by No; once set with AlreadyTalk, the gifts "
        "appear.");
    t.field("Sword", &Old::Sword);
    t.needed();
    t.means("A gift shown once the player agrees.");
    t.field("Shield", &Old::Shield);
    t.needed();
    t.means("A gift shown once the player agrees.");
    t.field("Book", &Old::Book);
    t.needed();
    t.means("A gift shown once the player agrees.");
    t.field("AlreadyTalk", &Old::AlreadyTalk);
    t.means(
        "The question has been put: set every frame the yes-or-no panel is up; until then walking in does "
        "nothing.");
    t.field("player", &Old::player, Access::Private);
    t.means("The object tagged \"Player\", frozen when the question is asked again; found when created.");
    t.field("AlreadySet", &Old::AlreadySet, Access::Private);
    t.means("Set when the gifts have been handed out, so it happens once.");
    t.method("Yes", &Old::Yes);
    t.means(
        "Agrees: hides the panel, shows TalkYes (whose end releases the player) and hands out the gifts.");
    t.method("No", &Old::No);
    t.means(
        "Declines: hides the panel and shows TalkNo (whose end releases the player); the question comes "
        "again on the next walk-in.");
}

void Old::onCreate() { player = engine().scene().findByTag("Player"); }

void Old::onFrame() {
    // The first showing of the panel is not made by this class, so polling it is how the old man
    // learns that the question has been put.
    if (need(YesOrNo, "YesOrNo").activeInHierarchy()) AlreadyTalk = true;
    // Both conditions are needed: Agree switched on in advance hands out nothing until the panel
    // has been up. Gifts already out stay out if Agree is cleared later, as nothing here hides
    // them.
    if (!Agree || !AlreadyTalk || AlreadySet) return;
    AlreadySet = true;
    need(Shield, "Shield").activate();
    need(Sword, "Sword").activate();
    need(Book, "Book").activate();
}

void Old::onTriggerEnter(Collider& other) {
    if (!other.compareTag("Player") || Agree || !AlreadyTalk) return;
    need(YesOrNo, "YesOrNo").activate();
    // The flags set by lockPlayer do not stop a motion already under way, so the run animation and
    // the horizontal speed are zeroed separately. Vertical speed is left alone.
    need<Animator>(player, "player").setFloat("Run", 0.0f);
    need<Body>(player, "player").setVelocityX(0.0f);
    lockPlayer(player, true);
}

void Old::Yes() {
    need(YesOrNo, "YesOrNo").deactivate();
    need(TalkYes, "TalkYes").activate();
    // The gifts do not appear during this call but when onFrame next sees the flag.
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
    t.means("The open page, shown by showBook and hidden by CloseBook.");
    t.field("player", &Book::player, Access::Private);
    t.means("The object tagged \"Player\", frozen while the page is open; found when created.");
    t.link("Trigger1", &Book::Trigger1, "Trigger");
    t.needed();
    t.means(
        "With Trigger2: while this area has fired and Trigger2 has not, closing the book leaves the player "
        "frozen; it must be filled or closing never frees the player.");
    t.link("Trigger2", &Book::Trigger2, "Trigger");
    t.means(
        "Once this area has fired too, closing the book frees the player again; read only after Trigger1 has "
        "fired.");
    t.field("Talk1", &Book::Talk1);
    t.needed();
    t.means("A talk box; while it is up the book cannot be opened.");
    t.field("Talk2", &Book::Talk2);
    t.needed();
    t.means("A second talk box; while it is up the book cannot be opened.");
    t.method("showBook", &Book::showBook);
    t.means(
        "Opens the page and freezes the player (stopping its horizontal motion), unless Talk1 or Talk2 is "
        "up.");
    t.method("CloseBook", &Book::CloseBook);
    t.means("Closes the page and frees the player, unless Trigger1 has fired and Trigger2 has not.");
}

void Book::onCreate() { player = engine().scene().findByTag("Player"); }

void Book::showBook() {
    // Checked before anything changes, so a refused opening leaves both the page and the player's
    // flags as they were.
    if (need(Talk1, "Talk1").activeInHierarchy() || need(Talk2, "Talk2").activeInHierarchy()) return;
    need(BookNews, "BookNews").activate();
    need<Body>(player, "player").setVelocityX(0.0f);
    lockPlayer(player, true);
}

// The page is hidden first, so it closes whatever the triggers say. The player is freed if neither
// trigger has fired, if both have, or if only Trigger2 has; with only Trigger1 fired the freeze
// stays.
void Book::CloseBook() {
    need(BookNews, "BookNews").deactivate();
    if (isTriggered(Trigger1, "Trigger1") && !isTriggered(Trigger2, "Trigger2")) return;
    lockPlayer(player, false);
}

void Tips::describe(TypeBuilder<Tips>& t) {
    t.about("Two tip pages, each shown with the button that turns to the other.");
    t.field("Tips1", &Tips::Tips1);
    t.needed();
    t.means("Tip page one.");
    t.field("Tips2", &Tips::Tips2);
    t.needed();
    t.means("Tip page two.");
    t.field("button1", &Tips::button1);
    t.needed();
    t.means("The button shown with page one only (bind it to showTips2 to turn the page).");
    t.field("button2", &Tips::button2);
    t.needed();
    t.means("The button shown with page two only (bind it to showTips1 to turn back).");
    t.method("showTips1", &Tips::showTips1);
    t.means("Shows page one and button1, hides page two and button2.");
    t.method("showTips2", &Tips::showTips2);
    t.means("Shows page two and button2, hides page one and button1.");
}

// Sets all four objects on each call instead of toggling them, so the result is the same from
// either page, from a hidden panel or when called twice.
void Tips::showTips1() {
    need(Tips1, "Tips1").activate();
    need(Tips2, "Tips2").deactivate();
    need(button2, "button2").deactivate();
    need(button1, "button1").activate();
}

// The mirror of showTips1, with the same four objects in opposite states. An object added to one
// method needs its counterpart in the other, or it stays as the previous page left it.
void Tips::showTips2() {
    need(Tips1, "Tips1").deactivate();
    need(Tips2, "Tips2").activate();
    need(button1, "button1").deactivate();
    need(button2, "button2").activate();
}

}  // namespace trap
