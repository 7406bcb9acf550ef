// Builds trees from definition documents (definition.h), checking them against the agent
// type they name. Everything a tick relies on is settled here: node types and fields, child
// counts, nesting depth, the properties, methods and states a tree names, and the types of
// everything compared, assigned or passed. A definition that fails a check is refused with a
// LoadError naming where in the definition the problem is ("root.children[1].child: ...").
//
// Every object's fields are checked: an unknown field is an error, so a misspelt parameter
// never silently takes its default.
//
// A tree: {"name": text, "agentType": text, "root": node}. Every node is an object with
// "type" and its fields below; any node may add "preconditions" (a list of conditions) and
// "effectors" (a list of assignments or computations, each with "when": "Success", "Failure"
// or "Both"; "Both" when left out).
//
//   Sequence, Selector, RandomSequence, RandomSelector, SelectorLoop
//                  "children": [node, ...] (at least one)
//   SelectorProbability  "children", "weights": [number per child]
//   IfElse         "children": [condition, then, else]
//   Parallel       "children", "successPolicy" (SucceedOnAll), "failurePolicy" (FailOnOne),
//                  "exitPolicy" (ExitAbortRunningSiblings), "childFinishPolicy" (ChildOnce)
//   Not, AlwaysSuccess, AlwaysFailure, AlwaysRunning
//                  "child": node
//   Loop           "child", "count" (-1: for ever; the default)
//   LoopUntil      "child", "untilStatus" (Success), "count" (-1)
//   Repeat         "child", "count" (at least 1)
//   SuccessUntil, FailureUntil, CountLimit   "child", "count"
//   TimeLimit      "child", "seconds"          FrameLimit  "child", "frames"
//   Log            "child", "message", "level" (Log, Warning or Error; Log)
//   Action         "method", "params": [operand, ...]
//   Condition      "left", "op" ("==", "!=", "<", "<=", ">", ">=" or their names), "right";
//                  or "method" and "params" of a method giving a Bool
//   Assignment     "target", "value"
//   Compute        "target", "left", "op" ("+", "-", "*", "/" or their names), "right"
//   Wait           "seconds"                   WaitFrames  "frames"
//   Noop
//   SubTree        "tree": the name of another tree
//   FSM            "states": [state, ...], "initial": a state's name (the first)
//     a state      "name", "enter"/"exit": {"method", "params"}, "body": node,
//                  "final": "Success" or "Failure", "transitions": [transition, ...]
//     a transition "to": a state's name, "when": "Success" or "Failure", "conditions": [...]
//
// Conditions, assignments and computations may give "valueType" ("Int32", ...); without it
// the type is the declared type of the target, or else of the first operand with one.
// Operands: a constant (true, 5, 2.5, "text"), {"property": name}, {"blackboard": name} or
// {"method": name, "params": [...]}. A target: {"property": name} (or just the name) or
// {"blackboard": name}. Where a method is named, an inline function may stand instead (script
// tables pass their functions so); its arguments and result are checked during the tick.
// Enumerated fields take the value's name or its number.
#pragma once

#include <memory>
#include <span>

#include <nlohmann/json.hpp>

#include "platform/bt/agent.h"
#include "platform/bt/definition.h"

namespace engine::bt {

class BehaviorTree;
class Workspace;

// The key that stands for an inline function in a document: {"$function": index into the
// functions given to BuildTree}.
inline constexpr const char* kFunctionKey = "$function";

// Builds the tree of `definition` for an agent type of `workspace`. Throws LoadError.
std::shared_ptr<BehaviorTree> BuildTree(const nlohmann::json& definition, const Workspace& workspace,
                                        std::span<const Method> functions);

}  // namespace engine::bt
