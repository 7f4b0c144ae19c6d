// What a good level file builds: objects, components, field values of every kind, links of
// every sort, templates with their overrides and local ids, and the campaign's settings and
// per-entry overrides.
#include <gtest/gtest.h>

#include "loader/loader_support.h"
#include "platform/animator.h"
#include "platform/joystick.h"
#include "platform/overlay.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/sound.h"

namespace trap::test {
namespace TRAP_TEST_FILE {

// Nesting under "children" is what sets the parent, so the scene text holds one nested and one
// top-level object to tell the two cases apart. The keys that "kid" and "plain" leave out show the
// defaults.
TEST(Loader, BuildsObjectsWithTheirTransformTagLayerAndActivity) {
    ScratchCampaign c;
    Loaded l = loadScene(c, R"({"objects": [
        {"id": "root", "name": "Root", "tag": "Ground", "layer": "Ground", "position": [1, 2],
         "rotation": 90, "scale": [2, 3],
         "children": [{"id": "kid", "position": [1, 0, 5], "active": false}]},
        {"id": "plain", "layer": 10}]})");
    ASSERT_TRUE(l.ok()) << describe(l.build.problems);
    SceneObject& root = l.object("root");
    EXPECT_EQ(root.name(), "Root");
    EXPECT_EQ(root.tag(), "Ground");
    // The name is looked up in the campaign's layer table, where loadScene's standard
    // campaign.json maps "9" to "Ground".
    EXPECT_EQ(root.layer(), 9);
    // The file gives two numbers and the missing z becomes 1, so the depth is not flattened. A
    // position with two numbers gets z 0 instead.
    EXPECT_EQ(root.transform().localScale(), (Vec3{2, 3, 1}));
    EXPECT_FLOAT_EQ(root.transform().localRotation(), 90.0f);
    SceneObject& kid = l.object("kid");
    EXPECT_EQ(kid.parent(), &root);
    EXPECT_EQ(kid.name(), "kid") << "the name defaults to the id";
    // These are the numbers from the file as they stand: the parent's 90 degree rotation and its
    // scale of 2 by 3 do not enter a local position.
    EXPECT_EQ(kid.transform().localPosition(), (Vec3{1, 0, 5}));
    EXPECT_FALSE(kid.activeSelf());
    EXPECT_TRUE(root.activeSelf());
    // A layer may also be given as its number, without going through the name table.
    EXPECT_EQ(l.object("plain").layer(), 10);
    EXPECT_EQ(l.object("plain").tag(), "Untagged");
    ASSERT_EQ(l.scene().objects().size(), 3u);
    // The order is root, kid, plain. A breadth-first walk would put "plain" at index 1.
    EXPECT_EQ(l.scene().objects()[1], &kid) << "load order is file order, depth first";
}

