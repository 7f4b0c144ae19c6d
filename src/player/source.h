// The sound hub: one link per sound of its object and one method per sound. Each method plays
// (or, for the music, stops) exactly one linked sound source; an empty link ends the caller's
// hook at that point.
#pragma once

#include "platform/behaviour.h"
#include "platform/reflect.h"
#include "platform/sound.h"

namespace trap {

class Source : public Behaviour {
public:
    static void describe(TypeBuilder<Source>& t);

    void PlayerJumpSource();
    void PlayerDieSource();
    void PlayerAttactSource();
    void BGMStopSource();
    void CoinSource();
    void LevelSource();
    void LevelBreakSource();
    void SpringSource();
    void LevelBoomSource();
    void ShilaimuSource();
    void SwitchSource();
    void BrigeSource();
    void DestroySource();
    void BoxSource();
    void HugemanDieSource();
    void WordsSource();
    void BeAttactSource();
    void FireAttactSource();
    void AchievementSource();
    void OpenDoorSource();
    void BigBoomSource();

    SoundSource* audioJumpSource = nullptr;
    SoundSource* audioDieSource = nullptr;
    SoundSource* audioAttactSource = nullptr;
    SoundSource* audioBGMSource = nullptr;
    SoundSource* audioCoinSource = nullptr;
    SoundSource* audioLevelSource = nullptr;
    SoundSource* audioLevelBreakSource = nullptr;
    SoundSource* audioSpringSource = nullptr;
    SoundSource* audioLevelBoomSource = nullptr;
    SoundSource* audioShilaimuSource = nullptr;
    SoundSource* audioSwitchSource = nullptr;
    SoundSource* audioBrigeSource = nullptr;
    SoundSource* audioDestroySource = nullptr;
    SoundSource* audioBoxSource = nullptr;
    SoundSource* audioHugemanDieSource = nullptr;
    SoundSource* audioWordsSource = nullptr;
    SoundSource* audioBeAttactSource = nullptr;
    SoundSource* audioFireAttactSource = nullptr;
    SoundSource* audioAchievementSource = nullptr;
    SoundSource* audioOpenDoorSource = nullptr;
    SoundSource* audioBigBoomSource = nullptr;
};

// Plays a linked sound of a hub, ending the hook when the link is empty.
inline void playSound(SoundSource* source, const char* field) { need(source, field).play(); }

}  // namespace trap
