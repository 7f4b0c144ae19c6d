// The screen layout keeps the play in sight: in every designed scene's opening view (its first
// frame, and its 30th, when the camera has settled on the player), no hazard and no exit lies
// under a HUD button (Levels, Tip) or a touch control (joystick, Jump, Attack). Hazards are the objects
// carrying a kill zone, a crusher, a laser, a slime or another enemy; exits the objects that load a map.
// Their world colliders (a laser: its beam) are projected through the scene's camera onto the reference
// screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "flow/level_flow.h"
#include "hazards/huge_man.h"
#include "hazards/kill_zones.h"
#include "hazards/laser.h"
#include "hazards/missile.h"
#include "hazards/slime.h"
#include "platform/overlay.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "support/level_replay.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

namespace fs = std::filesystem;
using Box = OverlayRect::Box;
constexpr int kSettled = 30;

// The script named `file` anywhere under tests/, or "" when there is none.
std::string findScript(const std::string& file) {
    for (const auto& e : fs::recursive_directory_iterator(TRAP_SOURCE_DIR "/tests"))
        if (e.is_regular_file() && e.path().filename() == file) return e.path().string();
    return {};
}

bool overlaps(const Box& a, const Box& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

std::string describeBox(const Box& b) {
    std::ostringstream s;
    s << "[" << b.min.x << ", " << b.min.y << " .. " << b.max.x << ", " << b.max.y << "]";
    return s.str();
}

// What a hazard or an exit is, or "" for anything else.
std::string dangerOf(const SceneObject& o) {
    if (o.get<LoadMap>()) return "exit";
    if (o.compareTag("Crusher")) return "crusher";
    if (o.get<KillPlayer>() || o.get<KillPlayerWithTrigger>() || o.get<KillPlayerTriggerWithSpeed>() ||
        o.get<DieFall>())
        return "kill zone";
    if (o.get<KillLine>()) return "laser";
    if (o.get<SHIlaimu>()) return "slime";
    if (o.get<HugeMan>() || o.get<Missile>()) return "enemy";
    return {};
}

Box screenBox(const Engine& e, Vec2 a, Vec2 b) {
    const Vec2 p = e.worldToScreen(a), q = e.worldToScreen(b);
    return {{std::min(p.x, q.x), std::min(p.y, q.y)}, {std::max(p.x, q.x), std::max(p.y, q.y)}};
}

// The last id segment names the control: "game_controller/hud/tip_button" is "tip_button".
std::string leafOf(const std::string& id) {
    const auto slash = id.rfind('/');
    return slash == std::string::npos ? id : id.substr(slash + 1);
}

// Every hazard or exit under a control in the engine's current frame, one line each.
std::vector<std::string> offenders(const Engine& e) {
    static const std::set<std::string> kControls = {"tip_button", "menu_button", "rocker", "jump_button",
                                                    "attack_button"};
    const Scene& scene = e.scene();
    const Vec2 screen = e.screenSize();
    const Vec2 reference = e.settings().referenceResolution;
    struct Control {
        std::string name;
        Box box;
    };
    std::vector<Control> controls;
    for (SceneObject* o : scene.objects()) {
        const auto* rect = o->get<OverlayRect>();
        if (!rect || !kControls.contains(leafOf(o->id()))) continue;
        // The HUD counts while it shows; the touch controls always (a touch player sees them).
        const bool hud = leafOf(o->id()) == "tip_button" || leafOf(o->id()) == "menu_button";
        if (hud && !o->activeInHierarchy()) continue;
        controls.push_back({o->name(), rect->box(screen, reference)});
    }
    std::vector<std::string> out;
    for (SceneObject* o : scene.objects()) {
        if (!o->activeInHierarchy()) continue;
        const std::string what = dangerOf(*o);
        if (what.empty()) continue;
        std::vector<Box> boxes;
        for (const Collider* c : o->getAll<Collider>()) {
            if (!c->enabled()) continue;
            const Collider::Bounds b = c->bounds();
            boxes.push_back(screenBox(e, b.min, b.max));
        }
        if (o->get<KillLine>())
            for (const LineDrawer* line : o->getAll<LineDrawer>()) {
                if (!line->enabled()) continue;
                auto [a, b] = line->worldPoints();
                boxes.push_back(screenBox(e, a, b));
            }
        for (const Box& b : boxes)
            for (const Control& c : controls)
                if (overlaps(b, c.box))
                    out.push_back(what + " " + o->id() + " " + describeBox(b) + " under " + c.name + " " +
                                  describeBox(c.box));
    }
    return out;
}

struct SceneCase {
    std::string scene;
    std::string walkthrough;  // how the player starts out; "" = standing still
};

std::vector<SceneCase> designedScenes() {
    std::vector<SceneCase> out{{"Opening", ""}};
    for (int n = 1; n <= 25; ++n) {
        const std::string nn = (n < 10 ? "0" : "") + std::to_string(n);
        out.push_back({"Level" + std::to_string(n), "level" + nn + "_walkthrough.json"});
    }
    return out;
}

// The frames of the opening view looked at: the first and the 30th.
bool looked(int frame) { return frame == 1 || frame == kSettled; }

TEST(Layout, NoHazardOrExitLiesUnderTheHudOrTheTouchControls) {
    std::vector<std::string> all;
    for (const SceneCase& c : designedScenes()) {
        SCOPED_TRACE(c.scene);
        const std::string script = c.walkthrough.empty() ? std::string{} : findScript(c.walkthrough);
        if (!c.walkthrough.empty()) {
            ASSERT_FALSE(script.empty()) << "no " << c.walkthrough << " under tests/";
        }
        std::set<std::string> seen;  // one report per offender and control, at its first frame
        const std::string start = c.scene;
        const Replay r = playReplay(
            {.scene = c.scene, .script = script, .frames = kSettled, .look = [&](Engine& e, int frame) {
                 if (!looked(frame) || e.sceneName() != start) return;
                 for (const std::string& line : offenders(e))
                     if (seen.insert(line.substr(0, line.find(" ["))).second)
                         all.push_back(c.scene + " frame " + std::to_string(frame) + ": " + line);
             }});
        ASSERT_EQ(r.result.exitCode, 0) << messagesOf(r.result);
    }
    std::string report;
    for (const std::string& line : all) report += line + "\n";
    EXPECT_TRUE(all.empty()) << report;
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
