// The task classes for scripts: one agent's run state, read-only, for debuggers and tests.
#include "platform/bt/bind_support.h"
#include "platform/bt/composites.h"
#include "platform/bt/decorators.h"
#include "platform/bt/fsm.h"
#include "platform/bt/leaves.h"
#include "platform/bt/tree.h"
#include "platform/bt/typed_leaves.h"

namespace engine::bt {

namespace {

using scriptbind::Class;

// bind_nodes.cpp has a template of the same name. Both are in unnamed namespaces, so they do not
// clash while the files are compiled separately; including one source in the other would define it
// twice.
template <class T, class Base>
void Plain(lua_State* L, const std::string& name) {
    Class<T, Base>(L, name);
}

// As with WithParameter for nodes, `property` is kept as a bare pointer until the registrar runs,
// so it must be a string literal or live as long as the list.
template <class T, class Base, auto Getter>
auto WithState(const char* property) {
    return [property](lua_State* L, const std::string& name) { Class<T, Base>(L, name).Property(property, Getter); };
}

// "node" leads from the run state back to the definition. The parameters of a node are read there,
// while the task classes add only what changes during a run.
void RegisterBehaviorTask(lua_State* L, const std::string& name) {
    Class<BehaviorTask>(L, name)
        .Property("status", &BehaviorTask::status)
        .Property("isRunning", &BehaviorTask::IsRunning)
        .Property("node", &BehaviorTask::node)
        .Property("childCount", [](const BehaviorTask* t) { return t->children().size(); })
        .Method("GetChild", &BehaviorTask::GetChild);
}

// An ordered composite's run: the order of its children and how far it is.
template <class T, class Base>
void Ordered(lua_State* L, const std::string& name) {
    // T needs both position() and order(). Only the sequence and selector tasks are registered
    // this way; their random variants get the two members through their base class.
    Class<T, Base>(L, name).Property("position", &T::position).Method("GetOrder", &T::order);
}

}  // namespace

// Like the node list, this only collects entries. A new task type needs its own line here, with
// the C++ base that scripts should see.
void AddTaskClasses(ClassList& list) {
    Add(list, "bt.BehaviorTask", RegisterBehaviorTask);
    Add(list, "bt.BehaviorTreeTask", WithState<BehaviorTreeTask, BehaviorTask, &BehaviorTreeTask::treePtr>("tree"));
    Add(list, "bt.ActionTask", Plain<ActionTask, BehaviorTask>);
    Add(list, "bt.ConditionTask", Plain<ConditionTask, BehaviorTask>);
    Add(list, "bt.AssignmentTask", Plain<AssignmentTask, BehaviorTask>);
    Add(list, "bt.ComputeTask", Plain<ComputeTask, BehaviorTask>);
    Add(list, "bt.WaitTask", WithState<WaitTask, BehaviorTask, &WaitTask::startTime>("startTime"));
    Add(list, "bt.WaitFramesTask", WithState<WaitFramesTask, BehaviorTask, &WaitFramesTask::startFrame>("startFrame"));
    Add(list, "bt.NoopTask", Plain<NoopTask, BehaviorTask>);
    Add(list, "bt.SubTreeTask", WithState<SubTreeTask, BehaviorTask, &SubTreeTask::tree>("tree"));

    Add(list, "bt.CompositeTask", Plain<CompositeTask, BehaviorTask>);
    Add(list, "bt.SequenceTask", Ordered<SequenceTask, CompositeTask>);
    Add(list, "bt.SelectorTask", Ordered<SelectorTask, CompositeTask>);
    // A parallel task has no position or order to show, so its results are exposed instead.
    Add(list, "bt.ParallelTask", [](lua_State* L, const std::string& name) {
        Class<ParallelTask, CompositeTask>(L, name).Method("GetResults", &ParallelTask::results);
    });
    // Plain is enough here, because "position" and GetOrder come from the ordered base. GetOrder
    // is how a debugger can see which order this run is using.
    Add(list, "bt.RandomSequenceTask", Plain<RandomSequenceTask, SequenceTask>);
    Add(list, "bt.RandomSelectorTask", Plain<RandomSelectorTask, SelectorTask>);
    Add(list, "bt.SelectorProbabilityTask",
        WithState<SelectorProbabilityTask, CompositeTask, &SelectorProbabilityTask::chosen>("chosen"));
    Add(list, "bt.SelectorLoopTask", [](lua_State* L, const std::string& name) {
        Class<SelectorLoopTask, CompositeTask>(L, name).Property("active", [](const SelectorLoopTask* t) {
            // kNone marks that no child is active. It is turned into an empty optional, because
            // scripts would otherwise receive the marker as if it were a real child index.
            return t->active() == SelectorLoopTask::kNone ? std::nullopt : std::optional<size_t>(t->active());
        });
    });
    // "branch" is passed on exactly as the getter returns it, without a conversion like the one
    // for "active" above.
    Add(list, "bt.IfElseTask", WithState<IfElseTask, CompositeTask, &IfElseTask::branch>("branch"));

    Add(list, "bt.DecoratorTask", Plain<DecoratorTask, BehaviorTask>);
    Add(list, "bt.NotTask", Plain<NotTask, DecoratorTask>);
    // The task holds only the progress. The configured count is on the node, so a debugger shows
    // "done" beside the "count" of the task's node.
    Add(list, "bt.LoopTask", WithState<LoopTask, DecoratorTask, &LoopTask::done>("done"));
    Add(list, "bt.LoopUntilTask", WithState<LoopUntilTask, DecoratorTask, &LoopUntilTask::done>("done"));
    Add(list, "bt.RepeatTask", WithState<RepeatTask, DecoratorTask, &RepeatTask::done>("done"));
    Add(list, "bt.AlwaysSuccessTask", Plain<AlwaysSuccessTask, DecoratorTask>);
    Add(list, "bt.AlwaysFailureTask", Plain<AlwaysFailureTask, DecoratorTask>);
    Add(list, "bt.AlwaysRunningTask", Plain<AlwaysRunningTask, DecoratorTask>);
    Add(list, "bt.SuccessUntilTask",
        WithState<SuccessUntilTask, DecoratorTask, &SuccessUntilTask::finished>("finished"));
    Add(list, "bt.FailureUntilTask",
        WithState<FailureUntilTask, DecoratorTask, &FailureUntilTask::finished>("finished"));
    // The limit tasks expose where they started or how often they were entered, not what is left.
    // Working that out also takes the limit stored on the node and, for time and frames, the
    // current reading.
    Add(list, "bt.TimeLimitTask", WithState<TimeLimitTask, DecoratorTask, &TimeLimitTask::startTime>("startTime"));
    Add(list, "bt.FrameLimitTask", WithState<FrameLimitTask, DecoratorTask, &FrameLimitTask::startFrame>("startFrame"));
    Add(list, "bt.CountLimitTask", WithState<CountLimitTask, DecoratorTask, &CountLimitTask::entries>("entries"));
    Add(list, "bt.LogTask", Plain<LogTask, DecoratorTask>);

    // The state is given twice, by current() and by name, so a debugger can show the name without
    // looking the state up in the FSM node.
    Add(list, "bt.FSMTask", [](lua_State* L, const std::string& name) {
        Class<FSMTask, BehaviorTask>(L, name)
            .Property("current", &FSMTask::current)
            .Property("currentState", &FSMTask::currentName);
    });
    Add(list, "bt.StateTask", WithState<StateTask, BehaviorTask, &StateTask::bodyStatus>("bodyStatus"));
}

}  // namespace engine::bt
