// Reading the decorators.
#include "platform/bt/decorators.h"
#include "platform/bt/loader_internal.h"

namespace engine::bt::load {

namespace {

// The last step shared by the readers below. The node arrives already built, so a decorator's own
// fields are read, and their errors reported, before its child is.
template <class N>
std::shared_ptr<BehaviorNode> Decorate(Builder& b, Fields& f, int depth, std::shared_ptr<N> node) {
    b.Child(*node, f, depth);
    return node;
}

template <class N>
std::shared_ptr<BehaviorNode> Plain(Builder& b, Fields& f, int depth) {
    return Decorate(b, f, depth, std::make_shared<N>());
}

// A decorator with a count of at least `Min`; `Fallback` when not given, required when below Min.
template <class N, int64_t Min, int64_t Fallback = Min - 1>
std::shared_ptr<BehaviorNode> Counted(Builder& b, Fields& f, int depth) {
    std::optional<int64_t> fallback;
    // Loop has Min -1 and Fallback -1, so its count may be left out and is then -1. CountLimit has
    // Min 0 and the default Fallback of -1, which is below Min, so no fallback is passed and the
    // count must be given.
    if (Fallback >= Min) fallback = Fallback;
    return Decorate(b, f, depth, std::make_shared<N>(f.Integer("count", Min, fallback)));
}

std::shared_ptr<BehaviorNode> LoopUntil(Builder& b, Fields& f, int depth) {
    Status until = f.Enum<Status>("untilStatus", Status::Success);
    // The field is read as any Status name and narrowed here, so Running is refused with a message
    // that names the two allowed values.
    if (until != Status::Success && until != Status::Failure)
        f.Fail(LoadResult::BadField, "untilStatus", "expected Success or Failure");
    // A count left out becomes -1, which is also the smallest value accepted.
    return Decorate(b, f, depth, std::make_shared<LoopUntilNode>(until, f.Integer("count", -1, -1)));
}

// Repeat runs its child again within one tick, so its count bounds the work of a tick.
constexpr int64_t kMaxRepeat = 100000;

std::shared_ptr<BehaviorNode> Repeat(Builder& b, Fields& f, int depth) {
    int64_t count = f.Integer("count", 1);
    // Together with the minimum of 1 this allows 1 to 100000. The limit holds for one Repeat only:
    // nested ones multiply, so 1000 inside 1000 is accepted and can run the inner child a million
    // times in a tick.
    if (count > kMaxRepeat)
        f.Fail(LoadResult::BadField, "count", "at most " + std::to_string(kMaxRepeat) + " repeats in one tick");
    return Decorate(b, f, depth, std::make_shared<RepeatNode>(count));
}

std::shared_ptr<BehaviorNode> TimeLimit(Builder& b, Fields& f, int depth) {
    return Decorate(b, f, depth, std::make_shared<TimeLimitNode>(f.Seconds("seconds")));
}

std::shared_ptr<BehaviorNode> FrameLimit(Builder& b, Fields& f, int depth) {
    // 0 is the smallest limit accepted, and no fallback is passed, so the field has to be given.
    return Decorate(b, f, depth, std::make_shared<FrameLimitNode>(f.Integer("frames", 0)));
}

std::shared_ptr<BehaviorNode> Log(Builder& b, Fields& f, int depth) {
    // Read into a local first, so a bad message is reported before a bad level, which argument
    // order alone would not guarantee.
    std::string message = f.String("message");
    LogLevel level = f.Enum<LogLevel>("level", LogLevel::Log);
    return Decorate(b, f, depth, std::make_shared<LogNode>(std::move(message), level));
}

// Maps type names to readers. The template arguments of Counted are the node, the smallest count
// and, for Loop alone, the count used when none is given.
constexpr NodeType kTypes[] = {
    {"Not", Plain<NotNode>},
    {"AlwaysSuccess", Plain<AlwaysSuccessNode>},
    {"AlwaysFailure", Plain<AlwaysFailureNode>},
    {"AlwaysRunning", Plain<AlwaysRunningNode>},
    {"Loop", Counted<LoopNode, -1, -1>},
    {"LoopUntil", LoopUntil},
    {"Repeat", Repeat},
    {"SuccessUntil", Counted<SuccessUntilNode, 0>},
    {"FailureUntil", Counted<FailureUntilNode, 0>},
    {"CountLimit", Counted<CountLimitNode, 0>},
    {"TimeLimit", TimeLimit},
    {"FrameLimit", FrameLimit},
    {"Log", Log},
};

}  // namespace

std::span<const NodeType> DecoratorTypes() { return kTypes; }

}  // namespace engine::bt::load
