/*
 * Reads typed values out of a JSON object and turns a wrong shape or range into an AssetDataError
 * that names the field's path. The typed readers go through one lookup that treats null as absent,
 * then check, then convert; number arrays and lists share helpers that refuse the whole field on
 * one bad element. Nested views carry the resolver and a longer path with them, so errors and
 * references work the same at any depth. The free functions work on plain JSON: they parse and
 * bound the text, measure nesting and collect references without resolving them.
 */
#include "platform/bundles/fields.h"

#include <cmath>
#include <limits>

#include "platform/bundles/limits.h"

namespace engine {

using nlohmann::json;

namespace {
// One shared object with static lifetime. Default and absent-child views point at it, so _node is
// never null and lookups need no special case.
const json& EmptyObject() {
    static const json empty = json::object();
    return empty;
}
}  // namespace

// The shape must match exactly, with no other keys. {"asset": "a", "x": 1} has no bundle, so one
// member is expected, two are found, and it is an ordinary object. An empty asset name still
// counts as a reference.
bool IsReferenceNode(const json& node) {
    if (!node.is_object()) return false;
    auto asset = node.find("asset");
    if (asset == node.end() || !asset->is_string()) return false;
    auto bundle = node.find("bundle");
    if (bundle != node.end() && !bundle->is_string()) return false;
    return node.size() == (bundle == node.end() ? 1u : 2u);
}

// Without a resolver, well-formed references read as null.
Fields::Fields() : _node(&EmptyObject()), _resolver(nullptr) {}

Fields::Fields(const json& node, ReferenceResolver* resolver, std::string path)
    : _node(&node), _resolver(resolver), _path(std::move(path)) {
    // Refusing anything but an object here is what lets Get and OnlyKeys look up and walk keys
    // without testing the type again. The message reads the member _path, because the parameter
    // has been moved from.
    if (!node.is_object()) throw AssetDataError((_path.empty() ? "fields" : _path) + ": expected an object");
}

// With path "a.b" and key "c" the message starts "field a.b.c: ". It never returns, and the
// readers rely on that: they use the value right after a failed check without an else.
void Fields::Fail(std::string_view key, const std::string& what) const {
    std::string where = _path.empty() ? std::string(key) : _path + "." + std::string(key);
    throw AssetDataError("field " + where + ": " + what);
}

const json* Fields::Get(std::string_view key) const {
    auto it = _node->find(key);
    // A null is reported as absent, so {"x": null} gives the fallback and Has is false.
    if (it == _node->end() || it->is_null()) return nullptr;
    return &*it;
}

bool Fields::Has(std::string_view key) const { return Get(key) != nullptr; }

void Fields::OnlyKeys(std::initializer_list<std::string_view> allowed) const {
    OnlyKeys(std::span<const std::string_view>(allowed.begin(), allowed.size()));
}

void Fields::OnlyKeys(std::span<const std::string_view> allowed) const {
    // Walks the object itself and not through Get, so an unknown key is refused even when its
    // value is null.
    for (auto it = _node->begin(); it != _node->end(); ++it) {
        bool known = false;
        for (auto k : allowed) known |= (it.key() == k);
        if (!known) Fail(it.key(), "unknown key");
    }
}

std::string Fields::String(std::string_view key, std::string fallback) const {
    const json* v = Get(key);
    if (!v) return fallback;
    if (!v->is_string()) Fail(key, "expected a string");
    return v->get<std::string>();
}

bool Fields::Bool(std::string_view key, bool fallback) const {
    const json* v = Get(key);
    if (!v) return fallback;
    if (!v->is_boolean()) Fail(key, "expected true or false");
    return v->get<bool>();
}

int Fields::Int(std::string_view key, int fallback) const {
    const json* v = Get(key);
    if (!v) return fallback;
    // The unsigned case is tested first because a value above the int64 range would change when
    // read as int64: 18446744073709551615 would come out as -1 and pass the range check below.
    if (v->is_number_unsigned()) {
        auto u = v->get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int>::max())) Fail(key, "integer out of range");
        return static_cast<int>(u);
    }
    // Refuses floating-point numbers even when they are whole, so 3.0 is an error.
    if (!v->is_number_integer()) Fail(key, "expected an integer");
    auto i = v->get<int64_t>();
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) Fail(key, "integer out of range");
    return static_cast<int>(i);
}

namespace {
bool ToFloat(const json& v, float& out) {
    if (!v.is_number()) return false;
    double d = v.get<double>();
    // The size is tested before the cast, as converting a double beyond the float range is
    // undefined. 1e39 is refused; integers are accepted like other numbers.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(d);
    return true;
}
}  // namespace

float Fields::Float(std::string_view key, float fallback) const {
    const json* v = Get(key);
    if (!v) return fallback;
    // Left unset on purpose of the check below: ToFloat writes it only on success, and Fail does
    // not return.
    float f;
    if (!ToFloat(*v, f)) Fail(key, "expected a finite number");
    return f;
}

