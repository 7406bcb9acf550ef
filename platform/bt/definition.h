// Reading tree definitions: the load results, and the parser that turns definition bytes into a
// document for the loader.
//
// A definition is one JSON object (or the same structure in CBOR or MessagePack):
//
//   {"name": "guard", "agentType": "Monster", "root": {"type": "Sequence", "children": [...]}}
//
// The node types and their fields are listed in loader.h.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/bt/enum_names.h"
#include "platform/bt/workspace_config.h"

namespace engine::bt {

enum class LoadResult : uint8_t {
    Ok,
    ParseError,  // not JSON (CBOR, MessagePack) at all, or a key given twice
    BadField,    // a field missing, unknown, of the wrong kind or with a bad value
    UnknownNodeType,
    MissingChild,  // a decorator without its child, a composite without children, ...
    TooManyChildren,
    Cycle,    // a script table that contains itself, subtrees that run each other
    TooDeep,  // nesting beyond the workspace's depth limit
    UnknownAgentType,
    UnknownMember,  // a property, method or state the definition names is not declared
    TypeMismatch,   // values of different types compared, assigned or passed
    OutOfRange,     // a constant that does not fit its type
};

template <>
struct EnumNames<LoadResult> {
    static constexpr const char* kNames[] = {
        "Ok",    "ParseError", "BadField",         "UnknownNodeType", "MissingChild", "TooManyChildren",
        "Cycle", "TooDeep",    "UnknownAgentType", "UnknownMember",   "TypeMismatch", "OutOfRange"};
};

class LoadError : public std::runtime_error {
public:
    LoadError(LoadResult result, const std::string& message) : std::runtime_error(message), _result(result) {}
    LoadResult result() const { return _result; }

private:
    LoadResult _result;
};

// JSON nesting allowed for a node depth limit: nodes nest two levels at a time ("children" and
// the node object), plus room for operands, states and transitions.
inline int MaxNesting(int maxDepth) { return 2 * maxDepth + 32; }

// The document in `bytes`. Throws LoadError: ParseError for malformed input or a key given
// twice in one object, TooDeep for nesting beyond `maxNesting` (refused while reading, so no
// input can exhaust the stack).
nlohmann::json ParseDefinition(std::string_view bytes, FileFormat format, int maxNesting);

}  // namespace engine::bt
