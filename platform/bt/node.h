// Nodes and tasks: the two halves of every behaviour-tree element.
//
// A node is the definition: its parameters and children, made by the loader and never changed
// afterwards, shared by every agent that runs its tree. A task is one agent's run state of one
// node: whether it is running, which child it is on, when it started. Each node kind has its
// own task kind; a node makes its task and, through it, the tasks of its children.
//
// Ticking a task (Exec), depth first:
//   1. When the task is not running, it is entered: its node's preconditions must all hold
//      (otherwise the task fails at once and nothing else happens), then OnEnter.
//   2. Update does the node's work and gives its status.
//   3. When the status is not Running, OnExit runs and the node's effectors for that status
//      are applied. The next tick enters the task again.
// Aborting a task ends its run while it is running: its children are aborted first, then
// OnAbort, and it reads Invalid. State that outlives runs (count limits, say) is kept.
#pragma once

#include <memory>
#include <vector>

#include "platform/bt/exec_context.h"
#include "platform/bt/status.h"

namespace engine::bt {

class BehaviorTask;
class Precondition;
class Effector;

class BehaviorNode : public std::enable_shared_from_this<BehaviorNode> {
public:
    virtual ~BehaviorNode();

    // The node's type as definitions spell it: "Sequence", "Condition", ...
    virtual const char* TypeName() const = 0;
    // Unique in its tree: nodes are numbered in the order the loader reads them, depth first,
    // the tree itself being 0 (preconditions, effectors and states are numbered too).
    int id() const { return _id; }
    const std::vector<std::shared_ptr<const BehaviorNode>>& children() const { return _children; }
    // The child at `index`, or null.
    std::shared_ptr<const BehaviorNode> GetChild(size_t index) const;
    const std::vector<std::shared_ptr<const Precondition>>& preconditions() const { return _preconditions; }
    const std::vector<std::shared_ptr<const Effector>>& effectors() const { return _effectors; }

    // The run state of this node and of everything below it, for one agent.
    std::shared_ptr<BehaviorTask> CreateTask() const;

    // True when every precondition holds; one that fails to read counts as not holding (logged).
    bool PreconditionsHold(ExecContext& ctx) const;
    // Applies the effectors that are for `status`; a failing one is logged, the rest still run.
    void ApplyEffectors(ExecContext& ctx, Status status) const;

    // For the loader, while it builds the node.
    void SetId(int id) { _id = id; }
    void AddChild(std::shared_ptr<const BehaviorNode> child) { _children.push_back(std::move(child)); }
    void AddPrecondition(std::shared_ptr<const Precondition> p) { _preconditions.push_back(std::move(p)); }
    void AddEffector(std::shared_ptr<const Effector> e) { _effectors.push_back(std::move(e)); }

protected:
    // The node's own task, without the children's.
    virtual std::shared_ptr<BehaviorTask> NewTask() const = 0;
    template <class Task>
    std::shared_ptr<BehaviorTask> MakeTask() const {
        return std::make_shared<Task>(shared_from_this());
    }
    // Whether CreateTask makes the children's tasks; a subtree makes its child when it starts.
    virtual bool MakesChildTasks() const { return true; }

private:
    int _id = 0;
    std::vector<std::shared_ptr<const BehaviorNode>> _children;
    std::vector<std::shared_ptr<const Precondition>> _preconditions;
    std::vector<std::shared_ptr<const Effector>> _effectors;
};

class BehaviorTask {
public:
    explicit BehaviorTask(std::shared_ptr<const BehaviorNode> node) : _node(std::move(node)) {}
    virtual ~BehaviorTask();
    BehaviorTask(const BehaviorTask&) = delete;
    BehaviorTask& operator=(const BehaviorTask&) = delete;

    // One tick (see the top of this file).
    Status Exec(ExecContext& ctx);
    // Ends a run (see the top of this file). Also reaches children left running by a finished
    // parent (a parallel that lets them run on), so nothing stays running below an aborted task.
    void Abort(ExecContext& ctx);

    Status status() const { return _status; }
    bool IsRunning() const { return _status == Status::Running; }
    const std::shared_ptr<const BehaviorNode>& node() const { return _node; }
    const std::vector<std::shared_ptr<BehaviorTask>>& children() const { return _children; }
    std::shared_ptr<BehaviorTask> GetChild(size_t index) const;

protected:
    virtual bool OnEnter(ExecContext&) { return true; }
    virtual Status Update(ExecContext& ctx) = 0;
    virtual void OnExit(ExecContext&, Status) {}
    virtual void OnAbort(ExecContext&) {}

    BehaviorTask& child(size_t index) const { return *_children[index]; }
    size_t childCount() const { return _children.size(); }
    // Aborts every child but `except` (none by default).
    void AbortChildren(ExecContext& ctx, size_t except = static_cast<size_t>(-1));

    std::vector<std::shared_ptr<BehaviorTask>> _children;

private:
    friend class BehaviorNode;
    std::shared_ptr<const BehaviorNode> _node;
    Status _status = Status::Invalid;
};

}  // namespace engine::bt