// Two objects share the work: "a" carries the world components and "ui" the overlay ones. Most
// values differ from what an omitted key would plausibly give, so a key that the loader skipped
// would show up as a wrong value.
TEST(Loader, BuildsEveryEngineComponentFromItsBlock) {
    ScratchCampaign c;
    Loaded l = loadScene(c, R"({"objects": [
        {"id": "a",
         "body": {"type": "kinematic", "gravityScale": 0.5, "constraints": "freezeRotation", "mass": 2},
         "colliders": [{"shape": "circle", "radius": 0.25, "sensor": true, "offset": [0, 1]},
                       {"shape": "box", "size": [2, 1], "enabled": false, "friction": 0}],
         "renderer": {"shape": "ellipse", "color": "#ff000080", "size": [2, 2], "order": 3, "visible": false},
         "sounds": [{"name": "bgm", "clip": "preset:music", "loop": true, "playOnAwake": true, "volume": 0.5}],
         "camera": {"halfHeight": 7},
         "line": {"start": [0, 0], "end": [3, 4], "world": false, "width": 0.1},
         "animator": {"parameters": {"Run": "float"}, "states": [{"name": "Idle"}]}},
        {"id": "ui", "rect": {"anchor": [1, 0], "offset": [-10, 10], "size": [50, 20], "order": 4},
         "text": {"text": "金币数:0", "size": 30, "align": "right"},
         "button": {"interactable": false},
         "joystick": {"axes": "horizontal", "snapX": true}}]})");
    ASSERT_TRUE(l.ok()) << describe(l.build.problems);
    SceneObject& a = l.object("a");
    ASSERT_NE(a.get<Body>(), nullptr);
    EXPECT_EQ(a.get<Body>()->desc().type, BodyType::Kinematic);
    EXPECT_FLOAT_EQ(a.get<Body>()->desc().gravityScale, 0.5f);
    EXPECT_EQ(a.get<Body>()->desc().constraints, Constraints::FreezeRotation);
    // The checks below index this list, so they also pin that colliders come back in the order of
    // the file: circle first, then box.
    auto colliders = a.getAll<Collider>();
    ASSERT_EQ(colliders.size(), 2u);
    EXPECT_EQ(colliders[0]->desc().shape, ShapeKind::Circle);
    EXPECT_TRUE(colliders[0]->isSensor());
    EXPECT_EQ(colliders[0]->desc().offset, (Vec2{0, 1}));
    EXPECT_FALSE(colliders[1]->enabled());
    EXPECT_FLOAT_EQ(colliders[1]->desc().friction, 0.0f);
    ASSERT_NE(a.get<Renderer>(), nullptr);
    EXPECT_EQ(a.get<Renderer>()->desc.shape, RenderShape::Ellipse);
    // The last two hex digits are the alpha: 0x80 is 128, and 128 / 255 is about 0.502. The
    // division is not exact in a float, hence the tolerance.
    EXPECT_NEAR(a.get<Renderer>()->desc.color.a, 128.0f / 255.0f, 1e-6);
    EXPECT_EQ(a.get<Renderer>()->desc.sortingOrder, 3);
    EXPECT_FALSE(a.get<Renderer>()->desc.visible);
    ASSERT_NE(a.sound("bgm"), nullptr);
    EXPECT_TRUE(a.sound("bgm")->desc().loop);
    EXPECT_TRUE(a.sound("bgm")->desc().playOnAwake);
    EXPECT_FLOAT_EQ(a.get<Camera>()->desc.halfHeight, 7.0f);
    EXPECT_FALSE(a.get<LineDrawer>()->desc.worldSpace);
    // The end point [3, 4] has two numbers, so z is filled with 0.
    EXPECT_EQ(a.get<LineDrawer>()->desc.end, (Vec3{3, 4, 0}));
    ASSERT_NE(a.get<Animator>(), nullptr);
    // The block names no starting state and the test runs no frame, so the one state listed has to
    // be current as soon as the scene is built.
    EXPECT_EQ(a.get<Animator>()->currentState(), "Idle");
    SceneObject& ui = l.object("ui");
    EXPECT_EQ(ui.get<OverlayRect>()->desc.anchor, (Vec2{1, 0}));
    EXPECT_EQ(ui.get<OverlayRect>()->desc.order, 4);
    // The text holds characters outside ASCII, so this also checks that their bytes pass through
    // the file and the parser unchanged.
    EXPECT_EQ(ui.get<OverlayText>()->text(), "金币数:0");
    // Alignment is stored as a number, and "right" becomes 1.
    EXPECT_EQ(ui.get<OverlayText>()->desc.align, 1);
    EXPECT_FALSE(ui.get<OverlayButton>()->interactable());
    EXPECT_EQ(ui.get<Joystick>()->desc.axes, Joystick::Axes::Horizontal);
    EXPECT_TRUE(ui.get<Joystick>()->desc.snapX);
}

