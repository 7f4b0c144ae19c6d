// The animator's state-machine data, shared by all animators built from one level-file block.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/engine.h"
#include "platform/math.h"

namespace trap {

struct AnimatorController {
    struct Condition {
        enum class Op { True, False, Trigger, Greater, Less } op = Op::True;
        std::string param;
        float value = 0.0f;
    };
    struct Transition {
        int from = -1;  // -1: any state
        int to = 0;
        std::vector<Condition> conditions;  // all must hold
        bool afterEnd = false;  // also wait until the state has run its duration
    };
    // A clip key at `time` seconds into the state.
    struct Key {
        enum class Action { ActivateChild, DeactivateChild, ShowRenderer, HideRenderer, Tint, Event } action;
        float time = 0.0f;
        std::string target;  // child name (path with '/') for child actions; method for events
        std::string arg;     // event argument
        Color color{};
    };
    struct State {
        std::string name;
        float duration = 1.0f;
        bool loop = true;
        std::vector<Key> keys;
    };
    std::vector<State> states;
    std::vector<Transition> transitions;
    int initial = 0;

    [[nodiscard]] int stateIndex(const std::string& name) const;
};

// Parses an "animator" block of a level file. Problems get `file` and pointers under `pointer`.
std::shared_ptr<const AnimatorController> animatorControllerFromJson(const nlohmann::json& j, const std::string& file,
                                                                     const std::string& pointer,
                                                                     std::vector<LoadProblem>& problems);

}  // namespace trap
