/*
 * Drives one agent's behaviour tree and stores its property values and method implementations.
 * Create resolves the type through the workspace, and the constructor fixes that type's
 * declarations before laying out the value slots. SetCurrentTree ends the old run and makes a new
 * task, which Exec then ticks with a freshly built context. One flag, _ticking, covers both ticks
 * and aborts, and while it is set a nested tick, abort or tree change is refused.
 */
#include "platform/bt/agent.h"

#include <stdexcept>

#include "platform/bt/exec_context.h"
#include "platform/bt/tree.h"
#include "platform/bt/workspace.h"
#include "platform/engine/log.h"

namespace engine::bt {

namespace {

// Marks the agent as ticking for a scope, however the scope ends.
struct TickingScope {
    // Refers to the agent's own flag, so the agent must outlive the scope.
    bool& ticking;
    explicit TickingScope(bool& flag) : ticking(flag) { ticking = true; }
    ~TickingScope() { ticking = false; }
    TickingScope(const TickingScope&) = delete;
    TickingScope& operator=(const TickingScope&) = delete;
};

}  // namespace

std::shared_ptr<Agent> Agent::Create(std::shared_ptr<Workspace> workspace, std::string_view typeName,
                                     std::string name) {
    if (!workspace) throw std::invalid_argument("an agent needs a workspace");
    std::shared_ptr<const AgentMeta> meta = workspace->FindAgentMeta(typeName);
    if (!meta) throw std::invalid_argument("no agent type '" + std::string(typeName) + "' is registered");
    // Agents are always held by shared_ptr, since Exec and Abort rely on weak_from_this to keep
    // them alive.
    return std::make_shared<Agent>(Key{}, std::move(workspace), std::move(meta), std::move(name));
}

Agent::Agent(Key, std::shared_ptr<Workspace> workspace, std::shared_ptr<const AgentMeta> meta, std::string name)
    : _workspace(std::move(workspace)), _meta(std::move(meta)), _name(std::move(name)) {
    // Freezing comes before the slots are made: a property declared afterwards would have an index
    // past the end of _values.
    _meta->Freeze();
    _values.reserve(_meta->properties().size());
    // Values go in declaration order, so the property with index 2 lives in _values[2].
    for (const auto& p : _meta->properties()) _values.push_back(p->defaultValue());
}

Agent::~Agent() = default;

// The reference points into _values, whose size never changes after construction, so it stays
// valid for the agent's life and shows later writes.
const Value& Agent::Get(std::string_view property) const {
    auto desc = _meta->FindProperty(property);
    if (!desc) throw std::invalid_argument(_meta->name() + " has no property '" + std::string(property) + "'");
    return _values[static_cast<size_t>(desc->index())];
}

bool Agent::Set(std::string_view property, const Value& value, std::string& error) {
    auto desc = _meta->FindProperty(property);
    if (!desc) {
        error = _meta->name() + " has no property '" + std::string(property) + "'";
        return false;
    }
    return desc->SetValue(*this, value, error);
}

void Agent::RegisterMethod(std::string_view name, Method method) {
    // Only the name is checked against the declaration; the function's parameters and result are
    // not.
    if (!_meta->FindMethod(name))
        throw std::invalid_argument(_meta->name() + " declares no method '" + std::string(name) + "'");
    if (method)
        _methods.insert_or_assign(std::string(name), std::move(method));
    else if (auto it = _methods.find(name); it != _methods.end())
        _methods.erase(it);
}

bool Agent::HasMethod(std::string_view name) const { return _methods.find(name) != _methods.end(); }

MethodResult Agent::CallMethod(std::string_view name, const std::vector<Value>& args) {
    auto it = _methods.find(name);
    if (it == _methods.end()) {
        engine::Debug::LogError("bt: agent '" + _name + "' has no implementation of method '" + std::string(name) +
                                "'");
        return {false, std::nullopt};
    }
    Method method = it->second;  // a copy: the method may replace itself while it runs
    return method(*this, args);
}

ExecContext Agent::MakeContext() {
    // Time and frame are read once for each context, at the start of the tick or abort.
    return ExecContext{*this, *_workspace, nullptr, _workspace->Now(), _workspace->Frame(*this)};
}

bool Agent::SetCurrentTree(std::string_view treeName, std::string& error) {
    if (_ticking) {
        error = "agent '" + _name + "' cannot change its tree while it ticks";
        return false;
    }
    std::shared_ptr<const BehaviorTree> tree = _workspace->FindTree(treeName);
    if (!tree) {
        error = "no tree '" + std::string(treeName) + "' is loaded";
        return false;
    }
    // Compares the type objects themselves, so two types that share a name do not match.
    if (tree->meta() != _meta) {
        error = "tree '" + tree->name() + "' is for " + tree->meta()->name() + " agents, not " + _meta->name();
        return false;
    }
    // The checks above come first, so a refused change leaves the current run untouched. Abort
    // runs exit actions under the ticking flag, so none of them can switch trees before the new
    // task is stored.
    Abort();
    _task = std::static_pointer_cast<BehaviorTreeTask>(tree->CreateTask());
    return true;
}

Status Agent::Exec() {
    if (!_task) return Status::Invalid;
    if (_ticking) {
        engine::Debug::LogError("bt: agent '" + _name + "' was ticked while it ticks; the inner tick is ignored");
        return Status::Invalid;
    }
    // Methods may drop the last outside reference to this agent during the tick.
    std::shared_ptr<Agent> keep = weak_from_this().lock();
    std::shared_ptr<BehaviorTreeTask> task = _task;
    // Declared after keep, so it is destroyed first: the flag is cleared before keep can release
    // the last reference to the agent.
    TickingScope ticking(_ticking);
    // Counted before the context is built, so a frame number taken from ticks() is already 1
    // during the first tick. Refused ticks are not counted.
    ++_ticks;
    ExecContext ctx = MakeContext();
    return task->Exec(ctx);
}

void Agent::Abort() {
    if (!_task) return;
    if (_ticking) {
        engine::Debug::LogError("bt: agent '" + _name + "' cannot abort its tree while it ticks");
        return;
    }
    std::shared_ptr<Agent> keep = weak_from_this().lock();
    // Blocks exit actions from ticking the agent or changing its tree while its nodes are being
    // ended.
    TickingScope ticking(_ticking);
    ExecContext ctx = MakeContext();
    // The task is kept, so currentTree() still gives the tree and the next Exec can restart it.
    _task->Abort(ctx);
}

std::shared_ptr<const BehaviorTree> Agent::currentTree() const { return _task ? _task->treePtr() : nullptr; }

Status Agent::status() const { return _task ? _task->status() : Status::Invalid; }

}  // namespace engine::bt
