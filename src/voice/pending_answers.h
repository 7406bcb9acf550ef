// The answer callbacks of sent requests, each waiting for the one answer of its request.
//
// An answer carries what its request was keyed by (an ext, a file id), so it goes to the oldest
// waiting request of that key. A request whose answer will carry something only the SDK knows
// (a file id the SDK makes up) waits without a key and takes the oldest answer that no keyed
// request waits for: the SDK answers requests in the order they were sent. Requests whose
// answers come together share a group, so that they can be dropped together.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace CloudVoiceIM {

template <class R>
class PendingAnswers {
public:
    using Answer = std::function<void(const std::shared_ptr<R>&)>;
    struct Waiting {
        std::optional<std::string> key;
        Answer callback;  // may be empty: the request still consumes its answer
        uint64_t group = 0;
    };

    void Keep(std::optional<std::string> key, Answer callback, uint64_t group = 0) {
        _waiting.push_back({std::move(key), std::move(callback), group});
    }
    // The request the answer keyed `key` belongs to, taken out; none when none waits for it.
    std::optional<Waiting> Take(const std::string& key) {
        auto found = _waiting.end();
        for (auto it = _waiting.begin(); it != _waiting.end(); ++it) {
            if (it->key == key) {
                found = it;
                break;
            }
            if (!it->key && found == _waiting.end()) found = it;
        }
        if (found == _waiting.end()) return std::nullopt;
        Waiting w = std::move(*found);
        _waiting.erase(found);
        return w;
    }
    void DropGroup(uint64_t group) {
        std::erase_if(_waiting, [group](const Waiting& w) { return w.group == group; });
    }
    size_t size() const { return _waiting.size(); }

private:
    std::deque<Waiting> _waiting;
};

}  // namespace CloudVoiceIM
