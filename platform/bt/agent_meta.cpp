/*
 * Declares the members of an agent type and gives checked access to their values inside agents.
 * AgentMeta hands each new property the next index, and PropertyDesc uses that index to reach the
 * agent's slot after confirming that the agent has the same type object. Declarations are accepted
 * only until Freeze, which the Agent constructor calls, so indexes and slots stay in step.
 */
#include "platform/bt/agent_meta.h"

#include <stdexcept>

#include "platform/bt/agent.h"

namespace engine::bt {

// The owner is a weak reference because the type already owns its properties; a strong one would
// form a cycle and neither would be freed.
PropertyDesc::PropertyDesc(std::weak_ptr<const AgentMeta> owner, std::string name, ValueType type, int index,
                           Value initial)
    : _owner(std::move(owner)), _name(std::move(name)), _type(type), _index(index), _default(std::move(initial)) {}

bool PropertyDesc::BelongsTo(const Agent& agent) const {
    // Owner equality without locking: a dead meta's control block is never reused while we
    // hold a weak reference to it.
    const auto& meta = agent.metaPtr();
    // Two pointers share a control block when neither orders before the other, which also works
    // once the owner has expired.
    return !_owner.owner_before(meta) && !meta.owner_before(_owner);
}

void PropertyDesc::CheckOwner(const Agent& agent) const {
    if (!BelongsTo(agent))
        throw std::invalid_argument("property '" + _name + "' is not a property of " + agent.meta().name() + " agents");
}

const Value& PropertyDesc::GetValue(const Agent& agent) const {
    CheckOwner(agent);
    return agent._values[static_cast<size_t>(_index)];
}

// Does no check of its own: callers run CheckOwner first, since another type's agent may have
// fewer slots or a different type at this index.
Value& PropertyDesc::Slot(Agent& agent) const { return agent._values[static_cast<size_t>(_index)]; }

bool PropertyDesc::SetValue(Agent& agent, const Value& value, std::string& error) const {
    CheckOwner(agent);
    // An agent of the wrong type throws, while a value that does not convert gives false and
    // leaves the slot as it was.
    auto converted = ConvertValue(value, _type, error);
    if (!converted) {
        error = "property '" + _name + "': " + error;
        return false;
    }
    Slot(agent) = std::move(*converted);
    return true;
}

std::shared_ptr<AgentMeta> AgentMeta::Create(std::string name) {
    if (name.empty()) throw std::invalid_argument("an agent type needs a name");
    return std::make_shared<AgentMeta>(Key{}, std::move(name));
}

void AgentMeta::CheckNewName(const std::string& name) const {
    if (_frozen)
        throw std::invalid_argument("agent type " + _name +
                                    " is in use (agents or trees exist); declare its members before that");
    if (name.empty()) throw std::invalid_argument("a member of " + _name + " needs a name");
    // Properties and methods share one set of names, so a method cannot reuse a property's name.
    if (FindProperty(name) || FindMethod(name)) throw std::invalid_argument(_name + " already declares '" + name + "'");
}

std::shared_ptr<const PropertyDesc> AgentMeta::AddProperty(const std::string& name, ValueType type,
                                                           const std::optional<Value>& initial) {
    CheckNewName(name);
    std::string error;
    // Without an initial value the type's default is used, so only a given value can fail to
    // convert.
    std::optional<Value> start = initial ? ConvertValue(*initial, type, error) : DefaultValue(type);
    if (!start) throw std::invalid_argument("initial value of " + _name + "." + name + ": " + error);
    // The index is the number of properties declared so far: the third one gets 2. Properties are
    // never removed, so it stays equal to the position in the list.
    int index = static_cast<int>(_properties.size());
    // Turns the runtime type into the template argument T, so the stored object is the matching
    // TypedProperty<T>.
    auto desc = DispatchType(type, [&]<class T>() -> std::shared_ptr<const PropertyDesc> {
        return std::make_shared<TypedProperty<T>>(weak_from_this(), name, index, std::get<T>(std::move(*start)));
    });
    _properties.push_back(desc);
    return desc;
}

std::shared_ptr<const MethodDesc> AgentMeta::AddMethod(const std::string& name, std::optional<ValueType> result,
                                                       std::vector<ValueType> params) {
    CheckNewName(name);
    auto desc = std::make_shared<const MethodDesc>(name, result, std::move(params));
    // Methods take no slot in the agent; implementations are kept by name in each agent.
    _methods.push_back(desc);
    return desc;
}

// A linear search in declaration order; an unknown name gives null, which callers must check.
std::shared_ptr<const PropertyDesc> AgentMeta::FindProperty(std::string_view name) const {
    for (const auto& p : _properties)
        if (p->name() == name) return p;
    return nullptr;
}

std::shared_ptr<const MethodDesc> AgentMeta::FindMethod(std::string_view name) const {
    for (const auto& m : _methods)
        if (m->name() == name) return m;
    return nullptr;
}

}  // namespace engine::bt
