// The animator block of a level file read into an AnimatorController: parameters first, then
// states (each with its keys sorted by time), then the initial state and transitions, which refer
// to both by name. A Parser walks the block with the pointer of each value; every problem is
// reported where it was found and reading goes on, and a block with any problem gives no
// controller. Values are read with the level-file readers of level_json.h, so messages and forms
// match the rest of the file; unlike most objects, an animator block carries no "comment".
#include "platform/animator_data.h"

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/level_json.h"

namespace trap {

using nlohmann::json;

// Scans in file order and returns the first match. Within the parser -1 also means "any" in
// Transition::from, so stateRef() turns a failed lookup into -2 before it can reach a transition.
int AnimatorController::stateIndex(const std::string& name) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

// The result points into the parameters vector, so it lasts only until that vector next changes.
// The parser looks parameters up only once all of them have been read.
const AnimatorController::Parameter* AnimatorController::parameter(std::string_view name) const {
    for (const auto& p : parameters)
        if (p.name == name) return &p;
    return nullptr;
}

namespace {

// Keeps references to the caller's file name and problem list, so it must not outlive either. The
// methods build on each other's results: state() reads names and durations that key() and
// stateRef() rely on, and condition() looks up what parameters() declared. Elements with problems
// are often still stored, so that later references to them resolve and do not add follow-on
// reports.
class Parser {
public:
    // The list may already hold problems from elsewhere in the file, so its size on entry is
    // remembered. With 3 problems on entry and 5 now, count() gives 2, and only those two decide
    // whether this block yields a controller.
    Parser(const std::string& file, std::vector<LoadProblem>& problems)
        : file_(file), problems_(problems), before_(problems.size()) {}

    void problem(const std::string& pointer, std::string message) {
        problems_.push_back({file_, pointer, std::move(message)});
    }
    [[nodiscard]] int count() const { return static_cast<int>(problems_.size() - before_); }

    // Reports members of `j` not in `allowed` (an animator block carries no "comment").
    void onlyMembers(const json& j, const std::string& at, std::string_view what,
                     std::initializer_list<std::string_view> allowed) {
        checkKeys(j, place(at), problems_, what, allowed, {.comment = false});
    }

    bool number(const json& j, const std::string& at, float& out) {
        return readValue(j, place(at), problems_, out);
    }
    bool boolean(const json& j, const std::string& at, bool& out) {
        return readValue(j, place(at), problems_, out);
    }
    // Returns false after a report, which lets callers skip lookups that would only fail again.
    // `out` is written only on success; an empty string counts as a failure unless allowEmpty is
    // set.
    bool text(const json& j, const std::string& at, std::string& out, bool allowEmpty = false) {
        std::string read;
        if (!readValue(j, place(at), problems_, read)) return false;
        if (!allowEmpty && read.empty()) {
            problem(at, "expected a non-empty string");
            return false;
        }
        out = std::move(read);
        return true;
    }
    bool color(const json& j, const std::string& at, Color& out) {
        return readValue(j, place(at), problems_, out);
    }

