#include "platform/reflect.h"

namespace trap {

const char* kindName(FieldKind k) {
    switch (k) {
        case FieldKind::Bool:
            return "bool";
        case FieldKind::Int:
            return "int";
        case FieldKind::Float:
            return "float";
        case FieldKind::String:
            return "string";
        case FieldKind::Vec2:
            return "vec2";
        case FieldKind::Vec3:
            return "vec3";
        case FieldKind::Color:
            return "color";
        case FieldKind::LayerMask:
            return "layermask";
        case FieldKind::Hit:
            return "hit";
        case FieldKind::Object:
            return "object";
        case FieldKind::Component:
            return "component";
    }
    return "?";
}

const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::method(std::string_view n) const {
    for (const auto& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}

const TypeInfo* Registry::find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* Registry::find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

std::string Registry::targetOf(const FieldInfo& f) const {
    if (!f.target.empty()) return f.target;
    if (f.targetType != std::type_index(typeid(void)))
        if (const TypeInfo* t = find(f.targetType)) return t->name;
    return {};
}

std::vector<std::string> Registry::names() const {
    std::vector<std::string> out;
    out.reserve(order_.size());
    for (const auto& t : order_) out.push_back(t->name);
    return out;
}

}  // namespace trap
