/*
 * Builds one agent's task tree from a shared node tree, then ticks or aborts it. CreateTask
 * mirrors the node's children into tasks; Exec then runs each tick, using the node for
 * preconditions and effectors and the task's virtual hooks for its own work. What carries over
 * between ticks here is the stored status: Running means the next Exec continues without entering
 * again.
 */
#include "platform/bt/node.h"

#include "platform/bt/attachments.h"

namespace engine::bt {

BehaviorNode::~BehaviorNode() = default;
BehaviorTask::~BehaviorTask() = default;

std::shared_ptr<const BehaviorNode> BehaviorNode::GetChild(size_t index) const {
    return index < _children.size() ? _children[index] : nullptr;
}

std::shared_ptr<BehaviorTask> BehaviorNode::CreateTask() const {
    std::shared_ptr<BehaviorTask> task = NewTask();
    // Tasks are added in child order, so an index names the same child in the node and in its
    // task.
    if (MakesChildTasks())
        for (const auto& c : _children) task->_children.push_back(c->CreateTask());
    return task;
}

bool BehaviorNode::PreconditionsHold(ExecContext& ctx) const {
    for (const auto& p : _preconditions) {
        std::string error;
        std::optional<bool> holds = p->condition().Evaluate(ctx, error);
        if (!holds) LogNodeError(ctx, *this, "precondition: " + error);
        if (!holds.value_or(false)) return false;
    }
    return true;
}

void BehaviorNode::ApplyEffectors(ExecContext& ctx, Status status) const {
    for (const auto& e : _effectors) {
        if (!e->AppliesTo(status)) continue;
        std::string error;
        if (!e->effect().Apply(ctx, error)) LogNodeError(ctx, *this, "effector: " + error);
    }
}

std::shared_ptr<BehaviorTask> BehaviorTask::GetChild(size_t index) const {
    return index < _children.size() ? _children[index] : nullptr;
}

Status BehaviorTask::Exec(ExecContext& ctx) {
    if (_status != Status::Running) {
        // A refused entry returns before Update, so neither OnExit nor the effectors for Failure
        // run.
        if (!_node->PreconditionsHold(ctx) || !OnEnter(ctx)) {
            _status = Status::Failure;
            return _status;
        }
    }
    Status s = Update(ctx);
    // Stored before OnExit and the effectors, so both already see the finished status.
    _status = s;
    if (s != Status::Running) {
        OnExit(ctx, s);
        _node->ApplyEffectors(ctx, s);
    }
    return s;
}

void BehaviorTask::Abort(ExecContext& ctx) {
    AbortChildren(ctx);
    if (_status == Status::Running) OnAbort(ctx);
    _status = Status::Invalid;
}

void BehaviorTask::AbortChildren(ExecContext& ctx, size_t except) {
    for (size_t i = 0; i < _children.size(); ++i)
        if (i != except) _children[i]->Abort(ctx);
}

}  // namespace engine::bt
