/*
 * Reads a template's fields into a tree of nodes and makes game objects from it. FromFields parses
 * the tree, then resolves the references in its fields and stores the results in the Prefab.
 * Instantiate hands the Prefab to a Builder, which makes the objects under an inactive root and
 * applies the stored fields, with a TemplateResolver answering references from the stored results.
 * Links between objects wait until the whole tree exists; attaching it to the parent and setting
 * the root's own active state come last.
 */
#include "platform/bundles/prefab.h"

#include <set>

#include "platform/bundles/component_kinds.h"
#include "platform/engine/log.h"

namespace engine {

using nlohmann::json;

namespace {

// Visits every reference inside a value, without recursion.
template <class F>
void ForEachReference(const json& value, F&& visit) {
    // The stack holds pointers into `value`, so `visit` must not change it. The last element is
    // taken first: for [a, b], b is visited before a.
    std::vector<const json*> stack{&value};
    while (!stack.empty()) {
        const json* v = stack.back();
        stack.pop_back();
        if (IsReferenceNode(*v)) {
            visit(*v);
            continue;
        }
        if (v->is_structured())
            for (auto& e : *v) stack.push_back(&e);
    }
}

// Each distinct reference is resolved once, even when it resolves to none.
using Seen = std::set<std::pair<std::string, std::string>>;

void ResolveAll(Prefab& prefab, const json& value, ReferenceResolver* resolver, Seen& seen) {
    // Without a resolver nothing is stored, and Referenced later gives null for these names.
    if (!resolver) return;
    ForEachReference(value, [&](const json& ref) {
        std::string bundle = ref.contains("bundle") ? ref["bundle"].get<std::string>() : std::string();
        const std::string& asset = ref["asset"].get_ref<const std::string&>();
        if (!seen.emplace(bundle, asset).second) return;
        prefab.SetReferenced(bundle, asset, resolver->Resolve(bundle, asset));
    });
}

Prefab::Node ReadNode(const Fields& f, const std::string& fallbackName) {
    f.OnlyKeys({"name", "active", "layer", "tag", "transform", "components", "children"});
    Prefab::Node n;
    n.name = f.String("name", fallbackName);
    n.active = f.Bool("active", true);
    n.layer = f.Int("layer", 0);
    if (n.layer < 0 || n.layer > 31) f.Fail("layer", "expected 0 to 31");
    n.tag = f.String("tag", "Untagged");

    Fields t = f.Child("transform");
    t.OnlyKeys({"type", "position", "rotation", "euler", "scale", "fields"});
    n.transformType = t.String("type", std::string(TransformKinds::kPlain));
    n.position = t.Vec3("position");
    if (t.Has("rotation") && t.Has("euler")) t.Fail("rotation", "give rotation or euler, not both");
    // Without `euler`, the `rotation` reader also covers the case where neither key is given.
    n.rotation = t.Has("euler") ? Quaternion::Euler(t.Vec3("euler")) : t.Rotation("rotation");
    n.scale = t.Vec3("scale", Vector3::one());
    n.transformFields = t.Child("fields").raw();

    for (const Fields& c : f.List("components")) {
        c.OnlyKeys({"type", "enabled", "fields"});
        Prefab::ComponentEntry e;
        e.type = c.String("type");
        if (e.type.empty()) c.Fail("type", "missing");
        e.enabled = c.Bool("enabled", true);
        e.fields = c.Child("fields").raw();
        n.components.push_back(std::move(e));
    }
    // A child without a name becomes "GameObject"; only the root falls back to the prefab's name,
    // which FromFields passes in.
    for (const Fields& child : f.List("children")) n.children.push_back(ReadNode(child, "GameObject"));
    return n;
}

void ResolveNode(Prefab& prefab, const Prefab::Node& n, ReferenceResolver* resolver, Seen& seen) {
    ResolveAll(prefab, n.transformFields, resolver, seen);
    for (auto& c : n.components) ResolveAll(prefab, c.fields, resolver, seen);
    for (auto& child : n.children) ResolveNode(prefab, child, resolver, seen);
}

// Answers the references of an instantiation from what the template resolved at load.
class TemplateResolver final : public ReferenceResolver {
public:
    explicit TemplateResolver(const Prefab& p) : _p(p) {}
    Object* Resolve(std::string_view bundle, std::string_view asset) override { return _p.Referenced(bundle, asset); }

private:
    const Prefab& _p;
};

class Builder {
public:
    explicit Builder(const Prefab& p) : _resolver(p) {}
    GameObject* root = nullptr;

