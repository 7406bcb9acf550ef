// The untyped leaves: actions, waits, the no-op and subtrees.
#pragma once

#include <string>

#include "platform/bt/node.h"
#include "platform/bt/operand.h"

namespace engine::bt {

class BehaviorTree;

// Calls a method. What it gives decides the status: nothing is Success, a boolean is Success
// or Failure, an integer is the Status of that number (1 Success, 2 Failure, 3 Running: an
// action may run over several ticks). Anything else, and a failed call, is Failure (logged).
class ActionNode final : public BehaviorNode {
public:
    explicit ActionNode(MethodCall call) : _call(std::move(call)) {}
    const char* TypeName() const override { return "Action"; }
    const MethodCall& call() const { return _call; }

protected:
    std::shared_ptr<BehaviorTask> NewTask() const override;

private:
    MethodCall _call;
};

// Running until `seconds` have passed on the workspace's time source since it was entered.
class WaitNode final : public BehaviorNode {
public:
    explicit WaitNode(double seconds) : _seconds(seconds) {}
    const char* TypeName() const override { return "Wait"; }
    double seconds() const { return _seconds; }

protected:
    std::shared_ptr<BehaviorTask> NewTask() const override;

private:
    double _seconds;
};

// Running until `frames` frames have passed on the workspace's frame source since it was
// entered; 0 succeeds at once.
class WaitFramesNode final : public BehaviorNode {
public:
    explicit WaitFramesNode(int64_t frames) : _frames(frames) {}
    const char* TypeName() const override { return "WaitFrames"; }
    int64_t frames() const { return _frames; }

protected:
    std::shared_ptr<BehaviorTask> NewTask() const override;

private:
    int64_t _frames;
};

// Succeeds.
class NoopNode final : public BehaviorNode {
public:
    const char* TypeName() const override { return "Noop"; }

protected:
    std::shared_ptr<BehaviorTask> NewTask() const override;
};

// Runs another tree of the workspace, by name, on the same agent. The tree is looked up each
// time the subtree starts, so a reloaded tree is picked up then; a missing tree or one for
// another agent type fails (logged).
class SubTreeNode final : public BehaviorNode {
public:
    explicit SubTreeNode(std::string tree) : _tree(std::move(tree)) {}
    const char* TypeName() const override { return "SubTree"; }
    const std::string& treeName() const { return _tree; }

protected:
    std::shared_ptr<BehaviorTask> NewTask() const override;
    bool MakesChildTasks() const override { return false; }

private:
    std::string _tree;
};

class ActionTask final : public BehaviorTask {
public:
    using BehaviorTask::BehaviorTask;

protected:
    Status Update(ExecContext& ctx) override;
};

class WaitTask final : public BehaviorTask {
public:
    using BehaviorTask::BehaviorTask;
    // When the current wait began, on the workspace's time source.
    double startTime() const { return _start; }

protected:
    bool OnEnter(ExecContext& ctx) override;
    Status Update(ExecContext& ctx) override;

private:
    double _start = 0;
};

class WaitFramesTask final : public BehaviorTask {
public:
    using BehaviorTask::BehaviorTask;
    int64_t startFrame() const { return _start; }

protected:
    bool OnEnter(ExecContext& ctx) override;
    Status Update(ExecContext& ctx) override;

private:
    int64_t _start = 0;
};

class NoopTask final : public BehaviorTask {
public:
    using BehaviorTask::BehaviorTask;

protected:
    Status Update(ExecContext&) override { return Status::Success; }
};

class SubTreeTask final : public BehaviorTask {
public:
    using BehaviorTask::BehaviorTask;
    // The tree being run, or null before the first start.
    const std::shared_ptr<const BehaviorTree>& tree() const { return _tree; }

protected:
    bool OnEnter(ExecContext& ctx) override;
    Status Update(ExecContext& ctx) override;

private:
    std::shared_ptr<const BehaviorTree> _tree;
};

}  // namespace engine::bt
