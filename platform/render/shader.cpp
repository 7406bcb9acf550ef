#include "platform/render/shader.h"

#include <mutex>
#include <unordered_map>

namespace engine {

namespace {
struct PropertyIds {
    // Guards both containers, which must grow together for ids and names to agree.
    std::mutex mutex;
    std::unordered_map<std::string, int> ids;
    std::vector<std::string> names;
};
PropertyIds& Ids() {
    static PropertyIds ids;
    return ids;
}
}  // namespace

int Shader::PropertyToID(std::string_view name) {
    auto& p = Ids();
    std::lock_guard lock(p.mutex);
    auto it = p.ids.find(std::string(name));
    if (it != p.ids.end()) return it->second;
    // Ids start at 1, so the name at index 0 has id 1 and 0 never denotes a property.
    int id = static_cast<int>(p.names.size()) + 1;
    p.names.emplace_back(name);
    p.ids.emplace(std::string(name), id);
    return id;
}

const std::string& Shader::PropertyName(int id) {
    static const std::string none;
    auto& p = Ids();
    std::lock_guard lock(p.mutex);
    if (id < 1 || id > static_cast<int>(p.names.size())) return none;
    return p.names[id - 1];
}

Shader::Shader(std::string name, std::vector<Property> properties)
    : Object(std::move(name)), _properties(std::move(properties)) {
    // If a name is declared twice, the later type wins.
    for (const auto& p : _properties) _byId[PropertyToID(p.name)] = p.type;
}

bool Shader::HasProperty(int id) const { return _byId.count(id) != 0; }

std::optional<ShaderPropertyType> Shader::PropertyType(int id) const {
    auto it = _byId.find(id);
    if (it == _byId.end()) return std::nullopt;
    return it->second;
}

Material::Material(std::string name, Shader* shader) : Object(std::move(name)), _shader(shader) {}

// The value maps are copied, so a value set later on one material does not reach the other, which
// Renderer::OwnMaterial depends on. Shader and texture references still point to the same objects.
Material::Material(const Material& source)
    : Object(source.name()),
      _shader(source._shader),
      _renderQueue(source._renderQueue),
      _values(source._values),
      _arrays(source._arrays),
      _vectorArrays(source._vectorArrays) {}

bool Material::HasProperty(int id) const {
    Shader* s = _shader.Get();
    // Without a live shader no property counts as present, even if a value is stored for it.
    return s && s->HasProperty(id);
}

namespace {
template <class T>
T GetOr(const std::map<int, Material::Value>& values, int id, T fallback) {
    auto it = values.find(id);
    if (it == values.end()) return fallback;
    // The stored type must match exactly, as nothing is converted: a value stored as int reads as
    // 0 through GetFloat.
    if (auto* v = std::get_if<T>(&it->second)) return *v;
    return fallback;
}
}  // namespace

Texture* Material::GetTexture(int id) const {
    auto it = _values.find(id);
    if (it == _values.end()) return nullptr;
    // Textures are stored as references, so GetOr does not fit; the reference is resolved to a
    // pointer here.
    if (auto* v = std::get_if<Ref<Texture>>(&it->second)) return v->Get();
    return nullptr;
}

Color Material::GetColor(int id) const { return GetOr<Color>(_values, id, Color{}); }
float Material::GetFloat(int id) const { return GetOr<float>(_values, id, 0.0f); }
int Material::GetInt(int id) const { return GetOr<int>(_values, id, 0); }
Vector4 Material::GetVector(int id) const { return GetOr<Vector4>(_values, id, Vector4{}); }

const std::vector<float>* Material::GetFloatArray(int id) const {
    auto it = _arrays.find(id);
    // The pointer leads into the material's own map, so it is not a snapshot; null means no array
    // is stored under the id.
    return it == _arrays.end() ? nullptr : &it->second;
}

bool Material::SetVectorArray(int id, std::vector<Vector4> values) {
    // An empty array is refused and any earlier one stays in place.
    if (values.empty()) return false;
    _vectorArrays[id] = std::move(values);
    return true;
}

const std::vector<Vector4>* Material::GetVectorArray(int id) const {
    auto it = _vectorArrays.find(id);
    return it == _vectorArrays.end() ? nullptr : &it->second;
}

// The name is looked up under the lock on each call; frequent callers can keep the id and use
// GetTexture.
Texture* Material::mainTexture() const { return GetTexture(Shader::PropertyToID("_MainTex")); }
void Material::SetMainTexture(Texture* t) { SetTexture(Shader::PropertyToID("_MainTex"), t); }
Color Material::color() const { return GetColor(Shader::PropertyToID("_Color")); }
void Material::SetColor(Color c) { SetColor(Shader::PropertyToID("_Color"), c); }

}  // namespace engine
