// Animator: a small state machine driven by named parameters, from level data.
//
// Parameters are bool, float or trigger (a trigger stays set until a transition consumes it).
// Declared parameters start at their level-data values; setting an unknown parameter creates it;
// reading an unknown one gives false / 0. States have a duration and a loop flag; transitions
// test parameters (from one state or from "any state").
// A state's clip may, at set times, switch child objects on or off, show, hide or tint the
// renderer and call a public method of a behaviour on the same object by name (an animation
// event). Animators advance with scaled frame time, after the frame hooks.
//
// One advance(dt):
//   1. dt of 0 (time scale 0) does nothing at all: no time passes, no transition is taken, no
//      key fires; parameters set meanwhile wait for time to run again.
//   2. The first advance enters the initial state.
//   3. The state's time moves on by dt; every key whose time is passed fires once, in time
//      order (a looping state fires its keys again on each pass; a key at time 0 fires on
//      entering the state, a key at the state's end before it is left).
//   4. At most one transition is taken: any-state transitions first, then the current state's,
//      each list in file order; the first whose conditions all hold wins. An afterEnd transition
//      also needs the state to have run its duration (a looping state: the end of a pass during
//      this advance). An any-state transition does not re-enter the state it leads to unless
//      its toSelf flag is set. The triggers the winning transition tests are consumed, and the
//      new state is entered at time 0 (its time-0 keys fire).
// Key times are matched with a tolerance of 0.1 ms, so authored times like 0.3 s are reached
// by frame times that sum to them. An event that deactivates the animator's object stops the
// advance there. State and parameters are kept while the object is inactive.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/spare_nodes.h"

namespace trap {

struct AnimatorController;  // shared state-machine data, see animator_data.h / level format
class SceneObject;

class Animator : public Component {
public:
    static constexpr ComponentKind kKind = ComponentKind::Animator;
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

    // The current state's name (the initial state's before the first advance; "" without states).
    [[nodiscard]] const std::string& currentState() const;
    // Seconds into the current pass of the current state.
    [[nodiscard]] float stateTime() const;

    struct Params {
        std::map<std::string, bool> bools;
        std::map<std::string, float> floats;
        std::map<std::string, bool> triggers;
        std::map<std::string, int> triggerCounts;
    };
    [[nodiscard]] const Params& params() const { return params_; }
    [[nodiscard]] const AnimatorController* controller() const { return controller_.get(); }

private:
    friend class Engine;  // advance(), at step 7 of the frame
    // Advances by scaled dt, takes a transition, applies clip keys, fires events.
    void advance(float dt);
    [[nodiscard]] bool alive() const;
    void enter(int state);
    void fireKeys(float after, float upTo);
    void fireStartKeys();
    void apply(int state, std::size_t key);
    bool takeTransition(bool passEnded);
    [[nodiscard]] SceneObject* findPath(const std::string& path) const;
    void warnOnce(const std::string& text);

    Params params_;
    // Nodes for the names code sets that the controller did not declare, and for each trigger's
    // first count: setting a parameter in play allocates nothing.
    SpareNodes<std::map<std::string, bool>> spareBools_;
    SpareNodes<std::map<std::string, float>> spareFloats_;
    SpareNodes<std::map<std::string, bool>> spareTriggers_;
    SpareNodes<std::map<std::string, int>> spareCounts_;
    std::shared_ptr<const AnimatorController> controller_;
    int state_ = -1;
    float stateTime_ = 0.0f;
    float elapsed_ = 0.0f;  // time in the state over all passes
    bool started_ = false;
    std::string stateName_;
    std::vector<std::string> warned_;
};

}  // namespace trap