// The fields are matched by the names that Everything::describe registers, and each JSON value is
// read according to the type of the registered member. The link fields have their own test below.
TEST(Loader, SetsPublicFieldsOfEveryKindIncludingArrays) {
    ScratchCampaign c;
    Loaded l = loadScene(c, R"({"objects": [{"id": "a", "behaviours": [{"type": "Everything", "fields": {
        "flag": true, "count": -3, "speed": 2.5, "label": "hi", "v2": [1, 2], "v3": [1, 2],
        "tint": [0.5, 0.25, 1], "mask": ["Ground", 10],
        "bools": [true, false], "ints": [1, 2, 3], "floats": [0.5, 2], "names": ["x", "y"],
        "points": [[1, 1], [2, 2]], "spots": [[1, 2, 3]], "colors": ["#000000", [1, 1, 1, 0.5]],
        "masks": [8, ["Default"]]}}]}]})");
    ASSERT_TRUE(l.ok()) << describe(l.build.problems);
    auto& e = *l.object("a").get<Everything>();
    EXPECT_TRUE(e.flag);
    EXPECT_EQ(e.count, -3);
    EXPECT_FLOAT_EQ(e.speed, 2.5f);
    EXPECT_EQ(e.label, "hi");
    EXPECT_EQ(e.v2, (Vec2{1, 2}));
    // Two numbers are accepted for a Vec3, and z becomes 0.
    EXPECT_EQ(e.v3, (Vec3{1, 2, 0}));
    // A colour of three numbers gets alpha 1; the second entry of "colors" gives a fourth number
    // and keeps its 0.5.
    EXPECT_EQ(e.tint, (Color{0.5f, 0.25f, 1.0f, 1.0f}));
    // In a list, each entry is a layer, by name or by number. "Ground" is layer 9 and 10 is
    // itself, so the bits are 512 + 1024 = 1536.
    EXPECT_EQ(e.mask.bits, (1u << 9) | (1u << 10));
    EXPECT_EQ(e.bools, (std::vector<bool>{true, false}));
    EXPECT_EQ(e.ints, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(e.floats, (std::vector<float>{0.5f, 2.0f}));
    EXPECT_EQ(e.names, (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(e.points, (std::vector<Vec2>{{1, 1}, {2, 2}}));
    EXPECT_EQ(e.spots, (std::vector<Vec3>{{1, 2, 3}}));
    ASSERT_EQ(e.colors.size(), 2u);
    EXPECT_EQ(e.colors[1], (Color{1, 1, 1, 0.5f}));
    ASSERT_EQ(e.masks.size(), 2u);
    // The same kind of number means something else outside a list: a bare 8 is taken as the bits
    // themselves, which is layer 3, while 8 inside a list would be layer 8 and give 256.
    EXPECT_EQ(e.masks[0].bits, 8u) << "an integer is a bit mask";
    // "Default" is layer 0, so its bit is 1. The standard campaign.json does not name that layer,
    // yet the name resolves.
    EXPECT_EQ(e.masks[1].bits, 1u);
    EXPECT_EQ(e.secret, 7) << "private fields keep their initial values";
}

// Object "a" comes first in the file and links to objects after it, so links can be resolved only
// once the objects and their components exist. The type of the field decides what an id yields:
// the object itself, or a component or behaviour found on it.
TEST(Loader, ResolvesLinksToObjectsComponentsBehavioursAndNamedSounds) {
    ScratchCampaign c;
    Loaded l = loadScene(c, R"({"objects": [
        {"id": "a", "behaviours": [{"type": "Everything", "fields": {
            "target": "later", "targets": ["later", null, "a"], "marked": "m",
            "body": "later", "colliders": ["later", "m"], "sound": "later:land",
            "sounds": ["later:jump", "later:land"], "partner": "m"}}]},
        {"id": "later", "body": {}, "colliders": [{"shape": "box"}],
         "sounds": [{"name": "jump"}, {"name": "land"}]},
        {"id": "m", "colliders": [{"shape": "circle"}], "behaviours": [{"type": "Marker", "fields": {"value": 4}}]}]})");
    ASSERT_TRUE(l.ok()) << describe(l.build.problems);
    auto& e = *l.object("a").get<Everything>();
    SceneObject& later = l.object("later");
    SceneObject& m = l.object("m");
    EXPECT_EQ(e.target, &later) << "a link may name an object further down the file";
    // A null in the list keeps its place as a null pointer instead of being dropped, and an object
    // may link to itself.
    EXPECT_EQ(e.targets, (std::vector<SceneObject*>{&later, nullptr, &l.object("a")}));
    // This field is registered with link() and the type name "Marker". It holds the object that
    // carries the Marker, whereas "partner" below takes the same id and holds the behaviour
    // itself.
    EXPECT_EQ(e.marked, &m);
    EXPECT_EQ(e.body, later.get<Body>());
    // One array may gather components from different objects. Each id here names an object with a
    // single collider, so there is no doubt which one is meant.
    EXPECT_EQ(e.colliders, (std::vector<Collider*>{later.get<Collider>(), m.get<Collider>()}));
    EXPECT_EQ(e.sound, later.sound("land")) << "\"id:name\" picks that source, not the first";
    EXPECT_EQ(e.sounds, (std::vector<SoundSource*>{later.sound("jump"), later.sound("land")}));
    ASSERT_NE(e.partner, nullptr);
    EXPECT_EQ(e.partner->value, 4);
}