// An empty result stands for an absent key. That is unambiguous when minCount is at least 1, since
// an empty array then fails; the fixed-size readers depend on it to choose their fallback.
std::vector<float> Fields::Numbers(std::string_view key, size_t minCount, size_t maxCount) const {
    const json* v = Get(key);
    std::vector<float> out;
    if (!v) return out;
    if (!v->is_array() || v->size() < minCount || v->size() > maxCount) {
        Fail(key, minCount == maxCount
                      ? "expected " + std::to_string(minCount) + " numbers"
                      : "expected " + std::to_string(minCount) + " to " + std::to_string(maxCount) + " numbers");
    }
    for (auto& e : *v) {
        float f;
        if (!ToFloat(e, f)) Fail(key, "expected finite numbers");
        out.push_back(f);
    }
    return out;
}

Vector2 Fields::Vec2(std::string_view key, Vector2 fallback) const {
    auto n = Numbers(key, 2, 2);
    return n.empty() ? fallback : Vector2{n[0], n[1]};
}

Vector3 Fields::Vec3(std::string_view key, Vector3 fallback) const {
    auto n = Numbers(key, 3, 3);
    return n.empty() ? fallback : Vector3{n[0], n[1], n[2]};
}

Vector4 Fields::Vec4(std::string_view key, Vector4 fallback) const {
    auto n = Numbers(key, 4, 4);
    return n.empty() ? fallback : Vector4{n[0], n[1], n[2], n[3]};
}

// The four numbers are passed on in written order, without normalising or a check on their length
// as a quaternion.
Quaternion Fields::Rotation(std::string_view key, Quaternion fallback) const {
    auto n = Numbers(key, 4, 4);
    return n.empty() ? fallback : Quaternion{n[0], n[1], n[2], n[3]};
}

Color Fields::ColorValue(std::string_view key, Color fallback) const {
    auto n = Numbers(key, 3, 4);
    if (n.empty()) return fallback;
    // [1, 0.5, 0] becomes 1, 0.5, 0 with alpha 1. Components are not clamped, so 2.0 is kept.
    return {n[0], n[1], n[2], n.size() == 4 ? n[3] : 1.0f};
}

Rect Fields::RectValue(std::string_view key, Rect fallback) const {
    auto n = Numbers(key, 4, 4);
    return n.empty() ? fallback : Rect{n[0], n[1], n[2], n[3]};
}

namespace {
// N comes from the caller's array, so the JSON list must match its length exactly. On failure some
// elements may already be written, and the caller must drop them.
template <size_t N>
bool ToFloats(const json& v, float (&out)[N]) {
    if (!v.is_array() || v.size() != N) return false;
    for (size_t i = 0; i < N; ++i)
        if (!ToFloat(v[i], out[i])) return false;
    return true;
}

// A list field, element by element through `read` (false refuses one). Absent is empty; a value
// that is not a list fails the field with `expected`, an element `read` refuses with
// `badElement` (by default the same).
template <class T, class Read>
std::vector<T> ReadList(const Fields& fields, const json* v, std::string_view key, const char* expected, Read read,
                        const char* badElement = nullptr) {
    std::vector<T> out;
    if (!v) return out;
    if (!v->is_array()) fields.Fail(key, expected);
    out.reserve(v->size());
    for (auto& e : *v) {
        // A fresh item for each element, because the previous one has been moved into the list.
        T item{};
        if (!read(e, item)) fields.Fail(key, badElement ? badElement : expected);
        out.push_back(std::move(item));
    }
    return out;
}
}  // namespace

std::vector<Vector2> Fields::Vec2List(std::string_view key) const {
    return ReadList<Vector2>(*this, Get(key), key, "expected a list of [x, y]", [](const json& e, Vector2& out) {
        float f[2];
        if (!ToFloats(e, f)) return false;
        out = {f[0], f[1]};
        return true;
    });
}

std::vector<Vector3> Fields::Vec3List(std::string_view key) const {
    return ReadList<Vector3>(*this, Get(key), key, "expected a list of [x, y, z]", [](const json& e, Vector3& out) {
        float f[3];
        if (!ToFloats(e, f)) return false;
        out = {f[0], f[1], f[2]};
        return true;
    });
}

std::vector<std::string> Fields::Strings(std::string_view key) const {
    return ReadList<std::string>(*this, Get(key), key, "expected a list of strings",
                                 [](const json& e, std::string& out) {
                                     if (!e.is_string()) return false;
                                     out = e.get<std::string>();
                                     return true;
                                 });
}

std::vector<int> Fields::Ints(std::string_view key) const {
    auto read = [](const json& e, int& out) {
        // Large unsigned values are refused before the int64 read below, which could otherwise
        // wrap them into the valid range.
        if (e.is_number_unsigned()) {
            if (e.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int>::max())) return false;
        } else if (!e.is_number_integer()) {
            return false;
        }
        int64_t i = e.get<int64_t>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return false;
        out = static_cast<int>(i);
        return true;
    };
    // The two messages tell a value that is no list from a bad element: [1, 3000000000] fails with
    // the second.
    return ReadList<int>(*this, Get(key), key, "expected a list of integers", read,
                         "expected a list of 32-bit integers");
}

