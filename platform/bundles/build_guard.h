// Guards the building of one asset against reference cycles and runaway chains: a sprite
// building its texture is one level; an asset reached again while it is being built, or a
// chain deeper than BundleLimits::kMaxReferenceDepth, is refused.
#pragma once

#include <string>
#include <string_view>

namespace engine {

class BuildGuard {
public:
    // `owner` tells apart assets of one name in different bundles.
    BuildGuard(const void* owner, std::string_view name);
    ~BuildGuard();
    BuildGuard(const BuildGuard&) = delete;
    BuildGuard& operator=(const BuildGuard&) = delete;

    bool ok() const { return _entered; }
    // Why it was refused.
    const std::string& error() const { return _error; }

private:
    bool _entered = false;
    std::string _error;
};

}  // namespace engine