// Link arrays that a behaviour fills when it is constructed.
class Prefilled : public Behaviour {
public:
    // The starting sizes 2, 1 and 3 differ from the sizes the test's file gives, 1, 2 and 0, so a
    // loader that appended to the arrays or wrote over their slots without resizing would be
    // caught.
    std::vector<SceneObject*> stops{nullptr, nullptr};
    std::vector<SoundSource*> cues{nullptr};
    std::vector<Body*> bodies{nullptr, nullptr, nullptr};
    static void describe(TypeBuilder<Prefilled>& t) {
        t.field("stops", &Prefilled::stops);
        t.field("cues", &Prefilled::cues);
        t.field("bodies", &Prefilled::bodies);
    }
};

// The steps of loadScene are written out here because Prefilled has to be registered after the
// engine is made and before the scene is built, and loadScene leaves no gap between the two.
TEST(Loader, ALinkArrayFromTheFileReplacesTheStartingContents) {
    ScratchCampaign c;
    c.writeCampaign();
    c.write("scenes/s.json", R"({"objects": [
        {"id": "a", "body": {}, "sounds": [{"name": "jump"}], "behaviours": [
            {"type": "Prefilled", "fields": {"stops": ["a"], "cues": ["a:jump", "a"], "bodies": []}}]},
        {"id": "untouched", "behaviours": [{"type": "Prefilled"}]}]})");
    CampaignLoad load = loadCampaign(c.dir());
    ASSERT_TRUE(load.ok()) << describe(load.problems);
    auto engine = engineFor(load.campaign);
    // The scene file names this type, so building before this line would meet an unknown
    // behaviour.
    engine->registry().add<Prefilled>("Prefilled");
    SceneBuild build = loadSceneFile(*engine, c.dir(), "scenes/s.json", nullptr, "S", 0);
    ASSERT_TRUE(build.scene && build.problems.empty()) << describe(build.problems);
    SceneObject& a = *build.scene->findById("a");
    const auto& p = *a.get<Prefilled>();
    EXPECT_EQ(p.stops, (std::vector<SceneObject*>{&a}));
    // "a:jump" and the bare "a" give the same source, since a bare id needs no name when the
    // object has one sound. The array grows from one slot to two.
    EXPECT_EQ(p.cues, (std::vector<SoundSource*>{a.sound("jump"), a.sound("jump")}));
    EXPECT_TRUE(p.bodies.empty()) << "an empty list in the file empties the field";
    const auto& kept = *build.scene->findById("untouched")->get<Prefilled>();
    EXPECT_EQ(kept.stops.size(), 2u) << "a field the file leaves out keeps what the behaviour starts with";
    EXPECT_EQ(kept.bodies.size(), 3u);
}

