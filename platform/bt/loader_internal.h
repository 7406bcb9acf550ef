// The loader's building blocks, shared by the files that read each family of nodes.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/bt/loader.h"
#include "platform/bt/operand.h"
#include "platform/bt/typed_leaves.h"

namespace engine::bt::load {

using json = nlohmann::json;

[[noreturn]] void Fail(LoadResult result, const std::string& path, const std::string& problem);
// A value as a message shows it, cut short when long.
std::string Shown(const json& value);

// The fields of one definition object. Reading a field marks it; Done refuses the rest.
class Fields {
public:
    Fields(const json& value, std::string path);

    const std::string& path() const { return _path; }
    std::string At(std::string_view key) const { return _path + "." + std::string(key); }
    const json* Find(std::string_view key);
    const json& Require(std::string_view key);
    std::string String(std::string_view key);
    std::optional<std::string> OptionalString(std::string_view key);
    // A finite number of seconds, not negative.
    double Seconds(std::string_view key);
    // A whole number, at least `min`; `fallback` when absent (required when none).
    int64_t Integer(std::string_view key, int64_t min, std::optional<int64_t> fallback = std::nullopt);
    // An enumeration value by name or number; `fallback` when absent (required when none).
    template <class E>
    E Enum(std::string_view key, std::optional<E> fallback = std::nullopt);
    // Refuses the fields not read.
    void Done() const;
    [[noreturn]] void Fail(LoadResult result, std::string_view key, const std::string& problem) const {
        load::Fail(result, At(key), problem);
    }

private:
    const json& _object;
    std::string _path;
    std::set<std::string, std::less<>> _read;
};

class Builder {
public:
    Builder(const Workspace& workspace, std::shared_ptr<const AgentMeta> meta, std::span<const Method> functions,
            int maxDepth)
        : _workspace(workspace), _meta(std::move(meta)), _functions(functions), _maxDepth(maxDepth) {}

    const Workspace& workspace() const { return _workspace; }
    const std::shared_ptr<const AgentMeta>& meta() const { return _meta; }

    // A node with everything below it, at nesting `depth` (the tree is at 1).
    std::shared_ptr<BehaviorNode> Node(const json& definition, const std::string& path, int depth);
    // Refuses a node at nesting `depth` beyond the depth limit, and notes the deepest.
    void CheckDepth(int depth, const std::string& path);
    // The nodes of "children": at least `min`, and exactly that many when `exact`.
    void Children(BehaviorNode& parent, Fields& f, int depth, size_t min = 1, bool exact = false);
    // The node of "child".
    void Child(BehaviorNode& parent, Fields& f, int depth);

    Operand ReadOperand(const json& value, const std::string& path);
    Target ReadTarget(const json& value, const std::string& path);
    // The call of "method" with "params".
    MethodCall ReadCall(Fields& f);

    // The typed nodes, read from their fields; also used for preconditions, effectors and
    // transition conditions, which is why they are not made through Node.
    std::shared_ptr<ConditionNode> Condition(Fields& f);
    std::shared_ptr<EffectNode> Assignment(Fields& f);
    std::shared_ptr<EffectNode> Compute(Fields& f);

    int NextId() { return _nextId++; }
    int nodeCount() const { return _nextId; }
    int deepest() const { return _deepest; }
    void AddReference(const std::string& tree);
    const std::vector<std::string>& references() const { return _references; }

private:
    // The node type: "valueType" when given, else the first of `known` that has one.
    ValueType ResolveType(Fields& f, std::initializer_list<std::optional<ValueType>> known);
    // Checks an operand against the node type; converts a constant to it.
    void Fit(Operand& operand, ValueType type, const std::string& path);
    void Attachments(BehaviorNode& node, Fields& f);

    const Workspace& _workspace;
    std::shared_ptr<const AgentMeta> _meta;
    std::span<const Method> _functions;
    int _maxDepth;
    int _nextId = 1;  // 0 is the tree
    int _deepest = 1;
    std::vector<std::string> _references;
};

using NodeMaker = std::shared_ptr<BehaviorNode> (*)(Builder& b, Fields& f, int depth);
struct NodeType {
    const char* name;
    NodeMaker make;
};

// The node types of each family, in load_*.cpp.
std::span<const NodeType> LeafTypes();
std::span<const NodeType> CompositeTypes();
std::span<const NodeType> DecoratorTypes();
std::span<const NodeType> StateMachineTypes();

template <class E>
E Fields::Enum(std::string_view key, std::optional<E> fallback) {
    const json* v = fallback ? Find(key) : &Require(key);
    if (!v) return *fallback;
    if (v->is_string()) {
        if (auto e = ParseName<E>(v->get_ref<const std::string&>())) return *e;
    } else if (v->is_number_integer()) {
        auto n = v->get<int64_t>();
        if (n >= 0 && static_cast<size_t>(n) < EnumCount<E>()) return static_cast<E>(n);
    }
    std::string names;
    for (size_t i = 0; i < EnumCount<E>(); ++i) names += (i ? ", " : "") + std::string(EnumNames<E>::kNames[i]);
    Fail(LoadResult::BadField, key, "expected one of " + names + ", got " + Shown(*v));
}

}  // namespace engine::bt::load
