// Map nodes made ahead of need, so a map keyed by strings takes a new key in play without
// allocating: a node taken out of a map (std::map::extract) keeps its key's storage, and a new key
// of up to kKeyRoom characters is written into it.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace trap {

template <class Map, std::size_t KeyRoom = 48>
class SpareNodes {
public:
    static constexpr std::size_t kKeyRoom = KeyRoom;

    // Makes spares until there are `n` (this allocates: call it while loading).
    void keep(std::size_t n) {
        spares_.reserve(n);
        Map scratch;
        while (spares_.size() < n) {
            std::string key;
            key.reserve(kKeyRoom);
            scratch.try_emplace(std::move(key));
            spares_.push_back(scratch.extract(scratch.begin()));
        }
    }
    [[nodiscard]] std::size_t size() const { return spares_.size(); }
    // map[key], with a spare node for a new key while there is one.
    typename Map::mapped_type& at(Map& map, const std::string& key) {
        if (auto it = map.find(key); it != map.end()) return it->second;
        if (spares_.empty() || key.size() > spares_.back().key().capacity()) return map[key];
        typename Map::node_type node = std::move(spares_.back());
        spares_.pop_back();
        node.key().assign(key);
        node.mapped() = typename Map::mapped_type{};
        return map.insert(std::move(node)).position->second;
    }

private:
    std::vector<typename Map::node_type> spares_;
};

}  // namespace trap
