/*
 * Ticks a tree's root with ctx.tree set to that tree, then restores the outer tree for nested
 * runs.
 */
#include "platform/bt/tree.h"

namespace engine::bt {

std::shared_ptr<BehaviorTask> BehaviorTree::NewTask() const { return MakeTask<BehaviorTreeTask>(); }

Status BehaviorTreeTask::Update(ExecContext& ctx) {
    const BehaviorTree* outer = ctx.tree;
    ctx.tree = &tree();
    Status s = child(0).Exec(ctx);
    ctx.tree = outer;
    return s;
}

}  // namespace engine::bt
