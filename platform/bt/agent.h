// An agent: the thing a behaviour tree drives. It has the typed properties its agent type
// declares, implementations of the type's methods, a blackboard, and at most one current tree
// with its run state.
//
//   auto agent = Agent::Create(workspace, "Monster", "orc");
//   agent->RegisterMethod("Attack", [](Agent& a, const std::vector<Value>&) { ... });
//   agent->SetCurrentTree("monster_ai", error);
//   Status s = agent->Exec();   // one tick, once per frame
//
// Ticks run on the main thread. A tick cannot start while the agent is ticking (a method that
// ticks its own agent), and the current tree cannot change during a tick: both are refused, so a
// tick never runs on a task tree that is being torn down.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bt/agent_meta.h"
#include "platform/bt/blackboard.h"
#include "platform/bt/status.h"
#include "platform/bt/value.h"

namespace engine::bt {

class BehaviorTree;
class BehaviorTreeTask;
class Workspace;
struct ExecContext;

// What a method gives back. `ok` false means it failed (the reason already logged); a method
// that gives nothing leaves `value` empty.
struct MethodResult {
    bool ok = true;
    std::optional<Value> value;
};

using Method = std::function<MethodResult(Agent& agent, const std::vector<Value>& args)>;

class Agent : public std::enable_shared_from_this<Agent> {
    struct Key {};

public:
    // An agent of the type `typeName` of `workspace`, its properties at their declared initial
    // values. Throws std::invalid_argument for an unknown type.
    static std::shared_ptr<Agent> Create(std::shared_ptr<Workspace> workspace, std::string_view typeName,
                                         std::string name);
    Agent(Key, std::shared_ptr<Workspace> workspace, std::shared_ptr<const AgentMeta> meta, std::string name);
    ~Agent();
    Agent(const Agent&) = delete;
    Agent& operator=(const Agent&) = delete;

    const std::string& name() const { return _name; }
    const AgentMeta& meta() const { return *_meta; }
    const std::shared_ptr<const AgentMeta>& metaPtr() const { return _meta; }
    Workspace& workspace() const { return *_workspace; }
    const std::shared_ptr<Workspace>& workspacePtr() const { return _workspace; }
    Blackboard& blackboard() const { return *_blackboard; }
    const std::shared_ptr<Blackboard>& blackboardPtr() const { return _blackboard; }

    // A property by name. Get throws std::invalid_argument for an undeclared name; Set converts
    // the value to the declared type and gives false, with `error` set, when it cannot.
    const Value& Get(std::string_view property) const;
    bool Set(std::string_view property, const Value& value, std::string& error);

    // Implements a declared method for this agent (replacing an earlier one); an empty method
    // removes it. Throws std::invalid_argument when the type declares no such method.
    void RegisterMethod(std::string_view name, Method method);
    bool HasMethod(std::string_view name) const;
    // Calls a method. Not implemented: logged, and the result is not ok.
    MethodResult CallMethod(std::string_view name, const std::vector<Value>& args);

    // Makes the workspace's tree `treeName` current, aborting the run of the previous one. The
    // tree must be for this agent's type. False, with `error` set, when it cannot.
    bool SetCurrentTree(std::string_view treeName, std::string& error);
    // Ticks the current tree once, depth first; running nodes resume where they stopped, a tree
    // that finished starts over. Invalid when there is no current tree or a tick is already in
    // progress (logged).
    Status Exec();
    // Ends the current run: running nodes are aborted (their exit actions run) and the next Exec
    // starts the tree from its root. Refused (logged) during a tick.
    void Abort();

    std::shared_ptr<const BehaviorTree> currentTree() const;
    // The run state of the current tree, or null.
    const std::shared_ptr<BehaviorTreeTask>& rootTask() const { return _task; }
    Status status() const;
    // Exec calls so far; the frame count of FrameSource::AgentTicks.
    int64_t ticks() const { return _ticks; }
    bool IsTicking() const { return _ticking; }

private:
    friend class PropertyDesc;
    ExecContext MakeContext();

    std::shared_ptr<Workspace> _workspace;
    std::shared_ptr<const AgentMeta> _meta;
    std::string _name;
    std::vector<Value> _values;  // by PropertyDesc::index
    std::map<std::string, Method, std::less<>> _methods;
    std::shared_ptr<Blackboard> _blackboard = std::make_shared<Blackboard>();
    std::shared_ptr<BehaviorTreeTask> _task;
    int64_t _ticks = 0;
    bool _ticking = false;
};

}  // namespace engine::bt
