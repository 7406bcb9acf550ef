// Reading state machines: their states and transitions.
#include "platform/bt/fsm.h"
#include "platform/bt/loader_internal.h"

namespace engine::bt::load {

namespace {

// Gives none when the key is absent, so the state simply has no such action. Otherwise the call is
// read through its own Fields, built with the path of the key so that errors point inside the
// action.
std::optional<MethodCall> Action(Builder& b, Fields& f, std::string_view key) {
    const json* v = f.Find(key);
    if (!v) return std::nullopt;
    Fields call(*v, f.At(key));
    MethodCall result = b.ReadCall(call);
    call.Done();
    return result;
}

// Shared by a state's `final` and a transition's `when`; absent means none. Since Running is
// refused, a transition meant to fire while the body is still running has to leave `when` out,
// which matches every body status.
std::optional<Status> Ending(Fields& f, std::string_view key) {
    if (!f.Find(key)) return std::nullopt;
    Status s = f.Enum<Status>(key);
    if (s != Status::Success && s != Status::Failure) f.Fail(LoadResult::BadField, key, "expected Success or Failure");
    return s;
}

// Reads all of a state except its transitions. The Fields are not finished here, because
// "transitions" is still unread; Fsm calls Done after the second pass.
std::shared_ptr<StateNode> State(Builder& b, Fields& f, int depth) {
    b.CheckDepth(depth, f.path());
    if (auto type = f.OptionalString("type"); type && *type != "State")
        f.Fail(LoadResult::BadField, "type", "the states of an FSM are States");
    std::string name = f.String("name");
    std::optional<MethodCall> enter = Action(b, f, "enter");
    std::optional<MethodCall> exit = Action(b, f, "exit");
    auto state = std::make_shared<StateNode>(std::move(name), std::move(enter), std::move(exit), Ending(f, "final"));
    // The state takes its id before the body is read, so it is numbered ahead of the nodes inside
    // it.
    state->SetId(b.NextId());
    if (const json* body = f.Find("body")) state->AddChild(b.Node(*body, f.At("body"), depth + 1));
    return state;
}

// Transitions name their target states, so they are read once every state is known.
void Transitions(Builder& b, Fields& f, StateNode& state, const std::vector<std::shared_ptr<StateNode>>& states) {
    // Without a list the state has no way out of its own: it lasts until the FSM is aborted or,
    // for a final state, ends the FSM at once.
    const json* list = f.Find("transitions");
    if (!list) return;
    if (!list->is_array()) f.Fail(LoadResult::BadField, "transitions", "expected a list of transitions");
    for (size_t i = 0; i < list->size(); ++i) {
        Fields t((*list)[i], f.At("transitions") + "[" + std::to_string(i) + "]");
        std::string to = t.String("to");
        // The list's size stands for "not found": with 3 states a match gives 0 to 2, and a 3 left
        // after the loop means the name is unknown. Fsm has already refused duplicate names, so at
        // most one state matches.
        size_t target = states.size();
        for (size_t s = 0; s < states.size(); ++s)
            if (states[s]->name() == to) target = s;
        if (target == states.size()) t.Fail(LoadResult::UnknownMember, "to", "no state '" + to + "'");
        std::optional<Status> when = Ending(t, "when");
        std::vector<std::shared_ptr<const ConditionNode>> conditions;
        if (const json* cs = t.Find("conditions")) {
            if (!cs->is_array()) t.Fail(LoadResult::BadField, "conditions", "expected a list of conditions");
            for (size_t c = 0; c < cs->size(); ++c) {
                Fields cf((*cs)[c], t.At("conditions") + "[" + std::to_string(c) + "]");
                if (auto type = cf.OptionalString("type"); type && *type != "Condition")
                    cf.Fail(LoadResult::BadField, "type", "a transition condition is a Condition");
                // Taken before the condition is read, in the same order as for states: the outer
                // node first, then whatever it contains.
                int id = b.NextId();
                auto condition = b.Condition(cf);
                condition->SetId(id);
                cf.Done();
                conditions.push_back(std::move(condition));
            }
        }
        t.Done();
        // Stores the index beside the name, so that a tick switches states without a search; the
        // name remains for messages.
        state.AddTransition(std::make_shared<const Transition>(std::move(to), target, when, std::move(conditions)));
    }
}

// Works in two passes: the first builds every state, the second resolves transitions, which may
// point to states further down the list. For an FSM at depth 3 the states are at depth 4 and their
// bodies at depth 5.
std::shared_ptr<BehaviorNode> Fsm(Builder& b, Fields& f, int depth) {
    const json* list = f.Find("states");
    if (!list || !list->is_array() || list->empty())
        load::Fail(LoadResult::MissingChild, f.path(), "FSM needs at least one state in \"states\"");
    // Kept in step with `states`, entry for entry, so that the second pass goes on reading each
    // state's object where the first stopped.
    std::vector<Fields> fields;
    std::vector<std::shared_ptr<StateNode>> states;
    for (size_t i = 0; i < list->size(); ++i) {
        fields.emplace_back((*list)[i], f.At("states") + "[" + std::to_string(i) + "]");
        auto state = State(b, fields.back(), depth + 1);
        // Names must be unique because `initial` and the transitions find states by name alone.
        for (const auto& other : states)
            if (other->name() == state->name())
                fields.back().Fail(LoadResult::BadField, "name", "state '" + state->name() + "' is given twice");
        states.push_back(std::move(state));
    }
    // The first state is the initial one unless the definition names another; an unknown name is
    // an error and does not fall back to the first.
    size_t initial = 0;
    if (auto name = f.OptionalString("initial")) {
        initial = states.size();
        for (size_t s = 0; s < states.size(); ++s)
            if (states[s]->name() == *name) initial = s;
        if (initial == states.size()) f.Fail(LoadResult::UnknownMember, "initial", "no state '" + *name + "'");
    }
    auto fsm = std::make_shared<FSMNode>(initial);
    for (size_t i = 0; i < states.size(); ++i) {
        Transitions(b, fields[i], *states[i], states);
        fields[i].Done();
        // Children are added in list order, so a child's index equals the state's index in
        // `states`. The initial index and every transition target rely on this when FSMTask picks
        // a state and its task.
        fsm->AddChild(states[i]);
    }
    return fsm;
}

// Only the FSM itself is registered; its states are read by State above, not looked up by type
// name.
constexpr NodeType kTypes[] = {{"FSM", Fsm}};

}  // namespace

std::span<const NodeType> StateMachineTypes() { return kTypes; }

}  // namespace engine::bt::load
