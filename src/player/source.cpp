/*
 * Holds links to sound sources and offers a one-line method for each that plays it, or stops it
 * for the music. The same class serves many kinds of object, and each hub needs only the links its
 * owner uses. Callers may use a method or, as Player does, read the field and pass it to playSound
 * themselves. An empty link ends the caller's work at that point, so the steps a caller takes
 * after its sound depend on the link being filled.
 */
#include "player/source.h"

namespace trap {

// No entry is marked needed, because which links matter depends on the object the hub sits on.
void Source::describe(TypeBuilder<Source>& t) {
    t.about(
        "A sound hub: one linked sound source per sound and one method that plays (or for the music stops) "
        "each.");
    // Player::Jumping plays this before it sets the upward speed, which is why an empty link stops
    // the whole jump.
    t.field("audioJumpSource", &Source::audioJumpSource);
    t.means(
        "Sound of the player's jump, played from the player's own hub; left empty there, the player cannot "
        "jump.");
    // Player::Die marks the death as done before it plays this, so with the link empty the next
    // frame does not retry the "Die" trigger or the zeroing of the horizontal speed.
    t.field("audioDieSource", &Source::audioDieSource);
    t.means(
        "Sound of the player's death, played from the player's own hub; left empty there, the death "
        "animation never plays.");
    // Player::Attact sets isAttact before playing this. With the link empty its trigger is not
    // fired, so no attack animation reaches the end event that calls AttactOver, and isAttact
    // stays set.
    t.field("audioAttactSource", &Source::audioAttactSource);
    t.means(
        "Sound of the player's attack, played from the player's own hub; left empty there, the first attack "
        "never plays and the player can neither attack again nor turn.");
    // Player::Die uses two hubs: this link on the controller's and audioDieSource on the player's
    // own. Stopping the music is its first step, so an empty link here loses all the later ones,
    // including the horizontal stop.
    t.field("audioBGMSource", &Source::audioBGMSource);
    t.means(
        "The level's background music; on the game controller's hub it is stopped at the player's death "
        "(left empty there, the death sound and animation never play).");
    // One field serves both pickups; since they use different hubs, a coin and a key can still
    // sound different.
    t.field("audioCoinSource", &Source::audioCoinSource);
    t.means(
        "Sound of a coin (on the hub tagged \"CoinSound\") or of a key (on the key's own hub) being picked "
        "up; left empty, a coin is not taken and a key stays in sight (a hidden key is not stored).");
    // A lever uses three separate links, this one, audioLevelBreakSource and audioLevelBoomSource,
    // each with its own loss when empty.
    t.field("audioLevelSource", &Source::audioLevelSource);
    t.means(
        "Sound of a lever being switched; left empty on a lever's hub, the lever neither animates nor moves "
        "its platform.");
    t.field("audioLevelBreakSource", &Source::audioLevelBreakSource);
    t.means("Sound of a lever breaking; left empty on a lever's hub, the lever never breaks.");
    t.field("audioSpringSource", &Source::audioSpringSource);
    t.means("Sound of a spring bouncing.");
    t.field("audioLevelBoomSource", &Source::audioLevelBoomSource);
    t.means(
        "Sound of a lever exploding; left empty on a lever's hub, the lever neither explodes nor ends the "
        "game (the achievement is still earned).");
    t.field("audioShilaimuSource", &Source::audioShilaimuSource);
    t.means("Sound of a slime dying.");
    t.field("audioSwitchSource", &Source::audioSwitchSource);
    t.means("Sound of a pressure plate being pressed or released.");
    t.field("audioBrigeSource", &Source::audioBrigeSource);
    t.means("Sound of a bridge breaking; left empty on the bridge's hub, the bridge never cracks or breaks.");
    t.field("audioDestroySource", &Source::audioDestroySource);
    t.means("Sound of a missile being destroyed.");
    t.field("audioBoxSource", &Source::audioBoxSource);
    t.means("Sound of a chest opening; left empty on the chest's hub, the chest never opens.");
    t.field("audioHugemanDieSource", &Source::audioHugemanDieSource);
    t.means("Sound of the giant dying.");
    t.field("audioWordsSource", &Source::audioWordsSource);
    t.means(
        "Sound played as each dialogue line starts typing out (with HitComputer); left empty then, the lines "
        "are not typed.");
    t.field("audioBeAttactSource", &Source::audioBeAttactSource);
    t.means(
        "Sound of the player striking in the boss fight; left empty on the fight's hub, an attack answer "
        "stops after the charge (no strike, recoil or boss attack).");
    t.field("audioFireAttactSource", &Source::audioFireAttactSource);
    t.means("Sound of the boss's fire attack being shown.");
    t.field("audioAchievementSource", &Source::audioAchievementSource);
    t.means("Sound of the achievement banner; left empty on a keeper's hub, its banner never shows.");
    t.field("audioOpenDoorSource", &Source::audioOpenDoorSource);
    t.means(
        "Sound of a door opening; left empty, a hidden door never opens (an ordinary door opens all the "
        "same).");
    t.field("audioBigBoomSource", &Source::audioBigBoomSource);
    t.means("Sound of a big explosion (a missile hitting a bridge).");
    // Registering a method by name lets it be bound as an event, as Player::AttactOver is, without
    // C++ code that calls it.
    t.method("PlayerJumpSource", &Source::PlayerJumpSource);
    t.means("Plays audioJumpSource.");
    t.method("PlayerDieSource", &Source::PlayerDieSource);
    t.means("Plays audioDieSource.");
    t.method("PlayerAttactSource", &Source::PlayerAttactSource);
    t.means("Plays audioAttactSource.");
    t.method("BGMStopSource", &Source::BGMStopSource);
    t.means("Stops audioBGMSource (nothing happens if it is not playing).");
    t.method("CoinSource", &Source::CoinSource);
    t.means("Plays audioCoinSource.");
    t.method("LevelSource", &Source::LevelSource);
    t.means("Plays audioLevelSource.");
    t.method("LevelBreakSource", &Source::LevelBreakSource);
    t.means("Plays audioLevelBreakSource.");
    t.method("SpringSource", &Source::SpringSource);
    t.means("Plays audioSpringSource.");
    t.method("LevelBoomSource", &Source::LevelBoomSource);
    t.means("Plays audioLevelBoomSource.");
    t.method("ShilaimuSource", &Source::ShilaimuSource);
    t.means("Plays audioShilaimuSource.");
    t.method("SwitchSource", &Source::SwitchSource);
    t.means("Plays audioSwitchSource.");
    t.method("BrigeSource", &Source::BrigeSource);
    t.means("Plays audioBrigeSource.");
    t.method("DestroySource", &Source::DestroySource);
    t.means("Plays audioDestroySource.");
    t.method("BoxSource", &Source::BoxSource);
    t.means("Plays audioBoxSource.");
    t.method("HugemanDieSource", &Source::HugemanDieSource);
    t.means("Plays audioHugemanDieSource.");
    t.method("WordsSource", &Source::WordsSource);
    t.means("Plays audioWordsSource.");
    t.method("BeAttactSource", &Source::BeAttactSource);
    t.means("Plays audioBeAttactSource.");
    t.method("FireAttactSource", &Source::FireAttactSource);
    t.means("Plays audioFireAttactSource.");
    t.method("AchievementSource", &Source::AchievementSource);
    t.means("Plays audioAchievementSource.");
    t.method("OpenDoorSource", &Source::OpenDoorSource);
    t.means("Plays audioOpenDoorSource.");
    t.method("BigBoomSource", &Source::BigBoomSource);
    t.means("Plays audioBigBoomSource.");
}

// The string passed along is the linked field's own name, so keep the two the same when copying a
// line for a new sound. Player does not come through here for its jump, death and attack sounds
// but calls playSound on the fields, so changing one of these methods does not change what the
// player does.
void Source::PlayerJumpSource() { playSound(audioJumpSource, "audioJumpSource"); }
void Source::PlayerDieSource() { playSound(audioDieSource, "audioDieSource"); }
void Source::PlayerAttactSource() { playSound(audioAttactSource, "audioAttactSource"); }
// The one method here that stops a sound instead of playing it. It has no counterpart that starts
// the music, so a hub cannot bring it back through these methods.
void Source::BGMStopSource() { need(audioBGMSource, "audioBGMSource").stop(); }
void Source::CoinSource() { playSound(audioCoinSource, "audioCoinSource"); }
void Source::LevelSource() { playSound(audioLevelSource, "audioLevelSource"); }
void Source::LevelBreakSource() { playSound(audioLevelBreakSource, "audioLevelBreakSource"); }
void Source::SpringSource() { playSound(audioSpringSource, "audioSpringSource"); }
void Source::LevelBoomSource() { playSound(audioLevelBoomSource, "audioLevelBoomSource"); }
void Source::ShilaimuSource() { playSound(audioShilaimuSource, "audioShilaimuSource"); }
void Source::SwitchSource() { playSound(audioSwitchSource, "audioSwitchSource"); }
void Source::BrigeSource() { playSound(audioBrigeSource, "audioBrigeSource"); }
void Source::DestroySource() { playSound(audioDestroySource, "audioDestroySource"); }
void Source::BoxSource() { playSound(audioBoxSource, "audioBoxSource"); }
void Source::HugemanDieSource() { playSound(audioHugemanDieSource, "audioHugemanDieSource"); }
void Source::WordsSource() { playSound(audioWordsSource, "audioWordsSource"); }
void Source::BeAttactSource() { playSound(audioBeAttactSource, "audioBeAttactSource"); }
void Source::FireAttactSource() { playSound(audioFireAttactSource, "audioFireAttactSource"); }
void Source::AchievementSource() { playSound(audioAchievementSource, "audioAchievementSource"); }
void Source::OpenDoorSource() { playSound(audioOpenDoorSource, "audioOpenDoorSource"); }
// A further sound takes a field in the class, its field and means lines in describe, its method
// line there, and a one-line body like these.
void Source::BigBoomSource() { playSound(audioBigBoomSource, "audioBigBoomSource"); }

}  // namespace trap
