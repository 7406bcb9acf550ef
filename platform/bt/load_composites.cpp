// Reading the composites.
#include "platform/bt/composites.h"
#include "platform/bt/loader_internal.h"

namespace engine::bt::load {

namespace {

// Serves the composites that have no fields of their own besides their children.
template <class N>
std::shared_ptr<BehaviorNode> Plain(Builder& b, Fields& f, int depth) {
    auto node = std::make_shared<N>();
    b.Children(*node, f, depth);
    return node;
}

std::shared_ptr<BehaviorNode> IfElse(Builder& b, Fields& f, int depth) {
    auto node = std::make_shared<IfElseNode>();
    b.Children(*node, f, depth, 3, true);
    return node;
}

// Reads and checks the weights before the children, so a bad weight is reported ahead of an error
// inside a child. The two counts can only be compared once the children are in the node.
std::shared_ptr<BehaviorNode> SelectorProbability(Builder& b, Fields& f, int depth) {
    const json& list = f.Require("weights");
    std::vector<double> weights;
    double total = 0;
    // A value that is not a list skips the loop and is refused by the check after it.
    for (size_t i = 0; list.is_array() && i < list.size(); ++i) {
        const json& w = list[i];
        // Written as a negated comparison so that NaN, which the binary formats can carry, is
        // refused along with negative numbers.
        if (!w.is_number() || !(w.get<double>() >= 0) || !std::isfinite(w.get<double>()))
            f.Fail(LoadResult::BadField, "weights", "weight " + std::to_string(i) + " is not a number of at least 0");
        weights.push_back(w.get<double>());
        total += weights.back();
    }
    // The total is above 0 only if some weight is, so [0, 3] passes while [0, 0] and an empty list
    // do not. It is tested for infinity as well because finite weights can overflow: two of 1e308
    // add up to infinity.
    if (!list.is_array() || !(total > 0) || !std::isfinite(total))
        f.Fail(LoadResult::BadField, "weights", "expected a list of weights, one per child, at least one above 0");
    auto node = std::make_shared<SelectorProbabilityNode>(std::move(weights));
    b.Children(*node, f, depth);
    // Weights and children are paired by position, so a list of 2 weights for 3 children is
    // refused instead of leaving the last child without one.
    if (node->children().size() != node->weights().size())
        f.Fail(LoadResult::BadField, "weights",
               std::to_string(node->weights().size()) + " weights for " + std::to_string(node->children().size()) +
                   " children");
    return node;
}

// Each policy left out takes the default beside it. The order in which the four arguments are
// evaluated is unspecified, so with several bad policies it is not fixed which one is reported.
std::shared_ptr<BehaviorNode> Parallel(Builder& b, Fields& f, int depth) {
    auto node =
        std::make_shared<ParallelNode>(f.Enum<SuccessPolicy>("successPolicy", SuccessPolicy::SucceedOnAll),
                                       f.Enum<FailurePolicy>("failurePolicy", FailurePolicy::FailOnOne),
                                       f.Enum<ExitPolicy>("exitPolicy", ExitPolicy::ExitAbortRunningSiblings),
                                       f.Enum<ChildFinishPolicy>("childFinishPolicy", ChildFinishPolicy::ChildOnce));
    b.Children(*node, f, depth);
    return node;
}

// Pairs the type name a definition uses with the function that reads it; a new composite needs an
// entry here to be found.
constexpr NodeType kTypes[] = {
    {"Sequence", Plain<SequenceNode>},
    {"Selector", Plain<SelectorNode>},
    {"RandomSequence", Plain<RandomSequenceNode>},
    {"RandomSelector", Plain<RandomSelectorNode>},
    {"SelectorLoop", Plain<SelectorLoopNode>},
    {"SelectorProbability", SelectorProbability},
    {"IfElse", IfElse},
    {"Parallel", Parallel},
};

}  // namespace

// The table has static storage, so the span stays valid for the whole run.
std::span<const NodeType> CompositeTypes() { return kTypes; }

}  // namespace engine::bt::load
