/*
 * Runs the typed leaves as tasks: a tick makes one Evaluate or Apply call on the shared node and
 * maps the outcome to Success or Failure, so these leaves never return Running.
 */
#include "platform/bt/typed_leaves.h"

namespace engine::bt {

namespace {

// The cast is unchecked, so `node` must be an EffectNode; the assignment and compute tasks below
// pass their own nodes.
Status Effect(ExecContext& ctx, const BehaviorNode& node) {
    std::string error;
    if (static_cast<const EffectNode&>(node).Apply(ctx, error)) return Status::Success;
    LogNodeError(ctx, node, error);
    return Status::Failure;
}

}  // namespace

std::shared_ptr<BehaviorTask> ConditionNode::NewTask() const { return MakeTask<ConditionTask>(); }

std::shared_ptr<BehaviorTask> AssignmentNode::NewTask() const { return MakeTask<AssignmentTask>(); }
std::shared_ptr<BehaviorTask> ComputeNode::NewTask() const { return MakeTask<ComputeTask>(); }

Status ConditionTask::Update(ExecContext& ctx) {
    std::string error;
    std::optional<bool> holds = static_cast<const ConditionNode&>(*node()).Evaluate(ctx, error);
    // A condition that is merely false is not logged.
    if (!holds) LogNodeError(ctx, *node(), error);
    return holds.value_or(false) ? Status::Success : Status::Failure;
}

Status AssignmentTask::Update(ExecContext& ctx) { return Effect(ctx, *node()); }
Status ComputeTask::Update(ExecContext& ctx) { return Effect(ctx, *node()); }

}  // namespace engine::bt
