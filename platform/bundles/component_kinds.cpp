/*
 * Keeps the registries of component and transform kinds and resolves template paths to objects.
 * Both registries share the helpers below, which work on one table per kind type; nothing here
 * locks a table.
 */
#include "platform/bundles/component_kinds.h"

#include <map>

namespace engine {

namespace {
template <class Kind>
std::map<std::string, Kind, std::less<>>& Table() {
    // Built on first use, so registering works even during static initialization.
    static std::map<std::string, Kind, std::less<>> table;
    return table;
}

template <class Kind>
bool Add(Kind kind) {
    auto& t = Table<Kind>();
    if (kind.typeName.empty() || t.count(kind.typeName)) return false;
    // Copied out first, because kind itself is moved into the table.
    std::string name = kind.typeName;
    t.emplace(std::move(name), std::move(kind));
    return true;
}

template <class Kind>
bool Remove(std::string_view name) {
    auto& t = Table<Kind>();
    auto it = t.find(name);
    if (it == t.end()) return false;
    t.erase(it);
    return true;
}

template <class Kind>
const Kind* Lookup(std::string_view name) {
    auto& t = Table<Kind>();
    auto it = t.find(name);
    // The pointer stays valid while other kinds come and go, since map nodes do not move; removing
    // this kind ends it.
    return it == t.end() ? nullptr : &it->second;
}
}  // namespace

Transform* TemplateObjects::Find(const Fields& f, std::string_view key) const {
    if (!f.Has(key)) return nullptr;
    std::string path = f.String(key);
    if (path.empty()) return &_root;
    Transform* t = _root.Find(path);
    if (!t) f.Fail(key, "no object at '" + path + "' in the template");
    return t;
}

bool ComponentKinds::Register(ComponentKind kind) { return kind.add && Add(std::move(kind)); }
bool ComponentKinds::Unregister(std::string_view typeName) { return Remove<ComponentKind>(typeName); }
const ComponentKind* ComponentKinds::Find(std::string_view typeName) { return Lookup<ComponentKind>(typeName); }

bool TransformKinds::Register(TransformKind kind) {
    return kind.replace && kind.typeName != kPlain && Add(std::move(kind));
}
bool TransformKinds::Unregister(std::string_view typeName) { return Remove<TransformKind>(typeName); }

const TransformKind* TransformKinds::Find(std::string_view typeName) {
    // The plain kind lives outside the table, so Unregister cannot remove it, and Register refuses
    // its name.
    static const TransformKind plain{std::string(kPlain), {}, {}};
    if (typeName == kPlain) return &plain;
    return Lookup<TransformKind>(typeName);
}

}  // namespace engine
