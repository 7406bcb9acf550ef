// The assets of one open bundle that the loader's threads have made ready for their build,
// shared by those threads and the main thread under one lock. Each asset is prepared at most
// once per opening: the first job to claim a name prepares it, a job that finds it being
// prepared waits for it, and the main thread takes it when it builds the asset. A name the main
// thread took (or built before any job got to it) is never prepared again.
#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/bundles/asset_kinds.h"
#include "platform/bundles/fields.h"

namespace engine {

class PreparedAssets {
public:
    // Any thread. True when the caller is to prepare the asset (nobody has) and Put it.
    bool Claim(const std::string& name);
    // Any thread: the prepared asset and the references its fields hold.
    void Put(const std::string& name, PreparedAsset asset, std::vector<ReferenceName> references);
    // Any thread. Waits while the asset is being prepared; then the references of a prepared
    // asset not taken yet (which its build will resolve), else none.
    std::vector<ReferenceName> AwaitReferences(const std::string& name);
    // Main thread: the prepared asset, moved out, or none when no job has prepared it yet. From
    // now on no job prepares it, and one that is still at it has its work dropped.
    std::optional<PreparedAsset> Take(const std::string& name);

private:
    enum class State { Preparing, Ready, Taken };
    struct Slot {
        State state = State::Preparing;
        PreparedAsset asset;
        std::vector<ReferenceName> references;
    };

    std::mutex _mutex;
    std::condition_variable _prepared;
    std::unordered_map<std::string, Slot> _slots;
};

}  // namespace engine
