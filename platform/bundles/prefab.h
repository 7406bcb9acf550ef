// Scene-object templates ("prefabs"): a tree of nodes, each with a name, an active flag, a
// layer, a tag, a local pose, a transform kind, components with their fields, and children.
// Instantiate builds live scene objects from one.
//
// The fields of a template, as an asset's JSON holds them:
//
//   {"root": {"name": "Panel", "active": true, "layer": 5, "tag": "Untagged",
//             "transform": {"type": "RectTransform", "position": [0, 0, 0],
//                           "rotation": [0, 0, 0, 1] or "euler": [0, 90, 0], "scale": [1, 1, 1],
//                           "fields": {...}},
//             "components": [{"type": "Image", "enabled": true, "fields": {...}}],
//             "children": [ ...nodes... ]}}
//
// Every key but "root" may be left out. References inside the fields are resolved when the
// template is loaded and held weakly: an asset unloaded since then reads as none.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/bundles/fields.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/transform.h"

namespace engine {

class Prefab final : public Object {
public:
    struct ComponentEntry {
        std::string type;
        bool enabled = true;
        nlohmann::json fields = nlohmann::json::object();
    };
    struct Node {
        std::string name;
        bool active = true;
        int layer = 0;
        std::string tag = "Untagged";
        std::string transformType = "Transform";
        Vector3 position;
        Quaternion rotation;
        Vector3 scale = Vector3::one();
        nlohmann::json transformFields = nlohmann::json::object();
        std::vector<ComponentEntry> components;
        std::vector<Node> children;
    };

    // Reads the template from an asset's fields (above), resolving its references now.
    // Raises AssetDataError on bad data.
    static std::shared_ptr<Prefab> FromFields(std::string name, const Fields& fields);

    Prefab(std::string name, Node root);
    const char* TypeName() const override { return "Prefab"; }
    const Node& root() const { return _root; }

    // The object a reference in the template's fields named when it was loaded, or null.
    Object* Referenced(std::string_view bundle, std::string_view asset) const;
    // Records what a reference resolves to (FromFields does it for every reference it finds).
    void SetReferenced(std::string_view bundle, std::string_view asset, Object* target);

private:
    Node _root;
    std::map<std::string, Ref<Object>> _references;  // by bundle, NUL, asset
};

// Builds the template's objects: the root is named after the template's root with "(Clone)"
// added. The tree is built inactive and woken at the end, so components see their fields
// applied before Awake; fields that name other objects of the template are set once the whole
// tree exists (ComponentKind::link). With a parent, the root keeps its local pose below it. A component
// kind that is not registered is left out with an error in the log; a component whose fields
// fail to apply fails the whole call: the objects made so far are destroyed, the error is
// logged and the result is null. A null or destroyed template gives null.
GameObject* Instantiate(const Prefab* prefab, Transform* parent = nullptr);

}  // namespace engine
