/*
 * Keeps the host's settings in one AppState, which Application and Screen read and write through
 * A(). Two parts are built for use across threads: the quit flag, which is atomic, and the
 * unhandled-exception handler, which has its own mutex. The other fields are plain data and rely
 * on their callers not to change them while another thread reads. The terminate hook hands its
 * exception to ReportUnhandledException, so both routes end in the same handler.
 */
#include "platform/engine/application.h"

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/engine/instance_set.h"
#include "platform/engine/log.h"

namespace engine {

namespace {
struct AppState {
    std::string streaming = ".", persistent = ".", data = ".", resources = ".";
    int targetFrameRate = 30;
    ThreadPriority loadingPriority = ThreadPriority::BelowNormal;
    std::atomic<bool> quit{false};
    std::vector<std::pair<Application::HandlerId, std::function<void()>>> lowMemory;
    Application::HandlerId nextId = 1;
    std::mutex unhandledMutex;
    std::function<void(std::exception_ptr)> unhandled;
    // The thread that creates this state counts as the main one until SetMainThread names another.
    std::thread::id mainThread = std::this_thread::get_id();
    int width = 1280, height = 720, sleepTimeout = 0;
};

// The process's settings live as long as the process: threads may report late.
AppState& A() { return InstanceSet::Get<AppState>(); }

// Lets callers append "/" and a name: "/data//" becomes "/data", while a lone "/" stays as it is.
std::string Strip(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}
}  // namespace

// These return references into the shared state, so a held one changes with SetFolders; work for
// another thread should take a copy.
const std::string& Application::streamingAssetsPath() { return A().streaming; }
const std::string& Application::persistentDataPath() { return A().persistent; }
const std::string& Application::dataPath() { return A().data; }
const std::string& Application::resourcesPath() { return A().resources; }

void Application::SetFolders(std::string streaming, std::string persistent, std::string data, std::string resources) {
    A().streaming = Strip(std::move(streaming));
    A().persistent = Strip(std::move(persistent));
    A().data = Strip(std::move(data));
    A().resources = Strip(std::move(resources));
}

int Application::targetFrameRate() { return A().targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { A().targetFrameRate = fps; }
ThreadPriority Application::backgroundLoadingPriority() { return A().loadingPriority; }
void Application::SetBackgroundLoadingPriority(ThreadPriority p) { A().loadingPriority = p; }

void Application::Quit() { A().quit.store(true); }
bool Application::IsQuitRequested() { return A().quit.load(); }

Application::HandlerId Application::AddLowMemoryHandler(std::function<void()> handler) {
    auto id = A().nextId++;
    A().lowMemory.emplace_back(id, std::move(handler));
    return id;
}

void Application::RemoveLowMemoryHandler(HandlerId id) {
    std::erase_if(A().lowMemory, [id](const auto& p) { return p.first == id; });
}

void Application::RaiseLowMemory() {
    // Walks a copy, so handlers may add or remove handlers: one added now waits for the next
    // notice, one removed now still runs in this round.
    for (auto& [id, fn] : std::vector(A().lowMemory)) RunGuarded(fn);
}

void Application::SetUnhandledExceptionHandler(std::function<void(std::exception_ptr)> handler) {
    std::lock_guard lock(A().unhandledMutex);
    A().unhandled = std::move(handler);
}

void Application::ReportUnhandledException(std::exception_ptr e) noexcept {
    std::function<void(std::exception_ptr)> handler;
    {
        std::lock_guard lock(A().unhandledMutex);
        // Copied under the lock and called outside it: the mutex is not recursive, so a handler
        // that sets a new handler would otherwise lock up.
        handler = A().unhandled;
    }
    if (!handler) return;
    try {
        handler(e);
    } catch (...) {
        // The handler must not throw; if it does, nothing more can be done about it here.
    }
}

void Application::InstallTerminateHook() {
    // The static initialiser runs once, so a repeated call cannot store the hook as its own
    // predecessor and make it call itself without end.
    static std::terminate_handler previous = std::set_terminate([] {
        // The pointer is null when the process terminates with no exception in flight, so the
        // handler must accept null.
        ReportUnhandledException(std::current_exception());
        if (previous) previous();
        std::abort();
    });
}

bool Application::IsMainThread() { return std::this_thread::get_id() == A().mainThread; }
void Application::SetMainThread(std::thread::id id) { A().mainThread = id; }

int Screen::width() { return A().width; }
int Screen::height() { return A().height; }
void Screen::SetResolution(int width, int height) {
    A().width = width;
    A().height = height;
}
int Screen::sleepTimeout() { return A().sleepTimeout; }
void Screen::SetSleepTimeout(int value) { A().sleepTimeout = value; }

}  // namespace engine
