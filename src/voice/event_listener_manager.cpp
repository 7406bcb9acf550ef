/*
 * Keeps one process-wide map from answer id to an ordered list of listeners, with every access
 * under one mutex. Adding and removing edit the map in place, while Invoke works on a copy of one
 * list.
 */
#include "voice/event_listener_manager.h"

#include <map>
#include <mutex>
#include <stdexcept>
#include <typeinfo>
#include <vector>

#include "platform/engine/log.h"

namespace CloudVoiceIM {

namespace {
struct Table {
    std::mutex lock;
    std::map<ProtocolEnum, std::vector<Callback>> mProtocolEventTable;
};

Table& T() {
    // The static is initialised once, even when several threads make the first call together.
    static Table* table = new Table();  // never destroyed: other threads may still add listeners at exit
    return *table;
}
}  // namespace

void EventListenerManager::AddListener(ProtocolEnum id, Callback handler) {
    // Refused before the table is touched; Invoke relies on this, since calling an empty Callback
    // would dereference null.
    if (!handler) throw std::invalid_argument("EventListenerManager.AddListener: empty listener for " + NameOf(id));
    std::lock_guard guard(T().lock);
    T().mProtocolEventTable[id].push_back(std::move(handler));
}

void EventListenerManager::RemoveListener(ProtocolEnum id, const Callback& handler) {
    std::lock_guard guard(T().lock);
    auto& table = T().mProtocolEventTable;
    auto entry = table.find(id);
    if (entry == table.end()) return;
    auto& list = entry->second;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (*it == handler) {
            // A reverse iterator's base() lies one past its element, hence the step by next.
            // Removing A from A, B, A leaves A, B.
            list.erase(std::next(it).base());
            break;
        }
    }
    // Must come last, because `list` refers into the entry erased here.
    if (list.empty()) table.erase(entry);
}

void EventListenerManager::Invoke(ProtocolEnum id, const std::shared_ptr<CloudVoiceMsgBase>& record) {
    // A copy of the list: listeners run outside the lock and may change the table.
    std::vector<Callback> listeners;
    {
        std::lock_guard guard(T().lock);
        auto entry = T().mProtocolEventTable.find(id);
        if (entry == T().mProtocolEventTable.end()) return;
        // A listener removed by an earlier one during this call is still called for this record.
        listeners = entry->second;
    }
    for (const Callback& listener : listeners) {
        try {
            listener(record);
        } catch (const std::exception& e) {
            // typeid gives the thrown object's dynamic type, though its spelling depends on the
            // compiler.
            engine::Debug::LogError("EventListenerManager.Invoke: a listener of " + NameOf(id) +
                                    " failed: " + typeid(e).name() + ": " + e.what());
        } catch (...) {
            // Game code may throw what is no exception class; the next listener still runs.
            engine::Debug::LogError("EventListenerManager.Invoke: a listener of " + NameOf(id) +
                                    " failed with a value that is no exception");
        }
    }
}

void EventListenerManager::UnInit() {
    std::lock_guard guard(T().lock);
    T().mProtocolEventTable.clear();
}

size_t EventListenerManager::ListenerCount(ProtocolEnum id) {
    std::lock_guard guard(T().lock);
    auto entry = T().mProtocolEventTable.find(id);
    return entry == T().mProtocolEventTable.end() ? 0 : entry->second.size();
}

}  // namespace CloudVoiceIM
