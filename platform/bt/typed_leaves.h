// The typed leaves: conditions, assignments and computations over one value type.
//
// Each has one class per value type (TypedCondition<int32_t>, ...), chosen by the loader from
// the declared types of what the node reads and writes, so the operator and every conversion
// are settled when the tree loads. Constants are converted to the node's type then; values
// whose type is known only during a tick (blackboard entries, inline functions) are converted
// when read, and one that does not fit fails the node.
//
// A condition node doubles as the test of preconditions and transitions; assignment and
// computation nodes double as the effects of effectors.
#pragma once

#include "platform/bt/node.h"
#include "platform/bt/operand.h"
#include "platform/bt/operators.h"

namespace engine::bt {

class ConditionNode : public BehaviorNode {
public:
    ConditionNode(ValueType type, Operand left, CompareOperator op, Operand right)
        : _type(type), _left(std::move(left)), _op(op), _right(std::move(right)) {}

    const char* TypeName() const override { return "Condition"; }
    ValueType valueType() const { return _type; }
    const Operand& left() const { return _left; }
    CompareOperator op() const { return _op; }
    const Operand& right() const { return _right; }

    // Whether `left op right` holds now; none, with `error` set, when an operand cannot be read.
    virtual std::optional<bool> Evaluate(ExecContext& ctx, std::string& error) const = 0;

protected:
    std::shared_ptr<BehaviorTask> NewTask() const override;

    ValueType _type;
    Operand _left;
    CompareOperator _op;
    Operand _right;
};

template <class T>
class TypedCondition final : public ConditionNode {
public:
    TypedCondition(Operand left, CompareOperator op, Operand right)
        : ConditionNode(ValueTraits<T>::kType, std::move(left), op, std::move(right)) {}

    std::optional<bool> Evaluate(ExecContext& ctx, std::string& error) const override {
        std::optional<T> a = _left.ReadAs<T>(ctx, error);
        if (!a) return std::nullopt;
        std::optional<T> b = _right.ReadAs<T>(ctx, error);
        if (!b) return std::nullopt;
        return Comparer<T>::Compare(_op, *a, *b);
    }
};

// A node that changes the agent: the base of assignments and computations.
class EffectNode : public BehaviorNode {
public:
    EffectNode(ValueType type, Target target) : _type(type), _target(std::move(target)) {}

    ValueType valueType() const { return _type; }
    const Target& target() const { return _target; }
    // Makes the change; false, with `error` set, when a value cannot be read or computed.
    virtual bool Apply(ExecContext& ctx, std::string& error) const = 0;

protected:
    ValueType _type;
    Target _target;
};

// target = value
class AssignmentNode : public EffectNode {
public:
    AssignmentNode(ValueType type, Target target, Operand value)
        : EffectNode(type, std::move(target)), _value(std::move(value)) {}

    const char* TypeName() const override { return "Assignment"; }
    const Operand& value() const { return _value; }

protected:
    std::shared_ptr<BehaviorTask> NewTask() const override;

    Operand _value;
};

template <class T>
class TypedAssignment final : public AssignmentNode {
public:
    TypedAssignment(Target target, Operand value)
        : AssignmentNode(ValueTraits<T>::kType, std::move(target), std::move(value)) {}

    bool Apply(ExecContext& ctx, std::string& error) const override {
        std::optional<T> v = _value.ReadAs<T>(ctx, error);
        if (!v) return false;
        _target.Write(ctx, Value(std::move(*v)));
        return true;
    }
};

// target = left op right, in the arithmetic of the node's type.
class ComputeNode : public EffectNode {
public:
    ComputeNode(ValueType type, Target target, Operand left, ComputeOperator op, Operand right)
        : EffectNode(type, std::move(target)), _left(std::move(left)), _op(op), _right(std::move(right)) {}

    const char* TypeName() const override { return "Compute"; }
    const Operand& left() const { return _left; }
    ComputeOperator op() const { return _op; }
    const Operand& right() const { return _right; }

protected:
    std::shared_ptr<BehaviorTask> NewTask() const override;

    Operand _left;
    ComputeOperator _op;
    Operand _right;
};

template <NumberType T>
class TypedCompute final : public ComputeNode {
public:
    TypedCompute(Target target, Operand left, ComputeOperator op, Operand right)
        : ComputeNode(ValueTraits<T>::kType, std::move(target), std::move(left), op, std::move(right)) {}

    bool Apply(ExecContext& ctx, std::string& error) const override {
        std::optional<T> a = _left.ReadAs<T>(ctx, error);
        if (!a) return false;
        std::optional<T> b = _right.ReadAs<T>(ctx, error);
        if (!b) return false;
        std::optional<T> r = Arithmetic<T>::Compute(_op, *a, *b, error);
        if (!r) return false;  // the target keeps its value
        _target.Write(ctx, Value(*r));
        return true;
    }
};

// Succeeds when the condition holds, fails when it does not or cannot be read (logged).
class ConditionTask final : public BehaviorTask {
public:
    using BehaviorTask::BehaviorTask;

protected:
    Status Update(ExecContext& ctx) override;
};

// Succeeds once the assignment is made; fails when it cannot be (logged).
class AssignmentTask final : public BehaviorTask {
public:
    using BehaviorTask::BehaviorTask;

protected:
    Status Update(ExecContext& ctx) override;
};

// Succeeds once the computation is stored; fails on overflow, division by zero or a value
// that cannot be read (logged), leaving the target unchanged.
class ComputeTask final : public BehaviorTask {
public:
    using BehaviorTask::BehaviorTask;

protected:
    Status Update(ExecContext& ctx) override;
};

}  // namespace engine::bt
