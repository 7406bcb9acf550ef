// Reading the leaves: actions, the typed leaves, waits, the no-op and subtrees.
#include "platform/bt/leaves.h"
#include "platform/bt/loader_internal.h"

namespace engine::bt::load {

namespace {

// ReadCall checks the method and its arguments against the agent type. The last parameter, the
// depth, goes unused by the makers here because they build no children.
std::shared_ptr<BehaviorNode> Action(Builder& b, Fields& f, int) { return std::make_shared<ActionNode>(b.ReadCall(f)); }

std::shared_ptr<BehaviorNode> Condition(Builder& b, Fields& f, int) { return b.Condition(f); }
std::shared_ptr<BehaviorNode> Assignment(Builder& b, Fields& f, int) { return b.Assignment(f); }
std::shared_ptr<BehaviorNode> Compute(Builder& b, Fields& f, int) { return b.Compute(f); }

std::shared_ptr<BehaviorNode> Wait(Builder&, Fields& f, int) {
    return std::make_shared<WaitNode>(f.Seconds("seconds"));
}

std::shared_ptr<BehaviorNode> WaitFrames(Builder&, Fields& f, int) {
    return std::make_shared<WaitFramesNode>(f.Integer("frames", 0));
}

std::shared_ptr<BehaviorNode> Noop(Builder&, Fields&, int) { return std::make_shared<NoopNode>(); }

std::shared_ptr<BehaviorNode> SubTree(Builder& b, Fields& f, int) {
    std::string name = f.String("tree");
    // Only the name is noted; the other tree is not looked up here. The call comes before the move
    // below, which empties the name of its text.
    b.AddReference(name);
    return std::make_shared<SubTreeNode>(std::move(name));
}

// FindNodeType compares these names exactly, so "action" does not match "Action". The array has
// static storage, so the span from LeafTypes stays valid.
constexpr NodeType kTypes[] = {
    {"Action", Action},   {"Condition", Condition}, {"Assignment", Assignment},
    {"Compute", Compute}, {"Wait", Wait},           {"WaitFrames", WaitFrames},
    {"Noop", Noop},       {"SubTree", SubTree},
};

}  // namespace

std::span<const NodeType> LeafTypes() { return kTypes; }

}  // namespace engine::bt::load
