// How a workspace reads tree definitions and what its clocks are.
#pragma once

#include <cstdint>
#include <string>

#include "platform/bt/enum_names.h"

namespace engine::bt {

// The encoding of definition texts given to Workspace::LoadText: JSON text, or its binary
// forms CBOR and MessagePack (smaller bundle assets, same structure).
enum class FileFormat : uint8_t { Json, Cbor, MessagePack };

// The seconds that Wait and TimeLimit count: the engine's scaled game time (a paused game
// pauses its agents), unscaled game time, or real time since start-up.
enum class TimeSource : uint8_t { GameTime, UnscaledTime, RealTime };

// The frames that WaitFrames and FrameLimit count: engine frames, or the agent's own ticks
// (each Agent::Exec is one), for agents ticked less often than every frame.
enum class FrameSource : uint8_t { EngineFrames, AgentTicks };

template <>
struct EnumNames<FileFormat> {
    static constexpr const char* kNames[] = {"Json", "Cbor", "MessagePack"};
};
template <>
struct EnumNames<TimeSource> {
    static constexpr const char* kNames[] = {"GameTime", "UnscaledTime", "RealTime"};
};
template <>
struct EnumNames<FrameSource> {
    static constexpr const char* kNames[] = {"EngineFrames", "AgentTicks"};
};

struct WorkspaceConfig {
    static constexpr int kMaxDepthLimit = 1000;

    FileFormat fileFormat = FileFormat::Json;
    TimeSource timeSource = TimeSource::GameTime;
    FrameSource frameSource = FrameSource::EngineFrames;
    // The deepest nesting of nodes a tree may have, the tree itself at depth 1: a guard against
    // runaway definitions. 1 to kMaxDepthLimit.
    int maxDepth = 64;

    // An empty text when the configuration is usable, otherwise what is wrong with it.
    std::string Check() const;
};

}  // namespace engine::bt