std::vector<float> Fields::Floats(std::string_view key) const {
    // No limit on the count in either direction, so an empty array and an absent key give the same
    // empty result.
    return Numbers(key, 0, std::numeric_limits<size_t>::max());
}

Fields Fields::Child(std::string_view key) const {
    const json* v = Get(key);
    std::string path = _path.empty() ? std::string(key) : _path + "." + std::string(key);
    // An absent child still gets its path and the resolver, so a failure raised on it names the
    // right field. Ask Has on the parent to tell an absent child from an empty one.
    if (!v) return Fields(EmptyObject(), _resolver, std::move(path));
    if (!v->is_object()) Fail(key, "expected an object");
    return Fields(*v, _resolver, std::move(path));
}

std::vector<Fields> Fields::List(std::string_view key) const {
    const json* v = Get(key);
    std::vector<Fields> out;
    if (!v) return out;
    if (!v->is_array()) Fail(key, "expected a list of objects");
    std::string base = _path.empty() ? std::string(key) : _path + "." + std::string(key);
    for (size_t i = 0; i < v->size(); ++i) {
        const json& e = (*v)[i];
        if (!e.is_object()) Fail(key, "expected a list of objects");
        // Paths carry the index, as in "items[2]", so an error inside an element points at it. A
        // null element is not skipped but refused by the check above.
        out.emplace_back(e, _resolver, base + "[" + std::to_string(i) + "]");
    }
    return out;
}

Object* Fields::ResolveNode(const json& node, std::string_view key) const {
    // Reached from References, where a list may hold null elements; Reference never passes null,
    // because Get has already turned it into absent.
    if (node.is_null()) return nullptr;
    if (!IsReferenceNode(node)) Fail(key, "expected a reference {\"bundle\": ..., \"asset\": ...}");
    std::string bundle = node.contains("bundle") ? node["bundle"].get<std::string>() : std::string();
    // Tested after the shape, so a malformed reference raises even when there is no resolver.
    if (!_resolver) return nullptr;
    return _resolver->Resolve(bundle, node["asset"].get_ref<const std::string&>());
}

Object* Fields::Reference(std::string_view key) const {
    const json* v = Get(key);
    return v ? ResolveNode(*v, key) : nullptr;
}

std::vector<Object*> Fields::References(std::string_view key) const {
    const json* v = Get(key);
    std::vector<Object*> out;
    if (!v) return out;
    if (!v->is_array()) Fail(key, "expected a list of references");
    // Null elements and unresolved references each add a null, so positions match the written
    // list.
    for (auto& e : *v) out.push_back(ResolveNode(e, key));
    return out;
}

// Uses its own stack, so deep nesting does not use up the call stack. A reference that occurs
// twice is listed twice.
std::vector<ReferenceName> FindReferences(const json& value) {
    std::vector<ReferenceName> out;
    std::vector<const json*> stack{&value};
    while (!stack.empty()) {
        const json* v = stack.back();
        stack.pop_back();
        if (IsReferenceNode(*v)) {
            auto bundle = v->find("bundle");
            out.push_back(
                {bundle == v->end() ? std::string() : bundle->get<std::string>(), v->at("asset").get<std::string>()});
            // A reference holds only strings, so there is nothing further to search inside it.
            continue;
        }
        if (!v->is_structured()) continue;
        // Pushed in reverse, so that they come off the stack in document order.
        for (auto it = v->rbegin(); it != v->rend(); ++it) stack.push_back(&*it);
    }
    return out;
}

// The outermost array or object counts as 1 and a bare scalar gives 0: {"a": [1]} has depth 2.
int JsonDepth(const json& value) {
    int deepest = 0;
    std::vector<std::pair<const json*, int>> stack{{&value, 1}};
    while (!stack.empty()) {
        // Copies the entry before it is popped, so the pointer and depth stay valid while children
        // are pushed.
        auto [v, d] = stack.back();
        stack.pop_back();
        if (!v->is_structured()) continue;
        if (d > deepest) deepest = d;
        for (auto& e : *v)
            if (e.is_structured()) stack.emplace_back(&e, d + 1);
    }
    return deepest;
}

json ParseFieldsText(std::string_view text) {
    // Checked before parsing, so that oversized text costs no parsing work.
    if (text.size() > BundleLimits::kMaxFieldsBytes) throw AssetDataError("fields too large");
    json j = json::parse(text, nullptr, /*allow_exceptions=*/false);
    // With exceptions off, a syntax error yields a discarded value. It has to be tested before
    // is_object, which is also false for it and would give the wrong message.
    if (j.is_discarded()) throw AssetDataError("fields are not valid JSON");
    if (!j.is_object()) throw AssetDataError("fields are not a JSON object");
    if (JsonDepth(j) > BundleLimits::kMaxJsonDepth) throw AssetDataError("fields nest too deeply");
    return j;
}

}  // namespace engine
