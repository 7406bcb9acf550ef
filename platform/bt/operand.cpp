/*
 * Fetches the values nodes work on and stores their results. Operand::Read picks the source by the
 * variant's index; for a method it goes through MethodCall::Invoke, which reads its own arguments
 * with Operand::Read, so calls can nest. Failures travel back as an empty optional or false plus
 * an error text, and a failed argument gets its position and the method's name put in front at
 * each level. Target is the writing side.
 */
#include "platform/bt/operand.h"

namespace engine::bt {

// Arguments are read in order, and the first failure ends the call before the method runs. If the
// second parameter of 'Attack' reads a missing blackboard entry 'target', i is 1 and the message
// becomes: argument 2 of method 'Attack': blackboard has no entry 'target'.
bool MethodCall::Invoke(ExecContext& ctx, MethodResult& result, std::string& error) const {
    std::vector<Value> args;
    args.reserve(params.size());
    for (size_t i = 0; i < params.size(); ++i) {
        std::optional<Value> v = params[i].Read(ctx, error);
        if (!v) {
            error = "argument " + std::to_string(i + 1) + " of method '" + name + "': " + error;
            return false;
        }
        if (desc) {  // the loader checked the count; constants were converted already
            v = ConvertValue(*v, desc->params()[i], error);
            if (!v) {
                error = "argument " + std::to_string(i + 1) + " of method '" + name + "': " + error;
                return false;
            }
        }
        args.push_back(std::move(*v));
    }
    // An inline function takes precedence; without one the call goes to the agent by name.
    result = function ? function(ctx.agent, args) : ctx.agent.CallMethod(name, args);
    if (!result.ok) {
        error = "method '" + name + "' failed";
        return false;
    }
    // Without a declared result the value passes through unconverted, and a missing one is no
    // failure here; Operand::Read refuses it afterwards, because an operand must have a value.
    if (desc && desc->result()) {
        if (!result.value) {
            error = "method '" + name + "' gave no value, but declares a " + NameOf(*desc->result());
            return false;
        }
        std::optional<Value> typed = ConvertValue(*result.value, *desc->result(), error);
        if (!typed) {
            error = "result of method '" + name + "': " + error;
            return false;
        }
        result.value = std::move(typed);
    }
    return true;
}

// The index given in these factories is what kind() returns, so the variant's alternatives must
// stay in the order of OperandKind.
Operand Operand::Constant(Value value) { return Operand(Source(std::in_place_index<0>, std::move(value))); }
Operand Operand::Property(std::shared_ptr<const PropertyDesc> property) {
    return Operand(Source(std::in_place_index<1>, std::move(property)));
}
Operand Operand::BlackboardEntry(std::string name) { return Operand(Source(std::in_place_index<2>, std::move(name))); }
Operand Operand::Call(std::shared_ptr<const MethodCall> call) {
    return Operand(Source(std::in_place_index<3>, std::move(call)));
}

std::optional<ValueType> Operand::KnownType() const {
    switch (kind()) {
        case OperandKind::Property: return std::get<1>(_source)->type();
        case OperandKind::Method:
            // A declared method that has no result also gives none.
            if (const auto& desc = std::get<3>(_source)->desc) return desc->result();
            return std::nullopt;
        default: return std::nullopt;
    }
}

std::string Operand::Describe() const {
    switch (kind()) {
        case OperandKind::Constant: return ToString(std::get<0>(_source));
        case OperandKind::Property: return "property '" + std::get<1>(_source)->name() + "'";
        case OperandKind::Blackboard: return "blackboard '" + std::get<2>(_source) + "'";
        case OperandKind::Method: return "method '" + std::get<3>(_source)->name + "'";
    }
    return "?";
}

std::optional<Value> Operand::Read(ExecContext& ctx, std::string& error) const {
    switch (kind()) {
        case OperandKind::Constant: return std::get<0>(_source);
        case OperandKind::Property: return std::get<1>(_source)->GetValue(ctx.agent);
        case OperandKind::Blackboard: {
            const std::string& name = std::get<2>(_source);
            // The entry is copied out, so later writes to the blackboard do not change the value
            // already read.
            if (const Value* v = ctx.agent.blackboard().Find(name)) return *v;
            error = "blackboard has no entry '" + name + "'";
            return std::nullopt;
        }
        case OperandKind::Method: {
            const MethodCall& call = *std::get<3>(_source);
            MethodResult result;
            if (!call.Invoke(ctx, result, error)) return std::nullopt;
            if (!result.value) {
                error = "method '" + call.name + "' gave no value";
                return std::nullopt;
            }
            return std::move(result.value);
        }
    }
    return std::nullopt;
}

std::optional<ValueType> Target::KnownType() const {
    if (_property) return _property->type();
    return std::nullopt;
}

std::string Target::Describe() const {
    return _property ? "property '" + _property->name() + "'" : "blackboard '" + _blackboard + "'";
}

void Target::Write(ExecContext& ctx, Value value) const {
    if (_property) {
        std::string unused;
        _property->SetValue(ctx.agent, value, unused);  // already of the property's type
    } else {
        ctx.agent.blackboard().Set(_blackboard, std::move(value));
    }
}

}  // namespace engine::bt
