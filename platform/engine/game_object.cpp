/*
 * Builds scene objects, keeps them in one process-wide list, and carries activation changes and
 * destruction down the transform tree. Parent and child links live in the transforms, so each walk
 * here steps from transform to transform and back to the object through gameObject(). The
 * transform sits at the front of _components from construction on, and SwapTransform relies on
 * that place.
 */
#include "platform/engine/game_object.h"

#include <algorithm>

#include "platform/engine/behaviour_list.h"
#include "platform/engine/log.h"
#include "platform/engine/transform.h"

namespace engine {

namespace {
// Holds plain pointers and owns nothing: the constructor appends and the destructor erases, which
// gives Find and All their creation order.
std::vector<GameObject*>& AllObjects() {
    static std::vector<GameObject*> all;
    return all;
}
}  // namespace

GameObject* GameObject::Create(std::string name) {
    auto go = std::make_shared<GameObject>(std::move(name));
    GameObject* raw = go.get();
    Keep(std::move(go));
    return raw;
}

GameObject::GameObject(std::string name) : Object(std::move(name)) {
    auto t = std::make_shared<Transform>();
    t->_gameObject = this;
    _transform = t.get();
    _components.push_back(std::move(t));
    AllObjects().push_back(this);
}

GameObject::~GameObject() { std::erase(AllObjects(), this); }

GameObject* GameObject::Find(std::string_view name) {
    for (GameObject* go : AllObjects())
        if (!go->IsDestroyed() && go->name() == name && go->activeInHierarchy()) return go;
    return nullptr;
}

std::vector<GameObject*> GameObject::All() {
    std::vector<GameObject*> out;
    for (GameObject* go : AllObjects())
        if (!go->IsDestroyed()) out.push_back(go);
    return out;
}

Component* GameObject::AddComponent(const ComponentType& type) {
    if (!type.create) throw std::invalid_argument("AddComponent: the component type has no factory");
    auto c = type.create();
    Component* raw = c.get();
    Attach(std::move(c));
    return raw;
}

// The back pointer, the component list and the behaviour list are all set before OnAttached runs,
// so the hook can already reach its object and the other components.
void GameObject::Attach(std::shared_ptr<Component> c) {
    if (IsDestroyed()) throw NullReferenceError("AddComponent on a destroyed scene object");
    c->_gameObject = this;
    Component* raw = c.get();
    _components.push_back(std::move(c));
    if (auto* b = dynamic_cast<MonoBehaviour*>(raw)) BehaviourList::Add(b);
    raw->OnAttached();
}

void GameObject::Detach(Component* c) {
    auto it = std::find_if(_components.begin(), _components.end(), [c](const auto& p) { return p.get() == c; });
    if (it != _components.end()) _components.erase(it);
}

void GameObject::SwapTransform(std::shared_ptr<Transform> t) {
    Transform* old = _transform;
    // Holds the old transform until the end of the function, since overwriting the front entry
    // drops the list's reference while `old` is still used.
    auto keep = std::static_pointer_cast<Transform>(_components.front());
    t->_gameObject = this;
    t->TakeOver(*old);
    _transform = t.get();
    _components.front() = t;
    old->_gameObject = nullptr;
    old->DestroyNow();
}

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = _transform; t; t = t->parent())
        if (!t->gameObject()->_activeSelf) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    // Must be read before the flag changes. Under an inactive parent it is false both before and
    // after, so NotifyActiveChanged returns without telling anyone.
    bool was = activeInHierarchy();
    _activeSelf = active;
    NotifyActiveChanged(was);
}

void GameObject::NotifyActiveChanged(bool wasActive) {
    bool now = activeInHierarchy();
    if (now == wasActive) return;
    // Tell this object and every descendant whose own flag lets the change through: below a
    // descendant that is switched off itself, nothing changed.
    std::vector<GameObject*> stack{this};
    while (!stack.empty()) {
        GameObject* go = stack.back();
        stack.pop_back();
        if (go->IsDestroyed() || (go != this && !go->_activeSelf)) continue;
        // Walks a copy of the list, so a hook may add or remove components without upsetting the
        // loop.
        for (auto& c : std::vector(go->_components)) c->OnHierarchyActiveChanged(now);
        const Transform* t = go->_transform;
        // Pushed last to first, so the first child is popped first.
        for (int i = t->childCount() - 1; i >= 0; --i) stack.push_back(t->GetChild(i)->gameObject());
    }
}

void GameObject::VisitHierarchy(bool includeInactive, const std::function<bool(GameObject*)>& visit) const {
    // Iterative depth-first walk, this object first, children in sibling order.
    std::vector<const GameObject*> stack{this};
    while (!stack.empty()) {
        const GameObject* go = stack.back();
        stack.pop_back();
        if (!includeInactive && !go->_activeSelf) continue;
        // Only the starting object needs its ancestors checked; any other object is reached
        // through parents that already passed.
        if (go == this && !includeInactive && !activeInHierarchy()) return;
        if (!visit(const_cast<GameObject*>(go))) return;
        const Transform* t = go->_transform;
        for (int i = t->childCount() - 1; i >= 0; --i) stack.push_back(t->GetChild(i)->gameObject());
    }
}

void GameObject::VisitParents(const std::function<bool(GameObject*)>& visit) const {
    for (Transform* t = _transform; t; t = t->parent())
        if (!visit(t->gameObject())) return;
}

// The children are gathered with shared ownership before any is destroyed, because each one
// detaches from this transform as it goes and would shift the indices. Components then go newest
// first, and the transform stays usable until they are done.
void GameObject::OnObjectDestroyed() {
    // Children first, then this object's components, last its transform.
    std::vector<std::shared_ptr<Object>> children;
    for (int i = 0; i < _transform->childCount(); ++i)
        children.push_back(_transform->GetChild(i)->gameObject()->shared_from_this());
    for (auto& child : children) static_cast<GameObject*>(child.get())->DestroyNow();
    auto comps = _components;  // keep them alive while they run their destroy
    for (auto it = comps.rbegin(); it != comps.rend(); ++it)
        if (it->get() != _transform) (*it)->DestroyNow();
    _transform->DetachFromParent();
    _transform->DestroyNow();
    _components.clear();
}

void SceneManager::LoadEmptyScene() {
    for (GameObject* go : GameObject::All()) {
        // Only roots are examined, as children go with their root; a mark set on a child of an
        // unmarked root therefore has no effect.
        if (go->IsDestroyed() || go->transform()->parent()) continue;
        if (go->dontDestroyOnLoad()) continue;
        Object::DestroyImmediate(go);
    }
}

}  // namespace engine
