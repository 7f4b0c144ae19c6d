/*
 * Tracks whether each sound source plays and supplies a backend that keeps a log instead of making
 * sound. Activity changes and wakeSounds lead to wake(), which goes through play() to the engine's
 * backend; the recording backend reports a finished one-shot back through setPlayingFromBackend.
 * Source and backend thus share the playing flag. The recording backend holds raw source pointers,
 * so a source must reach forget() before it is gone, and the backend it last used must still exist
 * then.
 */
#include "platform/sound.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "platform/engine.h"
#include "platform/engine_internal.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace trap {

namespace {

bool sounding(const SoundSource& s) { return s.enabled() && s.object().activeInHierarchy(); }

// Play-on-awake only makes sense once the source's scene is the one being played: a scene still
// being built must not start its music under the old scene.
bool inCurrentScene(const SoundSource& s) {
    Engine& e = s.engine();
    return e.hasScene() && &e.scene() == &s.object().scene();
}

}  // namespace

SoundSource::~SoundSource() {
    if (backend_ != nullptr) backend_->forget(*this);
}

void SoundSource::play() {
    if (!sounding(*this)) return;
    ++plays_;
    playing_ = true;
    // Remembered so the destructor can reach the backend that holds this source's pointer without
    // going through the engine.
    backend_ = &engine().sound();
    backend_->play(*this);
}

void SoundSource::stop() {
    ++stops_;
    backend_ = &engine().sound();
    backend_->stop(*this);
    playing_ = false;
}

bool SoundSource::isPlaying() const { return playing_; }

void SoundSource::onActivityChanged() {
    if (!sounding(*this)) {
        if (playing_) stop();
        // Cleared on going silent, so the next activation plays a playOnAwake source again.
        awake_ = false;
        return;
    }
    if (desc_.playOnAwake && !awake_ && inCurrentScene(*this)) wake();
}

void SoundSource::wake() {
    // Marked first: an activity change raised during play() then finds the source awake and does
    // not start it twice.
    awake_ = true;
    play();
}

void wakeSounds(Scene& scene) {
    // Indexing: a sound woken here may run code that adds sources.
    const auto& sources = scene.soundSources();
    for (std::size_t i = 0; i < sources.size(); ++i) {
        SoundSource* s = sources[i];
        if (s->desc().playOnAwake && !s->awake() && s->enabled() && s->object().activeInHierarchy())
            s->wake();
    }
}

// ---- RecordingSoundBackend ----

namespace {

// The id wins over the name, so plays() and stops() must be asked for the id of an object that has
// one.
const std::string& objectLabel(const SceneObject& o) { return o.id().empty() ? o.name() : o.id(); }

}  // namespace

RecordingSoundBackend::RecordingSoundBackend() {
    events_.reserve(1024);
    playing_.reserve(64);
    keepSpareEvents();
}

void RecordingSoundBackend::keepSpareEvents() {
    constexpr std::size_t kSpares = 32;
    constexpr std::size_t kNameRoom = 48;
    spareEvents_.reserve(kSpares);
    while (spareEvents_.size() < kSpares) {
        SoundEvent& e = spareEvents_.emplace_back();
        e.object.reserve(kNameRoom);
        e.source.reserve(kNameRoom);
    }
}

void RecordingSoundBackend::record(SoundSource& source, bool play) {
    SoundEvent e;
    if (!spareEvents_.empty()) {
        // Moving a spare in brings its reserved strings along; the names below are then written
        // into that storage if they fit in it.
        e = std::move(spareEvents_.back());
        spareEvents_.pop_back();
    }
    e.frame = frame_ ? *frame_ : source.engine().frameCount();
    e.object.assign(objectLabel(source.object()));
    e.source = source.desc().name;
    e.play = play;
    events_.push_back(std::move(e));
}

void RecordingSoundBackend::play(SoundSource& source) {
    record(source, true);
    // Infinity minus a finite dt stays infinite, so a loop never runs out in update(). A one-shot
    // of 0.5 s updated by 0.25 s at a time ends at the second update, when left reaches 0.
    const float left = source.desc().loop ? std::numeric_limits<float>::infinity() : oneShotSeconds;
    for (auto& p : playing_)
        if (p.source == &source) {
            p.left = left;  // playing again restarts the sound
            return;
        }
    playing_.push_back({&source, left});
}

void RecordingSoundBackend::stop(SoundSource& source) {
    record(source, false);
    forget(source);
}

void RecordingSoundBackend::update(float dt) {
    for (auto& p : playing_) {
        p.left -= dt;
        if (p.left <= 0.0f) p.source->setPlayingFromBackend(false);
    }
    std::erase_if(playing_, [](const Playing& p) { return p.left <= 0.0f; });
}

void RecordingSoundBackend::stopAll() {
    // Clears the flags without logging stop events or raising stopCount().
    for (auto& p : playing_) p.source->setPlayingFromBackend(false);
    playing_.clear();
    keepSpareEvents();  // called at every scene change: a load, where making them is fine
}

void RecordingSoundBackend::forget(SoundSource& source) {
    std::erase_if(playing_, [&](const Playing& p) { return p.source == &source; });
}

int RecordingSoundBackend::plays(std::string_view object, std::string_view source) const {
    return static_cast<int>(std::count_if(events_.begin(), events_.end(), [&](const SoundEvent& e) {
        return e.play && e.object == object && e.source == source;
    }));
}

int RecordingSoundBackend::stops(std::string_view object, std::string_view source) const {
    return static_cast<int>(std::count_if(events_.begin(), events_.end(), [&](const SoundEvent& e) {
        return !e.play && e.object == object && e.source == source;
    }));
}

}  // namespace trap
