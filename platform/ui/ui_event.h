// An event that UI controls raise (a click, a new value, the end of an edit). Listeners run in the
// order they were added; an exception from one is logged and the others still run. Listeners
// added or removed while the event runs take effect from its next raising.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/engine/log.h"

namespace engine::ui {

template <class... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;

    uint64_t AddListener(Listener fn) {
        _listeners.push_back({_next, std::move(fn)});
        return _next++;
    }
    void RemoveListener(uint64_t id) {
        std::erase_if(_listeners, [id](const Entry& e) { return e.id == id; });
    }
    void RemoveAllListeners() { _listeners.clear(); }
    size_t listenerCount() const { return _listeners.size(); }

    void Invoke(Args... args) {
        for (auto& e : std::vector(_listeners)) {
            try {
                e.fn(args...);
            } catch (const std::exception& ex) {
                Debug::LogException(ex);
            }
        }
    }

private:
    struct Entry {
        uint64_t id;
        Listener fn;
    };
    std::vector<Entry> _listeners;
    uint64_t _next = 1;
};

}  // namespace engine::ui
