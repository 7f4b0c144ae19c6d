/*
 * Runs one object's state machine over a controller that is shared and read-only, while
 * parameters, state and times belong to the animator. The setters only write to the parameter
 * maps; nothing reacts until advance(), which fires the keys passed in the frame and then lets
 * takeTransition() pick at most one move, made through enter(). Keys can call into game code, so
 * the time-stepping methods check after each one that the animator is still running in the same
 * state, and stop if not.
 */
#include "platform/animator.h"

#include <algorithm>

#include "platform/animator_data.h"
#include "platform/behaviour.h"
#include "platform/engine.h"
#include "platform/engine_internal.h"
#include "platform/object.h"
#include "platform/render.h"

namespace trap {

namespace {

// Frame times rarely sum exactly to an authored time (0.02 x 15 is not 0.3 in floats).
constexpr float kTimeTolerance = 1e-4f;

// currentState() returns a reference, so the empty name must outlive the call.
const std::string kNoState;

}  // namespace

namespace {
constexpr std::size_t kUndeclaredRoom = 2;  // parameters of each kind code may set undeclared
}  // namespace

Animator::Animator() : Animator(nullptr) {}

Animator::Animator(std::shared_ptr<const AnimatorController> controller)
    : Component(kKind), controller_(std::move(controller)) {
    spareBools_.keep(kUndeclaredRoom);
    spareFloats_.keep(kUndeclaredRoom);
    spareTriggers_.keep(kUndeclaredRoom);
    // Declared triggers get a flag entry below but no count entry, so the first setTrigger of each
    // needs a spare node. A controller with 3 triggers keeps 3 + 2 = 5.
    std::size_t triggers = 0;
    if (controller_)
        for (const auto& p : controller_->parameters)
            if (p.kind == AnimatorController::Parameter::Kind::Trigger) ++triggers;
    spareCounts_.keep(triggers + kUndeclaredRoom);
    // Without a controller the setters and getters still work, on the spare nodes kept above.
    if (!controller_) return;
    for (const auto& p : controller_->parameters) {
        switch (p.kind) {
            case AnimatorController::Parameter::Kind::Bool:
                params_.bools[p.name] = p.initial != 0.0f;
                break;
            case AnimatorController::Parameter::Kind::Float:
                params_.floats[p.name] = p.initial;
                break;
            case AnimatorController::Parameter::Kind::Trigger:
                params_.triggers[p.name] = false;
                break;
        }
    }
    // Only the name is set here, so currentState() is right early; state_ stays -1 and no key
    // fires until the first advance.
    if (!controller_->states.empty()) stateName_ = controller_->states[controller_->initial].name;
}

Animator::~Animator() = default;

void Animator::setBool(const std::string& name, bool value) { spareBools_.at(params_.bools, name) = value; }

bool Animator::getBool(const std::string& name) const {
    auto it = params_.bools.find(name);
    return it != params_.bools.end() && it->second;
}

void Animator::setFloat(const std::string& name, float value) {
    spareFloats_.at(params_.floats, name) = value;
}

float Animator::getFloat(const std::string& name) const {
    auto it = params_.floats.find(name);
    return it != params_.floats.end() ? it->second : 0.0f;
}

// The flag and the count are separate: resetTrigger clears the flag and leaves the count, which
// only grows.
void Animator::setTrigger(const std::string& name) {
    spareTriggers_.at(params_.triggers, name) = true;
    ++spareCounts_.at(params_.triggerCounts, name);
}

void Animator::resetTrigger(const std::string& name) { spareTriggers_.at(params_.triggers, name) = false; }

bool Animator::isTriggerSet(const std::string& name) const {
    auto it = params_.triggers.find(name);
    return it != params_.triggers.end() && it->second;
}

int Animator::triggerCount(const std::string& name) const {
    auto it = params_.triggerCounts.find(name);
    return it != params_.triggerCounts.end() ? it->second : 0;
}

const std::string& Animator::currentState() const { return controller_ ? stateName_ : kNoState; }

float Animator::stateTime() const { return stateTime_; }

bool Animator::alive() const { return enabled() && object().activeInHierarchy(); }

void Animator::advance(float dt) {
    if (!controller_ || controller_->states.empty() || dt <= 0.0f || !alive()) return;
    if (!started_) {
        // Latched before the start keys run: if one of them switches the object off, a later
        // advance carries on instead of entering the initial state again.
        started_ = true;
        enter(controller_->initial);
        if (!alive()) return;
    }

    const int state = state_;
    const AnimatorController::State& st = controller_->states[state];
    // Example for a looping state of 0.5 s at 0.4 with dt 0.3: the keys up to 0.5 fire, 0.1 is
    // used up, the start keys fire, then the keys up to 0.2 fire. stateTime_ ends at 0.2 and
    // elapsed_ has grown by 0.3.
    float t = stateTime_;
    float remaining = dt;
    bool passEnded = false;
    // A looping state runs its passes one after the other; a huge dt is capped so a tiny
    // duration cannot spin.
    for (int pass = 0; pass < 64 && st.loop && st.duration > 2.0f * kTimeTolerance &&
                       t + remaining >= st.duration - kTimeTolerance;
         ++pass) {
        fireKeys(t, st.duration);
        if (!alive() || state_ != state) return;
        const float step = std::max(st.duration - t, 0.0f);
        // A pass may end up to the tolerance early. With 0.29995 left of a 0.3 s pass, the
        // difference is slightly negative and is held at 0.
        remaining = std::max(remaining - step, 0.0f);
        elapsed_ += step;
        t = 0.0f;
        // Set before the start keys fire, so an event that reads stateTime() sees the new pass.
        stateTime_ = 0.0f;
        passEnded = true;
        fireStartKeys();
        if (!alive() || state_ != state) return;
    }
    fireKeys(t, t + remaining);
    if (!alive() || state_ != state) return;
    stateTime_ = t + remaining;
    elapsed_ += remaining;
    // For a state that does not loop this stays true on later advances, so an afterEnd transition
    // can still be taken when its conditions come true long after the end. A looping state offers
    // that chance only in an advance that ends a pass.
    if (!st.loop && elapsed_ >= st.duration - kTimeTolerance) passEnded = true;
    takeTransition(passEnded);
}

// State, times and name are all updated before the start keys fire, so an event called from them
// sees the new state.
void Animator::enter(int state) {
    state_ = state;
    stateTime_ = 0.0f;
    elapsed_ = 0.0f;
    stateName_ = controller_->states[state].name;
    fireStartKeys();
}

void Animator::fireStartKeys() {
    const int state = state_;
    const auto& keys = controller_->states[state].keys;
    // Stops at the first later key, so the keys must be sorted by time; fireKeys relies on the
    // same order.
    for (std::size_t i = 0; i < keys.size() && keys[i].time <= kTimeTolerance; ++i) {
        apply(state, i);
        if (!alive() || state_ != state) return;
    }
}

// Keys reached in (after, upTo]; a key counts as reached once the time is within the tolerance.
void Animator::fireKeys(float after, float upTo) {
    const int state = state_;
    const auto& keys = controller_->states[state].keys;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // A key at 0.3 has a reach of 0.2999. A step from 0.28 to 0.29995 fires it; the next step
        // starts at 0.29995, past the reach, so it does not fire twice.
        const float reach = keys[i].time - kTimeTolerance;
        if (reach <= 0.0f) continue;  // a start key, fired on entry
        if (reach <= after) continue;
        if (reach > upTo) break;
        apply(state, i);
        if (!alive() || state_ != state) return;
    }
}