// The bindings are checked twice: first as data in the button's description, then by a click that
// calls the methods on the target.
TEST(Loader, DisabledBehaviourAndButtonBindingsWithArguments) {
    ScratchCampaign c;
    Loaded l = loadScene(c, R"({"objects": [
        {"id": "target", "behaviours": [{"type": "Everything", "enabled": false}]},
        {"id": "b", "button": {"onClick": [
            {"object": "target", "behaviour": "Everything", "method": "Add", "arg": 5},
            {"object": "target", "behaviour": "Everything", "method": "Ping"}]}}]})");
    ASSERT_TRUE(l.ok()) << describe(l.build.problems);
    auto& e = *l.object("target").get<Everything>();
    EXPECT_FALSE(e.enabled());
    auto& button = *l.object("b").get<OverlayButton>();
    ASSERT_EQ(button.desc.onClick.size(), 2u);
    EXPECT_EQ(button.desc.onClick[0].target, &l.object("target"));
    EXPECT_TRUE(button.desc.onClick[0].hasArg);
    // The argument is kept as text although the file holds the number 5. It becomes an int when
    // Add is called, which lastArg confirms below.
    EXPECT_EQ(button.desc.onClick[0].arg, "5");
    // Moving the scene hands it to the engine, and l.object() looks through l.build.scene, so the
    // references e and button have to be taken before this line.
    l.engine->setScene(std::move(l.build.scene));
    button.click();
    // Add(5) brings calls to 5 and Ping adds 1, so 6 shows that both bindings ran. The target
    // behaviour is disabled, which does not stop a button from calling its methods.
    EXPECT_EQ(e.calls, 6);
    EXPECT_EQ(e.lastArg, 5);
}

// ---- templates ----

const char* const kCrateTemplate = R"({
    "id": "crate", "name": "Crate", "tag": "Box", "layer": "Ground",
    "body": {"type": "dynamic", "gravityScale": 2},
    "colliders": [{"shape": "box", "size": [1, 1]}],
    "sounds": [{"name": "hit", "clip": "preset:box"}, {"name": "land", "clip": "preset:land"}],
    "behaviours": [{"type": "Everything", "fields": {"count": 1, "label": "template", "target": "lid",
                                                     "body": "crate", "sound": "crate:hit"}}],
    "children": [{"id": "lid", "position": [0, 0.5], "children": [{"id": "latch", "tag": "Latch"}]},
                 {"id": "base", "position": [0, -0.5]}]
})";

// Plain keys are replaced, nested blocks are merged key by key, and lists are merged by an
// identifying key: sounds by name, behaviours by type, children by id. An entry with no match in
// the template is added.
TEST(Templates, InstanceKeysOverrideTheTemplateKeyByKey) {
    ScratchCampaign c;
    c.write("templates/crate.json", kCrateTemplate);
    Loaded l = loadScene(c, R"({"objects": [{"id": "box1", "template": "crate.json", "position": [5, 0],
        "body": {"gravityScale": 0},
        "sounds": [{"name": "hit", "clip": "preset:boom"}],
        "behaviours": [{"type": "Everything", "fields": {"label": "instance"}}],
        "children": [{"id": "lid", "position": [0, 2]}, {"id": "extra"}]}]})");
    ASSERT_TRUE(l.ok()) << describe(l.build.problems);
    SceneObject& box = l.object("box1");
    EXPECT_EQ(box.name(), "Crate");
    EXPECT_EQ(box.tag(), "Box");
    // The instance does not mention a layer, so the template's "Ground" applies and resolves to 9
    // through the campaign's table.
    EXPECT_EQ(box.layer(), 9);
    EXPECT_EQ(box.transform().localPosition(), (Vec3{5, 0, 0}));
    EXPECT_EQ(box.get<Body>()->desc().type, BodyType::Dynamic) << "kept from the template";
    EXPECT_FLOAT_EQ(box.get<Body>()->desc().gravityScale, 0.0f) << "overridden";
    // The instance's "hit" matches the template's by name and changes its clip, while "land" is
    // untouched. Appending instead of merging would give three sources.
    ASSERT_EQ(box.getAll<SoundSource>().size(), 2u);
    EXPECT_EQ(box.sound("hit")->desc().clip, "preset:boom");
    EXPECT_EQ(box.sound("land")->desc().clip, "preset:land");
    ASSERT_EQ(box.getAll<Everything>().size(), 1u) << "behaviours merge by type";
    auto& e = *box.get<Everything>();
    EXPECT_EQ(e.label, "instance");
    // The instance gives "label" alone, so the "fields" block itself is merged and the template's
    // count of 1 survives.
    EXPECT_EQ(e.count, 1);
    // The template brings "lid" and "base"; the instance changes "lid" and adds "extra", which
    // makes three. "latch" is a child of "lid" and is not counted here.
    ASSERT_EQ(box.children().size(), 3u);
    EXPECT_EQ(l.object("box1/lid").transform().localPosition(), (Vec3{0, 2, 0})) << "children merge by id";
    // The id is the instance id plus the local id and does not spell out the path through the
    // parents: "latch" sits under "lid" but is box1/latch, not box1/lid/latch.
    EXPECT_EQ(l.object("box1/latch").tag(), "Latch") << "every id of a template is local to the instance";
    EXPECT_EQ(l.object("box1/base").parent(), &box);
    EXPECT_EQ(l.object("extra").parent(), &box) << "a child added by the instance keeps its own id";
}

