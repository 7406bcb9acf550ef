// An agent's scratch values: named entries of any value type that scripts and trees share
// without declaring them first. An entry takes the type of whatever was stored last; readers
// convert it to the type they need (ConvertTo), so a mismatch is a clear failure, not a guess.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bt/value.h"

namespace engine::bt {

class Blackboard {
public:
    // The entry, or null when there is none.
    const Value* Find(std::string_view name) const;
    void Set(const std::string& name, Value value);
    // False when there was no such entry.
    bool Erase(std::string_view name);
    void Clear() { _entries.clear(); }
    size_t size() const { return _entries.size(); }
    // The names of the entries, sorted.
    std::vector<std::string> Names() const;

private:
    std::map<std::string, Value, std::less<>> _entries;
};

}  // namespace engine::bt
