// The process-wide instances of the engine and of what runs on it (the player, the log, the
// application's settings, the shell's managers): one per type, made on first use and kept by
// the set that was current when it was made.
//
// The process has a set of its own, current whenever no other is open and kept until the
// process ends, so what is made there lives as long as the process: threads may still use it
// while the process exits. A composition root opens a set of its own for each run: while it is
// open, every first use makes its instance there, and closing it destroys what it made, newest
// first; the next use makes a fresh instance through the same constructor. Sets nest, and close
// in the reverse of the order they opened; closing one makes the one before it current again,
// with the instances it had.
//
// A closing set first runs the closing steps registered with it, newest first, while every
// instance is still there (the player ends its scene so, before the managers its objects and
// tasks use go). Then it destroys its instances. An instance being destroyed is still the one
// every use reaches, so its destructor and whatever that calls see it; an instance first used
// during the closing is made in the closing set and destroyed in its turn.
//
// Get and Find may be called from any thread. Opening and closing a set belong to one thread,
// and nothing may use the closing set's instances on another thread meanwhile.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

namespace detail {
// The set that is current (1: the process's own). Read on every use, so kept apart.
inline constinit std::atomic<uint64_t> g_currentInstanceSet{1};

// Where one type's instance of the current set is found without a look-up.
struct InstanceSlot {
    std::atomic<void*> object{nullptr};
    std::atomic<uint64_t> set{0};  // the set `object` belongs to; 0 for none

    void* Current() const {
        return set.load(std::memory_order_acquire) == g_currentInstanceSet.load(std::memory_order_acquire)
                   ? object.load(std::memory_order_relaxed)
                   : nullptr;
    }
};

template <class T>
InstanceSlot& SlotOf() {
    static InstanceSlot slot;
    return slot;
}
}  // namespace detail

class InstanceSet {
public:
    // Opens a fresh set, current until it closes.
    InstanceSet();
    // Destroys the instances made in this set, newest first, then makes the set before it
    // current again.
    ~InstanceSet();
    InstanceSet(const InstanceSet&) = delete;
    InstanceSet& operator=(const InstanceSet&) = delete;

    // The current set's T, made with T's parameterless constructor on first use.
    template <class T>
    static T& Get() {
        return Get<T>([] { return new T(); });
    }
    // As above, made by `make` (which gives a new T) on first use: for a type that only its
    // friends may construct.
    template <class T, class Make>
    static T& Get(Make&& make) {
        detail::InstanceSlot& slot = detail::SlotOf<T>();
        if (void* found = slot.Current()) return *static_cast<T*>(found);
        return *static_cast<T*>(Obtain(
            slot, [&]() -> void* { return make(); }, &Delete<T>, false));
    }
    // Makes the current set's T with these constructor arguments, before its first use: the
    // way a composition root hands an instance its options. A T that this set has made already
    // raises std::logic_error.
    template <class T, class... Args>
    static T& Make(Args&&... args) {
        auto make = [&]() -> void* { return new T(std::forward<Args>(args)...); };
        return *static_cast<T*>(Obtain(detail::SlotOf<T>(), make, &Delete<T>, true));
    }
    // Adds a step that the current set runs when it begins to close. The process's own set
    // never closes, so its steps never run.
    static void AtClose(std::function<void()> step);
    // The current set's T when it has been made; null otherwise. Makes nothing.
    template <class T>
    static T* Find() {
        detail::InstanceSlot& slot = detail::SlotOf<T>();
        if (void* found = slot.Current()) return static_cast<T*>(found);
        return static_cast<T*>(Lookup(slot));
    }

private:
    struct ProcessTag {};
    explicit InstanceSet(ProcessTag);
    struct Entry {
        detail::InstanceSlot* slot;
        void* object;
        void (*destroy)(void*);
    };

    template <class T>
    static void Delete(void* object) {
        delete static_cast<T*>(object);
    }
    static void* Obtain(detail::InstanceSlot& slot, const std::function<void*()>& make, void (*destroy)(void*),
                        bool mustBeNew);
    static void* Lookup(detail::InstanceSlot& slot);
    static InstanceSet& Current();
    const Entry* Find(const detail::InstanceSlot& slot) const;
    void Point(detail::InstanceSlot& slot, void* object) const;

    uint64_t _id;
    InstanceSet* _previous;       // null: the process's set
    std::vector<Entry> _entries;  // in the order they were made
    std::vector<std::function<void()>> _closingSteps;
};

}  // namespace engine
