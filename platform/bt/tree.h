// A behaviour tree: a named root node for one agent type, as a workspace loaded it. The tree
// is itself the top node (id 0); its only child is the root. Agents share a tree; each has its
// own BehaviorTreeTask for it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/bt/agent_meta.h"
#include "platform/bt/node.h"

namespace engine::bt {

class BehaviorTree final : public BehaviorNode {
public:
    BehaviorTree(std::string name, std::shared_ptr<const AgentMeta> meta, std::vector<std::string> references,
                 int nodeCount, int depth)
        : _name(std::move(name)),
          _meta(std::move(meta)),
          _references(std::move(references)),
          _nodeCount(nodeCount),
          _depth(depth) {}

    const char* TypeName() const override { return "BehaviorTree"; }
    const std::string& name() const { return _name; }
    const std::shared_ptr<const AgentMeta>& meta() const { return _meta; }
    std::shared_ptr<const BehaviorNode> root() const { return GetChild(0); }
    // The names of the trees its subtrees run, each once.
    const std::vector<std::string>& references() const { return _references; }
    // Nodes in the tree, itself and every numbered node (BehaviorNode::id) included.
    int nodeCount() const { return _nodeCount; }
    // The deepest nesting, the tree itself at depth 1.
    int depth() const { return _depth; }

protected:
    std::shared_ptr<BehaviorTask> NewTask() const override;

private:
    std::string _name;
    std::shared_ptr<const AgentMeta> _meta;
    std::vector<std::string> _references;
    int _nodeCount;
    int _depth;
};

// One agent's run of a tree: ticks the root with the tree as the context's tree, for the logs.
class BehaviorTreeTask final : public BehaviorTask {
public:
    using BehaviorTask::BehaviorTask;
    const BehaviorTree& tree() const { return static_cast<const BehaviorTree&>(*node()); }
    std::shared_ptr<const BehaviorTree> treePtr() const { return std::static_pointer_cast<const BehaviorTree>(node()); }

protected:
    Status Update(ExecContext& ctx) override;
};

}  // namespace engine::bt
