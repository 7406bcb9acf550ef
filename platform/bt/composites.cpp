/*
 * Makes the task for each composite node and implements how those tasks pick, tick and combine
 * their children. OnEnter prepares the state of a run (an order, a drawn child, a branch or a
 * table of results) and Update advances it by one tick, so OnEnter must come first. Whatever must
 * survive a Running result sits in the task, while settings such as weights and policies are read
 * from the node. Random choices draw from the workspace's shared source, so they depend on every
 * earlier draw made from it.
 */
#include "platform/bt/composites.h"

#include <numeric>

#include "platform/bt/workspace.h"

namespace engine::bt {

std::shared_ptr<BehaviorTask> SequenceNode::NewTask() const { return MakeTask<SequenceTask>(); }
std::shared_ptr<BehaviorTask> SelectorNode::NewTask() const { return MakeTask<SelectorTask>(); }
std::shared_ptr<BehaviorTask> RandomSequenceNode::NewTask() const { return MakeTask<RandomSequenceTask>(); }
std::shared_ptr<BehaviorTask> RandomSelectorNode::NewTask() const { return MakeTask<RandomSelectorTask>(); }
std::shared_ptr<BehaviorTask> SelectorProbabilityNode::NewTask() const { return MakeTask<SelectorProbabilityTask>(); }
std::shared_ptr<BehaviorTask> SelectorLoopNode::NewTask() const { return MakeTask<SelectorLoopTask>(); }
std::shared_ptr<BehaviorTask> IfElseNode::NewTask() const { return MakeTask<IfElseTask>(); }
std::shared_ptr<BehaviorTask> ParallelNode::NewTask() const { return MakeTask<ParallelTask>(); }

// Returning from inside the loop leaves _position on the running child, which is how the next tick
// resumes it. With no children the loop is skipped, so a sequence succeeds and a selector fails.
Status OrderedTask::RunInOrder(ExecContext& ctx, Status stop) {
    for (; _position < _order.size(); ++_position) {
        Status s = child(_order[_position]).Exec(ctx);
        if (s == Status::Running || s == stop) return s;
    }
    return stop == Status::Failure ? Status::Success : Status::Failure;
}

std::vector<size_t> OrderedTask::Identity() const {
    std::vector<size_t> order(childCount());
    std::iota(order.begin(), order.end(), size_t{0});
    return order;
}

std::vector<size_t> OrderedTask::Shuffled(ExecContext& ctx) const {
    std::vector<size_t> order = Identity();
    RandomSource& random = ctx.workspace.random();
    // Next(i) has to give an index below i. An order of n children uses n - 1 draws, so one child
    // uses none.
    for (size_t i = order.size(); i > 1; --i)  // Fisher-Yates, so every order is equally likely
        std::swap(order[i - 1], order[random.Next(static_cast<uint32_t>(i))]);
    return order;
}

// Walks the weights, subtracting each from the draw until it falls inside one. With weights 1, 0,
// 3 and a draw of 2.5, the first leaves 1.5, the second is skipped, and 1.5 < 3 picks child 2.
bool SelectorProbabilityTask::OnEnter(ExecContext& ctx) {
    const auto& weights = static_cast<const SelectorProbabilityNode&>(*node()).weights();
    double total = std::accumulate(weights.begin(), weights.end(), 0.0);
    double draw = ctx.workspace.random().NextDouble() * total;
    _chosen = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        // Without this skip, a trailing child of weight zero could become the fallback choice.
        if (weights[i] <= 0) continue;
        _chosen = i;  // the last positive weight takes what rounding leaves over
        if (draw < weights[i]) break;
        draw -= weights[i];
    }
    return true;
}

bool SelectorLoopTask::OnEnter(ExecContext&) {
    _active = kNone;
    return true;
}

Status SelectorLoopTask::Update(ExecContext& ctx) {
    for (size_t i = 0; i < childCount(); ++i) {
        Status s = child(i).Exec(ctx);
        if (s == Status::Failure) continue;
        if (_active != kNone && _active != i) child(_active).Abort(ctx);  // a higher child took over
        _active = s == Status::Running ? i : kNone;
        return s;
    }
    _active = kNone;
    return Status::Failure;
}

bool IfElseTask::OnEnter(ExecContext&) {
    _branch = 0;
    return true;
}

// The branch is remembered, so the condition is not run again while its branch is running. When
// the condition finishes, the chosen branch starts in the same tick.
Status IfElseTask::Update(ExecContext& ctx) {
    if (_branch == 0) {
        Status s = child(0).Exec(ctx);
        if (s == Status::Running) return s;
        _branch = s == Status::Success ? 1 : 2;
    }
    return child(static_cast<size_t>(_branch)).Exec(ctx);
}

bool ParallelTask::OnEnter(ExecContext&) {
    _results.assign(childCount(), Status::Invalid);
    for (size_t i = 0; i < childCount(); ++i)
        if (child(i).IsRunning()) _results[i] = Status::Running;  // left running by the last run
    return true;
}

Status ParallelTask::Update(ExecContext& ctx) {
    const auto& p = static_cast<const ParallelNode&>(*node());
    size_t successes = 0, failures = 0, running = 0;
    for (size_t i = 0; i < childCount(); ++i) {
        // A reference, so the new status is stored for later ticks; under ChildOnce a finished
        // child keeps counting with its old result.
        Status& r = _results[i];
        bool finished = r == Status::Success || r == Status::Failure;
        if (!finished || p.childFinishPolicy() == ChildFinishPolicy::ChildLoop) r = child(i).Exec(ctx);
        successes += r == Status::Success;
        failures += r == Status::Failure;
        running += r == Status::Running;
    }
    size_t n = childCount();
    bool failed = p.failurePolicy() == FailurePolicy::FailOnOne ? failures > 0 : failures == n;
    bool succeeded = p.successPolicy() == SuccessPolicy::SucceedOnOne ? successes > 0 : successes == n;
    // With both "on all" policies and results Success, Failure, Success, neither policy is met and
    // nothing is running, so the last case gives Failure.
    Status s = failed ? Status::Failure : succeeded ? Status::Success : running ? Status::Running : Status::Failure;
    // Done after the result is settled, so aborting siblings cannot change it.
    if (s != Status::Running && p.exitPolicy() == ExitPolicy::ExitAbortRunningSiblings)
        for (size_t i = 0; i < n; ++i)
            if (child(i).IsRunning()) child(i).Abort(ctx);
    return s;
}

}  // namespace engine::bt
