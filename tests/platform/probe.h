// Behaviours that write down which hooks ran, for the engine's own tests.
#pragma once

#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/physics.h"
#include "platform/reflect.h"

namespace trap::test {

using Journal = std::vector<std::string>;

// Notes "<name>.create", "<name>.frame", "<name>.after", "<name>.step", "<name>.press",
// "<name>.release" in the journal.
class Probe : public Behaviour {
public:
    Journal* journal = nullptr;
    std::string name = "probe";
    int frames = 0;

    void onCreate() override { note("create"); }
    void onFrame() override {
        ++frames;
        note("frame");
    }
    void onAfterFrame() override { note("after"); }
    void onPhysicsStep() override { note("step"); }
    void onPress() override { note("press"); }
    void onRelease() override { note("release"); }
    void Ping() { note("ping"); }

    static void describe(TypeBuilder<Probe>& t) {
        t.field("name", &Probe::name);
        t.field("frames", &Probe::frames, Access::Private);
        t.method("Ping", &Probe::Ping);
    }

private:
    void note(const char* hook) {
        if (journal != nullptr) journal->push_back(name + "." + hook);
    }
};

// Overrides only the frame hook.
class FrameOnly : public Behaviour {
public:
    int frames = 0;
    void onFrame() override { ++frames; }
};

// Does one step, then reaches a partner that may be missing, then another step.
class NeedsPartner : public Behaviour {
public:
    SceneObject* Partner = nullptr;
    int before = 0;  // steps done before the partner was needed
    int after = 0;   // steps done after
    void onFrame() override {
        ++before;
        need(Partner, "Partner");
        ++after;
    }
};

}  // namespace trap::test