// Two instances of one template in one scene would clash if local ids were not made distinct. The
// same text "lid" has to lead to box1/lid in one and box2/lid in the other.
TEST(Templates, LinksInsideATemplateReachEachInstancesOwnCopies) {
    ScratchCampaign c;
    c.write("templates/crate.json", kCrateTemplate);
    Loaded l = loadScene(c, R"({"objects": [
        {"id": "box1", "template": "crate.json"},
        {"id": "box2", "template": "crate.json", "behaviours": [{"type": "Everything", "fields": {"targets": ["box1/lid"]}}]}]})");
    ASSERT_TRUE(l.ok()) << describe(l.build.problems);
    auto& e1 = *l.object("box1").get<Everything>();
    auto& e2 = *l.object("box2").get<Everything>();
    EXPECT_EQ(e1.target, &l.object("box1/lid"));
    EXPECT_EQ(e2.target, &l.object("box2/lid"));
    EXPECT_EQ(e1.body, l.object("box1").get<Body>()) << "the template root's own id means the instance";
    // "crate:hit" in the template combines the root's own id with a sound name, so the id is
    // translated to box2 first and the sound is then looked up there.
    EXPECT_EQ(e2.sound, l.object("box2").sound("hit"));
    // The template never sets "targets"; the value comes from box2's own entry in the scene, so
    // "box1/lid" is used as written and gets no box2 prefix.
    EXPECT_EQ(e2.targets, (std::vector<SceneObject*>{&l.object("box1/lid")}))
        << "the instance's own values are written in the scene's ids";
}

// The chain is three templates deep: "pile" uses stack.json, whose child "bottom" uses
// heavy_crate.json, which itself extends crate.json. Values and id prefixes have to come through
// every step.
TEST(Templates, ATemplateMayExtendAnotherAndContainInstances) {
    ScratchCampaign c;
    c.write("templates/crate.json", kCrateTemplate);
    c.write("templates/heavy_crate.json", R"({"template": "crate.json", "body": {"mass": 10},
        "behaviours": [{"type": "Everything", "fields": {"count": 2}}]})");
    c.write("templates/stack.json", R"({"children": [
        {"id": "bottom", "template": "heavy_crate.json"},
        {"id": "top", "template": "crate.json", "position": [0, 1],
         "behaviours": [{"type": "Everything", "fields": {"target": "bottom"}}]}]})");
    Loaded l = loadScene(c, R"({"objects": [{"id": "pile", "template": "stack.json"}]})");
    ASSERT_TRUE(l.ok()) << describe(l.build.problems);
    auto& bottom = l.object("pile/bottom");
    // Mass 10 comes from heavy_crate.json and gravityScale 2 from crate.json, so the two "body"
    // blocks were merged and the outer one did not replace the inner one.
    EXPECT_FLOAT_EQ(bottom.get<Body>()->desc().mass, 10.0f);
    EXPECT_FLOAT_EQ(bottom.get<Body>()->desc().gravityScale, 2.0f);
    EXPECT_EQ(bottom.get<Everything>()->count, 2);
    // The link is the plain "lid" in crate.json. It gains "bottom" from the instance inside
    // stack.json and "pile" from the scene, which gives pile/bottom/lid.
    EXPECT_EQ(bottom.get<Everything>()->target, &l.object("pile/bottom/lid"));
    // This value replaces crate.json's "lid". It was written in stack.json, so "bottom" becomes
    // pile/bottom and not pile/top/bottom.
    EXPECT_EQ(l.object("pile/top").get<Everything>()->target, &bottom)
        << "an instance inside a template links by the template's local ids";
}