bool Animator::takeTransition(bool passEnded) {
    auto holds = [&](const AnimatorController::Transition& tr) {
        if (tr.afterEnd && !passEnded) return false;
        // A transition with no conditions holds at once, or at the end of the state when afterEnd
        // is set.
        for (const auto& c : tr.conditions) {
            using Op = AnimatorController::Condition::Op;
            switch (c.op) {
                case Op::True:
                    if (!getBool(c.param)) return false;
                    break;
                case Op::False:
                    if (getBool(c.param)) return false;
                    break;
                case Op::Trigger:
                    if (!isTriggerSet(c.param)) return false;
                    break;
                case Op::Greater:
                    // Both comparisons are strict, so a value equal to the limit does not hold.
                    // Written as a negated test, a NaN fails too.
                    if (!(getFloat(c.param) > c.value)) return false;
                    break;
                case Op::Less:
                    if (!(getFloat(c.param) < c.value)) return false;
                    break;
            }
        }
        return true;
    };
    const AnimatorController::Transition* chosen = nullptr;
    // A from of -1 marks an any-state transition. These are searched in full before the current
    // state's own, so they win wherever they stand in the list.
    for (const auto& tr : controller_->transitions)
        if (tr.from == -1 && (tr.to != state_ || tr.toSelf) && holds(tr)) {
            chosen = &tr;
            break;
        }
    if (chosen == nullptr)
        for (const auto& tr : controller_->transitions)
            if (tr.from == state_ && holds(tr)) {
                chosen = &tr;
                break;
            }
    if (chosen == nullptr) return false;
    // Triggers are cleared only for the winner; testing a transition that loses leaves its
    // triggers set. This comes before enter(), so a trigger set by an event among the new state's
    // start keys is not wiped.
    for (const auto& c : chosen->conditions)
        if (c.op == AnimatorController::Condition::Op::Trigger) resetTrigger(c.param);
    enter(chosen->to);
    return true;
}

