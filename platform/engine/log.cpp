/*
 * Takes log messages from any thread, hands each one at once to the sink or the standard streams,
 * and queues a copy for subscribers. The queue is emptied only when DeliverPending is called, so
 * subscribers run on the thread that calls it, not on the one that logged.
 */
#include "platform/engine/log.h"

#include <execinfo.h>

#include <atomic>
#include <cstdio>
#include <deque>
#include <mutex>
#include <typeinfo>
#include <vector>

#include "platform/engine/instance_set.h"

namespace engine {

namespace {

// The queue of undelivered messages is bounded so that a main loop that stalls cannot grow
// memory without end; the oldest messages give way.
constexpr size_t kMaxPending = 4096;

// `mutex` guards the queue, the sink, the subscribers and nextId. `outputMutex` only keeps the
// output of two threads from mixing, and `enabled` is atomic so that Write can test it without a
// lock.
struct LogState {
    std::mutex mutex;
    std::deque<LogMessage> pending;
    std::function<void(const LogMessage&)> sink;
    std::vector<std::pair<Debug::SubscriptionId, Debug::Subscriber>> subscribers;
    Debug::SubscriptionId nextId = 1;
    std::mutex outputMutex;
    std::atomic<bool> enabled{true};
};

// The process's log lives as long as the process: threads may log during exit.
LogState& State() { return InstanceSet::Get<LogState>(); }

std::string Backtrace() {
    void* frames[24];
    int n = backtrace(frames, 24);
    char** symbols = backtrace_symbols(frames, n);
    std::string out;
    if (symbols) {
        for (int i = 2; i < n; ++i) {  // skip Backtrace and Write
            out += symbols[i];
            out += '\n';
        }
        // The symbols come as one allocated block, so a single free releases all the strings.
        free(symbols);
    }
    return out;
}

void WriteStdout(const LogMessage& m) {
    std::FILE* f = (m.type == LogType::Log) ? stdout : stderr;
    std::fprintf(f, "[%s] %s\n", LogTypeName(m.type), m.message.c_str());
    std::fflush(f);
}

}  // namespace

const char* LogTypeName(LogType type) {
    switch (type) {
        case LogType::Error: return "Error";
        case LogType::Assert: return "Assert";
        case LogType::Warning: return "Warning";
        case LogType::Log: return "Log";
        case LogType::Exception: return "Exception";
    }
    return "Log";
}

void Debug::Log(std::string_view m) { Write(LogType::Log, m); }
void Debug::LogWarning(std::string_view m) { Write(LogType::Warning, m); }
void Debug::LogError(std::string_view m) { Write(LogType::Error, m); }
void Debug::LogAssert(std::string_view m) { Write(LogType::Assert, m); }

void Debug::LogException(const std::exception& e) {
    std::string text = typeid(e).name();
    text += ": ";
    text += e.what();
    Write(LogType::Exception, text);
}

void Debug::LogException(std::exception_ptr e) {
    try {
        // Rethrowing is the way to reach the object behind the pointer; a null pointer logs
        // nothing.
        if (e) std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        LogException(ex);
    }
}

void Debug::Write(LogType type, std::string_view message, std::string stack) {
    LogState& s = State();
    if (!s.enabled.load(std::memory_order_relaxed)) return;
    LogMessage m{std::string(message), std::move(stack), type};
    if (m.stack.empty() && (type == LogType::Error || type == LogType::Exception)) {
        m.stack = Backtrace();
    }
    std::function<void(const LogMessage&)> sink;
    {
        std::lock_guard lock(s.mutex);
        // Copied so that the sink runs after `mutex` is released, and a slow one does not hold up
        // Subscribe or DeliverPending.
        sink = s.sink;
        if (!s.subscribers.empty()) {
            // With 4096 messages waiting, the oldest is dropped before the new one goes in, so the
            // size stays at 4096.
            if (s.pending.size() >= kMaxPending) s.pending.pop_front();
            s.pending.push_back(m);
        }
    }
    // Held while the sink runs, so a sink must not log through Debug itself.
    std::lock_guard out(s.outputMutex);
    if (sink)
        sink(m);
    else
        WriteStdout(m);
}

void Debug::SetLogEnabled(bool enabled) { State().enabled.store(enabled); }
bool Debug::IsLogEnabled() { return State().enabled.load(); }

void Debug::SetSink(std::function<void(const LogMessage&)> sink) {
    std::lock_guard lock(State().mutex);
    State().sink = std::move(sink);
}

Debug::SubscriptionId Debug::Subscribe(Subscriber subscriber) {
    std::lock_guard lock(State().mutex);
    auto id = State().nextId++;
    State().subscribers.emplace_back(id, std::move(subscriber));
    return id;
}

void Debug::Unsubscribe(SubscriptionId id) {
    std::lock_guard lock(State().mutex);
    auto& subs = State().subscribers;
    std::erase_if(subs, [id](const auto& p) { return p.first == id; });
    // With nobody left to receive them, waiting messages are dropped; a later subscriber starts
    // with an empty queue.
    if (subs.empty()) State().pending.clear();
}

// Swaps the queue out and copies the subscribers under the lock, then calls them without it. A
// callback may therefore log, subscribe or unsubscribe: what it logs waits for the next call, and
// a subscriber removed midway still gets the rest of this batch.
void Debug::DeliverPending() {
    std::deque<LogMessage> batch;
    std::vector<std::pair<SubscriptionId, Subscriber>> subs;
    {
        std::lock_guard lock(State().mutex);
        batch.swap(State().pending);
        subs = State().subscribers;
    }
    for (const auto& m : batch)
        for (const auto& [id, fn] : subs) fn(m);
}

}  // namespace engine
