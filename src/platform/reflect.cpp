/*
 * Looks up registered types and their members, and turns a mistyped name into a suggestion.
 * Registry finds a TypeInfo by name or by C++ type, and that TypeInfo then finds its own fields
 * and methods; a miss at either step gives nullptr. Suggestions run from didYouMean through
 * closestName, which ranks the candidates by edit distance.
 */
#include "platform/reflect.h"

#include <algorithm>
#include <cctype>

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

// Linear scan, so the first of two equal names wins. The pointer aims into the vector and dies if
// fields later reallocates.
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
    // void is the default that marks a field with no typed pointer. A behaviour type resolves only
    // once it is registered; until then the result is empty.
    if (f.targetType != std::type_index(typeid(void)))
        if (const TypeInfo* t = find(f.targetType)) return t->name;
    return {};
}

std::vector<std::string> Registry::names() const {
    std::vector<std::string> out;
    out.reserve(order_.size());
    // Walks order_ because byName_ would give sorted names.
    for (const auto& t : order_) out.push_back(t->name);
    return out;
}

namespace {

// Edit distance (insert, delete, replace, swap of neighbours), case ignored.
std::size_t distance(std::string_view a, std::string_view b) {
    // std::tolower is undefined for negative values, which a plain char may hold.
    auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    const std::size_t n = a.size(), m = b.size();
    // d[i][j] is the distance between the first i letters of a and the first j of b.
    std::vector<std::vector<std::size_t>> d(n + 1, std::vector<std::size_t>(m + 1));
    for (std::size_t i = 0; i <= n; ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= m; ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= n; ++i)
        for (std::size_t j = 1; j <= m; ++j) {
            const std::size_t cost = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // Swapped neighbours cost 1, not two replacements: "palyer" to "player" is 1.
            if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) && lower(a[i - 2]) == lower(b[j - 1]))
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[n][m];
}

}  // namespace

std::string closestName(std::string_view name, const std::vector<std::string>& candidates) {
    if (name.empty()) return {};
    // A third of the name's letters (at least one, at most three) may be wrong.
    const std::size_t allowed = std::clamp<std::size_t>(name.size() / 3, 1, 3);
    std::string best;
    // Starting one above the limit lets the strict comparison reject distant names and keep the
    // earliest of ties.
    std::size_t bestDistance = allowed + 1;
    for (const auto& c : candidates) {
        // An exact match is no suggestion, but one differing only in case scores 0 and wins.
        if (c == name) continue;
        const std::size_t d = distance(name, c);
        if (d < bestDistance) {
            bestDistance = d;
            best = c;
        }
    }
    return best;
}

std::string didYouMean(std::string_view name, const std::vector<std::string>& candidates) {
    const std::string best = closestName(name, candidates);
    return best.empty() ? std::string() : " (did you mean \"" + best + "\"?)";
}

}  // namespace trap
