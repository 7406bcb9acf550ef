/*
 * Formats a node's problem as one log entry. It only logs: returning a failing status stays with
 * the caller.
 */
#include "platform/bt/exec_context.h"

#include <string>

#include "platform/bt/agent.h"
#include "platform/bt/tree.h"
#include "platform/engine/log.h"

namespace engine::bt {

void LogNodeError(const ExecContext& ctx, const BehaviorNode& node, std::string_view problem) {
    // A context without a tree prints "?" for its name instead of dereferencing null.
    engine::Debug::LogError("bt: agent '" + ctx.agent.name() + "', tree '" + (ctx.tree ? ctx.tree->name() : "?") +
                            "', node " + std::to_string(node.id()) + " (" + node.TypeName() +
                            "): " + std::string(problem));
}

}  // namespace engine::bt
