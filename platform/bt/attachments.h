// What a definition can attach to any node besides its children.
//
// Preconditions are conditions tested each time the node is entered: when one does not hold,
// the node fails at once without running. Effectors are assignments or computations made when
// the node ends with the status they are for.
#pragma once

#include <memory>

#include "platform/bt/enum_names.h"
#include "platform/bt/typed_leaves.h"

namespace engine::bt {

enum class EffectorPhase : uint8_t { Success, Failure, Both };

template <>
struct EnumNames<EffectorPhase> {
    static constexpr const char* kNames[] = {"Success", "Failure", "Both"};
};

class Precondition {
public:
    explicit Precondition(std::shared_ptr<const ConditionNode> condition) : _condition(std::move(condition)) {}
    const ConditionNode& condition() const { return *_condition; }
    const std::shared_ptr<const ConditionNode>& conditionPtr() const { return _condition; }

private:
    std::shared_ptr<const ConditionNode> _condition;
};

class Effector {
public:
    Effector(std::shared_ptr<const EffectNode> effect, EffectorPhase phase)
        : _effect(std::move(effect)), _phase(phase) {}
    const EffectNode& effect() const { return *_effect; }
    const std::shared_ptr<const EffectNode>& effectPtr() const { return _effect; }
    EffectorPhase phase() const { return _phase; }
    bool AppliesTo(Status status) const {
        return _phase == EffectorPhase::Both || (_phase == EffectorPhase::Success) == (status == Status::Success);
    }

private:
    std::shared_ptr<const EffectNode> _effect;
    EffectorPhase _phase;
};

}  // namespace engine::bt