    GameObject* Build(const Prefab::Node& n, Transform* parent, const std::string& path, bool isRoot) {
        GameObject* go = GameObject::Create(isRoot ? n.name + "(Clone)" : n.name);
        if (isRoot) {
            // Noted before the steps below can throw, as Instantiate needs it to destroy a partial
            // tree: its own `go` is still null when Build throws.
            root = go;
            go->SetActive(false);  // stays so until the whole tree is made
        }
        const TransformKind* kind = nullptr;
        // The kind may replace the transform, so this comes before parenting, pose and children,
        // which all use the returned pointer.
        Transform* t = MakeTransform(*go, n, path, kind);
        if (parent) t->SetParent(parent, false);
        t->SetLocalPosition(n.position);
        t->SetLocalRotation(n.rotation);
        t->SetLocalScale(n.scale);
        // After the pose, as the kind's contract says: a rectangle's anchored position is part
        // of its local position and must not be overwritten by it.
        if (kind && kind->apply) kind->apply(*t, Fields(n.transformFields, &_resolver, path + ":transform"));
        // Skipped for the root: turning it on here would activate a half-made tree. Instantiate
        // applies the root's flag.
        if (!isRoot) go->SetActive(n.active);
        go->SetLayer(n.layer);
        go->SetTag(n.tag);
        // Comes after parenting, so that components are added while the object is the inactive
        // root or sits below it.
        for (auto& c : n.components) AddComponent(*go, c, path);
        // The path serves the error texts: child Gun of root Tank is "Tank/Gun", and its transform
        // fields report as "Tank/Gun:transform".
        for (auto& child : n.children) Build(child, t, path + "/" + child.name, false);
        return go;
    }

private:
    Transform* MakeTransform(GameObject& go, const Prefab::Node& n, const std::string& path,
                             const TransformKind*& kind) {
        kind = TransformKinds::Find(n.transformType);
        if (!kind) {
            Debug::LogError("Instantiate: " + path + ": unknown transform kind '" + n.transformType +
                            "'; a plain Transform is used");
            return go.transform();
        }
        return kind->replace ? kind->replace(go) : go.transform();
    }

    void AddComponent(GameObject& go, const Prefab::ComponentEntry& c, const std::string& path) {
        const ComponentKind* kind = ComponentKinds::Find(c.type);
        if (!kind) {
            Debug::LogError("Instantiate: " + path + ": the component kind '" + c.type +
                            "' is not registered; it is left out");
            return;
        }
        auto add = kind->add;
        auto apply = kind->apply;
        Component* comp = add(go);
        if (apply) apply(*comp, Fields(c.fields, &_resolver, path + ":" + c.type));
        // The fields may name an object further on in the tree, which does not exist yet, so the
        // call is put off until Link.
        if (kind->link) _links.push_back({kind->link, comp, &c, path + ":" + c.type});
        // Comes after the fields are applied. The template's `enabled` has no effect on a
        // component that is not a Behaviour.
        if (auto* b = dynamic_cast<Behaviour*>(comp)) b->SetEnabled(c.enabled);
    }

public:
    // The fields that name objects of the template, once every object exists.
    void Link() {
        TemplateObjects objects(*root->transform());
        for (auto& l : _links) l.link(*l.component, Fields(l.entry->fields, &_resolver, l.path), objects);
    }

private:
    struct PendingLink {
        std::function<void(Component&, const Fields&, const TemplateObjects&)> link;
        Component* component;
        // Points into the prefab's own nodes, so the prefab must stay alive and unchanged until
        // Link has run.
        const Prefab::ComponentEntry* entry;
        std::string path;
    };
    TemplateResolver _resolver;
    std::vector<PendingLink> _links;
};

}  // namespace

Prefab::Prefab(std::string name, Node root) : Object(std::move(name)), _root(std::move(root)) {}

std::shared_ptr<Prefab> Prefab::FromFields(std::string name, const Fields& fields) {
    fields.OnlyKeys({"root"});
    if (!fields.Has("root")) fields.Fail("root", "missing");
    Node root = ReadNode(fields.Child("root"), name);
    // `name` is moved only here, after ReadNode has used it as the root's fallback name.
    auto p = std::make_shared<Prefab>(std::move(name), std::move(root));
    Seen seen;
    ResolveNode(*p, p->_root, fields.resolver(), seen);
    return p;
}

namespace {
// Names hold no NUL, so it keeps bundle and asset apart.
std::string ReferenceKey(std::string_view bundle, std::string_view asset) {
    std::string k(bundle);
    // Without it, bundle "ab" with asset "c" and bundle "a" with asset "bc" would share the key
    // "abc".
    k += '\0';
    k += asset;
    return k;
}
}  // namespace

Object* Prefab::Referenced(std::string_view bundle, std::string_view asset) const {
    auto it = _references.find(ReferenceKey(bundle, asset));
    // Null stands both for a name that was never stored and for one that resolved to none.
    return it == _references.end() ? nullptr : it->second.Get();
}

void Prefab::SetReferenced(std::string_view bundle, std::string_view asset, Object* target) {
    _references[ReferenceKey(bundle, asset)] = Ref<Object>(target);
}

GameObject* Instantiate(const Prefab* prefab, Transform* parent) {
    if (!Object::IsAlive(prefab)) {
        Debug::LogError("Instantiate: the template is null or destroyed");
        return nullptr;
    }
    const Prefab::Node& root = prefab->root();
    Builder b(*prefab);
    GameObject* go = nullptr;
    try {
        go = b.Build(root, nullptr, root.name, true);
        b.Link();
        // Attached only once Build and Link have succeeded, so a failure in them leaves the parent
        // untouched.
        if (parent) go->transform()->SetParent(parent, false);
    } catch (const std::exception& e) {
        Debug::LogError("Instantiate " + prefab->name() + ": " + e.what());
        // What was made hangs below the inactive root, and goes with it.
        if (b.root) Object::DestroyImmediate(b.root);
        return nullptr;
    }
    // The tree can turn active only here, built, linked and parented; a template whose root has
    // `active` false stays off.
    go->SetActive(root.active);
    return go;
}

}  // namespace engine
