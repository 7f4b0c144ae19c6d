// The engine components a level file can give an object, one row each: the key that holds it in
// level files and state dumps, how an instance merges it with its template's, the component type
// it makes, the reader that makes it and what the state dump shows of it. The loader, its unknown-
// key check, links that name a component type and the dump all go by this table, so a new
// component is one row and one reader (in component_blocks.cpp).
#pragma once

#include <span>
#include <string_view>

#include <nlohmann/json.hpp>

namespace trap {

class Component;
class SceneObject;

namespace loading {
struct ComponentInput;
}

enum class BlockForm {
    Value,      // replaced whole by an instance ("colliders", "animator")
    Block,      // an object merged key by key ("body", "renderer", ...)
    NamedList,  // a list of objects merged by their "name" ("sounds")
};

struct ComponentBlock {
    std::string_view key;
    BlockForm form;
    const char* component;                                     // the type name links and messages use
    bool (*is)(const Component& c);                            // whether `c` is of this row's type
    void (*read)(loading::ComponentInput& in);                 // adds the component(s) to the object
    void (*dump)(SceneObject& o, nlohmann::json& objectDump);  // the dump's entry; nullptr: none
};

// In the order an object's components are made.
[[nodiscard]] std::span<const ComponentBlock> componentBlocks();
// The row of a level-file key, or nullptr.
[[nodiscard]] const ComponentBlock* componentBlock(std::string_view key);
// The type name of an engine component ("Body", "Collider", ...), or nullptr for a behaviour.
[[nodiscard]] const char* engineComponentName(const Component& c);

}  // namespace trap
