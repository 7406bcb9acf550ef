/*
 * Implements what the leaf tasks do in a tick. Nodes hold the settings from the definition and are
 * shared, so anything that changes during a run, such as the start of a wait, lives in the task.
 * The waits store a clock reading on entry and compare later readings with it. A subtree task
 * keeps the tasks of the tree it last started and builds new ones only when the lookup gives a
 * different tree.
 */
#include "platform/bt/leaves.h"

#include "platform/bt/tree.h"
#include "platform/bt/workspace.h"

namespace engine::bt {

namespace {

// The status an action's result stands for.
std::optional<Status> StatusOf(const Value& v) {
    // Booleans are settled before the integers, or true would be read as the number 1 and false as
    // no status.
    if (const bool* b = std::get_if<bool>(&v)) return *b ? Status::Success : Status::Failure;
    return std::visit(
        []<class T>(const T& x) -> std::optional<Status> {
            if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
                // An integer 2 becomes Failure; 0, 4 and a floating-point 1.0 all give none, which
                // the caller logs and turns into Failure.
                if (x >= 1 && x <= 3) return static_cast<Status>(x);
            }
            return std::nullopt;
        },
        v);
}

}  // namespace

std::shared_ptr<BehaviorTask> ActionNode::NewTask() const { return MakeTask<ActionTask>(); }
std::shared_ptr<BehaviorTask> WaitNode::NewTask() const { return MakeTask<WaitTask>(); }
std::shared_ptr<BehaviorTask> WaitFramesNode::NewTask() const { return MakeTask<WaitFramesTask>(); }
std::shared_ptr<BehaviorTask> NoopNode::NewTask() const { return MakeTask<NoopTask>(); }
std::shared_ptr<BehaviorTask> SubTreeNode::NewTask() const { return MakeTask<SubTreeTask>(); }

Status ActionTask::Update(ExecContext& ctx) {
    const MethodCall& call = static_cast<const ActionNode&>(*node()).call();
    MethodResult result;
    std::string error;
    if (!call.Invoke(ctx, result, error)) {
        LogNodeError(ctx, *node(), error);
        return Status::Failure;
    }
    if (!result.value) return Status::Success;
    if (std::optional<Status> s = StatusOf(*result.value)) return *s;
    LogNodeError(ctx, *node(), "method '" + call.name + "' gave " + ToString(*result.value) + ", which is no status");
    return Status::Failure;
}

bool WaitTask::OnEnter(ExecContext& ctx) {
    _start = ctx.now;
    return true;
}

Status WaitTask::Update(ExecContext& ctx) {
    double seconds = static_cast<const WaitNode&>(*node()).seconds();
    return HasElapsed(_start, ctx.now, seconds) ? Status::Success : Status::Running;
}

bool WaitFramesTask::OnEnter(ExecContext& ctx) {
    _start = ctx.frame;
    return true;
}

Status WaitFramesTask::Update(ExecContext& ctx) {
    int64_t frames = static_cast<const WaitFramesNode&>(*node()).frames();
    // With 2 frames and an entry at frame 10, frame 11 is still Running and frame 12 succeeds.
    return ctx.frame - _start >= frames ? Status::Success : Status::Running;
}

bool SubTreeTask::OnEnter(ExecContext& ctx) {
    const std::string& name = static_cast<const SubTreeNode&>(*node()).treeName();
    std::shared_ptr<const BehaviorTree> tree = ctx.workspace.FindTree(name);
    if (!tree) {
        LogNodeError(ctx, *node(), "tree '" + name + "' is not loaded");
        return false;
    }
    // Compares the identity of the type descriptions, not their names.
    if (tree->meta() != ctx.agent.metaPtr()) {
        LogNodeError(ctx, *node(), "tree '" + name + "' is for " + tree->meta()->name() + " agents");
        return false;
    }
    // Compares tree objects, so a reload under the same name is noticed. Holding the old tree in
    // _tree keeps it alive until its tasks have been aborted and replaced; the new task is created
    // before `tree` is moved from.
    if (tree != _tree) {  // first start, or the tree was reloaded since
        AbortChildren(ctx);
        _children.assign(1, tree->CreateTask());
        _tree = std::move(tree);
    }
    return true;
}

// Child 0 exists here because OnEnter has succeeded; the inner tree's status is passed on
// unchanged.
Status SubTreeTask::Update(ExecContext& ctx) { return child(0).Exec(ctx); }

}  // namespace engine::bt
