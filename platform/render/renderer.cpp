#include "platform/render/renderer.h"

#include "platform/engine/game_object.h"
#include "platform/render/camera.h"

namespace engine {

bool Renderer::isVisible() const {
    if (!_enabled || IsDestroyed() || !gameObject() || !gameObject()->activeInHierarchy()) return false;
    int layer = gameObject()->layer();
    for (Camera* c : Camera::allCameras())
        if (LayerMask::Contains(c->cullingMask(), layer)) return true;
    return false;
}

std::vector<Material*> Renderer::sharedMaterials() const {
    std::vector<Material*> out;
    out.reserve(_slots.size());
    for (auto& s : _slots) out.push_back(s.material.Get());
    return out;
}

void Renderer::SetSharedMaterials(const std::vector<Material*>& materials) {
    _slots.clear();
    for (Material* m : materials) _slots.push_back({m, false});
}

Material* Renderer::sharedMaterial() const { return _slots.empty() ? nullptr : _slots[0].material.Get(); }

void Renderer::SetSharedMaterial(Material* material) {
    if (_slots.empty()) _slots.push_back({});
    _slots[0] = {material, false};
}

Material* Renderer::OwnMaterial(size_t slot) {
    Slot& s = _slots[slot];
    Material* m = s.material.Get();
    if (!m || s.own) return m;
    auto* copy = Object::New<Material>(*m);
    copy->SetName(m->name() + " (Instance)");
    // Listed apart from the slots, so a copy whose slot is later reassigned is still destroyed
    // with the renderer.
    _copies.push_back(copy);
    // From here on sharedMaterial() returns the copy as well, since both read the same slot.
    s = {copy, true};
    return copy;
}

Material* Renderer::material() { return _slots.empty() ? nullptr : OwnMaterial(0); }

void Renderer::SetMaterial(Material* material) {
    if (_slots.empty()) _slots.push_back({});
    // The material is not added to `_copies`, so the renderer does not destroy it.
    _slots[0] = {material, true};
}

std::vector<Material*> Renderer::materials() {
    std::vector<Material*> out;
    out.reserve(_slots.size());
    for (size_t i = 0; i < _slots.size(); ++i) out.push_back(OwnMaterial(i));
    return out;
}

void Renderer::SetMaterials(const std::vector<Material*>& materials) {
    _slots.clear();
    for (Material* m : materials) _slots.push_back({m, true});
}

void Renderer::OnObjectDestroyed() {
    for (auto& c : _copies) Object::DestroyImmediate(c.Get());
    _copies.clear();
    Component::OnObjectDestroyed();
}

Mesh* MeshFilter::mesh() {
    if (_own) {
        // An own mesh that is null or destroyed falls through, and a new empty one is made.
        if (Mesh* m = _shared.Get()) return m;
    }
    // SetSharedMesh may have been given this filter's own copy; it is reused, because going on
    // would copy it and then destroy the original.
    if (Mesh* c = _copy.Get(); c && _shared.Get() == c) return c;
    Mesh* source = _shared.Get();
    auto* copy = Object::New<Mesh>(source ? source->name() + " Instance" : std::string("Mesh"));
    if (source) {
        copy->vertices = source->vertices;
        copy->uv = source->uv;
        copy->colors = source->colors;
        copy->triangles = source->triangles;
    }
    // `_copy` can hold only one mesh, so the previous copy is destroyed before it is replaced.
    Object::DestroyImmediate(_copy.Get());
    _copy = copy;
    _shared = copy;
    _own = true;
    return copy;
}

void MeshFilter::OnObjectDestroyed() {
    Object::DestroyImmediate(_copy.Get());
    Component::OnObjectDestroyed();
}

}  // namespace engine
