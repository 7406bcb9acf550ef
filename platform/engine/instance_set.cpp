#include "platform/engine/instance_set.h"

#include <mutex>
#include <stdexcept>

namespace engine {

namespace {
constexpr uint64_t kProcessSet = 1;
constinit std::atomic<uint64_t> g_nextSet{kProcessSet + 1};
InstanceSet* g_current = nullptr;  // the innermost open set; null: the process's own

// Guards the sets' entries and g_current. Never destroyed: threads may make instances while
// the process exits.
std::mutex& Mutex() {
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}
}  // namespace

InstanceSet::InstanceSet(ProcessTag) : _id(kProcessSet), _previous(nullptr) {}

InstanceSet::InstanceSet() : _id(g_nextSet.fetch_add(1)) {
    std::lock_guard lock(Mutex());
    _previous = g_current;
    g_current = this;
    detail::g_currentInstanceSet.store(_id, std::memory_order_release);
}

InstanceSet::~InstanceSet() {
    std::unique_lock lock(Mutex());
    while (!_closingSteps.empty()) {
        std::function<void()> step = std::move(_closingSteps.back());
        _closingSteps.pop_back();
        lock.unlock();
        step();
        lock.lock();
    }
    while (!_entries.empty()) {
        Entry last = _entries.back();
        // Destroyed outside the lock: a destructor may join a thread that makes an instance.
        // Its slot still leads to it meanwhile.
        lock.unlock();
        last.destroy(last.object);
        lock.lock();
        std::erase_if(_entries, [&](const Entry& e) { return e.object == last.object; });
        if (last.slot->object.load() == last.object) {
            last.slot->set.store(0);
            last.slot->object.store(nullptr);
        }
    }
    g_current = _previous;
    detail::g_currentInstanceSet.store(_previous ? _previous->_id : kProcessSet, std::memory_order_release);
}

void InstanceSet::AtClose(std::function<void()> step) {
    std::lock_guard lock(Mutex());
    Current()._closingSteps.push_back(std::move(step));
}

InstanceSet& InstanceSet::Current() {
    if (g_current) return *g_current;
    static InstanceSet* process = new InstanceSet(ProcessTag{});  // kept for the process
    return *process;
}

const InstanceSet::Entry* InstanceSet::Find(const detail::InstanceSlot& slot) const {
    for (const Entry& e : _entries)
        if (e.slot == &slot) return &e;
    return nullptr;
}

void InstanceSet::Point(detail::InstanceSlot& slot, void* object) const {
    // The set last: a reader that sees it sees the object stored before it.
    slot.set.store(0);
    slot.object.store(object, std::memory_order_relaxed);
    slot.set.store(_id, std::memory_order_release);
}

void* InstanceSet::Lookup(detail::InstanceSlot& slot) {
    std::lock_guard lock(Mutex());
    InstanceSet& set = Current();
    const Entry* e = set.Find(slot);
    if (!e) return nullptr;
    set.Point(slot, e->object);
    return e->object;
}

void* InstanceSet::Obtain(detail::InstanceSlot& slot, const std::function<void*()>& make, void (*destroy)(void*),
                          bool mustBeNew) {
    {
        std::lock_guard lock(Mutex());
        InstanceSet& set = Current();
        if (const Entry* e = set.Find(slot)) {
            if (mustBeNew) throw std::logic_error("InstanceSet: the instance was made already in this set");
            set.Point(slot, e->object);
            return e->object;
        }
    }
    // Made outside the lock: a constructor may use other instances, or start threads that do.
    void* made = make();
    std::lock_guard lock(Mutex());
    InstanceSet& set = Current();
    if (const Entry* e = set.Find(slot)) {
        // Another thread made one first; its instance stands.
        void* kept = e->object;
        destroy(made);
        set.Point(slot, kept);
        return kept;
    }
    set._entries.push_back({&slot, made, destroy});
    set.Point(slot, made);
    return made;
}

}  // namespace engine