    // Accepts a short form, "Run": "float", and a long one, "Run": {"type": "float", "default":
    // 0.5}. Both are reduced to `kind` and an optional `initial`, then handled alike. A json
    // object iterates in key order with unique keys, so the stored parameters are sorted by name,
    // not in file order, and no name occurs twice.
    void parameters(const json& j, const std::string& at, AnimatorController& c) {
        if (!j.is_object())
            return problem(at, "expected an object of parameter name -> \"bool\", \"float\" or \"trigger\"");
        for (auto it = j.begin(); it != j.end(); ++it) {
            // Other pointers here are joined from fixed words and indices. A parameter name is
            // free text from the file, so this step goes through JsonPlace instead of plain
            // concatenation.
            const std::string here = std::string((place(at) / it.key()).pointer());
            AnimatorController::Parameter p;
            p.name = it.key();
            const json* kind = &it.value();
            const json* initial = nullptr;
            if (it.value().is_object()) {
                onlyMembers(it.value(), here, "a parameter", {"type", "default"});
                if (!it.value().contains("type")) {
                    problem(here, "missing \"type\"");
                    // Without a type the parameter is not stored, so a condition that names it is
                    // reported as well.
                    continue;
                }
                kind = &it.value()["type"];
                if (it.value().contains("default")) initial = &it.value()["default"];
            }
            // Points at the text that holds the type: .../Run/type in the long form, .../Run in
            // the short one.
            const std::string kindAt = it.value().is_object() ? here + "/type" : here;
            const std::string k = kind->is_string() ? kind->get<std::string>() : "";
            if (k == "bool") p.kind = AnimatorController::Parameter::Kind::Bool;
            else if (k == "float") p.kind = AnimatorController::Parameter::Kind::Float;
            else if (k == "trigger") p.kind = AnimatorController::Parameter::Kind::Trigger;
            else {
                problem(kindAt, "expected \"bool\", \"float\" or \"trigger\"");
                continue;
            }
            // Bools share the float field, so true is stored as 1 and false as 0. A parameter with
            // a bad default is still stored below, which lets conditions find it; the report alone
            // already rules out a controller.
            if (initial != nullptr) {
                const std::string defAt = here + "/default";
                if (p.kind == AnimatorController::Parameter::Kind::Bool) {
                    bool b = false;
                    if (boolean(*initial, defAt, b)) p.initial = b ? 1.0f : 0.0f;
                } else if (p.kind == AnimatorController::Parameter::Kind::Float) {
                    number(*initial, defAt, p.initial);
                } else {
                    problem(defAt, "a trigger has no default");
                }
            }
            c.parameters.push_back(std::move(p));
        }
    }

    // `state` must already have its duration, because times are checked against it. The action
    // word picks the Action, and its value goes to `target` (child path, renderer path or event
    // method) or, for a tint, to `color`. The key is stored only if its action value, and a tint's
    // target or an event's arg, could be read.
    void key(const json& j, const std::string& at, const AnimatorController::State& state,
             std::vector<AnimatorController::Key>& keys) {
        using Action = AnimatorController::Key::Action;
        if (!j.is_object()) return problem(at, "expected a key object {\"time\": ..., \"<action>\": ...}");
        onlyMembers(j, at, "a key of a state",
                    {"time", "activate", "deactivate", "show", "hide", "tint", "event", "target", "arg"});
        AnimatorController::Key k{};
        // A key without a time stays at 0, the start of the state. Both ends are allowed: with a
        // duration of 1, a time of 1 passes and 1.5 is reported.
        if (j.contains("time")) {
            if (number(j["time"], at + "/time", k.time) && (k.time < 0.0f || k.time > state.duration))
                problem(at + "/time", "expected a time from 0 to the state's duration (" +
                                          std::to_string(state.duration) + ")");
        }
        static constexpr std::string_view kActions[] = {"activate", "deactivate", "show",
                                                        "hide",     "tint",       "event"};
        std::vector<std::string_view> present;
        for (auto a : kActions)
            if (j.contains(std::string(a))) present.push_back(a);
        // A key such as {"activate": "A", "hide": true} has two actions and no defined order
        // between them, so it is refused. Two keys at the same time express this instead.
        if (present.size() != 1)
            return problem(at,
                           "expected exactly one action: activate, deactivate, show, hide, tint or event");
        const std::string action(present.front());
        const std::string here = at + "/" + action;
        const json& v = j[action];
        bool ok = true;
        if (action == "activate" || action == "deactivate") {
            k.action = action == "activate" ? Action::ActivateChild : Action::DeactivateChild;
            ok = text(v, here, k.target);
        } else if (action == "show" || action == "hide") {
            k.action = action == "show" ? Action::ShowRenderer : Action::HideRenderer;
            // An empty target stands for the animator's own object, so true clears it. False is
            // not accepted: hiding has its own word, "hide".
            if (v.is_boolean() && v.get<bool>()) k.target.clear();
            else if (v.is_string()) k.target = v.get<std::string>();
            else {
                problem(here, "expected true (the object's own renderer) or a child path");
                ok = false;
            }
        } else if (action == "tint") {
            k.action = Action::Tint;
            ok = color(v, here, k.color);
            // text() stands on the left of && so that a bad target is reported even when the color
            // has already failed. Here an empty target is allowed and means the object's own
            // renderer.
            if (j.contains("target")) ok = text(j["target"], at + "/target", k.target, true) && ok;
        } else {
            k.action = Action::Event;
            ok = text(v, here, k.target);
            // The argument is kept as text whatever its JSON type: true becomes "true", 3 becomes
            // "3". The integer test has to come before is_number(), which is also true for
            // integers.
            if (j.contains("arg")) {
                const json& a = j["arg"];
                if (a.is_string()) k.arg = a.get<std::string>();
                else if (a.is_boolean()) k.arg = a.get<bool>() ? "true" : "false";
                else if (a.is_number_integer()) k.arg = std::to_string(a.get<long long>());
                else if (a.is_number()) k.arg = a.dump();
                else {
                    problem(at + "/arg", "expected a string, number or true/false");
                    ok = false;
                }
            }
        }
        // Misplaced members are reported but do not clear `ok`; the report is enough to withhold
        // the controller.
        if (j.contains("target") && action != "tint")
            problem(at + "/target", "\"target\" belongs to a tint key");
        if (j.contains("arg") && action != "event") problem(at + "/arg", "\"arg\" belongs to an event key");
        if (ok) keys.push_back(std::move(k));
    }

