// Where a node reads a value from: a constant of the definition, a property of the agent, an
// entry of its blackboard, or the result of one of its methods.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/bt/agent.h"
#include "platform/bt/enum_names.h"
#include "platform/bt/exec_context.h"
#include "platform/bt/value.h"

namespace engine::bt {

enum class OperandKind : uint8_t { Constant, Property, Blackboard, Method };

template <>
struct EnumNames<OperandKind> {
    static constexpr const char* kNames[] = {"Constant", "Property", "Blackboard", "Method"};
};

class Operand;

// A call of an agent method with arguments read from operands. A named method is one the agent
// type declares; an inline one is a function given with the definition (a script function in a
// script table), whose arguments and result are not declared.
struct MethodCall {
    std::string name;                        // "function" for an inline one
    std::shared_ptr<const MethodDesc> desc;  // null for an inline one
    Method function;                         // empty for a named one
    std::vector<Operand> params;

    // Reads the arguments and calls the method. A declared result is converted to its type.
    // False, with `error` set, when an argument cannot be read, the method fails or its result
    // does not fit its declared type.
    bool Invoke(ExecContext& ctx, MethodResult& result, std::string& error) const;
};

class Operand {
public:
    static Operand Constant(Value value);
    static Operand Property(std::shared_ptr<const PropertyDesc> property);
    static Operand BlackboardEntry(std::string name);
    static Operand Call(std::shared_ptr<const MethodCall> call);

    OperandKind kind() const { return static_cast<OperandKind>(_source.index()); }
    // The type the operand is known to have before any tick: a property's, or a method's
    // declared result. None for constants (they take the type they are compared with),
    // blackboard entries and inline functions.
    std::optional<ValueType> KnownType() const;
    // A constant operand's value.
    const Value* constant() const { return std::get_if<Value>(&_source); }
    // "property 'hp'", "blackboard 'target'", "method 'Distance'", or the constant.
    std::string Describe() const;

    // The value now; none, with `error` set, when it cannot be read.
    std::optional<Value> Read(ExecContext& ctx, std::string& error) const;
    // The value as a T (see ConvertTo).
    template <class T>
    std::optional<T> ReadAs(ExecContext& ctx, std::string& error) const {
        std::optional<Value> v = Read(ctx, error);
        if (!v) return std::nullopt;
        std::optional<T> t = ConvertTo<T>(*v, error);
        if (!t) error = Describe() + ": " + error;
        return t;
    }

private:
    using Source =
        std::variant<Value, std::shared_ptr<const PropertyDesc>, std::string, std::shared_ptr<const MethodCall>>;
    explicit Operand(Source source) : _source(std::move(source)) {}
    Source _source;
};

// Where an assignment or computation stores its result: a property or a blackboard entry.
class Target {
public:
    static Target Property(std::shared_ptr<const PropertyDesc> property) { return Target(std::move(property), {}); }
    static Target BlackboardEntry(std::string name) { return Target(nullptr, std::move(name)); }

    const std::shared_ptr<const PropertyDesc>& property() const { return _property; }
    const std::string& blackboardName() const { return _blackboard; }
    std::optional<ValueType> KnownType() const;
    std::string Describe() const;
    // Stores a value already of the target's type.
    void Write(ExecContext& ctx, Value value) const;

private:
    Target(std::shared_ptr<const PropertyDesc> p, std::string b) : _property(std::move(p)), _blackboard(std::move(b)) {}
    std::shared_ptr<const PropertyDesc> _property;
    std::string _blackboard;
};

}  // namespace engine::bt
