// Scene files drawn in the Tiled map editor: a Tiled JSON map (.tmj) read into the scene
// description the loader builds from, the same one a level file gives. Objects of object layers
// become scene objects (their class names one of our templates or lists behaviours, their custom
// properties set fields and component blocks), their shapes become colliders, tile layers become
// ground, Tiled templates (.tx) are laid under their instances, and the map's properties are the
// scene's settings. Every value keeps the place it was written: the map's (or template's) file and
// the JSON pointer into it. docs/tiled.md is the author's side of it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/level_json.h"
#include "platform/reflect.h"
#include "platform/scene_description.h"

namespace trap::tiled {

// A value in the level-file form, and where the author wrote it.
struct Placed {
    nlohmann::json value;
    JsonPlace at;
};
using PlacedBlock = std::vector<std::pair<std::string, Placed>>;

struct BehaviourEntry {
    std::string type;
    JsonPlace typeAt;
    PlacedBlock fields;
};

// One scene object as a map describes it, in the level-file form: the keys of an object in a
// scene file, each with its place.
struct ObjectEntry {
    std::string id;  // "" = none
    JsonPlace idAt;  // where the id (the Tiled object's name) is written
    JsonPlace at;
    std::optional<Placed> templateName;  // one of our templates (a file under templates/)
    std::map<std::string, Placed>
        keys;  // name, tag, layer, active, position, rotation, scale, colliders, animator
    std::map<std::string, PlacedBlock> blocks;  // body, renderer, camera, line, rect, text, button, joystick
    std::optional<Placed> sounds;
    // The collider of the object's shape (when it has one and no "colliders" property), and the
    // place of the shape.
    std::optional<PlacedBlock> shapeCollider;
    JsonPlace shapeAt;
    std::vector<BehaviourEntry> behaviours;
    std::vector<ObjectEntry> children;
};

struct MapScene {
    bool readable = false;  // the file is a map of a kind scenes are made from
    std::optional<Placed> unitsPerMetre;
    std::vector<ObjectEntry> objects;  // root objects in load order
};

// Reads the map `text` of `file` (relative to campaignDir) into root objects. `layerNames` are
// the campaign's physics layers (a tile layer's ground goes on "Ground" when there is one).
// Problems carry the map's (or a .tx template's) file and pointer.
[[nodiscard]] MapScene readMap(const std::string& campaignDir, const std::string& file,
                               const nlohmann::json& map, const Registry& registry,
                               const std::vector<std::string>& layerNames, Problems& problems);

// The map front end of the loader: the text of a .tmj file as the scene description the shared
// passes build from. `file` is relative to campaignDir.
[[nodiscard]] SceneDescription readMapScene(const std::string& text, const std::string& campaignDir,
                                            const std::string& file, const Registry& registry,
                                            const std::vector<std::string>& layerNames);

// Whether a scene file is a Tiled map (by its name).
[[nodiscard]] bool isMapFile(const std::string& file);

}  // namespace trap::tiled
