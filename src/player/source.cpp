#include "player/source.h"

namespace trap {

void Source::describe(TypeBuilder<Source>& t) {
    t.about("A sound hub: one linked sound source per sound and one method that plays (or for the music stops) each.");
    t.field("audioJumpSource", &Source::audioJumpSource);
    t.field("audioDieSource", &Source::audioDieSource);
    t.field("audioAttactSource", &Source::audioAttactSource);
    t.field("audioBGMSource", &Source::audioBGMSource);
    t.field("audioCoinSource", &Source::audioCoinSource);
    t.field("audioLevelSource", &Source::audioLevelSource);
    t.field("audioLevelBreakSource", &Source::audioLevelBreakSource);
    t.field("audioSpringSource", &Source::audioSpringSource);
    t.field("audioLevelBoomSource", &Source::audioLevelBoomSource);
    t.field("audioShilaimuSource", &Source::audioShilaimuSource);
    t.field("audioSwitchSource", &Source::audioSwitchSource);
    t.field("audioBrigeSource", &Source::audioBrigeSource);
    t.field("audioDestroySource", &Source::audioDestroySource);
    t.field("audioBoxSource", &Source::audioBoxSource);
    t.field("audioHugemanDieSource", &Source::audioHugemanDieSource);
    t.field("audioWordsSource", &Source::audioWordsSource);
    t.field("audioBeAttactSource", &Source::audioBeAttactSource);
    t.field("audioFireAttactSource", &Source::audioFireAttactSource);
    t.field("audioAchievementSource", &Source::audioAchievementSource);
    t.field("audioOpenDoorSource", &Source::audioOpenDoorSource);
    t.field("audioBigBoomSource", &Source::audioBigBoomSource);
    t.method("PlayerJumpSource", &Source::PlayerJumpSource);
    t.method("PlayerDieSource", &Source::PlayerDieSource);
    t.method("PlayerAttactSource", &Source::PlayerAttactSource);
    t.method("BGMStopSource", &Source::BGMStopSource);
    t.method("CoinSource", &Source::CoinSource);
    t.method("LevelSource", &Source::LevelSource);
    t.method("LevelBreakSource", &Source::LevelBreakSource);
    t.method("SpringSource", &Source::SpringSource);
    t.method("LevelBoomSource", &Source::LevelBoomSource);
    t.method("ShilaimuSource", &Source::ShilaimuSource);
    t.method("SwitchSource", &Source::SwitchSource);
    t.method("BrigeSource", &Source::BrigeSource);
    t.method("DestroySource", &Source::DestroySource);
    t.method("BoxSource", &Source::BoxSource);
    t.method("HugemanDieSource", &Source::HugemanDieSource);
    t.method("WordsSource", &Source::WordsSource);
    t.method("BeAttactSource", &Source::BeAttactSource);
    t.method("FireAttactSource", &Source::FireAttactSource);
    t.method("AchievementSource", &Source::AchievementSource);
    t.method("OpenDoorSource", &Source::OpenDoorSource);
    t.method("BigBoomSource", &Source::BigBoomSource);
}

void Source::PlayerJumpSource() {
    playSound(audioJumpSource, "audioJumpSource");
}
void Source::PlayerDieSource() {
    playSound(audioDieSource, "audioDieSource");
}
void Source::PlayerAttactSource() {
    playSound(audioAttactSource, "audioAttactSource");
}
void Source::BGMStopSource() {
    need(audioBGMSource, "audioBGMSource").stop();
}
void Source::CoinSource() {
    playSound(audioCoinSource, "audioCoinSource");
}
void Source::LevelSource() {
    playSound(audioLevelSource, "audioLevelSource");
}
void Source::LevelBreakSource() {
    playSound(audioLevelBreakSource, "audioLevelBreakSource");
}
void Source::SpringSource() {
    playSound(audioSpringSource, "audioSpringSource");
}
void Source::LevelBoomSource() {
    playSound(audioLevelBoomSource, "audioLevelBoomSource");
}
void Source::ShilaimuSource() {
    playSound(audioShilaimuSource, "audioShilaimuSource");
}
void Source::SwitchSource() {
    playSound(audioSwitchSource, "audioSwitchSource");
}
void Source::BrigeSource() {
    playSound(audioBrigeSource, "audioBrigeSource");
}
void Source::DestroySource() {
    playSound(audioDestroySource, "audioDestroySource");
}
void Source::BoxSource() {
    playSound(audioBoxSource, "audioBoxSource");
}
void Source::HugemanDieSource() {
    playSound(audioHugemanDieSource, "audioHugemanDieSource");
}
void Source::WordsSource() {
    playSound(audioWordsSource, "audioWordsSource");
}
void Source::BeAttactSource() {
    playSound(audioBeAttactSource, "audioBeAttactSource");
}
void Source::FireAttactSource() {
    playSound(audioFireAttactSource, "audioFireAttactSource");
}
void Source::AchievementSource() {
    playSound(audioAchievementSource, "audioAchievementSource");
}
void Source::OpenDoorSource() {
    playSound(audioOpenDoorSource, "audioOpenDoorSource");
}
void Source::BigBoomSource() {
    playSound(audioBigBoomSource, "audioBigBoomSource");
}

}  // namespace trap
