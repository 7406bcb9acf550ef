// Composites: nodes that run several children and combine their results.
//
//   Sequence            children in order; fails as soon as one fails, succeeds when all did.
//   Selector            children in order; succeeds as soon as one succeeds, fails when all did.
//   RandomSequence,     as Sequence and Selector, in an order shuffled each time they start,
//   RandomSelector      drawn from the workspace's random source.
//   SelectorProbability one child, drawn by weight each time it starts; its result.
//   SelectorLoop        a selector that re-checks its children from the first on every tick: a
//                       higher child that stops failing takes over, aborting the running one.
//   IfElse              three children: runs the first, then the second if it succeeded or the
//                       third if it failed; the result of the branch.
//   Parallel            ticks every child on each tick; see ParallelNode.
// A running child is resumed on the next tick; the children before it are not run again
// (except in SelectorLoop).
#pragma once

#include <utility>
#include <vector>

#include "platform/bt/enum_names.h"
#include "platform/bt/node.h"

namespace engine::bt {

enum class SuccessPolicy : uint8_t { SucceedOnOne, SucceedOnAll };
enum class FailurePolicy : uint8_t { FailOnOne, FailOnAll };
// What happens to children still running when a parallel ends: left as they are (the next run
// resumes them), or aborted.
enum class ExitPolicy : uint8_t { ExitNone, ExitAbortRunningSiblings };
// Whether a child that finished is left alone for the rest of the run, or started again on
// the next tick.
enum class ChildFinishPolicy : uint8_t { ChildOnce, ChildLoop };

template <>
struct EnumNames<SuccessPolicy> {
    static constexpr const char* kNames[] = {"SucceedOnOne", "SucceedOnAll"};
};
template <>
struct EnumNames<FailurePolicy> {
    static constexpr const char* kNames[] = {"FailOnOne", "FailOnAll"};
};
template <>
struct EnumNames<ExitPolicy> {
    static constexpr const char* kNames[] = {"ExitNone", "ExitAbortRunningSiblings"};
};
template <>
struct EnumNames<ChildFinishPolicy> {
    static constexpr const char* kNames[] = {"ChildOnce", "ChildLoop"};
};

class CompositeNode : public BehaviorNode {};

class SequenceNode : public CompositeNode {
public:
    const char* TypeName() const override { return "Sequence"; }

protected:
    std::shared_ptr<BehaviorTask> NewTask() const override;
};

class SelectorNode : public CompositeNode {
public:
    const char* TypeName() const override { return "Selector"; }

protected:
    std::shared_ptr<BehaviorTask> NewTask() const override;
};

class RandomSequenceNode final : public SequenceNode {
public:
    const char* TypeName() const override { return "RandomSequence"; }

protected:
    std::shared_ptr<BehaviorTask> NewTask() const override;
};

class RandomSelectorNode final : public SelectorNode {
public:
    const char* TypeName() const override { return "RandomSelector"; }

protected:
    std::shared_ptr<BehaviorTask> NewTask() const override;
};

// The weights are one per child, none negative, at least one positive.
class SelectorProbabilityNode final : public CompositeNode {
public:
    explicit SelectorProbabilityNode(std::vector<double> weights) : _weights(std::move(weights)) {}
    const char* TypeName() const override { return "SelectorProbability"; }
    const std::vector<double>& weights() const { return _weights; }

protected:
    std::shared_ptr<BehaviorTask> NewTask() const override;

private:
    std::vector<double> _weights;
};

class SelectorLoopNode final : public CompositeNode {
public:
    const char* TypeName() const override { return "SelectorLoop"; }

protected:
    std::shared_ptr<BehaviorTask> NewTask() const override;
};

class IfElseNode final : public CompositeNode {
public:
    const char* TypeName() const override { return "IfElse"; }

protected:
    std::shared_ptr<BehaviorTask> NewTask() const override;
};

// Each tick, ticks every child that is running or still to run (with ChildLoop also those that
// finished). Then, from the latest status of every child: it fails when the failure policy is
// met (FailOnOne: a child failed; FailOnAll: all did), otherwise succeeds when the success
// policy is met, otherwise fails when no child is running any more, otherwise it is running.
// Failure is checked first, so with both "on one" policies a tick where one child succeeds and
// another fails is a failure.
class ParallelNode final : public CompositeNode {
public:
    ParallelNode(SuccessPolicy success, FailurePolicy failure, ExitPolicy exit, ChildFinishPolicy childFinish)
        : _success(success), _failure(failure), _exit(exit), _childFinish(childFinish) {}
    const char* TypeName() const override { return "Parallel"; }
    SuccessPolicy successPolicy() const { return _success; }
    FailurePolicy failurePolicy() const { return _failure; }
    ExitPolicy exitPolicy() const { return _exit; }
    ChildFinishPolicy childFinishPolicy() const { return _childFinish; }

protected:
    std::shared_ptr<BehaviorTask> NewTask() const override;

private:
    SuccessPolicy _success;
    FailurePolicy _failure;
    ExitPolicy _exit;
    ChildFinishPolicy _childFinish;
};

class CompositeTask : public BehaviorTask {
public:
    using BehaviorTask::BehaviorTask;
};

// Runs the children one after another in an order fixed when the run starts: a child giving
// the stop status ends the run with it, a running child is resumed next tick, and when all gave
// the other status that is the result.
class OrderedTask : public CompositeTask {
public:
    using CompositeTask::CompositeTask;
    // The children in the order of this run, and how far the run is.
    const std::vector<size_t>& order() const { return _order; }
    size_t position() const { return _position; }

protected:
    // Starts a run over `order`; true, for OnEnter to give.
    bool Begin(std::vector<size_t> order) {
        _order = std::move(order);
        _position = 0;
        return true;
    }
    Status RunInOrder(ExecContext& ctx, Status stop);
    // 0, 1, ... n-1, or shuffled with the workspace's random source.
    std::vector<size_t> Identity() const;
    std::vector<size_t> Shuffled(ExecContext& ctx) const;

private:
    std::vector<size_t> _order;
    size_t _position = 0;
};

class SequenceTask : public OrderedTask {
public:
    using OrderedTask::OrderedTask;

protected:
    bool OnEnter(ExecContext&) override { return Begin(Identity()); }
    Status Update(ExecContext& ctx) override { return RunInOrder(ctx, Status::Failure); }
};

class SelectorTask : public OrderedTask {
public:
    using OrderedTask::OrderedTask;

protected:
    bool OnEnter(ExecContext&) override { return Begin(Identity()); }
    Status Update(ExecContext& ctx) override { return RunInOrder(ctx, Status::Success); }
};

class RandomSequenceTask final : public SequenceTask {
public:
    using SequenceTask::SequenceTask;

protected:
    bool OnEnter(ExecContext& ctx) override { return Begin(Shuffled(ctx)); }
};

class RandomSelectorTask final : public SelectorTask {
public:
    using SelectorTask::SelectorTask;

protected:
    bool OnEnter(ExecContext& ctx) override { return Begin(Shuffled(ctx)); }
};

class SelectorProbabilityTask final : public CompositeTask {
public:
    using CompositeTask::CompositeTask;
    // The child drawn for this run.
    size_t chosen() const { return _chosen; }

protected:
    bool OnEnter(ExecContext& ctx) override;
    Status Update(ExecContext& ctx) override { return child(_chosen).Exec(ctx); }

private:
    size_t _chosen = 0;
};

class SelectorLoopTask final : public CompositeTask {
public:
    using CompositeTask::CompositeTask;
    static constexpr size_t kNone = static_cast<size_t>(-1);
    // The running child, or kNone.
    size_t active() const { return _active; }

protected:
    bool OnEnter(ExecContext& ctx) override;
    Status Update(ExecContext& ctx) override;

private:
    size_t _active = kNone;
};

class IfElseTask final : public CompositeTask {
public:
    using CompositeTask::CompositeTask;
    // 0 while the condition runs, then 1 (then-branch) or 2 (else-branch).
    int branch() const { return _branch; }

protected:
    bool OnEnter(ExecContext& ctx) override;
    Status Update(ExecContext& ctx) override;

private:
    int _branch = 0;
};

class ParallelTask final : public CompositeTask {
public:
    using CompositeTask::CompositeTask;
    // The latest status of each child in this run.
    const std::vector<Status>& results() const { return _results; }

protected:
    bool OnEnter(ExecContext& ctx) override;
    Status Update(ExecContext& ctx) override;

private:
    std::vector<Status> _results;
};

}  // namespace engine::bt
