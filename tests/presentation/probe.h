// A behaviour for the presentation tests: it records the methods that buttons and animation
// events call on it, and the presses it receives.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/animator_data.h"
#include "platform/behaviour.h"
#include "platform/reflect.h"
#include "support/engine_fixture.h"

namespace trap::test {

class Probe : public Behaviour {
public:
    std::vector<std::string> calls;  // method names (with the argument, if any), in call order
    int presses = 0;
    int releases = 0;
    SoundSource* soundA = nullptr;
    SoundSource* soundB = nullptr;

    void AttactOver() { calls.push_back("AttactOver"); }
    void Clicked() { calls.push_back("Clicked"); }
    void Begin() { calls.push_back("Begin"); }
    void End() { calls.push_back("End"); }
    void Tick() { calls.push_back("Tick"); }
    void Page(int n) { calls.push_back("Page " + std::to_string(n)); }
    void HideSelf() {
        calls.push_back("HideSelf");
        object().deactivate();
    }
    void onPress() override { ++presses; }
    void onRelease() override { ++releases; }

    [[nodiscard]] int count(const std::string& call) const {
        int n = 0;
        for (const auto& c : calls) n += c == call ? 1 : 0;
        return n;
    }

    static void describe(TypeBuilder<Probe>& t) {
        t.link("soundA", &Probe::soundA, "SoundSource");
        t.link("soundB", &Probe::soundB, "SoundSource");
        t.method("AttactOver", &Probe::AttactOver);
        t.method("Clicked", &Probe::Clicked);
        t.method("Begin", &Probe::Begin);
        t.method("End", &Probe::End);
        t.method("Tick", &Probe::Tick);
        t.method("Page", &Probe::Page);
        t.method("HideSelf", &Probe::HideSelf);
    }
};

// A second receiver type, to show that an event reaches every behaviour that has the method.
class OtherProbe : public Behaviour {
public:
    int overs = 0;
    void AttactOver() { ++overs; }
    static void describe(TypeBuilder<OtherProbe>& t) { t.method("AttactOver", &OtherProbe::AttactOver); }
};

// A test engine that also knows the probes.
class PresentationEngine : public TestEngine {
public:
    PresentationEngine() {
        engine().registry().add<Probe>("Probe");
        engine().registry().add<OtherProbe>("OtherProbe");
    }
};

// Parses an animator block written in the level format; the test fails on any problem.
inline std::shared_ptr<const AnimatorController> controllerFrom(const std::string& text) {
    std::vector<LoadProblem> problems;
    auto c = animatorControllerFromJson(nlohmann::json::parse(text), "test.json", "/animator", problems);
    for (const auto& p : problems) ADD_FAILURE() << p.text();
    return c;
}

}  // namespace trap::test
