// Agents, their blackboards and their meta information for scripts.
#include "platform/bt/bind_support.h"
#include "platform/bt/tree.h"
#include "platform/bt/workspace.h"

namespace engine::bt {

namespace {

using scriptbind::Class;

// Simple getters are bound as member pointers. The lambdas are for readers that must go through
// another object or convert the result. "rootTask" turns its pointer into a
// std::shared_ptr<BehaviorTask>, so the getter's declared type is the base task class that
// bind_tasks.cpp registers, and the script shares ownership of the task while it holds it.
void RegisterAgent(lua_State* L, const std::string& name) {
    Class<Agent>(L, name)
        .Function("New", [](std::shared_ptr<Workspace> ws, const std::string& type,
                            const std::string& agentName) { return Agent::Create(std::move(ws), type, agentName); })
        .Property("name", &Agent::name)
        .Property("typeName", [](Agent* a) { return a->meta().name(); })
        .Property("meta", [](Agent* a) { return a->metaPtr(); })
        .Property("blackboard", [](Agent* a) { return a->blackboardPtr(); })
        .Property("workspace", [](Agent* a) { return a->workspacePtr(); })
        .Property("currentTree", &Agent::currentTree)
        .Property("rootTask", [](Agent* a) { return std::shared_ptr<BehaviorTask>(a->rootTask()); })
        .Property("status", &Agent::status)
        .Property("ticks", &Agent::ticks)
        .Property("isTicking", &Agent::IsTicking)
        .Method("Get", [](Agent* a, const std::string& property) { return a->Get(property); })
        .Method("Set",
                [](Agent* a, const std::string& property, const Value& value) {
                    std::string error;
                    // Set fills `error` while the arguments are being evaluated. This works
                    // because Require takes the string by reference and reads it only once its
                    // body runs. Passing it by value could copy the text before Set had written
                    // it.
                    Require(a->Set(property, value, error), error);
                })
        .Method("RegisterMethod",
                [](Agent* a, const std::string& method, scriptbind::FunctionRef fn) {
                    // An `fn` that tests false registers a default-constructed Method instead of a
                    // wrapper around nothing. The test comes before the move, so `fn` is still
                    // whole when it is checked, and `method` also goes to ScriptMethod as the name
                    // of the wrapped function.
                    a->RegisterMethod(method, fn ? ScriptMethod(std::move(fn), method) : Method{});
                })
        .Method("HasMethod", &Agent::HasMethod)
        .Method("btsetcurrent",
                [](Agent* a, const std::string& tree) {
                    std::string error;
                    // A tree that cannot be made current raises a script error with the text from
                    // SetCurrentTree, so scripts have no status to check here. "btexec" and
                    // "btabort" are bound directly and add no such check.
                    Require(a->SetCurrentTree(tree, error), error);
                })
        .Method("btexec", &Agent::Exec)
        .Method("btabort", &Agent::Abort);
}

void RegisterBlackboard(lua_State* L, const std::string& name) {
    Class<Blackboard>(L, name)
        .Method("Get",
                [](Blackboard* b, const std::string& entry) {
                    // Find gives a null pointer for an entry that does not exist. The value is
                    // copied into the optional, so what the script gets does not point into the
                    // blackboard and outlives a later Set, Erase or Clear.
                    const Value* v = b->Find(entry);
                    return v ? std::optional<Value>(*v) : std::nullopt;
                })
        .Method("Set", [](Blackboard* b, const std::string& entry, const Value& v) { b->Set(entry, v); })
        .Method("Has", [](Blackboard* b, const std::string& entry) { return b->Find(entry) != nullptr; })
        .Method("TypeOf",
                [](Blackboard* b, const std::string& entry) {
                    const Value* v = b->Find(entry);
                    // The type is taken from the value stored at this moment, not from a
                    // declaration. A missing entry gives no type, in the same way as Get gives no
                    // value.
                    return v ? std::optional<ValueType>(TypeOf(*v)) : std::nullopt;
                })
        .Method("Erase", [](Blackboard* b, const std::string& entry) { return b->Erase(entry); })
        .Method("Clear", &Blackboard::Clear)
        .Method("GetNames", &Blackboard::Names)
        .Property("size", &Blackboard::size);
}

void RegisterAgentMeta(lua_State* L, const std::string& name) {
    Class<AgentMeta>(L, name)
        .Function("New", [](const std::string& typeName) { return AgentMeta::Create(typeName); })
        .Property("name", &AgentMeta::name)
        .Property("isFrozen", &AgentMeta::IsFrozen)
        .Method("AddProperty", [](AgentMeta* m, const std::string& property, ValueType type,
                                  std::optional<Value> initial) { return m->AddProperty(property, type, initial); })
        .Method("AddMethod",
                [](AgentMeta* m, const std::string& method, std::optional<ValueType> result,
                   std::optional<std::vector<ValueType>> params) {
                    // Leaving out the parameter list is the same as passing an empty one. `result`
                    // stays optional all the way to AddMethod, so a method without a result is
                    // passed on as such.
                    return m->AddMethod(method, result, params.value_or(std::vector<ValueType>{}));
                })
        .Method("GetProperty", &AgentMeta::FindProperty)
        .Method("GetMethod", &AgentMeta::FindMethod)
        .Method("GetProperties", &AgentMeta::properties)
        .Method("GetMethods", &AgentMeta::methods);
}

// A descriptor belongs to a type, not to one agent, so GetValue and SetValue take the agent as an
// argument. SetValue raises the error text when the value is refused, as Agent's Set does.
void RegisterPropertyDesc(lua_State* L, const std::string& name) {
    Class<PropertyDesc>(L, name)
        .Property("name", &PropertyDesc::name)
        .Property("type", &PropertyDesc::type)
        .Property("index", &PropertyDesc::index)
        .Property("default", &PropertyDesc::defaultValue)
        .Method("GetValue", [](const PropertyDesc* p, Agent& agent) { return p->GetValue(agent); })
        .Method("SetValue", [](const PropertyDesc* p, Agent& agent, const Value& value) {
            std::string error;
            Require(p->SetValue(agent, value, error), error);
        });
}

void RegisterMethodDesc(lua_State* L, const std::string& name) {
    Class<MethodDesc>(L, name)
        .Property("name", &MethodDesc::name)
        .Property("result", &MethodDesc::result)
        .Method("GetParams", &MethodDesc::params);
}

}  // namespace

// This only fills the list. Add wraps each function with its name, and nothing reaches Lua until
// the entry's registrar is called with a state.
void AddAgentClasses(ClassList& list) {
    Add(list, "bt.Agent", RegisterAgent);
    Add(list, "bt.Blackboard", RegisterBlackboard);
    Add(list, "bt.AgentMeta", RegisterAgentMeta);
    Add(list, "bt.PropertyDesc", RegisterPropertyDesc);
    Add(list, "bt.MethodDesc", RegisterMethodDesc);
}

}  // namespace engine::bt
