/*
 * Turns a JSON definition into a BehaviorTree and stops at the first problem by throwing a
 * LoadError with the path to it. BuildTree makes one Builder per tree and calls Node on the root;
 * Node finds the maker for the type, and makers come back to Node through Child or Children one
 * level deeper, so the recursion follows the document. A Fields object marks the keys read from
 * one JSON object, so Done must run after the last read of that object. The Builder holds what the
 * whole tree shares: the id counter, the deepest level and the referenced tree names.
 */
#include "platform/bt/loader.h"

#include <cmath>

#include "platform/bt/attachments.h"
#include "platform/bt/loader_internal.h"
#include "platform/bt/tree.h"
#include "platform/bt/workspace.h"

namespace engine::bt {

namespace load {

void Fail(LoadResult result, const std::string& path, const std::string& problem) {
    throw LoadError(result, path + ": " + problem);
}

std::string Shown(const json& value) {
    // Script tables and binary encodings may hold text that is no UTF-8; show it, do not throw.
    std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
    // The cut counts bytes: a text of 61 becomes its first 57 plus three dots, 60 in all.
    return text.size() > 60 ? text.substr(0, 57) + "..." : text;
}

namespace {

const char* KindOf(const json& v) {
    return v.type_name();  // "object", "array", "string", "number", "boolean", "null"
}

// A JSON scalar as a Value: integers as Int64 (UInt64 beyond), other numbers as Double.
std::optional<Value> ScalarValue(const json& v) {
    if (v.is_boolean()) return Value(v.get<bool>());
    // This test comes before is_number_integer, which is also true for unsigned numbers; read as
    // int64_t there, a value above INT64_MAX would turn negative. So 5 becomes an Int64, while
    // 18446744073709551615 stays a UInt64.
    if (v.is_number_unsigned()) {
        auto u = v.get<uint64_t>();
        return u <= static_cast<uint64_t>(INT64_MAX) ? Value(static_cast<int64_t>(u)) : Value(u);
    }
    if (v.is_number_integer()) return Value(v.get<int64_t>());
    if (v.is_number_float()) return Value(v.get<double>());
    if (v.is_string()) return Value(v.get<std::string>());
    // Null, lists and objects are no scalars; ReadOperand takes the empty result as the sign to
    // try its other forms.
    return std::nullopt;
}

// The key must stand alone: an object with any further field is not taken as a function reference.
bool IsFunctionRef(const json& v) { return v.is_object() && v.size() == 1 && v.contains(kFunctionKey); }

const NodeType* FindNodeType(std::string_view name) {
    for (auto family : {LeafTypes(), CompositeTypes(), DecoratorTypes(), StateMachineTypes()})
        for (const NodeType& t : family)
            if (name == t.name) return &t;
    return nullptr;
}

}  // namespace

// Keeps a reference to the object, not a copy, so the JSON must outlive the Fields. ReadOperand
// and ReadTarget hold the objects they make up in locals for this reason.
Fields::Fields(const json& value, std::string path) : _object(value), _path(std::move(path)) {
    // The load:: prefix matters: the member Fail would hide the free function and take the path
    // for a key.
    if (!value.is_object())
        load::Fail(LoadResult::BadField, _path, std::string("expected an object, got ") + KindOf(value));
}

// Marks the key as read as soon as it is found, whatever its value. A field holding null counts as
// present; only a missing one gives nullptr.
const json* Fields::Find(std::string_view key) {
    auto it = _object.find(key);
    if (it == _object.end()) return nullptr;
    _read.emplace(key);
    return &*it;
}

const json& Fields::Require(std::string_view key) {
    if (const json* v = Find(key)) return *v;
    load::Fail(LoadResult::BadField, _path, "missing field '" + std::string(key) + "'");
}

std::string Fields::String(std::string_view key) {
    const json& v = Require(key);
    if (!v.is_string() || v.get_ref<const std::string&>().empty())
        Fail(LoadResult::BadField, key, "expected a text, got " + Shown(v));
    return v.get<std::string>();
}

// Only absence gives nullopt. A field that is present but empty or no text still fails in String.
std::optional<std::string> Fields::OptionalString(std::string_view key) {
    if (!Find(key)) return std::nullopt;
    return String(key);
}

double Fields::Seconds(std::string_view key) {
    const json& v = Require(key);
    // Infinity and NaN cannot be written in JSON text, but a script table can hold them, so they
    // are refused here. Zero passes.
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0)
        Fail(LoadResult::BadField, key, "expected seconds (a number, not negative), got " + Shown(v));
    return v.get<double>();
}

int64_t Fields::Integer(std::string_view key, int64_t min, std::optional<int64_t> fallback) {
    const json* v = fallback ? Find(key) : &Require(key);
    // The fallback is returned as it is, without a check against min.
    if (!v) return *fallback;
    // Below 9.0e15 a double holds each whole number exactly, so the later read as int64_t loses
    // nothing. 3.0 is taken as 3; 3.5 and NaN fail the trunc comparison.
    bool whole =
        v->is_number_integer() || (v->is_number_float() && std::trunc(v->get<double>()) == v->get<double>() &&
                                   std::fabs(v->get<double>()) < 9.0e15);  // script tables give 3.0 as easily as 3
    // The order protects the conversion: get<int64_t> runs only once the value is known to be
    // whole and to fit, since a large unsigned number would otherwise wrap round before the
    // comparison with min.
    if (!whole || (v->is_number_unsigned() && v->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) ||
        v->get<int64_t>() < min)
        Fail(LoadResult::BadField, key,
             "expected a whole number of at least " + std::to_string(min) + ", got " + Shown(*v));
    return v->get<int64_t>();
}

void Fields::Done() const {
    for (auto it = _object.begin(); it != _object.end(); ++it)
        if (!_read.count(it.key())) load::Fail(LoadResult::BadField, _path, "unknown field '" + it.key() + "'");
}

void Builder::CheckDepth(int depth, const std::string& path) {
    // The limit itself is allowed. With a limit of 3, the root at 2 and its child at 3 pass, and a
    // grandchild at 4 is refused before any of its fields is read.
    if (depth > _maxDepth)
        Fail(LoadResult::TooDeep, path, "the tree nests deeper than the depth limit of " + std::to_string(_maxDepth));
    _deepest = std::max(_deepest, depth);
}

std::shared_ptr<BehaviorNode> Builder::Node(const json& definition, const std::string& path, int depth) {
    CheckDepth(depth, path);
    Fields f(definition, path);
    std::string type = f.String("type");
    const NodeType* maker = FindNodeType(type);
    if (!maker) Fail(LoadResult::UnknownNodeType, path, "unknown node type '" + type + "'");
    // Taken before the maker runs, so a parent's id is lower than those of the nodes below it.
    // Attachments come later: if node 1 has a maker that used up 2 and 3, its first precondition
    // gets 4.
    int id = NextId();
    std::shared_ptr<BehaviorNode> node = maker->make(*this, f, depth);
    node->SetId(id);
    Attachments(*node, f);
    // Must stay last: the maker and Attachments read from the same object, and a field they had
    // not yet asked for would be refused as unknown.
    f.Done();
    return node;
}

void Builder::Children(BehaviorNode& parent, Fields& f, int depth, size_t min, bool exact) {
    // Caught here so that the message names the right field; Done would only call "child" unknown.
    if (f.Find("child")) f.Fail(LoadResult::BadField, "child", "a composite takes \"children\"");
    const json* list = f.Find("children");
    // A missing list counts as no children, so it fails below as MissingChild, while a value that
    // is no list is a BadField.
    size_t n = list && list->is_array() ? list->size() : 0;
    if (list && !list->is_array()) f.Fail(LoadResult::BadField, "children", "expected a list of nodes");
    std::string what = std::string(parent.TypeName()) + " needs " + (exact ? "" : "at least ") + std::to_string(min) +
                       " child" + (min == 1 ? "" : "ren") + ", got " + std::to_string(n);
    if (n < min) Fail(LoadResult::MissingChild, f.path(), what);
    if (exact && n > min) Fail(LoadResult::TooManyChildren, f.path(), what);
    // The index goes into the path, so the second child of the root reads as "root.children[1]",
    // and its own children extend that.
    for (size_t i = 0; i < n; ++i)
        parent.AddChild(Node((*list)[i], f.At("children") + "[" + std::to_string(i) + "]", depth + 1));
}

void Builder::Child(BehaviorNode& parent, Fields& f, int depth) {
    // Refused even when the list holds a single node.
    if (f.Find("children"))
        Fail(LoadResult::TooManyChildren, f.path(), std::string(parent.TypeName()) + " takes one \"child\"");
    const json* child = f.Find("child");
    if (!child) Fail(LoadResult::MissingChild, f.path(), std::string(parent.TypeName()) + " needs a \"child\"");
    parent.AddChild(Node(*child, f.At("child"), depth + 1));
}

Operand Builder::ReadOperand(const json& value, const std::string& path) {
    // Scalars go first; the object forms below are told apart by their keys.
    if (std::optional<Value> constant = ScalarValue(value)) return Operand::Constant(std::move(*constant));
    if (IsFunctionRef(value)) {
        // A bare function reference is wrapped as the "method" of a call without params, so that
        // ReadCall can handle both forms. The wrapper must live as long as the Fields reading it.
        json call = {{"method", value}};
        Fields f(call, path);
        return Operand::Call(std::make_shared<const MethodCall>(ReadCall(f)));
    }
    // Tested before "property": an object with both is read as a call, and Done then refuses
    // "property".
    if (value.is_object() && value.contains("method")) {
        Fields f(value, path);
        Operand op = Operand::Call(std::make_shared<const MethodCall>(ReadCall(f)));
        f.Done();
        return op;
    }
    if (value.is_object() && (value.contains("property") || value.contains("blackboard"))) {
        // Properties and blackboard entries are written alike in operands and targets, so
        // ReadTarget does the lookup and its result is turned into an operand.
        Target target = ReadTarget(value, path);
        return target.property() ? Operand::Property(target.property())
                                 : Operand::BlackboardEntry(target.blackboardName());
    }
    Fail(LoadResult::BadField, path,
         "expected a constant, {\"property\": ...}, {\"blackboard\": ...} or {\"method\": ...}, got " + Shown(value));
}

Target Builder::ReadTarget(const json& value, const std::string& path) {
    // A bare text is short for a property: "hp" is read as {"property": "hp"}.
    json object = value.is_string() ? json{{"property", value}} : value;
    Fields f(object, path);
    Target target = Target::BlackboardEntry("");
    // If both keys are given the property is read, and Done refuses the unread "blackboard".
    if (f.Find("property")) {
        std::string name = f.String("property");
        auto property = _meta->FindProperty(name);
        if (!property) Fail(LoadResult::UnknownMember, path, _meta->name() + " has no property '" + name + "'");
        target = Target::Property(std::move(property));
    } else if (f.Find("blackboard")) {
        target = Target::BlackboardEntry(f.String("blackboard"));
    } else {
        Fail(LoadResult::BadField, path, "expected {\"property\": name} or {\"blackboard\": name}");
    }
    f.Done();
    return target;
}

// Does not call Done, because the object may hold other fields that the caller still has to read,
// such as a node's preconditions.
MethodCall Builder::ReadCall(Fields& f) {
    MethodCall call;
    const json& method = f.Require("method");
    if (IsFunctionRef(method)) {
        const json& index = method[kFunctionKey];
        // The index must be stored as unsigned, as the table reader does; a negative one fails the
        // type test. With no functions given, every index is refused.
        if (!index.is_number_unsigned() || index.get<uint64_t>() >= _functions.size())
            f.Fail(LoadResult::BadField, "method", "no such inline function");
        call.name = "function";
        // An inline function leaves desc unset, so the argument count and types below are not
        // compared with a declaration.
        call.function = _functions[index.get<size_t>()];
    } else {
        call.name = f.String("method");
        call.desc = _meta->FindMethod(call.name);
        if (!call.desc)
            f.Fail(LoadResult::UnknownMember, "method", _meta->name() + " has no method '" + call.name + "'");
    }
    const json* params = f.Find("params");
    if (params && !params->is_array()) f.Fail(LoadResult::BadField, "params", "expected a list of operands");
    // Leaving out "params" means no arguments, which suits a method declared without parameters.
    size_t n = params ? params->size() : 0;
    if (call.desc && call.desc->params().size() != n)
        f.Fail(LoadResult::BadField, "params",
               "method '" + call.name + "' takes " + std::to_string(call.desc->params().size()) + " argument(s), got " +
                   std::to_string(n));
    for (size_t i = 0; i < n; ++i) {
        std::string at = f.At("params") + "[" + std::to_string(i) + "]";
        Operand op = ReadOperand((*params)[i], at);
        // May replace a constant with its converted form, so it runs before the operand is stored
        // in the call.
        if (call.desc) Fit(op, call.desc->params()[i], at);
        call.params.push_back(std::move(op));
    }
    return call;
}

ValueType Builder::ResolveType(Fields& f, std::initializer_list<std::optional<ValueType>> known) {
    if (f.Find("valueType")) return f.Enum<ValueType>("valueType");
    // The order of the list is the order of precedence: Compute passes target, left, right, so a
    // typed target decides.
    for (const auto& k : known)
        if (k) return *k;
    Fail(LoadResult::TypeMismatch, f.path(),
         "cannot tell the value type: no property or declared method says it; give \"valueType\"");
}

void Builder::Fit(Operand& operand, ValueType type, const std::string& path) {
    // An operand whose type is not known passes this test; only a known and different type is
    // refused.
    if (std::optional<ValueType> known = operand.KnownType(); known && *known != type)
        Fail(LoadResult::TypeMismatch, path,
             operand.Describe() + " is " + NameOf(*known) + ", expected " + NameOf(type));
    const Value* constant = operand.constant();
    if (!constant) return;
    std::string error;
    std::optional<Value> converted = ConvertValue(*constant, type, error);
    if (!converted) {
        // Picks the error code. When both sides are number types the value did not fit, as with
        // 5000000000 for an Int32; a text given for a number is a mismatch of types.
        bool numbers = TypeOf(*constant) != ValueType::Bool && TypeOf(*constant) != ValueType::String &&
                       type != ValueType::Bool && type != ValueType::String;
        Fail(numbers ? LoadResult::OutOfRange : LoadResult::TypeMismatch, path, error);
    }
    operand = Operand::Constant(std::move(*converted));
}

std::shared_ptr<ConditionNode> Builder::Condition(Fields& f) {
    if (f.Find("method")) {  // the shorthand for a method giving a Bool
        Operand call = Operand::Call(std::make_shared<const MethodCall>(ReadCall(f)));
        // Refuses a method declared with another result type, since the call is compared with the
        // constant true.
        Fit(call, ValueType::Bool, f.path());
        return std::make_shared<TypedCondition<bool>>(std::move(call), CompareOperator::Equal, Operand::Constant(true));
    }
    Operand left = ReadOperand(f.Require("left"), f.At("left"));
    Operand right = ReadOperand(f.Require("right"), f.At("right"));
    const json& opText = f.Require("op");
    auto op = opText.is_string() ? ParseCompareOperator(opText.get_ref<const std::string&>()) : std::nullopt;
    if (!op) f.Fail(LoadResult::BadField, "op", "expected a comparison (==, !=, <, <=, >, >=), got " + Shown(opText));
    // The type is settled from both sides before either is fitted, so in 5 < property the constant
    // on the left takes the property's type.
    ValueType type = ResolveType(f, {left.KnownType(), right.KnownType()});
    Fit(left, type, f.At("left"));
    Fit(right, type, f.At("right"));
    // DispatchType turns the type found at run time into the template argument T. An operator that
    // T does not take is refused here, before a node exists.
    return DispatchType(type, [&]<class T>() -> std::shared_ptr<ConditionNode> {
        if (!Comparer<T>::Takes(*op))
            f.Fail(LoadResult::TypeMismatch, "op",
                   std::string("operator ") + Symbol(*op) + " does not apply to " + ValueTraits<T>::kName);
        return std::make_shared<TypedCondition<T>>(std::move(left), *op, std::move(right));
    });
}

std::shared_ptr<EffectNode> Builder::Assignment(Fields& f) {
    Target target = ReadTarget(f.Require("target"), f.At("target"));
    Operand value = ReadOperand(f.Require("value"), f.At("value"));
    ValueType type = ResolveType(f, {target.KnownType(), value.KnownType()});
    // Fit works on operands only, so the target is checked by hand. This can fail only when
    // "valueType" disagrees with it, as a typed target otherwise decides the type.
    if (target.KnownType() && *target.KnownType() != type)
        f.Fail(LoadResult::TypeMismatch, "target",
               target.Describe() + " is " + NameOf(*target.KnownType()) + ", expected " + NameOf(type));
    Fit(value, type, f.At("value"));
    return DispatchType(type, [&]<class T>() -> std::shared_ptr<EffectNode> {
        return std::make_shared<TypedAssignment<T>>(std::move(target), std::move(value));
    });
}

std::shared_ptr<EffectNode> Builder::Compute(Fields& f) {
    Target target = ReadTarget(f.Require("target"), f.At("target"));
    Operand left = ReadOperand(f.Require("left"), f.At("left"));
    Operand right = ReadOperand(f.Require("right"), f.At("right"));
    const json& opText = f.Require("op");
    auto op = opText.is_string() ? ParseComputeOperator(opText.get_ref<const std::string&>()) : std::nullopt;
    if (!op) f.Fail(LoadResult::BadField, "op", "expected an operator (+, -, *, /), got " + Shown(opText));
    ValueType type = ResolveType(f, {target.KnownType(), left.KnownType(), right.KnownType()});
    if (target.KnownType() && *target.KnownType() != type)
        f.Fail(LoadResult::TypeMismatch, "target",
               target.Describe() + " is " + NameOf(*target.KnownType()) + ", expected " + NameOf(type));
    Fit(left, type, f.At("left"));
    Fit(right, type, f.At("right"));
    return DispatchType(type, [&]<class T>() -> std::shared_ptr<EffectNode> {
        // TypedCompute is instantiated for number types only. The other branch needs no return,
        // because Fail does not come back.
        if constexpr (NumberType<T>) {
            return std::make_shared<TypedCompute<T>>(std::move(target), std::move(left), *op, std::move(right));
        } else {
            f.Fail(LoadResult::TypeMismatch, "op", std::string("cannot compute with ") + ValueTraits<T>::kName);
        }
    });
}

void Builder::Attachments(BehaviorNode& node, Fields& f) {
    if (const json* list = f.Find("preconditions")) {
        if (!list->is_array()) f.Fail(LoadResult::BadField, "preconditions", "expected a list of conditions");
        for (size_t i = 0; i < list->size(); ++i) {
            Fields c((*list)[i], f.At("preconditions") + "[" + std::to_string(i) + "]");
            if (auto type = c.OptionalString("type"); type && *type != "Condition")
                c.Fail(LoadResult::BadField, "type", "a precondition is a Condition");
            int id = NextId();
            // Called directly and not through Node, so a precondition cannot carry preconditions
            // or effectors of its own: Done refuses those fields.
            auto condition = Condition(c);
            condition->SetId(id);
            c.Done();
            node.AddPrecondition(std::make_shared<const Precondition>(std::move(condition)));
        }
    }
    if (const json* list = f.Find("effectors")) {
        if (!list->is_array()) f.Fail(LoadResult::BadField, "effectors", "expected a list of effectors");
        for (size_t i = 0; i < list->size(); ++i) {
            Fields e((*list)[i], f.At("effectors") + "[" + std::to_string(i) + "]");
            EffectorPhase when = e.Enum<EffectorPhase>("when", EffectorPhase::Both);
            // The presence of "op" alone tells a Compute from an Assignment; a "type", if given,
            // must agree.
            bool compute = e.Find("op") != nullptr;
            if (auto type = e.OptionalString("type"); type && *type != (compute ? "Compute" : "Assignment"))
                e.Fail(LoadResult::BadField, "type", "an effector is an Assignment or a Compute");
            int id = NextId();
            auto effect = compute ? Compute(e) : Assignment(e);
            effect->SetId(id);
            e.Done();
            node.AddEffector(std::make_shared<const Effector>(std::move(effect), when));
        }
    }
}

void Builder::AddReference(const std::string& tree) {
    // Keeps each name once, in the order of first use.
    for (const auto& r : _references)
        if (r == tree) return;
    _references.push_back(tree);
}

}  // namespace load

