// Handles of the library's services. A handle is the address of its service, but no entry trusts
// one: each looks it up among the handles it gave out, and an unknown handle (0 included) finds
// nothing, so the entry does nothing. No entry frees a service, so a found service stays valid
// for the life of the process.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_set>

namespace tolvane {

template <class T>
class HandleTable {
public:
    // Never destroyed: the input/output thread of a service may outlive static destruction.
    static HandleTable& Get() {
        static HandleTable* table = new HandleTable;
        return *table;
    }

    void* Add(std::unique_ptr<T> service) {
        std::lock_guard lock(_mutex);
        T* p = service.release();
        _live.insert(p);
        return p;
    }

    T* Find(void* handle) {
        if (!handle) return nullptr;
        // A handle found once stays valid for good (nothing is freed): the last one found, which
        // is the one almost every call brings, needs neither the lock nor the set.
        if (handle == _lastFound.load(std::memory_order_acquire)) return static_cast<T*>(handle);
        std::lock_guard lock(_mutex);
        auto it = _live.find(static_cast<T*>(handle));
        if (it == _live.end()) return nullptr;
        _lastFound.store(*it, std::memory_order_release);
        return *it;
    }

private:
    std::mutex _mutex;
    std::unordered_set<T*> _live;
    std::atomic<T*> _lastFound{nullptr};
};

}  // namespace tolvane