// ---- campaign ----

TEST(Campaign, ReadsSettingsLayersCollisionMatrixAndStartScene) {
    ScratchCampaign c;
    c.write("campaign.json", R"({
      "title": "T", "referenceResolution": [800, 600],
      "physics": {"gravity": [0, -20], "fixedStep": 0.01, "maxStepsPerFrame": 3, "unitsPerMetre": 100,
                  "queriesHitTriggers": false, "queriesStartInColliders": true},
      "layers": {"9": "Ground", "10": "Player", "11": "PlayerAttact"},
      "collisions": {"ignore": [["Player", "PlayerAttact"], [9, 9]]},
      "startScene": "Two",
      "scenes": [{"name": "One", "file": "one.json"}, {"name": "Two", "file": "two.json"}]})");
    // Neither one.json nor two.json was written, so an ok result also shows that reading the
    // campaign does not need the scene files to exist.
    CampaignLoad load = loadCampaign(c.dir());
    ASSERT_TRUE(load.ok()) << describe(load.problems);
    const Campaign& k = load.campaign;
    EXPECT_EQ(k.title, "T");
    EXPECT_EQ(k.settings.referenceResolution, (Vec2{800, 600}));
    const PhysicsSettings& p = k.settings.physics;
    EXPECT_EQ(p.gravity, (Vec2{0, -20}));
    EXPECT_FLOAT_EQ(p.fixedStep, 0.01f);
    EXPECT_EQ(p.maxStepsPerFrame, 3);
    EXPECT_FLOAT_EQ(p.unitsPerMetre, 100.0f);
    EXPECT_FALSE(p.queriesHitTriggers);
    EXPECT_TRUE(p.queriesStartInColliders);
    // The file names layers 9, 10 and 11, and these two names are there all the same.
    EXPECT_EQ(p.layerNames[0], "Default");
    EXPECT_EQ(p.layerNames[2], "Ignore Raycast");
    EXPECT_EQ(p.layerNames[11], "PlayerAttact");
    // Entry i of collides is the row of layer i, with one bit for each other layer. The file lists
    // the pair once, so the loader has to clear bit 11 in row 10 and bit 10 in row 11.
    EXPECT_EQ(p.collides[10] & (1u << 11), 0u);
    EXPECT_EQ(p.collides[11] & (1u << 10), 0u) << "the matrix is symmetric";
    // A pair may use numbers, and naming a layer twice stops it from colliding with itself.
    EXPECT_EQ(p.collides[9] & (1u << 9), 0u);
    // This pair is not in the ignore list and stays on. Without this check a matrix of zeros would
    // pass.
    EXPECT_NE(p.collides[10] & (1u << 9), 0u);
    // The file gives the start scene by name, and it is stored as an index into scenes: "Two" is
    // the second entry, so 1.
    EXPECT_EQ(k.startScene, 1);
    ASSERT_EQ(k.scenes.size(), 2u);
    EXPECT_EQ(k.scenes[1].name, "Two");
}

