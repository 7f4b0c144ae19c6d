// The animator's state-machine data, shared by all animators built from one level-file block.
// The JSON form is documented in docs/presentation.md (and docs/level-format.md).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/engine.h"
#include "platform/math.h"

namespace trap {

struct AnimatorController {
    // A declared parameter and the value an animator starts with.
    struct Parameter {
        enum class Kind { Bool, Float, Trigger } kind = Kind::Bool;
        std::string name;
        float initial = 0.0f;  // bools: 0 or 1; triggers start unset
    };
    struct Condition {
        enum class Op { True, False, Trigger, Greater, Less } op = Op::True;
        std::string param;
        float value = 0.0f;
    };
    struct Transition {
        int from = -1;  // -1: any state
        int to = 0;
        std::vector<Condition> conditions;  // all must hold
        bool afterEnd = false;              // also wait until the state has run its duration
        bool toSelf = false;                // an any-state transition may re-enter the state it leads to
    };
    // A clip key at `time` seconds into the state.
    struct Key {
        enum class Action { ActivateChild, DeactivateChild, ShowRenderer, HideRenderer, Tint, Event } action;
        float time = 0.0f;
        // Child actions: the child's name, or a '/' path of names below the animator's object.
        // Renderer actions: the same, "" for the animator's own object. Events: the method name.
        std::string target;
        std::string arg;  // event argument
        Color color{};
    };
    struct State {
        std::string name;
        float duration = 1.0f;
        bool loop = true;
        std::vector<Key> keys;  // sorted by time, file order kept among equal times
    };
    std::vector<Parameter> parameters;
    std::vector<State> states;
    std::vector<Transition> transitions;
    int initial = 0;

    [[nodiscard]] int stateIndex(const std::string& name) const;  // -1 when unknown
    [[nodiscard]] const Parameter* parameter(std::string_view name) const;
};

// Parses an "animator" block of a level file. Problems get `file` and pointers under `pointer`;
// on any problem the result is null.
std::shared_ptr<const AnimatorController> animatorControllerFromJson(const nlohmann::json& j,
                                                                     const std::string& file,
                                                                     const std::string& pointer,
                                                                     std::vector<LoadProblem>& problems);

}  // namespace trap
