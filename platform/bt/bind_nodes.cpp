// The tree and node classes for scripts: what a loaded definition holds, read-only.
#include "platform/bt/attachments.h"
#include "platform/bt/bind_support.h"
#include "platform/bt/composites.h"
#include "platform/bt/decorators.h"
#include "platform/bt/fsm.h"
#include "platform/bt/leaves.h"
#include "platform/bt/tree.h"

namespace engine::bt {

namespace {

using scriptbind::Class;

// A node class that adds nothing to its base's members.
template <class N, class Base>
void Plain(lua_State* L, const std::string& name) {
    // Creating the Class object with its base is all that is needed. No members are chained, so
    // scripts reach N through what is registered for Base.
    Class<N, Base>(L, name);
}

// Converts a pointer to a derived node into one to the base while keeping shared ownership. The
// return type is what matters: EffectNode has no script class in AddNodeClasses, so an effect is
// handed out as a BehaviorNode.
std::shared_ptr<const BehaviorNode> AsNode(std::shared_ptr<const BehaviorNode> n) { return n; }

// A tree is itself a node, so it also has the members of BehaviorNode. "agentType" dereferences
// meta(), so a tree must have its meta before a script reads this.
void RegisterBehaviorTree(lua_State* L, const std::string& name) {
    Class<BehaviorTree, BehaviorNode>(L, name)
        .Property("name", &BehaviorTree::name)
        .Property("agentType", [](const BehaviorTree* t) { return t->meta()->name(); })
        .Property("root", &BehaviorTree::root)
        .Property("nodeCount", &BehaviorTree::nodeCount)
        .Property("depth", &BehaviorTree::depth)
        .Method("GetReferences", &BehaviorTree::references);
}

// Children are read one at a time, with "childCount" as the bound for GetChild. "typeName" builds
// a std::string, so the script side gets its own copy of the text.
void RegisterBehaviorNode(lua_State* L, const std::string& name) {
    Class<BehaviorNode>(L, name)
        .Property("id", &BehaviorNode::id)
        .Property("typeName", [](const BehaviorNode* n) { return std::string(n->TypeName()); })
        .Property("childCount", [](const BehaviorNode* n) { return n->children().size(); })
        .Method("GetChild", &BehaviorNode::GetChild)
        .Method("GetPreconditions", &BehaviorNode::preconditions)
        .Method("GetEffectors", &BehaviorNode::effectors);
}

void RegisterPrecondition(lua_State* L, const std::string& name) {
    Class<Precondition>(L, name).Property("condition", [](const Precondition* p) { return AsNode(p->conditionPtr()); });
}

// Scripts see the phase but not AppliesTo. When reading it, note that Failure there matches each
// status other than Success, not just Status::Failure, and that Both matches whatever the status
// is.
void RegisterEffector(lua_State* L, const std::string& name) {
    Class<Effector>(L, name)
        .Property("effect", [](const Effector* e) { return AsNode(e->effectPtr()); })
        .Property("phase", &Effector::phase);
}

// Only the number of parameters is given, not the parameters themselves.
void RegisterAction(lua_State* L, const std::string& name) {
    Class<ActionNode, BehaviorNode>(L, name)
        .Property("method", [](const ActionNode* a) { return a->call().name; })
        .Property("paramCount", [](const ActionNode* a) { return a->call().params.size(); });
}

// Operands are not handed out as objects here. Each side is given as the text from Describe plus
// its kind, so a script can tell operands apart by kind without parsing the text.
void RegisterCondition(lua_State* L, const std::string& name) {
    Class<ConditionNode, BehaviorNode>(L, name)
        .Property("valueType", &ConditionNode::valueType)
        .Property("op", &ConditionNode::op)
        .Property("left", [](const ConditionNode* c) { return c->left().Describe(); })
        .Property("leftKind", [](const ConditionNode* c) { return c->left().kind(); })
        .Property("right", [](const ConditionNode* c) { return c->right().Describe(); })
        .Property("rightKind", [](const ConditionNode* c) { return c->right().kind(); });
}

// Only the assigned value has a kind property. The target is given as text alone.
void RegisterAssignment(lua_State* L, const std::string& name) {
    Class<AssignmentNode, BehaviorNode>(L, name)
        .Property("valueType", &AssignmentNode::valueType)
        .Property("target", [](const AssignmentNode* a) { return a->target().Describe(); })
        .Property("value", [](const AssignmentNode* a) { return a->value().Describe(); })
        .Property("valueKind", [](const AssignmentNode* a) { return a->value().kind(); });
}

void RegisterCompute(lua_State* L, const std::string& name) {
    Class<ComputeNode, BehaviorNode>(L, name)
        .Property("valueType", &ComputeNode::valueType)
        .Property("target", [](const ComputeNode* c) { return c->target().Describe(); })
        .Property("left", [](const ComputeNode* c) { return c->left().Describe(); })
        .Property("op", &ComputeNode::op)
        .Property("right", [](const ComputeNode* c) { return c->right().Describe(); });
}

// The four policies come out as enumeration values, whose script classes are added by
// AddEnumClasses.
void RegisterParallel(lua_State* L, const std::string& name) {
    Class<ParallelNode, CompositeNode>(L, name)
        .Property("successPolicy", &ParallelNode::successPolicy)
        .Property("failurePolicy", &ParallelNode::failurePolicy)
        .Property("exitPolicy", &ParallelNode::exitPolicy)
        .Property("childFinishPolicy", &ParallelNode::childFinishPolicy);
}

// The registrar of a node class with one read-only parameter.
template <class N, class Base, auto Getter>
auto WithParameter(const char* parameter) {
    // `parameter` is captured as a bare pointer and read when the registrar runs, long after this
    // function has returned. Pass string literals, as the callers below do; the buffer of a
    // temporary string would be gone by then. Getter is a template argument and needs no capture.
    return [parameter](lua_State* L, const std::string& name) { Class<N, Base>(L, name).Property(parameter, Getter); };
}

// "initial" is an index into the states, and "initialState" looks up the name at that index, so
// the index must name an existing state.
void RegisterFsm(lua_State* L, const std::string& name) {
    Class<FSMNode, BehaviorNode>(L, name)
        .Property("initial", &FSMNode::initial)
        .Property("initialState", [](const FSMNode* f) { return f->state(f->initial()).name(); });
}

void RegisterState(lua_State* L, const std::string& name) {
    // Enter and exit actions are optional. One without a call gives no value rather than an empty
    // name, so the two cases stay distinct.
    auto method = [](const std::optional<MethodCall>& call) {
        return call ? std::optional<std::string>(call->name) : std::nullopt;
    };
    // The getters below copy `method` instead of referring to it, because they run when a script
    // reads the property, after this function has returned and its locals are gone. The copy costs
    // nothing, as the lambda captures nothing.
    Class<StateNode, BehaviorNode>(L, name)
        .Property("name", &StateNode::name)
        .Property("final", &StateNode::final)
        .Property("body", &StateNode::body)
        .Property("enterMethod", [method](const StateNode* s) { return method(s->enterAction()); })
        .Property("exitMethod", [method](const StateNode* s) { return method(s->exitAction()); })
        .Method("GetTransitions", &StateNode::transitions);
}

// A transition is registered without a base, so to scripts it is not a node and has no id or
// children.
void RegisterTransition(lua_State* L, const std::string& name) {
    Class<Transition>(L, name)
        .Property("to", &Transition::target)
        .Property("when", &Transition::when)
        .Method("GetConditions", &Transition::conditions);
}

}  // namespace

// The order is not strictly base before derived: bt.BehaviorTree is added ahead of its base
// bt.BehaviorNode. Code that runs this list must not take an entry's position as proof that its
// base is already registered.
void AddNodeClasses(ClassList& list) {
    Add(list, "bt.BehaviorTree", RegisterBehaviorTree);
    Add(list, "bt.BehaviorNode", RegisterBehaviorNode);
    Add(list, "bt.Precondition", RegisterPrecondition);
    Add(list, "bt.Effector", RegisterEffector);

    Add(list, "bt.Action", RegisterAction);
    Add(list, "bt.Condition", RegisterCondition);
    // The lambda is a template that ForEachValueType calls once per value type, giving one class
    // each. The script name is the prefix plus kName, so a type whose kName is "Int8" would become
    // bt.ConditionInt8. Changing a kName therefore renames classes that scripts use.
    ForEachValueType([&]<class T>() {
        Add(list, std::string("bt.Condition") + ValueTraits<T>::kName, Plain<TypedCondition<T>, ConditionNode>);
    });
    Add(list, "bt.Assignment", RegisterAssignment);
    ForEachValueType([&]<class T>() {
        Add(list, std::string("bt.Assignment") + ValueTraits<T>::kName, Plain<TypedAssignment<T>, AssignmentNode>);
    });
    Add(list, "bt.Compute", RegisterCompute);
    // This loop covers the number types only, unlike the two loops above, so there is no typed
    // compute class for a value type outside that set.
    ForEachNumberType([&]<class T>() {
        Add(list, std::string("bt.Compute") + ValueTraits<T>::kName, Plain<TypedCompute<T>, ComputeNode>);
    });
    // Wait is measured in seconds and WaitFrames in frames. The property names keep the units
    // apart, as they do for TimeLimit and FrameLimit below.
    Add(list, "bt.Wait", WithParameter<WaitNode, BehaviorNode, &WaitNode::seconds>("seconds"));
    Add(list, "bt.WaitFrames", WithParameter<WaitFramesNode, BehaviorNode, &WaitFramesNode::frames>("frames"));
    Add(list, "bt.Noop", Plain<NoopNode, BehaviorNode>);
    Add(list, "bt.SubTree", WithParameter<SubTreeNode, BehaviorNode, &SubTreeNode::treeName>("tree"));

    Add(list, "bt.Composite", Plain<CompositeNode, BehaviorNode>);
    Add(list, "bt.Sequence", Plain<SequenceNode, CompositeNode>);
    Add(list, "bt.Selector", Plain<SelectorNode, CompositeNode>);
    Add(list, "bt.Parallel", RegisterParallel);
    // The random variants name the ordered class as their base, not CompositeNode, so a script can
    // treat a RandomSequence as a Sequence. Their tasks follow the same pattern in AddTaskClasses.
    Add(list, "bt.RandomSequence", Plain<RandomSequenceNode, SequenceNode>);
    Add(list, "bt.RandomSelector", Plain<RandomSelectorNode, SelectorNode>);
    Add(list, "bt.SelectorProbability",
        WithParameter<SelectorProbabilityNode, CompositeNode, &SelectorProbabilityNode::weights>("weights"));
    Add(list, "bt.SelectorLoop", Plain<SelectorLoopNode, CompositeNode>);
    Add(list, "bt.IfElse", Plain<IfElseNode, CompositeNode>);

    Add(list, "bt.Decorator", Plain<DecoratorNode, BehaviorNode>);
    Add(list, "bt.Not", Plain<NotNode, DecoratorNode>);
    Add(list, "bt.Loop", WithParameter<LoopNode, DecoratorNode, &LoopNode::count>("count"));
    // WithParameter carries a single getter, so a node with two parameters is written out. The
    // lambda must keep the (L, name) signature that Add calls.
    Add(list, "bt.LoopUntil", [](lua_State* L, const std::string& name) {
        Class<LoopUntilNode, DecoratorNode>(L, name)
            .Property("untilStatus", &LoopUntilNode::untilStatus)
            .Property("count", &LoopUntilNode::count);
    });
    Add(list, "bt.Repeat", WithParameter<RepeatNode, DecoratorNode, &RepeatNode::count>("count"));
    Add(list, "bt.AlwaysSuccess", Plain<AlwaysSuccessNode, DecoratorNode>);
    Add(list, "bt.AlwaysFailure", Plain<AlwaysFailureNode, DecoratorNode>);
    Add(list, "bt.AlwaysRunning", Plain<AlwaysRunningNode, DecoratorNode>);
    Add(list, "bt.SuccessUntil", WithParameter<SuccessUntilNode, DecoratorNode, &SuccessUntilNode::count>("count"));
    Add(list, "bt.FailureUntil", WithParameter<FailureUntilNode, DecoratorNode, &FailureUntilNode::count>("count"));
    Add(list, "bt.TimeLimit", WithParameter<TimeLimitNode, DecoratorNode, &TimeLimitNode::seconds>("seconds"));
    Add(list, "bt.FrameLimit", WithParameter<FrameLimitNode, DecoratorNode, &FrameLimitNode::frames>("frames"));
    Add(list, "bt.CountLimit", WithParameter<CountLimitNode, DecoratorNode, &CountLimitNode::count>("count"));
    // Written out for the same reason as LoopUntil: it has two properties.
    Add(list, "bt.Log", [](lua_State* L, const std::string& name) {
        Class<LogNode, DecoratorNode>(L, name)
            .Property("message", &LogNode::message)
            .Property("level", &LogNode::level);
    });

    Add(list, "bt.FSM", RegisterFsm);
    Add(list, "bt.State", RegisterState);
    Add(list, "bt.Transition", RegisterTransition);
}

}  // namespace engine::bt