TEST(Campaign, SecondEntryOfAFileMovesThePlayerToTheContinuePointAndSwitchesItOff) {
    ScratchCampaign c;
    c.write("campaign.json", R"({"scenes": [
        {"name": "Level1", "file": "scenes/level1.json"},
        {"name": "Level1b", "file": "scenes/level1.json",
         "overrides": {"place": {"player": "continue_point", "crate": [7, 8]}, "deactivate": ["continue_point"]}}]})");
    c.write("scenes/level1.json", R"({"objects": [
        {"id": "player", "position": [0, 1, 2]},
        {"id": "crate", "position": [1, 1, 4]},
        {"id": "continue_point", "position": [30, 3]}]})");
    CampaignLoad load = loadCampaign(c.dir());
    ASSERT_TRUE(load.ok()) << describe(load.problems);
    auto engine = engineFor(load.campaign);
    // loadSceneNow takes an index into this list, so the list has to be set before the first load.
    engine->setSceneList(load.campaign.scenes);

    ASSERT_TRUE(engine->loadSceneNow(0).empty());
    // Entry 0 has no overrides and acts as the baseline: it shows that the later positions come
    // from the second entry and not from the shared scene file.
    EXPECT_EQ(engine->scene().findById("player")->transform().position(), (Vec3{0, 1, 2}));
    EXPECT_TRUE(engine->scene().findById("continue_point")->activeSelf());

    const auto problems = engine->loadSceneNow(1);
    ASSERT_TRUE(problems.empty()) << describe(problems);
    EXPECT_EQ(engine->sceneName(), "Level1b");
    // Placing by id copies the whole position of the named object, depth included: continue_point
    // has no z, so the player's 2 becomes 0. Two plain numbers, as for the crate, leave the depth
    // alone.
    EXPECT_EQ(engine->scene().findById("player")->transform().position(), (Vec3{30, 3, 0}));
    EXPECT_EQ(engine->scene().findById("crate")->transform().position(), (Vec3{7, 8, 4})) << "depth kept";
    // The object is switched off but still in the scene, so findById finds it.
    EXPECT_FALSE(engine->scene().findById("continue_point")->activeSelf());
}

// The standard campaign.json gives no unitsPerMetre, so the 100 can come only from the scene's own
// settings. An empty object list is accepted too.
TEST(Campaign, SceneSettingsOverrideTheWorldScale) {
    ScratchCampaign c;
    Loaded l = loadScene(c, R"({"settings": {"unitsPerMetre": 100}, "objects": []})");
    ASSERT_TRUE(l.ok()) << describe(l.build.problems);
    EXPECT_FLOAT_EQ(l.scene().physics().unitsPerMetre(), 100.0f);
}

TEST(Campaign, CheckCollectsEveryProblemOfEveryScene) {
    const std::string dir = std::string(TRAP_SOURCE_DIR) + "/tests/fixtures/broken_campaign";
    // The check makes its own registry entries through the function passed in, so that the fixture
    // may use the probe behaviours.
    const std::vector<LoadProblem> problems = checkCampaign(dir, registerLoaderProbes);
    std::vector<std::string> lines;
    for (const auto& p : problems) lines.push_back(p.text());
    // The lines are searched for a part of the text because they may begin with the source
    // folder's path, which differs between machines.
    auto has = [&](const std::string& part) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    };
    EXPECT_TRUE(
        has("broken_campaign/scenes/one.json:/objects/0/behaviours/0/type: unknown behaviour type \"Nope\""))
        << describe(problems);
    EXPECT_TRUE(
        has("broken_campaign/scenes/one.json:/objects/1/behaviours/0/fields/target: link to a missing id "
            "\"ghost\""));
    EXPECT_TRUE(has("broken_campaign/scenes/two.json: malformed JSON at line 3"));
    // The fault is reported against the template file, with a pointer that starts at the
    // template's root and not at the object that uses it.
    EXPECT_TRUE(
        has("broken_campaign/templates/door.json:/behaviours/0/fields/count: expected a 32-bit integer"));
    EXPECT_TRUE(has("broken_campaign/scenes/missing.json: cannot read the file"));
    EXPECT_TRUE(has("broken_campaign/templates/unused.json: malformed JSON"));
    // Matching on the file name alone makes this strict: a second line about door.json would fail
    // the test even with a different message.
    EXPECT_EQ(std::count_if(
                  lines.begin(), lines.end(),
                  [](const std::string& l) { return l.find("templates/door.json") != std::string::npos; }),
              1)
        << "a template used by two scenes reports its fault once";
}

}  // namespace TRAP_TEST_FILE
}  // namespace trap::test
