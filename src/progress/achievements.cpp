/*
 * Records achievements in the settings store and drives the banner that announces them. Every way
 * of earning one here tests that its key still reads 0, so the banner comes up once per
 * achievement rather than on each trigger. AchievementShow() starts the slide and sets isShow;
 * from then on onFrame() runs the countdown and turns the banner round. The store is the only
 * state shared between keepers, which is how lands reached in different scenes add up.
 */
#include "progress/achievements.h"

#include <array>

#include "gadgets/movers.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "player/player.h"
#include "player/source.h"
#include "progress/keys.h"
#include "triggers/trigger.h"

namespace trap {

namespace {

// The panels in the order of keys::kAchievements.
constexpr std::array<SceneObject * Achievements::*, 19> kPanels = {
    &Achievements::Ach1,  &Achievements::Ach2,  &Achievements::Ach3,  &Achievements::Ach4,
    &Achievements::Ach5,  &Achievements::Ach6,  &Achievements::Ach7,  &Achievements::Ach8,
    &Achievements::Ach9,  &Achievements::Ach10, &Achievements::Ach11, &Achievements::Ach12,
    &Achievements::Ach13, &Achievements::Ach14, &Achievements::Ach15, &Achievements::Ach16,
    &Achievements::Ach17, &Achievements::Ach18, &Achievements::Ach19,
};

// These are signed values for the mover's SpeedY: negative brings the banner down into view,
// positive takes it up again. Touch play runs 3 times the keyboard speed on the way in (240
// against 80) and 2.5 times on the way out (200 against 80).
constexpr float kShowSpeedKeyboard = -80.0f;
constexpr float kShowSpeedTouch = -240.0f;
constexpr float kAwaySpeedKeyboard = 80.0f;
constexpr float kAwaySpeedTouch = 200.0f;

}  // namespace

void Achievements::describe(TypeBuilder<Achievements>& t) {
    t.about(
        "Achievement keeper: hides earned panels on the achievements screen, earns one when a Trigger fires, "
        "tracks the lands, and shows the banner.");
    // In a level it slides its panel in at the player's input mode; the achievements screen has no player.
    t.needsTag("Player", [](const Achievements& a) { return !a.isAchievement; });
    t.link("Achievement", &Achievements::Achievement, "MoveWithTimeY");
    t.means(
        "The banner, moved by its own MoveWithTimeY (whose Trigger must have fired, or it never moves): "
        "AchievementShow shows it sliding down, and 4 seconds after the first show it is sent up and away "
        "for good.");
    t.field("isShow", &Achievements::isShow, Access::Private);
    t.means("Set by the first AchievementShow and never cleared; from then on the banner's countdown runs.");
    t.field("Timer", &Achievements::Timer, Access::Private);
    t.means(
        "Seconds the banner stays before it is sent up: 4 when created and never reset; it goes once the "
        "time left is below 0.");
    t.link("Trigger", &Achievements::Trigger, "Trigger");
    t.means("The area whose flag earns AchievementName (with ByTrigger).");
    t.field("AchievementName", &Achievements::AchievementName);
    t.means(
        "The store key of the achievement earned through Trigger: once the flag is set and the key reads 0, "
        "the banner shows and 1 is stored.");
    t.field("ByTrigger", &Achievements::ByTrigger);
    t.means(
        "When on, this keeper earns AchievementName when Trigger fires; a key already non-zero shows "
        "nothing.");
    // One index gives the field name, the panel and the key, so they agree only while kPanels and
    // keys::kAchievements keep the same order. For example, i = 13 registers Ach14 with the key
    // "AllLand".
    for (std::size_t i = 0; i < kPanels.size(); ++i) {
        t.field("Ach" + std::to_string(i + 1), kPanels[i]);
        t.means(std::string("On the achievements screen, the panel hidden when created if \"") +
                keys::kAchievements[i] + "\" holds exactly 1 (achievement " + std::to_string(i + 1) +
                " earned).");
    }
    t.field("Land1", &Achievements::Land1);
    t.means(
        "When on, the player entering this area stores land 1 as reached; the third of the three lands, in "
        "any order and level, earns \"AllLand\".");
    t.field("Land2", &Achievements::Land2);
    t.means("When on, the player entering this area stores land 2 as reached.");
    t.field("Land3", &Achievements::Land3);
    t.means("When on, the player entering this area stores land 3 as reached.");
    t.field("Player", &Achievements::Player, Access::Private);
    t.means("The object tagged \"Player\", whose Computer flag picks the banner speeds; found when created.");
    t.field("isAchievement", &Achievements::isAchievement);
    t.means(
        "When on, this keeper is the achievements screen's: when created it hides the panel of every "
        "achievement earned (a missing panel stops the hiding there).");
    t.method("AchievementShow", &Achievements::AchievementShow);
    t.means(
        "Shows the banner: plays the achievement sound and sends the banner down at 80 (keyboard play) or "
        "240 (touch play) units per second; it goes back up at 80 or 200; the caller stores the key.");
}

void Achievements::onCreate() {
    // The result may be null on the achievements screen. That does no harm there, since the
    // pointer is used only by keyboardMode(), when a banner is moved.
    Player = object().scene().findByTag("Player");
    Timer = 4.0f;
    if (!isAchievement) return;
    Store& store = engine().store();
    // A panel link is looked at only when its key holds 1, so an empty link for an unearned
    // achievement does not end the hook.
    for (std::size_t i = 0; i < kPanels.size(); ++i) {
        // Exactly 1: any other value leaves the panel as the level data has it.
        if (store.get(keys::kAchievements[i]) == 1) need(this->*kPanels[i], "Ach").deactivate();
    }
}

void Achievements::onFrame() {
    Store& store = engine().store();
    // The store is read last, after the flag and the area, and the key is written only after the
    // banner call returns. If a missing link ends AchievementShow(), the key stays 0 and the next
    // frame tries again.
    if (ByTrigger && isTriggered(Trigger, "Trigger") && store.get(AchievementName) == 0) {
        AchievementShow();
        store.set(AchievementName, 1);
    }

    if (!isShow) return;
    // The test comes before the subtraction, so the banner leaves a frame after the time drops
    // below 0. With frames of 0.5 s, eight of them bring 4.0 to 0.0, the ninth still passes and
    // gives -0.5, and the tenth sends the banner up.
    if (Timer >= 0.0f) {
        Timer -= engine().deltaTime();
        return;
    }
    auto& mover = need<MoveWithTimeY>(Achievement, "Achievement");
    // Nothing resets isShow or Timer, so this point is reached on every later frame and both mover
    // values are written again each time.
    mover.SpeedY = keyboardMode() ? kAwaySpeedKeyboard : kAwaySpeedTouch;
    mover.Timer = 3.0f;
}

void Achievements::onTriggerEnter(Collider& other) {
    if (!other.compareTag("Player")) return;
    Store& store = engine().store();
    // The flags and the keys are paired by position. An area with no land flag on goes through the
    // loop without storing anything.
    const std::array<bool, 3> flags = {Land1, Land2, Land3};
    const std::array<const char*, 3> lands = {keys::kLand1, keys::kLand2, keys::kLand3};
    for (std::size_t i = 0; i < lands.size(); ++i) {
        if (!flags[i]) continue;
        store.set(lands[i], 1);
        // Checked right after each write, so the area that completes the set is the one that earns
        // it. With Land1 and Land2 stored earlier, entering a Land3 area makes all three read 1
        // while "AllLand" is 0, and the banner shows. Entering again finds "AllLand" at 1 and
        // stays quiet.
        if (store.get(keys::kLand1) == 1 && store.get(keys::kLand2) == 1 && store.get(keys::kLand3) == 1 &&
            store.get(keys::kAllLand) == 0) {
            store.set(keys::kAllLand, 1);
            AchievementShow();
        }
    }
}

void Achievements::AchievementShow() {
    // The speed is set before the banner is activated, so it starts out moving the right way.
    // isShow comes after the sound, so a missing Source on this object ends the call with no
    // countdown started and the banner not activated.
    need<MoveWithTimeY>(Achievement, "Achievement").SpeedY =
        keyboardMode() ? kShowSpeedKeyboard : kShowSpeedTouch;
    need<Source>(&object(), "Source").AchievementSource();
    isShow = true;
    need(Achievement, "Achievement").activate();
}

bool Achievements::keyboardMode() const { return need<trap::Player>(Player, "Player").Computer; }

}  // namespace trap
