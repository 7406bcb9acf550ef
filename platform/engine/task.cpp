#include "platform/engine/task.h"

#include <algorithm>
#include <vector>

#include "platform/engine/instance_set.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"

namespace engine {

namespace detail {

// `root` is the outermost coroutine; the awaited ones are reached through its promise.
struct TaskState {
    uint64_t id = 0;
    std::coroutine_handle<TaskPromise> root;
    const void* owner = nullptr;
    bool done = false;
    bool running = false;
    bool stopRequested = false;
};

std::coroutine_handle<> FinalAwaiter::await_suspend(std::coroutine_handle<TaskPromise> h) noexcept {
    auto parent = h.promise().parent;
    if (parent) {
        // The link must go before the parent resumes, or the runner would keep walking down to the
        // finished child.
        parent.promise().child = {};
        parent.promise().wait = {};
        return parent;  // the awaiting task goes on in the same pass
    }
    return std::noop_coroutine();
}

void WaitAwaiter::await_suspend(std::coroutine_handle<TaskPromise> h) {
    Wait w = std::move(wait);
    if (w.kind == WaitKind::EndOfFrame) {
        // Waiting from inside the end-of-frame pass means the end of the next frame.
        w.frame = Time::frameCount() + (TaskRunner::Main().InEndOfFramePass() ? 1 : 0);
    } else {
        // The frame passes demand a later frame than this one, so a wait begun in frame 7 can't
        // end before frame 8, even for zero seconds.
        w.frame = Time::frameCount();
    }
    h.promise().wait = std::move(w);
}

}  // namespace detail

using detail::TaskState;
using detail::WaitKind;

namespace {
// The frame number isn't set here; WaitAwaiter fills it in when the coroutine really suspends.
detail::Wait MakeWait(WaitKind kind, double until = 0, std::function<bool()> condition = {}) {
    detail::Wait w;
    w.kind = kind;
    w.until = until;
    w.condition = std::move(condition);
    return w;
}
}  // namespace

Task& Task::operator=(Task&& o) noexcept {
    if (this != &o) {
        // The coroutine held so far is destroyed before the new one is taken over, as each Task
        // owns its frame.
        if (_h) _h.destroy();
        _h = o._h;
        o._h = {};
    }
    return *this;
}

Task::~Task() {
    if (_h) _h.destroy();
}

// Moves the Task into the awaiter, so the child's frame lives as long as the co_await expression
// in its parent.
Task::Awaiter Task::operator co_await() && { return Awaiter{std::move(*this)}; }

std::coroutine_handle<> Task::Awaiter::await_suspend(std::coroutine_handle<detail::TaskPromise> parent) {
    auto child = task._h;
    child.promise().parent = parent;
    parent.promise().child = child;
    parent.promise().wait = MakeWait(WaitKind::Child);
    return child;  // the child runs at once, up to its first suspension
}

void Task::Awaiter::await_resume() {
    // Raises the child's failure inside the parent, which may catch it; uncaught, it climbs to the
    // root and is logged by Finish.
    if (task._h && task._h.promise().error) std::rethrow_exception(task._h.promise().error);
}

detail::WaitAwaiter WaitForNextFrame() { return {MakeWait(WaitKind::NextFrame)}; }
detail::WaitAwaiter WaitForEndOfFrame() { return {MakeWait(WaitKind::EndOfFrame)}; }
detail::WaitAwaiter WaitForSeconds(float seconds) {
    // The deadline is fixed when the function is called: at time 2.0, waiting 0.5 seconds stores
    // 2.5.
    return {MakeWait(WaitKind::Seconds, Time::timeAsDouble() + static_cast<double>(seconds))};
}
detail::WaitAwaiter WaitForSecondsRealtime(float seconds) {
    return {MakeWait(WaitKind::RealSeconds, Time::realtimeSinceStartup() + static_cast<double>(seconds))};
}
detail::WaitAwaiter WaitUntil(std::function<bool()> condition) {
    return {MakeWait(WaitKind::Until, 0, std::move(condition))};
}

// An empty handle counts as done and has id 0.
bool TaskHandle::IsDone() const { return !_s || _s->done; }
uint64_t TaskHandle::id() const { return _s ? _s->id : 0; }

TaskRunner& TaskRunner::Main() { return InstanceSet::Get<TaskRunner>(); }

TaskRunner::~TaskRunner() { StopAll(); }

TaskHandle TaskRunner::Start(Task task, const void* owner) {
    auto s = std::make_shared<TaskState>();
    s->id = _nextId++;
    s->owner = owner;
    s->root = task.Release();
    if (!s->root) {
        s->done = true;
        return TaskHandle(s);
    }
    // Listed before the first run, so the task can be found and stopped by its owner while it is
    // still inside Start. It may already be done when the handle is returned.
    _tasks.push_back(s);
    Resume(s);
    return TaskHandle(s);
}

void TaskRunner::Resume(const std::shared_ptr<TaskState>& s) {
    auto inner = s->root;
    while (inner.promise().child) inner = inner.promise().child;
    // While this is set, Stop merely leaves a request, because destroying a coroutine that is
    // executing would be undefined behaviour. The request is honoured as soon as control returns.
    s->running = true;
    inner.resume();
    s->running = false;
    // Looks at the root, not `inner`, whose frame may have been destroyed during the resume.
    if (s->stopRequested || s->root.done()) Finish(s);
}

void TaskRunner::Finish(const std::shared_ptr<TaskState>& s) {
    if (s->done) return;
    s->done = true;
    if (s->root) {
        // A stopped task is dropped without logging an error.
        if (!s->stopRequested && s->root.done() && s->root.promise().error) {
            Debug::LogException(s->root.promise().error);
        }
        // Destroying the root also destroys the awaiters in its frame and, through the Tasks they
        // hold, the whole chain of children.
        s->root.destroy();
        s->root = {};
    }
}

void TaskRunner::Stop(const TaskHandle& handle) {
    auto& s = handle._s;
    if (!s || s->done) return;
    s->stopRequested = true;
    if (!s->running) Finish(s);
}

void TaskRunner::StopOwnedBy(const void* owner) {
    if (!owner) return;
    // Works on a copy, since destroying a coroutine runs its local destructors, which may change
    // the task list.
    for (auto s : std::vector(_tasks))
        if (s->owner == owner) Stop(TaskHandle(s));
    Compact();
}

void TaskRunner::StopAll() {
    for (auto s : std::vector(_tasks)) Stop(TaskHandle(s));
    _tasks.clear();
}

size_t TaskRunner::Count() const {
    // Finished tasks can stay listed until the next Compact, so they are left out of the count.
    return static_cast<size_t>(std::count_if(_tasks.begin(), _tasks.end(), [](auto& s) { return !s->done; }));
}

void TaskRunner::Compact() {
    std::erase_if(_tasks, [](const auto& s) { return s->done; });
}

void TaskRunner::RunFramePass() {
    const int frame = Time::frameCount();
    for (auto s : std::vector(_tasks)) {
        if (s->done) continue;
        auto inner = s->root;
        while (inner.promise().child) inner = inner.promise().child;
        detail::Wait& w = inner.promise().wait;
        bool ready = false;
        switch (w.kind) {
            case WaitKind::None: ready = true; break;
            case WaitKind::NextFrame: ready = frame > w.frame; break;
            case WaitKind::Seconds:
                ready = frame > w.frame && Time::timeAsDouble() + Time::kTimerEpsilon >= w.until;
                break;
            case WaitKind::RealSeconds:
                ready = frame > w.frame && Time::realtimeSinceStartup() + Time::kTimerEpsilon >= w.until;
                break;
            case WaitKind::Until:
                if (frame > w.frame) {
                    try {
                        ready = !w.condition || w.condition();
                    } catch (const std::exception& e) {
                        Debug::LogException(e);  // a failing condition ends its task
                        Stop(TaskHandle(s));
                        continue;
                    }
                }
                break;
            case WaitKind::EndOfFrame:
            case WaitKind::Child: ready = false; break;
        }
        if (ready) {
            inner.promise().wait = {};
            Resume(s);
        }
    }
    Compact();
}

void TaskRunner::RunEndOfFramePass() {
    const int frame = Time::frameCount();
    // Lets WaitAwaiter see that a new end-of-frame wait begins inside this pass and must be put
    // off by one frame.
    _inEndOfFrame = true;
    for (auto s : std::vector(_tasks)) {
        if (s->done) continue;
        auto inner = s->root;
        while (inner.promise().child) inner = inner.promise().child;
        detail::Wait& w = inner.promise().wait;
        // A wait begun earlier in frame 7 stores 7 and ends in this pass; one begun during the
        // pass stores 8.
        if (w.kind == WaitKind::EndOfFrame && frame >= w.frame) {
            inner.promise().wait = {};
            Resume(s);
        }
    }
    _inEndOfFrame = false;
    Compact();
}

}  // namespace engine
