/*
 * Keeps named values in an ordered map, which lets lookups take a string_view without building a
 * string.
 */
#include "platform/bt/blackboard.h"

namespace engine::bt {

// The pointer refers into the map: it survives adding other entries, but dangles once this entry
// is erased or the map cleared.
const Value* Blackboard::Find(std::string_view name) const {
    auto it = _entries.find(name);
    return it == _entries.end() ? nullptr : &it->second;
}

void Blackboard::Set(const std::string& name, Value value) { _entries.insert_or_assign(name, std::move(value)); }

bool Blackboard::Erase(std::string_view name) {
    auto it = _entries.find(name);
    if (it == _entries.end()) return false;
    _entries.erase(it);
    return true;
}

std::vector<std::string> Blackboard::Names() const {
    std::vector<std::string> names;
    names.reserve(_entries.size());
    for (const auto& [name, value] : _entries) names.push_back(name);
    return names;
}

}  // namespace engine::bt
