// Decorators: nodes with exactly one child whose run or result they change.
//
//   Not            Success and Failure swapped.
//   AlwaysSuccess  Success once the child finished; AlwaysFailure likewise Failure.
//   AlwaysRunning  Running, whatever the child gives; a finished child starts again.
//   Loop           runs the child `count` times, one run per tick at most, then succeeds;
//                  results do not matter; -1 loops for ever (always Running); 0 succeeds at once.
//   LoopUntil      runs the child until it gives `untilStatus` (then Success), at most `count` runs
//                  (then Failure); -1 has no limit.
//   Repeat         runs the child up to `count` times within one tick: a failure fails at
//                  once, a running child is resumed next tick; `count` successes succeed.
//   SuccessUntil   the child's result is replaced: Success for the first `count` times it
//                  finishes, Failure afterwards. FailureUntil the other way round. The count is
//                  kept across runs, for as long as the agent keeps its tree.
//   TimeLimit      the child's result, unless `seconds` pass first on the workspace's time
//                  source: then the child is aborted and the decorator fails.
//   FrameLimit     the same in frames of the workspace's frame source.
//   CountLimit     the child runs for the first `count` starts; later starts fail without
//                  running it. Kept across runs as SuccessUntil.
//   Log            logs `message` at `level` each time it starts; the child's result.
#pragma once

#include <string>

#include "platform/bt/enum_names.h"
#include "platform/bt/node.h"

namespace engine::bt {

enum class LogLevel : uint8_t { Log, Warning, Error };

template <>
struct EnumNames<LogLevel> {
    static constexpr const char* kNames[] = {"Log", "Warning", "Error"};
};

class DecoratorNode : public BehaviorNode {};

class DecoratorTask : public BehaviorTask {
public:
    using BehaviorTask::BehaviorTask;

protected:
    BehaviorTask& decorated() const { return child(0); }
};

// A decorator node with one number parameter, or none.
#define BT_DECORATOR_NODE(Name, Param, Type)                    \
    class Name##Node final : public DecoratorNode {             \
    public:                                                     \
        explicit Name##Node(Type param = {}) : _param(param) {} \
        const char* TypeName() const override { return #Name; } \
        Type Param() const { return _param; }                   \
                                                                \
    protected:                                                  \
        std::shared_ptr<BehaviorTask> NewTask() const override; \
                                                                \
    private:                                                    \
        Type _param;                                            \
    };

#define BT_PLAIN_DECORATOR_NODE(Name)                           \
    class Name##Node final : public DecoratorNode {             \
    public:                                                     \
        const char* TypeName() const override { return #Name; } \
                                                                \
    protected:                                                  \
        std::shared_ptr<BehaviorTask> NewTask() const override; \
    };

BT_PLAIN_DECORATOR_NODE(Not)
BT_PLAIN_DECORATOR_NODE(AlwaysSuccess)
BT_PLAIN_DECORATOR_NODE(AlwaysFailure)
BT_PLAIN_DECORATOR_NODE(AlwaysRunning)
BT_DECORATOR_NODE(Loop, count, int64_t)
BT_DECORATOR_NODE(Repeat, count, int64_t)
BT_DECORATOR_NODE(SuccessUntil, count, int64_t)
BT_DECORATOR_NODE(FailureUntil, count, int64_t)
BT_DECORATOR_NODE(TimeLimit, seconds, double)
BT_DECORATOR_NODE(FrameLimit, frames, int64_t)
BT_DECORATOR_NODE(CountLimit, count, int64_t)
#undef BT_DECORATOR_NODE
#undef BT_PLAIN_DECORATOR_NODE

class LoopUntilNode final : public DecoratorNode {
public:
    LoopUntilNode(Status until, int64_t count) : _until(until), _count(count) {}
    const char* TypeName() const override { return "LoopUntil"; }
    Status untilStatus() const { return _until; }
    int64_t count() const { return _count; }

protected:
    std::shared_ptr<BehaviorTask> NewTask() const override;

private:
    Status _until;
    int64_t _count;
};

class LogNode final : public DecoratorNode {
public:
    LogNode(std::string message, LogLevel level) : _message(std::move(message)), _level(level) {}
    const char* TypeName() const override { return "Log"; }
    const std::string& message() const { return _message; }
    LogLevel level() const { return _level; }

protected:
    std::shared_ptr<BehaviorTask> NewTask() const override;

private:
    std::string _message;
    LogLevel _level;
};

class NotTask final : public DecoratorTask {
public:
    using DecoratorTask::DecoratorTask;

protected:
    Status Update(ExecContext& ctx) override;
};

class AlwaysSuccessTask final : public DecoratorTask {
public:
    using DecoratorTask::DecoratorTask;

protected:
    Status Update(ExecContext& ctx) override;
};

class AlwaysFailureTask final : public DecoratorTask {
public:
    using DecoratorTask::DecoratorTask;

protected:
    Status Update(ExecContext& ctx) override;
};

class AlwaysRunningTask final : public DecoratorTask {
public:
    using DecoratorTask::DecoratorTask;

protected:
    Status Update(ExecContext& ctx) override;
};

// Counts the runs of the child finished in this run of the decorator: the count starts again
// each time the decorator starts.
class RunCountingTask : public DecoratorTask {
public:
    using DecoratorTask::DecoratorTask;
    int64_t done() const { return _done; }

protected:
    bool OnEnter(ExecContext&) override {
        _done = 0;
        return true;
    }

