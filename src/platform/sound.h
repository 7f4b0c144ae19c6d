// Sound sources: named per object ("jump", "bgm", ...), linkable from behaviours. The engine's
// sound backend does the playing: the headless backend only records plays and stops.
//
// A source plays only while it is enabled and its object is active in the hierarchy; play() on a
// silent source does nothing. Deactivating the object (or disabling the source) stops it.
// Two links to the same source are two pointers to one component: they play that one sound.
// playOnAwake sources start when their scene starts (wakeSounds, called by the engine at the start
// of each frame) and again each time their object becomes active during play.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"

namespace trap {

class Scene;
class SoundBackend;

class SoundSource : public Component {
public:
    static constexpr ComponentKind kKind = ComponentKind::SoundSource;
    struct Desc {
        std::string name;  // unique among the object's sources
        std::string clip;  // a file under the campaign's sounds/ or a preset "preset:jump"
        bool loop = false;
        bool playOnAwake = false;  // starts when the scene starts (background music)
        float volume = 1.0f;
    };
    SoundSource() : Component(kKind) {}
    explicit SoundSource(Desc desc) : Component(kKind), desc_(std::move(desc)) {}
    ~SoundSource() override;

    // Starts the sound from the beginning (a playing sound restarts).
    void play();
    // Stops it. Every call is passed to the backend (and recorded), playing or not.
    void stop();
    // Whether the backend still plays it: a one-shot until it ends, a loop until stopped.
    [[nodiscard]] bool isPlaying() const;

    [[nodiscard]] const Desc& desc() const { return desc_; }
    [[nodiscard]] int playCount() const { return plays_; }
    [[nodiscard]] int stopCount() const { return stops_; }

    // Backend bookkeeping: whether the backend still considers the sound playing.
    void setPlayingFromBackend(bool playing) { playing_ = playing; }

private:
    friend void wakeSounds(Scene& scene);
    void onActivityChanged() override;
    // Plays a playOnAwake source once per active period.
    void wake();
    [[nodiscard]] bool awake() const { return awake_; }

    Desc desc_;
    bool playing_ = false;
    bool awake_ = false;
    int plays_ = 0;
    int stops_ = 0;
    SoundBackend* backend_ = nullptr;  // the backend that last saw this source
};

// What actually makes sound. The engine owns one; the headless one records events.
// A backend keeps no source pointer past forget() (called when a source is destroyed).
class SoundBackend {
public:
    virtual ~SoundBackend() = default;
    virtual void play(SoundSource& source) = 0;
    virtual void stop(SoundSource& source) = 0;
    // Called once per frame so a backend can notice finished one-shot sounds.
    virtual void update(float dt) {}
    // Scene unloading: stop everything.
    virtual void stopAll() {}
    // The source is going away: drop every reference to it.
    virtual void forget(SoundSource& source) {}
};

struct SoundEvent {
    unsigned long long frame = 0;
    std::string object;  // object id or name
    std::string source;
    bool play = true;  // false: stop
};

// Records plays and stops; a one-shot counts as playing for `oneShotSeconds` of the time passed
// to update(), a looping sound until it is stopped. Events are stamped with the engine's
// frameCount() at the call, unless a front end fixes the frame number with setFrame().
class RecordingSoundBackend : public SoundBackend {
public:
    // Starts with room for a long run's events, and keeps events whose names have room of their
    // own (made again at each scene change, in stopAll): recording a play allocates nothing.
    RecordingSoundBackend();
    void play(SoundSource& source) override;
    void stop(SoundSource& source) override;
    void update(float dt) override;
    void stopAll() override;
    void forget(SoundSource& source) override;
    [[nodiscard]] const std::vector<SoundEvent>& events() const { return events_; }
    // How many plays / stops were recorded for `source` of the object with this id (or name).
    [[nodiscard]] int plays(std::string_view object, std::string_view source) const;
    [[nodiscard]] int stops(std::string_view object, std::string_view source) const;
    void setFrame(unsigned long long f) { frame_ = f; }
    float oneShotSeconds = 0.5f;

private:
    void record(SoundSource& source, bool play);
    struct Playing {
        SoundSource* source;
        float left;
    };
    void keepSpareEvents();
    std::vector<SoundEvent> events_;
    std::vector<SoundEvent> spareEvents_;
    std::vector<Playing> playing_;
    std::optional<unsigned long long> frame_;
};

}  // namespace trap
