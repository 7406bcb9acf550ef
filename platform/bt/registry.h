// The classes the behaviour-tree runtime gives scripts, in the order they register. The shell's
// class registry inserts them as one block; the order is part of the interface, so a class is
// only ever added at the end of its group together with the block's users.
//
//   local ws = bt.Workspace.New()
//   local monster = bt.AgentMeta.New("Monster")
//   monster:AddProperty("hp", bt.ValueType.Int32, 100)
//   monster:AddMethod("Attack", nil)
//   ws:AddAgentMeta(monster)
//   assert(ws:LoadTable{name = "ai", agentType = "Monster", root = {type = "Sequence", children = {
//       {type = "Condition", left = {property = "hp"}, op = ">", right = 0},
//       {type = "Action", method = "Attack"}}}} == bt.LoadResult.Ok)
//   local orc = bt.Agent.New(ws, "Monster", "orc")
//   orc:RegisterMethod("Attack", function(agent) return bt.Status.Success end)
//   orc:btsetcurrent("ai")
//   local status = orc:btexec()
//
// Indices are 0-based throughout (GetChild(0) is the first child), as in the C++ interface.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "platform/lua/script_server.h"

namespace engine::bt {

// The names stand in numbered groups, many to a line.
// clang-format off
inline constexpr std::array<std::string_view, 164> kClassNames = {
    // 1-15: Enumerations, their values as read-only class fields (bt.Status.Running)
    "bt.Status", "bt.ValueType", "bt.CompareOperator", "bt.ComputeOperator", "bt.SuccessPolicy", "bt.FailurePolicy",
    "bt.ExitPolicy", "bt.ChildFinishPolicy", "bt.EffectorPhase", "bt.LogLevel", "bt.FileFormat", "bt.TimeSource",
    "bt.FrameSource", "bt.OperandKind", "bt.LoadResult",
    // 16-20: Agents and their meta information
    "bt.Agent", "bt.Blackboard", "bt.AgentMeta", "bt.PropertyDesc", "bt.MethodDesc",
    // 21-32: Typed property descriptors, one per value type
    "bt.PropertyBool", "bt.PropertyInt8", "bt.PropertyUInt8", "bt.PropertyInt16", "bt.PropertyUInt16",
    "bt.PropertyInt32", "bt.PropertyUInt32", "bt.PropertyInt64", "bt.PropertyUInt64", "bt.PropertyFloat",
    "bt.PropertyDouble", "bt.PropertyString",
    // 33-44: Comparison operators, one class per value type
    "bt.CompareBool", "bt.CompareInt8", "bt.CompareUInt8", "bt.CompareInt16", "bt.CompareUInt16", "bt.CompareInt32",
    "bt.CompareUInt32", "bt.CompareInt64", "bt.CompareUInt64", "bt.CompareFloat", "bt.CompareDouble",
    "bt.CompareString",
    // 45-54: Computation operators, one class per number type
    "bt.ArithmeticInt8", "bt.ArithmeticUInt8", "bt.ArithmeticInt16", "bt.ArithmeticUInt16", "bt.ArithmeticInt32",
    "bt.ArithmeticUInt32", "bt.ArithmeticInt64", "bt.ArithmeticUInt64", "bt.ArithmeticFloat", "bt.ArithmeticDouble",
    // 55-58: The tree, the node base and what attaches to nodes
    "bt.BehaviorTree", "bt.BehaviorNode", "bt.Precondition", "bt.Effector",
    // 59-100: Leaves, the typed ones after their base
    "bt.Action", "bt.Condition", "bt.ConditionBool", "bt.ConditionInt8", "bt.ConditionUInt8", "bt.ConditionInt16",
    "bt.ConditionUInt16", "bt.ConditionInt32", "bt.ConditionUInt32", "bt.ConditionInt64", "bt.ConditionUInt64",
    "bt.ConditionFloat", "bt.ConditionDouble", "bt.ConditionString", "bt.Assignment", "bt.AssignmentBool",
    "bt.AssignmentInt8", "bt.AssignmentUInt8", "bt.AssignmentInt16", "bt.AssignmentUInt16", "bt.AssignmentInt32",
    "bt.AssignmentUInt32", "bt.AssignmentInt64", "bt.AssignmentUInt64", "bt.AssignmentFloat", "bt.AssignmentDouble",
    "bt.AssignmentString", "bt.Compute", "bt.ComputeInt8", "bt.ComputeUInt8", "bt.ComputeInt16", "bt.ComputeUInt16",
    "bt.ComputeInt32", "bt.ComputeUInt32", "bt.ComputeInt64", "bt.ComputeUInt64", "bt.ComputeFloat",
    "bt.ComputeDouble", "bt.Wait", "bt.WaitFrames", "bt.Noop", "bt.SubTree",
    // 101-109: Composites
    "bt.Composite", "bt.Sequence", "bt.Selector", "bt.Parallel", "bt.RandomSequence", "bt.RandomSelector",
    "bt.SelectorProbability", "bt.SelectorLoop", "bt.IfElse",
    // 110-123: Decorators
    "bt.Decorator", "bt.Not", "bt.Loop", "bt.LoopUntil", "bt.Repeat", "bt.AlwaysSuccess", "bt.AlwaysFailure",
    "bt.AlwaysRunning", "bt.SuccessUntil", "bt.FailureUntil", "bt.TimeLimit", "bt.FrameLimit", "bt.CountLimit",
    "bt.Log",
    // 124-126: State machines
    "bt.FSM", "bt.State", "bt.Transition",
    // 127-161: Tasks: one agent's run state of each kind of node
    "bt.BehaviorTask", "bt.BehaviorTreeTask", "bt.ActionTask", "bt.ConditionTask", "bt.AssignmentTask",
    "bt.ComputeTask", "bt.WaitTask", "bt.WaitFramesTask", "bt.NoopTask", "bt.SubTreeTask", "bt.CompositeTask",
    "bt.SequenceTask", "bt.SelectorTask", "bt.ParallelTask", "bt.RandomSequenceTask", "bt.RandomSelectorTask",
    "bt.SelectorProbabilityTask", "bt.SelectorLoopTask", "bt.IfElseTask", "bt.DecoratorTask", "bt.NotTask",
    "bt.LoopTask", "bt.LoopUntilTask", "bt.RepeatTask", "bt.AlwaysSuccessTask", "bt.AlwaysFailureTask",
    "bt.AlwaysRunningTask", "bt.SuccessUntilTask", "bt.FailureUntilTask", "bt.TimeLimitTask", "bt.FrameLimitTask",
    "bt.CountLimitTask", "bt.LogTask", "bt.FSMTask", "bt.StateTask",
    // 162-164: The workspace and its configuration
    "bt.Workspace", "bt.WorkspaceConfig", "bt.RandomSource",
};
// clang-format on

// One registration function per class of kClassNames, in that order; each registers exactly
// that class. The functions are made at the first call and reused.
const std::vector<scriptbind::RegisterFunction>& GetRegistrationFunctions();

}  // namespace engine::bt
