// Fuzzes the JSON text reader against nlohmann's parser: any text the plain reader takes must be
// one the checking parse takes without a problem, giving the same document (every node's type,
// doubles to the bit); and parseJsonText must give exactly what the checking parse gives, document
// and problems alike.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/json_text.h"

namespace {

using nlohmann::json;

// Walked with a stack of its own: a fuzzed text may nest deeper than the call stack goes.
bool sameDocument(const json& a, const json& b) {
    std::vector<std::pair<const json*, const json*>> todo{{&a, &b}};
    while (!todo.empty()) {
        const auto [x, y] = todo.back();
        todo.pop_back();
        if (x->type() != y->type() || x->size() != y->size()) return false;
        if (x->is_object()) {
            for (auto i = x->begin(), j = y->begin(); i != x->end(); ++i, ++j) {
                if (i.key() != j.key()) return false;
                todo.push_back({&i.value(), &j.value()});
            }
        } else if (x->is_array()) {
            for (std::size_t i = 0; i < x->size(); ++i) todo.push_back({&(*x)[i], &(*y)[i]});
        } else if (x->is_number_float()) {
            if (std::bit_cast<std::uint64_t>(x->get<double>()) !=
                std::bit_cast<std::uint64_t>(y->get<double>()))
                return false;
        } else if (*x != *y) {
            return false;
        }
    }
    return true;
}

bool sameProblems(const trap::Problems& a, const trap::Problems& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].file != b[i].file || a[i].pointer != b[i].pointer || a[i].message != b[i].message)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    trap::Problems checkedProblems;
    const std::optional<json> checked = trap::parseJsonChecked(text, "f.json", checkedProblems);

    if (const std::optional<json> plain = trap::readPlainJson(text)) {
        if (!checked || !checkedProblems.empty() || !sameDocument(*plain, *checked)) std::abort();
    }

    trap::Problems problems;
    const std::optional<json> doc = trap::parseJsonText(text, "f.json", problems);
    if (doc.has_value() != checked.has_value() || !sameProblems(problems, checkedProblems)) std::abort();
    if (doc && !sameDocument(*doc, *checked)) std::abort();
    return 0;
}
