/*
 * Holds the application's raw functions in one process-wide map keyed by class and function name.
 * SetOverride checks a request against the fixed table before storing it, and OverridesOf hands a
 * class's entries to the code that registers it. The map has no lock, so calls must not overlap.
 */
#include "platform/lua_engine/overrides.h"

#include <map>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/lua_engine/bind_support.h"

namespace engine::script {

namespace {

// The functions the lists register through ApplyOverrides, by class.
const std::multimap<std::string_view, std::string_view> kOverridable = {
    {"engine.Object", "Destroy"},
    {"engine.NavMesh", "SamplePosition"},
    {"engine.NavMesh", "CalculatePath"},
};

std::map<std::pair<std::string, std::string>, lua_CFunction>& Overrides() {
    static std::map<std::pair<std::string, std::string>, lua_CFunction> overrides;
    return overrides;
}

bool IsOverridable(std::string_view className, std::string_view function) {
    // A class may own several rows, as engine.NavMesh does, so the whole range of equal keys is
    // searched.
    auto [first, last] = kOverridable.equal_range(className);
    for (auto it = first; it != last; ++it)
        if (it->second == function) return true;
    return false;
}

}  // namespace

void SetOverride(std::string_view className, std::string_view function, lua_CFunction f) {
    // Both checks come before the map is touched, so a refused call leaves an earlier override in
    // place.
    if (!IsOverridable(className, function))
        throw std::invalid_argument(std::string(className) + "." + std::string(function) + " cannot be overridden");
    if (!f)
        throw std::invalid_argument("the override of " + std::string(className) + "." + std::string(function) +
                                    " is no function");
    Overrides()[{std::string(className), std::string(function)}] = f;
}

void ClearOverrides() { Overrides().clear(); }

// Returns copies, and an empty vector for a class without overrides.
std::vector<std::pair<std::string, lua_CFunction>> OverridesOf(std::string_view className) {
    std::vector<std::pair<std::string, lua_CFunction>> out;
    for (const auto& [key, f] : Overrides())
        if (key.first == className) out.emplace_back(key.second, f);
    return out;
}

}  // namespace engine::script
