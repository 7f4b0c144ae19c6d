// Helpers for the program's tests: a behaviour that writes down the input it sees each frame, and
// the fixture campaigns.
#pragma once

#include <string>

#include "app/headless.h"
#include "platform/behaviour.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/reflect.h"
#include "platform/scene.h"
#include "platform/sound.h"

namespace trap::test {

// Counters start at zero and only grow, so a test compares totals over the whole life of the
// probe, not the state of one frame. A reloaded scene that builds a new probe starts again from
// zero.
class InputProbe : public Behaviour {
public:
    std::string label;
    int spaceDowns = 0;
    int spaceHeldFrames = 0;
    int dHeldFrames = 0;
    int leftFrames = 0;   // axis "Horizontal" at -1
    int rightFrames = 0;  // axis "Horizontal" at +1
    int pointerDowns = 0;
    int pointerUps = 0;
    // Overwritten on each frame with a pointer press, so it keeps the position of the latest press
    // and ignores movement after it.
    Vec2 pointerAt{};
    int beeps = 0;
    // Raised from outside by the reward handler that installProbe sets, not by onFrame.
    int rewards = 0;
    int frames = 0;

    void onCreate() override { engine().log().line("probe " + label + " created"); }
    void onFrame() override {
        const Input& in = engine().input();
        ++frames;
        spaceDowns += in.keyDown(Key::Space) ? 1 : 0;
        spaceHeldFrames += in.key(Key::Space) ? 1 : 0;
        dHeldFrames += in.key(Key::D) ? 1 : 0;
        // Tests the sign, so an axis at 0 adds to neither leftFrames nor rightFrames.
        leftFrames += in.axisRaw("Horizontal") < 0 ? 1 : 0;
        rightFrames += in.axisRaw("Horizontal") > 0 ? 1 : 0;
        pointerDowns += in.pointerDown() ? 1 : 0;
        pointerUps += in.pointerUp() ? 1 : 0;
        if (in.pointerDown()) pointerAt = in.pointerPosition();
    }
    void Load(int index) { engine().loadScene(index); }
    void Beep() {
        // Counted before the sound is looked up, so an object without a "beep" sound still records
        // the call.
        ++beeps;
        if (auto* s = object().sound("beep")) s->play();
    }

    static void describe(TypeBuilder<InputProbe>& t) {
        t.field("label", &InputProbe::label);
        t.field("spaceDowns", &InputProbe::spaceDowns, Access::Private);
        t.field("spaceHeldFrames", &InputProbe::spaceHeldFrames, Access::Private);
        t.field("dHeldFrames", &InputProbe::dHeldFrames, Access::Private);
        t.field("leftFrames", &InputProbe::leftFrames, Access::Private);
        t.field("rightFrames", &InputProbe::rightFrames, Access::Private);
        t.field("pointerDowns", &InputProbe::pointerDowns, Access::Private);
        t.field("pointerUps", &InputProbe::pointerUps, Access::Private);
        t.field("pointerAt", &InputProbe::pointerAt, Access::Private);
        t.field("beeps", &InputProbe::beeps, Access::Private);
        t.field("rewards", &InputProbe::rewards, Access::Private);
        t.field("frames", &InputProbe::frames, Access::Private);
        t.method("Load", &InputProbe::Load);
        t.method("Beep", &InputProbe::Beep);
    }
};

// Registers the probe and routes the advert reward to the current scene's probe.
inline void installProbe(Engine& engine) {
    engine.registry().add<InputProbe>("InputProbe");
    // The handler holds the engine by reference, so the engine must outlive it. It looks the probe
    // up afresh at each reward, since a pointer kept from one scene could dangle after the next
    // load.
    engine.adverts().setRewardHandler([&engine] {
        // A reward that arrives with no scene is dropped, as is one in a scene without a "probe"
        // object.
        if (!engine.hasScene()) return;
        if (SceneObject* o = engine.scene().findById("probe"))
            if (auto* p = o->get<InputProbe>()) ++p->rewards;
    });
}

inline std::string fixture(const std::string& name) {
    return std::string(TRAP_SOURCE_DIR) + "/tests/fixtures/" + name;
}

// Headless options for the probe fixture with an inline script.
inline HeadlessOptions probeRun(int frames, const std::string& script = "") {
    HeadlessOptions o;
    o.campaignDir = fixture("headless");
    o.frames = frames;
    o.inputText = script;
    // Without this the run would not have the "InputProbe" type registered by this helper, nor the
    // reward route.
    o.install = installProbe;
    return o;
}

// The dumped fields of the first behaviour of the object with this id.
inline const nlohmann::json& fieldsOf(const nlohmann::json& dump, const std::string& id) {
    // The result is a reference into `dump`, so the dump must stay alive while it is used; a
    // temporary will not do.
    for (const auto& o : dump.at("objects"))
        if (o.at("id") == id) return o.at("behaviours").at(0).at("fields");
    // Throws instead of returning an empty value, so a mistyped id stops the test with the id in
    // the message.
    throw std::out_of_range("no object " + id + " in the dump");
}

}  // namespace trap::test