    // `names` is shared by all states of the block to find duplicates. An object is appended even
    // when parts of it were wrong, so transitions to its name still resolve. A non-object is
    // skipped, so after one the indices no longer match the positions in the file.
    void state(const json& j, const std::string& at, AnimatorController& c, std::set<std::string>& names) {
        if (!j.is_object()) return problem(at, "expected a state object {\"name\": ..., ...}");
        onlyMembers(j, at, "a state", {"name", "duration", "loop", "keys"});
        AnimatorController::State s;
        if (!j.contains("name")) problem(at, "missing \"name\"");
        else if (text(j["name"], at + "/name", s.name)) {
            // stateRef() reads "any" as the wildcard before it looks at state names, so a
            // transition could not start from a state with this name.
            if (s.name == "any")
                problem(at + "/name", "\"any\" names every state in transitions; choose another name");
            else if (!names.insert(s.name).second)
                problem(at + "/name", "a second state named \"" + s.name + "\"");
        }
        // Must come before the keys are read, since key() compares each time with s.duration.
        if (j.contains("duration") && number(j["duration"], at + "/duration", s.duration) &&
            s.duration < 0.0f)
            problem(at + "/duration", "expected a duration of 0 seconds or more");
        if (j.contains("loop")) boolean(j["loop"], at + "/loop", s.loop);
        // States loop by default, so {"duration": 0} alone is reported; a state of zero length
        // also needs "loop": false.
        if (s.loop && s.duration <= 0.0f)
            problem(at + "/duration", "a looping state needs a duration above 0");
        if (j.contains("keys")) {
            const json& keys = j["keys"];
            if (!keys.is_array()) problem(at + "/keys", "expected an array of keys");
            else
                for (std::size_t i = 0; i < keys.size(); ++i)
                    key(keys[i], at + "/keys/" + std::to_string(i), s, s.keys);
        }
        // Stability matters when keys share a time: a "hide" followed by a "show" at 0.5 must stay
        // in that order. Times 0.5, 0, 0.5 become 0, then the first 0.5, then the third key.
        std::stable_sort(s.keys.begin(), s.keys.end(),
                         [](const AnimatorController::Key& a, const AnimatorController::Key& b) {
                             return a.time < b.time;
                         });
        c.states.push_back(std::move(s));
    }

