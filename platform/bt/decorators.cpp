/*
 * Makes the task for each decorator node and implements how those tasks turn their child's status
 * into their own. Most Updates tick the child through decorated() and translate what comes back,
 * reading limits from the node through NodeOf. Counts and start marks live in the task: some are
 * reset when a run starts, others carry on across runs, and that difference decides when a limit
 * applies again.
 */
#include "platform/bt/decorators.h"

#include "platform/bt/agent.h"
#include "platform/bt/tree.h"
#include "platform/engine/log.h"

namespace engine::bt {

namespace {

// The cast is unchecked, so N must be the node class whose NewTask made this task.
template <class N>
const N& NodeOf(const BehaviorTask& task) {
    return static_cast<const N&>(*task.node());
}

// Running and Invalid both count as not finished, so the counting tasks below answer Running for
// either.
bool Finished(Status s) { return s == Status::Success || s == Status::Failure; }

}  // namespace

std::shared_ptr<BehaviorTask> NotNode::NewTask() const { return MakeTask<NotTask>(); }
std::shared_ptr<BehaviorTask> AlwaysSuccessNode::NewTask() const { return MakeTask<AlwaysSuccessTask>(); }
std::shared_ptr<BehaviorTask> AlwaysFailureNode::NewTask() const { return MakeTask<AlwaysFailureTask>(); }
std::shared_ptr<BehaviorTask> AlwaysRunningNode::NewTask() const { return MakeTask<AlwaysRunningTask>(); }
std::shared_ptr<BehaviorTask> LoopNode::NewTask() const { return MakeTask<LoopTask>(); }
std::shared_ptr<BehaviorTask> LoopUntilNode::NewTask() const { return MakeTask<LoopUntilTask>(); }
std::shared_ptr<BehaviorTask> RepeatNode::NewTask() const { return MakeTask<RepeatTask>(); }
std::shared_ptr<BehaviorTask> SuccessUntilNode::NewTask() const { return MakeTask<SuccessUntilTask>(); }
std::shared_ptr<BehaviorTask> FailureUntilNode::NewTask() const { return MakeTask<FailureUntilTask>(); }
std::shared_ptr<BehaviorTask> TimeLimitNode::NewTask() const { return MakeTask<TimeLimitTask>(); }
std::shared_ptr<BehaviorTask> FrameLimitNode::NewTask() const { return MakeTask<FrameLimitTask>(); }
std::shared_ptr<BehaviorTask> CountLimitNode::NewTask() const { return MakeTask<CountLimitTask>(); }
std::shared_ptr<BehaviorTask> LogNode::NewTask() const { return MakeTask<LogTask>(); }

Status NotTask::Update(ExecContext& ctx) {
    Status s = decorated().Exec(ctx);
    if (s == Status::Success) return Status::Failure;
    if (s == Status::Failure) return Status::Success;
    return s;
}

Status AlwaysSuccessTask::Update(ExecContext& ctx) {
    return decorated().Exec(ctx) == Status::Running ? Status::Running : Status::Success;
}

Status AlwaysFailureTask::Update(ExecContext& ctx) {
    return decorated().Exec(ctx) == Status::Running ? Status::Running : Status::Failure;
}

// The status is dropped, but the child still has to be ticked to make progress.
Status AlwaysRunningTask::Update(ExecContext& ctx) {
    decorated().Exec(ctx);
    return Status::Running;
}

// The first check lets a count of 0 succeed without touching the child. With a count of 2 and a
// child that finishes at once, the first tick gives Running and the second Success.
Status LoopTask::Update(ExecContext& ctx) {
    int64_t count = NodeOf<LoopNode>(*this).count();
    if (count >= 0 && _done >= count) return Status::Success;
    if (!Finished(decorated().Exec(ctx))) return Status::Running;
    ++_done;
    return count >= 0 && _done >= count ? Status::Success : Status::Running;
}

Status LoopUntilTask::Update(ExecContext& ctx) {
    const auto& n = NodeOf<LoopUntilNode>(*this);
    Status s = decorated().Exec(ctx);
    if (!Finished(s)) return Status::Running;
    // Tested before counting, so a match on the last permitted run still succeeds. With a count of
    // 0 the child still gets one run before Failure.
    if (s == n.untilStatus()) return Status::Success;
    ++_done;
    return n.count() >= 0 && _done >= n.count() ? Status::Failure : Status::Running;
}

// _done is kept when the child returns Running, so the next tick continues the same repetition. A
// count of 0 or less succeeds without running the child.
Status RepeatTask::Update(ExecContext& ctx) {
    int64_t count = NodeOf<RepeatNode>(*this).count();
    while (_done < count) {
        Status s = decorated().Exec(ctx);
        if (s != Status::Success) return s;
        ++_done;
    }
    return Status::Success;
}

Status SuccessUntilTask::Update(ExecContext& ctx) {
    if (!Finished(decorated().Exec(ctx))) return Status::Running;
    // Incremented before comparing: with a count of 2, the first and second finishes give Success
    // and the third gives Failure. No OnEnter resets _finished, so a new run carries on counting.
    return ++_finished <= NodeOf<SuccessUntilNode>(*this).count() ? Status::Success : Status::Failure;
}

Status FailureUntilTask::Update(ExecContext& ctx) {
    if (!Finished(decorated().Exec(ctx))) return Status::Running;
    return ++_finished <= NodeOf<FailureUntilNode>(*this).count() ? Status::Failure : Status::Success;
}

bool TimeLimitTask::OnEnter(ExecContext& ctx) {
    _start = ctx.now;
    return true;
}

// The limit is checked before the child is ticked, so the child gets no further tick once time is
// up, even if it would have finished in it.
Status TimeLimitTask::Update(ExecContext& ctx) {
    if (HasElapsed(_start, ctx.now, NodeOf<TimeLimitNode>(*this).seconds())) {
        decorated().Abort(ctx);
        return Status::Failure;
    }
    return decorated().Exec(ctx);
}

bool FrameLimitTask::OnEnter(ExecContext& ctx) {
    _start = ctx.frame;
    return true;
}

Status FrameLimitTask::Update(ExecContext& ctx) {
    // With a start at frame 100 and a limit of 3, the child may run in frames 100 to 102 and is
    // aborted at 103.
    if (ctx.frame - _start >= NodeOf<FrameLimitNode>(*this).frames()) {
        decorated().Abort(ctx);
        return Status::Failure;
    }
    return decorated().Exec(ctx);
}

bool CountLimitTask::OnEnter(ExecContext&) {
    // A refused start leaves _entries unchanged, so it stays at the limit and later starts are
    // refused too.
    if (_entries >= NodeOf<CountLimitNode>(*this).count()) return false;
    ++_entries;
    return true;
}

// Logging on entry rather than in Update gives one line per run, however many ticks the child
// takes. A context without a tree prints "?" for its name.
bool LogTask::OnEnter(ExecContext& ctx) {
    const auto& n = NodeOf<LogNode>(*this);
    std::string text = "bt: " + ctx.agent.name() + " (" + (ctx.tree ? ctx.tree->name() : std::string("?")) + " #" +
                       std::to_string(n.id()) + "): " + n.message();
    switch (n.level()) {
        case LogLevel::Log: engine::Debug::Log(text); break;
        case LogLevel::Warning: engine::Debug::LogWarning(text); break;
        case LogLevel::Error: engine::Debug::LogError(text); break;
    }
    return true;
}

}  // namespace engine::bt
