// What a tick sees besides the nodes: the agent, its workspace, the tree whose nodes are
// ticking and the clock readings, taken once when the tick starts so that every node of one
// tick agrees on the time.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/engine/time.h"

namespace engine::bt {

class Agent;
class BehaviorNode;
class BehaviorTree;
class Workspace;

struct ExecContext {
    Agent& agent;
    Workspace& workspace;
    const BehaviorTree* tree;  // switched by subtrees while their nodes tick
    double now;                // seconds on the workspace's time source
    int64_t frame;             // frames on the workspace's frame source
};

// Whether `seconds` have passed between two readings, with the engine timers' slack so that
// steps such as 0.1 s add up as a reader expects.
inline bool HasElapsed(double start, double now, double seconds) {
    return now - start >= seconds - engine::Time::kTimerEpsilon;
}

// Logs an error of a node during a tick, naming the agent, the tree and the node: the node
// then fails, which is how a tick reports problems.
void LogNodeError(const ExecContext& ctx, const BehaviorNode& node, std::string_view problem);

}  // namespace engine::bt