    // Finds the one comparison word, then checks that the named parameter exists and has the kind
    // this word needs. Each failure returns at once, so a condition is appended only when
    // complete.
    void condition(const json& j, const std::string& at, const AnimatorController& c,
                   std::vector<AnimatorController::Condition>& out) {
        using Op = AnimatorController::Condition::Op;
        using Kind = AnimatorController::Parameter::Kind;
        if (!j.is_object())
            return problem(
                at,
                "expected a condition such as {\"true\": \"Jump\"} or {\"greater\": \"Run\", \"than\": 0.1}");
        onlyMembers(j, at, "a condition", {"true", "false", "trigger", "greater", "less", "than"});
        struct Form {
            std::string_view word;
            Op op;
            Kind kind;
        };
        // Ties each word to its operation and to the parameter kind it can test. A new word must
        // also be added to the allowed members above.
        static constexpr Form kForms[] = {{"true", Op::True, Kind::Bool},
                                          {"false", Op::False, Kind::Bool},
                                          {"trigger", Op::Trigger, Kind::Trigger},
                                          {"greater", Op::Greater, Kind::Float},
                                          {"less", Op::Less, Kind::Float}};
        const Form* form = nullptr;
        int found = 0;
        for (const auto& f : kForms)
            if (j.contains(std::string(f.word))) {
                form = &f;
                ++found;
            }
        // Past this check `form` is not null and names the only word present.
        if (found != 1) return problem(at, "expected exactly one of true, false, trigger, greater, less");
        const std::string word(form->word);
        AnimatorController::Condition cond;
        cond.op = form->op;
        if (!text(j[word], at + "/" + word, cond.param)) return;
        const AnimatorController::Parameter* p = c.parameter(cond.param);
        // Indexed by the value of Kind, so the order must follow the enum: Bool, Float, Trigger.
        static constexpr const char* kKindNames[] = {"bool", "float", "trigger"};
        if (p == nullptr)
            return problem(at + "/" + word,
                           "unknown parameter \"" + cond.param + "\" (declare it in \"parameters\")");
        // For example {"greater": "Jump", "than": 1} with a bool Jump reports that "Jump" is a
        // bool parameter and "greater" needs a float.
        if (p->kind != form->kind)
            return problem(at + "/" + word, "\"" + cond.param + "\" is a " +
                                                kKindNames[static_cast<int>(p->kind)] + " parameter; \"" +
                                                word + "\" needs a " +
                                                kKindNames[static_cast<int>(form->kind)]);
        // "than" is required for greater and less, and refused for the other words, which have
        // nothing to compare with.
        const bool compares = form->op == Op::Greater || form->op == Op::Less;
        if (compares) {
            if (!j.contains("than")) return problem(at, "missing \"than\": the number to compare with");
            if (!number(j["than"], at + "/than", cond.value)) return;
        } else if (j.contains("than")) {
            return problem(at + "/than", "\"than\" belongs to greater and less");
        }
        out.push_back(std::move(cond));
    }

    // Gives a state index, -1 for "any" where allowed, or -2 once a problem has been reported. The
    // separate -2 keeps a misspelt "from" from passing as "any" in the checks of transition().
    // Where "any" is not allowed, it is looked up like a normal name.
    int stateRef(const json& j, const std::string& at, const AnimatorController& c, bool allowAny) {
        std::string name;
        if (!text(j, at, name)) return -2;
        if (allowAny && name == "any") return -1;
        const int index = c.stateIndex(name);
        if (index < 0) problem(at, "unknown state \"" + name + "\"");
        return index < 0 ? -2 : index;
    }

