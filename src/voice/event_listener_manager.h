// The table of listeners of the voice SDK's answers, by answer id. The per-frame drain hands
// each answer's record to the listeners of its id, on the main thread. Listeners may be added
// and removed from any thread; no lock is held while a listener runs, so a listener may add or
// remove listeners itself (the change counts from the next answer on).
#pragma once

#include <functional>
#include <memory>
#include <type_traits>

#include "voice/cloud_voice_msg.h"
#include "voice/protocol.h"

namespace CloudVoiceIM {

// A listener: a callable of one record. Copies of one Callback are the same listener, which is
// what RemoveListener compares; two Callbacks made from the same lambda separately are not.
class Callback {
public:
    using Fn = std::function<void(const std::shared_ptr<CloudVoiceMsgBase>&)>;
    Callback() = default;
    template <class F>
    requires std::is_invocable_v < F&, const std::shared_ptr<CloudVoiceMsgBase>
    & > &&(!std::is_same_v<std::decay_t<F>, Callback>)Callback(F fn) : _fn(std::make_shared<const Fn>(std::move(fn))) {}

    void operator()(const std::shared_ptr<CloudVoiceMsgBase>& record) const { (*_fn)(record); }
    explicit operator bool() const { return _fn && *_fn; }
    friend bool operator==(const Callback& a, const Callback& b) { return a._fn == b._fn; }

private:
    std::shared_ptr<const Fn> _fn;
};

class EventListenerManager {
public:
    // Appends the listener to the id's list; the same listener added twice is called twice.
    // An empty listener is refused with std::invalid_argument.
    static void AddListener(ProtocolEnum id, Callback handler);
    // Removes the last occurrence of the listener; an id whose list empties goes away.
    static void RemoveListener(ProtocolEnum id, const Callback& handler);
    // Calls the id's listeners in the order they were added. A listener that throws is logged
    // as an error naming the id, with its trace, and the listeners after it still run.
    static void Invoke(ProtocolEnum id, const std::shared_ptr<CloudVoiceMsgBase>& record);
    // Removes every listener.
    static void UnInit();
    // The number of listeners of the id (0 when it has no entry).
    static size_t ListenerCount(ProtocolEnum id);
};

}  // namespace CloudVoiceIM
