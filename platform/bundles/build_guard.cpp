/*
 * Keeps one process-wide stack of the assets being built; an accepted guard pushes its asset and
 * pops it on destruction, so guards must nest as scopes on one thread.
 */
#include "platform/bundles/build_guard.h"

#include <utility>
#include <vector>

#include "platform/bundles/limits.h"

namespace engine {

namespace {
std::vector<std::pair<const void*, std::string>>& Stack() {
    static std::vector<std::pair<const void*, std::string>> stack;
    return stack;
}
}  // namespace

BuildGuard::BuildGuard(const void* owner, std::string_view name) {
    auto& stack = Stack();
    for (auto& [o, n] : stack) {
        if (o == owner && n == name) {
            // With A building B and B asking for A again, the text reads "reference cycle: A -> B
            // -> A".
            _error = "reference cycle:";
            for (auto& entry : stack) _error += " " + entry.second + " ->";
            _error += " " + std::string(name);
            return;
        }
    }
    if (stack.size() >= static_cast<size_t>(BundleLimits::kMaxReferenceDepth)) {
        _error = "references nest deeper than " + std::to_string(BundleLimits::kMaxReferenceDepth) + " levels";
        return;
    }
    stack.emplace_back(owner, std::string(name));
    _entered = true;
}

BuildGuard::~BuildGuard() {
    // A refused guard pushed nothing, so popping for it would remove the entry of an outer build.
    if (_entered) Stack().pop_back();
}

}  // namespace engine
