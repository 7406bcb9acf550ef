/*
 * Runs a state machine as one task per state. FSMTask holds the index of the current state and
 * ticks only that StateTask, whose Update records the body's status and returns Running whatever
 * it was. A state therefore stays entered until it is aborted, and the abort is what runs its exit
 * action. Transitions read the recorded status right after the tick.
 */
#include "platform/bt/fsm.h"

namespace engine::bt {

namespace {

void RunAction(ExecContext& ctx, const BehaviorNode& state, const std::optional<MethodCall>& action,
               const char* which) {
    if (!action) return;
    MethodResult result;
    std::string error;
    if (!action->Invoke(ctx, result, error)) LogNodeError(ctx, state, std::string(which) + " action: " + error);
}

}  // namespace

// The status is compared first, so a mismatch evaluates no condition. The first condition that is
// false or unreadable ends the check; a transition with neither status nor conditions fires every
// time.
std::optional<bool> Transition::Fires(ExecContext& ctx, Status body, std::string& error) const {
    if (_when && *_when != body) return false;
    for (const auto& c : _conditions) {
        std::optional<bool> holds = c->Evaluate(ctx, error);
        if (!holds || !*holds) return holds;
    }
    return true;
}

std::shared_ptr<BehaviorTask> StateNode::NewTask() const { return MakeTask<StateTask>(); }
std::shared_ptr<BehaviorTask> FSMNode::NewTask() const { return MakeTask<FSMTask>(); }

bool StateTask::OnEnter(ExecContext& ctx) {
    _body = Status::Invalid;
    RunAction(ctx, *node(), static_cast<const StateNode&>(*node()).enterAction(), "enter");
    return true;
}

Status StateTask::Update(ExecContext& ctx) {
    _body = childCount() ? child(0).Exec(ctx) : Status::Success;
    return Status::Running;
}

void StateTask::OnAbort(ExecContext& ctx) {
    RunAction(ctx, *node(), static_cast<const StateNode&>(*node()).exitAction(), "exit");
}

const std::string& FSMTask::currentName() const { return static_cast<const FSMNode&>(*node()).state(_current).name(); }

bool FSMTask::OnEnter(ExecContext&) {
    _current = static_cast<const FSMNode&>(*node()).initial();
    return true;
}

Status FSMTask::Update(ExecContext& ctx) {
    const auto& fsm = static_cast<const FSMNode&>(*node());
    const StateNode& state = fsm.state(_current);
    auto& task = static_cast<StateTask&>(child(_current));
    task.Exec(ctx);
    // Tested after Exec, so even a final state runs its enter action and one tick of its body. The
    // FSM's result is the declared status, not the body's, and the state's transitions are not
    // looked at.
    if (state.final()) {
        task.Abort(ctx);
        return *state.final();
    }
    for (const auto& t : state.transitions()) {
        std::string error;
        std::optional<bool> fires = t->Fires(ctx, task.bodyStatus(), error);
        if (!fires) LogNodeError(ctx, state, "transition to '" + t->target() + "': " + error);
        // An unreadable condition counts as not firing, so the later transitions still get their
        // chance.
        if (!fires.value_or(false)) continue;
        // The abort must come before the index changes, while `task` is still the current state's.
        // A transition to the same state thus exits it and enters it again on the next tick.
        task.Abort(ctx);
        _current = t->targetIndex();
        break;
    }
    return Status::Running;
}

}  // namespace engine::bt