// Walks down one name at a time: "a/b" looks for a child "a", then for "b" among its children.
// Among children of the same name the first is taken, and a name that is not found gives nullptr.
SceneObject* Animator::findPath(const std::string& path) const {
    SceneObject* at = &object();
    std::size_t start = 0;
    while (at != nullptr && start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::string name =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        SceneObject* next = nullptr;
        for (auto* child : at->children())
            if (child->name() == name) {
                next = child;
                break;
            }
        at = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return at;
}

// The text itself is the key, so a clip that repeats the same failure on each pass logs it once
// per animator.
void Animator::warnOnce(const std::string& text) {
    if (std::find(warned_.begin(), warned_.end(), text) != warned_.end()) return;
    warned_.push_back(text);
    engine().log().line("animator on '" + object().name() + "': " + text);
}

void Animator::apply(int state, std::size_t index) {
    using Action = AnimatorController::Key::Action;
    const AnimatorController::Key& key = controller_->states[state].keys[index];
    switch (key.action) {
        case Action::ActivateChild:
        case Action::DeactivateChild: {
            SceneObject* child = findPath(key.target);
            if (child == nullptr) return warnOnce("no child '" + key.target + "'");
            child->setActive(key.action == Action::ActivateChild);
            return;
        }
        case Action::ShowRenderer:
        case Action::HideRenderer:
        case Action::Tint: {
            SceneObject* holder = key.target.empty() ? &object() : findPath(key.target);
            Renderer* renderer = holder != nullptr ? holder->get<Renderer>() : nullptr;
            if (renderer == nullptr) return warnOnce("no renderer at '" + key.target + "'");
            // Colour and visibility stay as set when the state is left; nothing here puts them
            // back, so a later key has to.
            if (key.action == Action::Tint) renderer->desc.color = key.color;
            else renderer->desc.visible = key.action == Action::ShowRenderer;
            return;
        }
        case Action::Event: {
            Engine& e = engine();
            bool received = false;
            const auto& components = object().components();
            // Walked by index with the size read again each round, so a handler that adds a
            // component does not leave a stale iterator behind.
            for (std::size_t i = 0; i < components.size(); ++i) {
                auto* b = SceneObject::as<Behaviour>(*components[i]);
                if (b == nullptr || !b->enabled()) continue;
                const TypeInfo* type = e.registry().of(*b);
                // Behaviours without a registered type or without the method are passed over. The
                // event goes to each enabled behaviour that has it, not just the first.
                if (type == nullptr || type->method(key.target) == nullptr) continue;
                received = true;
                EngineInternal::callHook(e, *b, "animation event",
                                         [&] { e.callMethod(*b, key.target, key.arg); });
                // Once a handler has switched the animator or its object off, the remaining
                // behaviours do not get the event.
                if (!alive()) return;
            }
            if (!received) warnOnce("no receiver for event '" + key.target + "'");
            return;
        }
    }
}

}  // namespace trap
