// Per-frame tasks: resumable jobs written as C++20 coroutines that the player advances once
// per frame. Starting one runs it at once up to its first suspension; stopping one destroys
// it without running anything more. An exception inside a task is logged and ends that task
// only. Tasks run on the main thread.
//
//   engine::Task Fade() {
//       co_await engine::WaitForSeconds(0.5f);
//       while (!request->IsDone()) co_await engine::WaitForNextFrame();
//       co_await OtherTask();          // runs the other task to its end, then goes on
//   }
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

namespace engine {

namespace detail {
enum class WaitKind { None, NextFrame, EndOfFrame, Seconds, RealSeconds, Until, Child };
struct Wait {
    WaitKind kind = WaitKind::None;
    int frame = 0;     // the frame in which the task suspended (end of frame: the target frame)
    double until = 0;  // the time to wake at, for the two kinds of seconds
    std::function<bool()> condition;
};
struct TaskPromise;
struct TaskState;
}  // namespace detail

// A task not yet started (or, inside another task, awaited). Move-only; owns its frame until
// it is handed to TaskRunner::Start or awaited.
class [[nodiscard]] Task {
public:
    using promise_type = detail::TaskPromise;
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : _h(h) {}
    Task(Task&& o) noexcept : _h(o._h) { o._h = {}; }
    Task& operator=(Task&& o) noexcept;
    ~Task();

    bool valid() const { return static_cast<bool>(_h); }
    Handle Release() {
        Handle h = _h;
        _h = {};
        return h;
    }

    // Awaiting a task runs it at once as a part of the awaiting task; the awaiting task goes
    // on when it ends, and an exception it raised is raised in the awaiting task.
    struct Awaiter;
    Awaiter operator co_await() &&;

private:
    Handle _h;
};

namespace detail {

struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<TaskPromise> h) noexcept;
    void await_resume() noexcept {}
};

struct TaskPromise {
    Wait wait;
    std::coroutine_handle<TaskPromise> parent;
    std::coroutine_handle<TaskPromise> child;
    std::exception_ptr error;

    Task get_return_object() { return Task(std::coroutine_handle<TaskPromise>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
};

// Common base of the waits: records what the suspended task waits for.
struct WaitAwaiter {
    Wait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<TaskPromise> h);
    void await_resume() const noexcept {}
};

}  // namespace detail

struct Task::Awaiter {
    Task task;
    bool await_ready() const noexcept { return !task.valid(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<detail::TaskPromise> parent);
    void await_resume();
};

// Suspends the calling task until the next frame's task pass.
detail::WaitAwaiter WaitForNextFrame();
// Suspends the calling task until the end of the current frame (after drawing).
detail::WaitAwaiter WaitForEndOfFrame();
// Suspends until `seconds` of scaled game time have passed (at the earliest the next frame).
// The clock is the player's, so a test stepping a manual clock never waits for real.
detail::WaitAwaiter WaitForSeconds(float seconds);
// The same on unscaled time.
detail::WaitAwaiter WaitForSecondsRealtime(float seconds);
// Suspends until the condition holds, checked at each task pass from the next frame on.
detail::WaitAwaiter WaitUntil(std::function<bool()> condition);

// A started task. Copies refer to the same task.
class TaskHandle {
public:
    TaskHandle() = default;
    explicit TaskHandle(std::shared_ptr<detail::TaskState> s) : _s(std::move(s)) {}
    bool valid() const { return static_cast<bool>(_s); }
    // True once the task has returned, raised, or been stopped.
    bool IsDone() const;
    uint64_t id() const;
    bool operator==(const TaskHandle& o) const { return _s == o._s; }

private:
    friend class TaskRunner;
    std::shared_ptr<detail::TaskState> _s;
};

// Runs started tasks. The player calls the main runner's two passes each frame.
class TaskRunner {
public:
    // The main runner of the current instance set (instance_set.h).
    static TaskRunner& Main();
    TaskRunner() = default;
    // Stops every task still kept.
    ~TaskRunner();
    TaskRunner(const TaskRunner&) = delete;
    TaskRunner& operator=(const TaskRunner&) = delete;

    // Runs the task to its first suspension now and keeps it until it ends. `owner` groups
    // tasks that stop together (a component).
    TaskHandle Start(Task task, const void* owner = nullptr);
    // Destroys the task silently; a task that stops itself ends at its next suspension.
    void Stop(const TaskHandle& handle);
    void StopOwnedBy(const void* owner);
    void StopAll();
    size_t Count() const;

    // The per-frame pass: resumes every task whose wait is over.
    void RunFramePass();
    // The end-of-frame pass: resumes the tasks waiting for the end of this frame.
    void RunEndOfFramePass();
    bool InEndOfFramePass() const { return _inEndOfFrame; }

private:
    void Resume(const std::shared_ptr<detail::TaskState>& s);
    void Finish(const std::shared_ptr<detail::TaskState>& s);
    void Compact();
    std::vector<std::shared_ptr<detail::TaskState>> _tasks;
    uint64_t _nextId = 1;
    bool _inEndOfFrame = false;
};

}  // namespace engine
