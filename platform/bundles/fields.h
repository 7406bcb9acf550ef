// The typed fields of an asset as its JSON source holds them, read with checks. Every reader
// takes a key and a fallback for an absent (or null) key; a value of the wrong shape raises
// AssetDataError naming the field's path, which the loader turns into a clear error for the
// asset as a whole.
//
// A reference to another asset is an object {"asset": name} (an asset of the same bundle) or
// {"bundle": bundle name, "asset": name}. It resolves to the loaded object, or to none when the
// asset is missing or its bundle is not open, as the engine's references do.
#pragma once

#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace engine {

class AssetDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Finds the objects that references name. Implemented by the loader (bundle, resources folder).
class ReferenceResolver {
public:
    virtual ~ReferenceResolver() = default;
    // `bundle` empty: the asset's own bundle.
    virtual Object* Resolve(std::string_view bundle, std::string_view asset) = 0;
};

// True when the node has the shape of a reference (see above).
bool IsReferenceNode(const nlohmann::json& node);

// A reference as written: `bundle` empty for the asset's own bundle.
struct ReferenceName {
    std::string bundle;
    std::string asset;
};

// Every node of the value that has the shape of a reference, in document order, whether or
// not its kind reads it: what a build may resolve. Any thread.
std::vector<ReferenceName> FindReferences(const nlohmann::json& value);

// A view of one JSON object; it must not outlive the document it looks into.
class Fields {
public:
    Fields();  // an empty object
    Fields(const nlohmann::json& node, ReferenceResolver* resolver, std::string path = {});

    const nlohmann::json& raw() const { return *_node; }
    const std::string& path() const { return _path; }
    ReferenceResolver* resolver() const { return _resolver; }

    bool Has(std::string_view key) const;
    // Raises for a key outside the list: a misspelt field is an error, not a default.
    void OnlyKeys(std::initializer_list<std::string_view> allowed) const;
    void OnlyKeys(std::span<const std::string_view> allowed) const;

    std::string String(std::string_view key, std::string fallback = {}) const;
    bool Bool(std::string_view key, bool fallback = false) const;
    int Int(std::string_view key, int fallback = 0) const;
    float Float(std::string_view key, float fallback = 0) const;
    // Arrays of 2, 3 or 4 numbers; a colour takes 3 (alpha 1) or 4; a rect is x, y, width, height.
    Vector2 Vec2(std::string_view key, Vector2 fallback = {}) const;
    Vector3 Vec3(std::string_view key, Vector3 fallback = {}) const;
    Vector4 Vec4(std::string_view key, Vector4 fallback = {}) const;
    Quaternion Rotation(std::string_view key, Quaternion fallback = Quaternion::identity()) const;
    Color ColorValue(std::string_view key, Color fallback = {}) const;
    Rect RectValue(std::string_view key, Rect fallback = {}) const;

    std::vector<Vector2> Vec2List(std::string_view key) const;
    std::vector<Vector3> Vec3List(std::string_view key) const;
    std::vector<std::string> Strings(std::string_view key) const;
    std::vector<int> Ints(std::string_view key) const;
    std::vector<float> Floats(std::string_view key) const;

    // A nested object (empty when absent), and a list of objects.
    Fields Child(std::string_view key) const;
    std::vector<Fields> List(std::string_view key) const;

    // The object a reference field names; null when absent, null or unresolved.
    Object* Reference(std::string_view key) const;
    // The same, checked to be a T: a reference to an object of another type raises.
    template <class T>
    T* Reference(std::string_view key) const {
        return Checked<T>(Reference(key), key);
    }
    // A list of references; unresolved ones stay in place as null.
    std::vector<Object*> References(std::string_view key) const;
    template <class T>
    std::vector<T*> References(std::string_view key) const {
        std::vector<T*> out;
        for (Object* o : References(key)) out.push_back(Checked<T>(o, key));
        return out;
    }

    // Raises AssetDataError for this field path.
    [[noreturn]] void Fail(std::string_view key, const std::string& what) const;

private:
    const nlohmann::json* Get(std::string_view key) const;
    Object* ResolveNode(const nlohmann::json& node, std::string_view key) const;
    std::vector<float> Numbers(std::string_view key, size_t minCount, size_t maxCount) const;
    template <class T>
    T* Checked(Object* o, std::string_view key) const {
        if (!o) return nullptr;
        if (auto* t = dynamic_cast<T*>(o)) return t;
        Fail(key, "references " + o->ToString() + ", of the wrong type");
    }

    const nlohmann::json* _node;
    ReferenceResolver* _resolver;
    std::string _path;
};

// The maximum nesting of arrays and objects in a JSON value, counted without recursion.
int JsonDepth(const nlohmann::json& value);

// Parses the JSON text of an asset's fields: an object, no deeper than the cap. Raises
// AssetDataError.
nlohmann::json ParseFieldsText(std::string_view text);

}  // namespace engine
