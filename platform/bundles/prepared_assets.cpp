#include "platform/bundles/prepared_assets.h"

namespace engine {

bool PreparedAssets::Claim(const std::string& name) {
    std::lock_guard<std::mutex> lock(_mutex);
    return _slots.try_emplace(name).second;
}

void PreparedAssets::Put(const std::string& name, PreparedAsset asset, std::vector<ReferenceName> references) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        Slot& slot = _slots[name];
        if (slot.state != State::Preparing) return;  // the main thread built it meanwhile
        slot.state = State::Ready;
        slot.asset = std::move(asset);
        slot.references = std::move(references);
    }
    _prepared.notify_all();
}

std::vector<ReferenceName> PreparedAssets::AwaitReferences(const std::string& name) {
    std::unique_lock<std::mutex> lock(_mutex);
    // Looked up again at each wake: other names may have been added meanwhile. Preparing never
    // waits on anything, so the wait ends.
    auto slot = [&] { return _slots.find(name); };
    if (slot() == _slots.end()) return {};
    _prepared.wait(lock, [&] { return slot()->second.state != State::Preparing; });
    const Slot& s = slot()->second;
    return s.state == State::Ready ? s.references : std::vector<ReferenceName>();
}

std::optional<PreparedAsset> PreparedAssets::Take(const std::string& name) {
    std::optional<PreparedAsset> out;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        Slot& slot = _slots[name];
        if (slot.state == State::Ready) out = std::move(slot.asset);
        slot = Slot{State::Taken, {}, {}};
    }
    _prepared.notify_all();  // a job waiting on it goes on: there is nothing left to prepare
    return out;
}

}  // namespace engine