    // Needs all states and parameters to be read already. The transition is stored only if nothing
    // was reported since `before`, so stored ones have a `from` of -1 or a valid index and a valid
    // `to`.
    void transition(const json& j, const std::string& at, AnimatorController& c) {
        if (!j.is_object()) return problem(at, "expected a transition {\"from\": ..., \"to\": ..., ...}");
        onlyMembers(j, at, "a transition", {"from", "to", "when", "afterEnd", "toSelf"});
        AnimatorController::Transition t;
        const int before = count();
        if (!j.contains("from")) problem(at, "missing \"from\" (a state name or \"any\")");
        else t.from = stateRef(j["from"], at + "/from", c, true);
        if (!j.contains("to")) problem(at, "missing \"to\"");
        else t.to = stateRef(j["to"], at + "/to", c, false);
        if (j.contains("when")) {
            const json& when = j["when"];
            if (!when.is_array()) problem(at + "/when", "expected an array of conditions");
            else
                for (std::size_t i = 0; i < when.size(); ++i)
                    condition(when[i], at + "/when/" + std::to_string(i), c, t.conditions);
        }
        if (j.contains("afterEnd")) boolean(j["afterEnd"], at + "/afterEnd", t.afterEnd);
        if (j.contains("toSelf")) boolean(j["toSelf"], at + "/toSelf", t.toSelf);
        if (t.afterEnd && t.from == -1)
            problem(at + "/afterEnd", "afterEnd needs a \"from\" state, not \"any\"");
        // The count test avoids a second, misleading report: an unknown "from" gives -2, which is
        // not -1 either, and would otherwise blame toSelf too.
        if (t.toSelf && t.from != -1 && count() == before)
            problem(at + "/toSelf", "toSelf belongs to \"any\" transitions");
        if (count() == before) c.transitions.push_back(std::move(t));
    }

private:
    [[nodiscard]] JsonPlace place(const std::string& pointer) const { return {file_, pointer}; }

    const std::string& file_;
    std::vector<LoadProblem>& problems_;
    std::size_t before_;
};

}  // namespace

// Reads on after problems so that one load reports as many as it can, and decides about the result
// only at the end. All four members are optional: {} gives a controller with no states, where the
// default `initial` of 0 refers to nothing.
std::shared_ptr<const AnimatorController> animatorControllerFromJson(const json& j, const std::string& file,
                                                                     const std::string& pointer,
                                                                     std::vector<LoadProblem>& problems) {
    Parser p(file, problems);
    if (!j.is_object()) {
        p.problem(pointer,
                  "expected an animator object {\"parameters\", \"initial\", \"states\", \"transitions\"}");
        return nullptr;
    }
    p.onlyMembers(j, pointer, "an animator", {"parameters", "initial", "states", "transitions"});
    auto c = std::make_shared<AnimatorController>();
    // Has to run before the transitions, whose conditions check the name and kind of each
    // parameter.
    if (j.contains("parameters")) p.parameters(j["parameters"], pointer + "/parameters", *c);
    std::set<std::string> names;
    if (j.contains("states")) {
        const json& states = j["states"];
        if (!states.is_array()) p.problem(pointer + "/states", "expected an array of states");
        else
            for (std::size_t i = 0; i < states.size(); ++i)
                p.state(states[i], pointer + "/states/" + std::to_string(i), *c, names);
    }
    // Resolved only after all states are read. When absent, `initial` stays 0, the first state.
    if (j.contains("initial")) {
        std::string name;
        if (p.text(j["initial"], pointer + "/initial", name)) {
            c->initial = c->stateIndex(name);
            if (c->initial < 0) {
                p.problem(pointer + "/initial", "unknown state \"" + name + "\"");
                c->initial = 0;
            }
        }
    }
    // Comes last because a transition may name any state, including one listed after its own
    // source.
    if (j.contains("transitions")) {
        const json& transitions = j["transitions"];
        if (!transitions.is_array()) p.problem(pointer + "/transitions", "expected an array of transitions");
        else
            for (std::size_t i = 0; i < transitions.size(); ++i)
                p.transition(transitions[i], pointer + "/transitions/" + std::to_string(i), *c);
    }
    // Counts only what this parser reported, so problems found earlier in the file do not withhold
    // a good controller.
    if (p.count() > 0) return nullptr;
    return c;
}

}  // namespace trap
