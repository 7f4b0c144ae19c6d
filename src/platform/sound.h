// Sound sources: named per object ("jump", "bgm", ...), linkable from behaviours. The engine's
// sound backend does the playing: the headless backend only records plays and stops.
#pragma once

#include <string>
#include <vector>

#include "platform/component.h"

namespace trap {

class SoundSource : public Component {
public:
    struct Desc {
        std::string name;    // unique among the object's sources
        std::string clip;    // a file under the campaign's sounds/ or a preset "preset:jump"
        bool loop = false;
        bool playOnAwake = false;  // starts when the scene starts (background music)
        float volume = 1.0f;
    };
    SoundSource() = default;
    explicit SoundSource(Desc desc) : desc_(std::move(desc)) {}

    void play();
    void stop();
    [[nodiscard]] bool isPlaying() const;

    [[nodiscard]] const Desc& desc() const { return desc_; }
    [[nodiscard]] int playCount() const { return plays_; }
    [[nodiscard]] int stopCount() const { return stops_; }
    void onActivityChanged() override;

    // Backend bookkeeping: whether the backend still considers the sound playing.
    void setPlayingFromBackend(bool playing) { playing_ = playing; }

private:
    Desc desc_;
    bool playing_ = false;
    int plays_ = 0;
    int stops_ = 0;
};

// What actually makes sound. The engine owns one; the headless one records events.
class SoundBackend {
public:
    virtual ~SoundBackend() = default;
    virtual void play(SoundSource& source) = 0;
    virtual void stop(SoundSource& source) = 0;
    // Called once per frame so a backend can notice finished one-shot sounds.
    virtual void update(float dt) {}
    // Scene unloading: stop everything.
    virtual void stopAll() {}
};

struct SoundEvent {
    unsigned long long frame = 0;
    std::string object;  // object id or name
    std::string source;
    bool play = true;  // false: stop
};

// Records plays and stops; a one-shot counts as playing for `oneShotSeconds` of real time.
class RecordingSoundBackend : public SoundBackend {
public:
    void play(SoundSource& source) override;
    void stop(SoundSource& source) override;
    void update(float dt) override;
    void stopAll() override;
    [[nodiscard]] const std::vector<SoundEvent>& events() const { return events_; }
    void setFrame(unsigned long long f) { frame_ = f; }
    float oneShotSeconds = 0.5f;

private:
    struct Playing {
        SoundSource* source;
        float left;
    };
    std::vector<SoundEvent> events_;
    std::vector<Playing> playing_;
    unsigned long long frame_ = 0;
};

}  // namespace trap
