/*
 * Maps operators to their symbols and back, using the enumerator's value as the index into the
 * symbol tables, whose order must therefore match the enumerations.
 */
#include "platform/bt/operators.h"

namespace engine::bt {

namespace {

constexpr const char* kCompareSymbols[] = {"==", "!=", "<", "<=", ">", ">="};
constexpr const char* kComputeSymbols[] = {"+", "-", "*", "/"};

// Symbols are tried before names: "<=" sits at index 3, which is LessEqual, while "LessEqual"
// matches no symbol and is left to ParseName.
template <class Op, size_t N>
std::optional<Op> Parse(const char* const (&symbols)[N], std::string_view text) {
    for (size_t i = 0; i < N; ++i)
        if (text == symbols[i]) return static_cast<Op>(i);
    return ParseName<Op>(text);
}

}  // namespace

const char* Symbol(CompareOperator op) { return kCompareSymbols[static_cast<size_t>(op)]; }
const char* Symbol(ComputeOperator op) { return kComputeSymbols[static_cast<size_t>(op)]; }

std::optional<CompareOperator> ParseCompareOperator(std::string_view text) {
    return Parse<CompareOperator>(kCompareSymbols, text);
}
std::optional<ComputeOperator> ParseComputeOperator(std::string_view text) {
    return Parse<ComputeOperator>(kComputeSymbols, text);
}

}  // namespace engine::bt
