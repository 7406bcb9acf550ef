// Finite-state machines inside a tree.
//
// An FSM node's children are its states; it starts in its initial state. Each tick:
//   1. The current state is ticked: when it was just entered, its enter action runs first;
//      then its body (any node, optional) is ticked once. A state without a body counts as
//      having succeeded.
//   2. A final state ends the FSM with its status in the tick it is entered (its exit action
//      runs too); the next start of the FSM begins again at the initial state.
//   3. Otherwise the state's transitions are checked in order. The first that fires switches
//      states: the body is aborted, the exit action runs, and the target is entered on the next
//      tick. A transition fires when its `when` status (if it has one) is what the body gave
//      this tick and all its conditions hold.
// The FSM is running until a final state is reached. Aborting it exits the current state. An
// enter or exit action that fails is logged; the state changes all the same.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/bt/node.h"
#include "platform/bt/operand.h"
#include "platform/bt/typed_leaves.h"

namespace engine::bt {

class Transition {
public:
    Transition(std::string target, size_t targetIndex, std::optional<Status> when,
               std::vector<std::shared_ptr<const ConditionNode>> conditions)
        : _target(std::move(target)), _targetIndex(targetIndex), _when(when), _conditions(std::move(conditions)) {}

    const std::string& target() const { return _target; }
    size_t targetIndex() const { return _targetIndex; }
    const std::optional<Status>& when() const { return _when; }
    const std::vector<std::shared_ptr<const ConditionNode>>& conditions() const { return _conditions; }

    // Whether it fires after the body gave `body`; none, with `error` set, when a condition
    // cannot be read.
    std::optional<bool> Fires(ExecContext& ctx, Status body, std::string& error) const;

private:
    std::string _target;
    size_t _targetIndex;
    std::optional<Status> _when;
    std::vector<std::shared_ptr<const ConditionNode>> _conditions;
};

class StateNode final : public BehaviorNode {
public:
    StateNode(std::string name, std::optional<MethodCall> enter, std::optional<MethodCall> exit,
              std::optional<Status> final)
        : _name(std::move(name)), _enter(std::move(enter)), _exit(std::move(exit)), _final(final) {}

    const char* TypeName() const override { return "State"; }
    const std::string& name() const { return _name; }
    const std::optional<MethodCall>& enterAction() const { return _enter; }
    const std::optional<MethodCall>& exitAction() const { return _exit; }
    // The FSM's status when this state is reached, for a final state.
    const std::optional<Status>& final() const { return _final; }
    // The body, or null.
    std::shared_ptr<const BehaviorNode> body() const { return GetChild(0); }
    const std::vector<std::shared_ptr<const Transition>>& transitions() const { return _transitions; }

    void AddTransition(std::shared_ptr<const Transition> t) { _transitions.push_back(std::move(t)); }

protected:
    std::shared_ptr<BehaviorTask> NewTask() const override;

private:
    std::string _name;
    std::optional<MethodCall> _enter, _exit;
    std::optional<Status> _final;
    std::vector<std::shared_ptr<const Transition>> _transitions;
};

class FSMNode final : public BehaviorNode {
public:
    explicit FSMNode(size_t initial) : _initial(initial) {}
    const char* TypeName() const override { return "FSM"; }
    size_t initial() const { return _initial; }
    const StateNode& state(size_t index) const { return static_cast<const StateNode&>(*children()[index]); }

protected:
    std::shared_ptr<BehaviorTask> NewTask() const override;

private:
    size_t _initial;
};

// A state's task is running while the state is current.
class StateTask final : public BehaviorTask {
public:
    using BehaviorTask::BehaviorTask;
    // What the body gave in the latest tick.
    Status bodyStatus() const { return _body; }

protected:
    bool OnEnter(ExecContext& ctx) override;
    Status Update(ExecContext& ctx) override;
    void OnAbort(ExecContext& ctx) override;

private:
    Status _body = Status::Invalid;
};

class FSMTask final : public BehaviorTask {
public:
    using BehaviorTask::BehaviorTask;
    size_t current() const { return _current; }
    const std::string& currentName() const;

protected:
    bool OnEnter(ExecContext& ctx) override;
    Status Update(ExecContext& ctx) override;

private:
    size_t _current = 0;
};

}  // namespace engine::bt
