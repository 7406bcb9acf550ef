// What an agent type declares: its typed properties and the methods its agents implement.
//
// Trees name the agent type they run on; the loader checks every property and method a tree
// uses against these declarations, so a typo or a type mismatch is refused when the tree
// loads rather than found during a tick. Once an agent of the type exists or a tree was
// checked against it, the declarations are fixed: later declarations are refused.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bt/value.h"

namespace engine::bt {

class Agent;
class AgentMeta;

// A declared property: its name, type, slot in every agent of the type and starting value.
class PropertyDesc {
public:
    virtual ~PropertyDesc() = default;

    const std::string& name() const { return _name; }
    ValueType type() const { return _type; }
    int index() const { return _index; }
    const Value& defaultValue() const { return _default; }

    // True when `agent` is of the type that declared this property.
    bool BelongsTo(const Agent& agent) const;
    // The property's value in `agent`; throws std::invalid_argument for an agent of another type.
    const Value& GetValue(const Agent& agent) const;
    // Sets it from `value` converted to the property's type; false, with `error` set, when the
    // value does not convert. Throws std::invalid_argument for an agent of another type.
    bool SetValue(Agent& agent, const Value& value, std::string& error) const;

protected:
    PropertyDesc(std::weak_ptr<const AgentMeta> owner, std::string name, ValueType type, int index, Value initial);
    void CheckOwner(const Agent& agent) const;
    Value& Slot(Agent& agent) const;

private:
    std::weak_ptr<const AgentMeta> _owner;
    std::string _name;
    ValueType _type;
    int _index;
    Value _default;
};

// A property of the value type T: typed access without conversions.
template <class T>
class TypedProperty final : public PropertyDesc {
public:
    TypedProperty(std::weak_ptr<const AgentMeta> owner, std::string name, int index, T initial)
        : PropertyDesc(std::move(owner), std::move(name), ValueTraits<T>::kType, index, Value(std::move(initial))) {}

    const T& Get(const Agent& agent) const { return std::get<T>(GetValue(agent)); }
    void Set(Agent& agent, T value) const {
        CheckOwner(agent);
        Slot(agent) = std::move(value);
    }
    const T& defaultTyped() const { return std::get<T>(defaultValue()); }
};

// A declared method: what it gives back (nothing, or a value of one type) and what it takes.
class MethodDesc {
public:
    MethodDesc(std::string name, std::optional<ValueType> result, std::vector<ValueType> params)
        : _name(std::move(name)), _result(result), _params(std::move(params)) {}

    const std::string& name() const { return _name; }
    const std::optional<ValueType>& result() const { return _result; }
    const std::vector<ValueType>& params() const { return _params; }

private:
    std::string _name;
    std::optional<ValueType> _result;
    std::vector<ValueType> _params;
};

class AgentMeta : public std::enable_shared_from_this<AgentMeta> {
    struct Key {};

public:
    static std::shared_ptr<AgentMeta> Create(std::string name);
    AgentMeta(Key, std::string name) : _name(std::move(name)) {}

    const std::string& name() const { return _name; }

    // Declares a property starting at `initial` converted to `type` (the type's default when
    // none). Throws std::invalid_argument for an empty or taken name, an initial value that does
    // not convert, or fixed declarations.
    std::shared_ptr<const PropertyDesc> AddProperty(const std::string& name, ValueType type,
                                                    const std::optional<Value>& initial = std::nullopt);
    // Declares a method; throws as AddProperty.
    std::shared_ptr<const MethodDesc> AddMethod(const std::string& name, std::optional<ValueType> result,
                                                std::vector<ValueType> params = {});

    std::shared_ptr<const PropertyDesc> FindProperty(std::string_view name) const;
    std::shared_ptr<const MethodDesc> FindMethod(std::string_view name) const;
    const std::vector<std::shared_ptr<const PropertyDesc>>& properties() const { return _properties; }
    const std::vector<std::shared_ptr<const MethodDesc>>& methods() const { return _methods; }

    // Fixes the declarations (agents are made with one slot per property declared so far).
    void Freeze() const { _frozen = true; }
    bool IsFrozen() const { return _frozen; }

private:
    void CheckNewName(const std::string& name) const;

    std::string _name;
    std::vector<std::shared_ptr<const PropertyDesc>> _properties;
    std::vector<std::shared_ptr<const MethodDesc>> _methods;
    mutable bool _frozen = false;
};

}  // namespace engine::bt