std::shared_ptr<BehaviorTree> BuildTree(const nlohmann::json& definition, const Workspace& workspace,
                                        std::span<const Method> functions) {
    load::Fields f(definition, "tree");
    // Read outside the try block, because the catch below needs the name for its message.
    std::string name = f.String("name");
    std::string where = "tree '" + name + "'";
    try {
        std::string typeName = f.String("agentType");
        std::shared_ptr<const AgentMeta> meta = workspace.FindAgentMeta(typeName);
        if (!meta) f.Fail(LoadResult::UnknownAgentType, "agentType", "no agent type '" + typeName + "' is registered");
        load::Builder b(workspace, meta, functions, workspace.config().maxDepth);
        // The tree itself is level 1, so the root starts at 2.
        std::shared_ptr<BehaviorNode> root = b.Node(f.Require("root"), "root", 2);
        f.Done();
        // References, node count and depth are complete only after Node has returned for the root.
        auto tree = std::make_shared<BehaviorTree>(name, meta, b.references(), b.nodeCount(), b.deepest());
        tree->AddChild(std::move(root));
        return tree;
    } catch (const LoadError& e) {
        // Keeps the result code and puts the tree's name in front, as in "tree 'patrol':
        // root.child: ...".
        throw LoadError(e.result(), where + ": " + e.what());
    }
}

}  // namespace engine::bt