    int64_t _done = 0;
};

class LoopTask final : public RunCountingTask {
public:
    using RunCountingTask::RunCountingTask;

protected:
    Status Update(ExecContext& ctx) override;
};

class LoopUntilTask final : public RunCountingTask {
public:
    using RunCountingTask::RunCountingTask;

protected:
    Status Update(ExecContext& ctx) override;
};

class RepeatTask final : public RunCountingTask {
public:
    using RunCountingTask::RunCountingTask;

protected:
    Status Update(ExecContext& ctx) override;
};

// Times the child finished, over all runs.
class SuccessUntilTask final : public DecoratorTask {
public:
    using DecoratorTask::DecoratorTask;
    int64_t finished() const { return _finished; }

protected:
    Status Update(ExecContext& ctx) override;

private:
    int64_t _finished = 0;
};

class FailureUntilTask final : public DecoratorTask {
public:
    using DecoratorTask::DecoratorTask;
    int64_t finished() const { return _finished; }

protected:
    Status Update(ExecContext& ctx) override;

private:
    int64_t _finished = 0;
};

class TimeLimitTask final : public DecoratorTask {
public:
    using DecoratorTask::DecoratorTask;
    double startTime() const { return _start; }

protected:
    bool OnEnter(ExecContext& ctx) override;
    Status Update(ExecContext& ctx) override;

private:
    double _start = 0;
};

class FrameLimitTask final : public DecoratorTask {
public:
    using DecoratorTask::DecoratorTask;
    int64_t startFrame() const { return _start; }

protected:
    bool OnEnter(ExecContext& ctx) override;
    Status Update(ExecContext& ctx) override;

private:
    int64_t _start = 0;
};

// Starts let through, over all runs.
class CountLimitTask final : public DecoratorTask {
public:
    using DecoratorTask::DecoratorTask;
    int64_t entries() const { return _entries; }

protected:
    bool OnEnter(ExecContext& ctx) override;
    Status Update(ExecContext& ctx) override { return decorated().Exec(ctx); }

private:
    int64_t _entries = 0;
};

class LogTask final : public DecoratorTask {
public:
    using DecoratorTask::DecoratorTask;

protected:
    bool OnEnter(ExecContext& ctx) override;
    Status Update(ExecContext& ctx) override { return decorated().Exec(ctx); }
};

}  // namespace engine::bt
