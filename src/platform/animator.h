// Animator: a small state machine driven by named parameters, from level data.
//
// Parameters are bool, float or trigger (a trigger stays set until a transition consumes it).
// Setting an unknown parameter creates it; reading an unknown one gives false / 0. States have a
// duration and a loop flag; transitions test parameters (from one state or from "any state").
// A state's clip may, at set times, switch child objects on or off, show, hide or tint the
// renderer and call a public method of a behaviour on the same object by name (an animation
// event). Animators advance with scaled frame time, after the frame hooks.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace trap {

struct AnimatorController;  // shared state-machine data, see animator.cpp / level format

class Animator : public Component {
public:
    Animator();
    explicit Animator(std::shared_ptr<const AnimatorController> controller);
    ~Animator() override;

    void setBool(const std::string& name, bool value);
    [[nodiscard]] bool getBool(const std::string& name) const;
    void setFloat(const std::string& name, float value);
    [[nodiscard]] float getFloat(const std::string& name) const;
    void setTrigger(const std::string& name);
    void resetTrigger(const std::string& name);
    [[nodiscard]] bool isTriggerSet(const std::string& name) const;
    // How many times setTrigger was called for this name since the scene loaded (for tests).
    [[nodiscard]] int triggerCount(const std::string& name) const;

    [[nodiscard]] const std::string& currentState() const;
    [[nodiscard]] float stateTime() const;

    // Engine side: advance by scaled dt, take transitions, apply clip keys, fire events.
    void advance(float dt);

    struct Params {
        std::map<std::string, bool> bools;
        std::map<std::string, float> floats;
        std::map<std::string, bool> triggers;
        std::map<std::string, int> triggerCounts;
    };
    [[nodiscard]] const Params& params() const { return params_; }
    [[nodiscard]] const AnimatorController* controller() const { return controller_.get(); }

private:
    Params params_;
    std::shared_ptr<const AnimatorController> controller_;
    int state_ = -1;
    float stateTime_ = 0.0f;
    std::string stateName_;
};

}  // namespace trap
