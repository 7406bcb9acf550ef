// The operations on scene objects that scripts call as methods of the scene object itself. Each
// is static and takes the scene object first; the rules of transform_extension.h hold (a null
// scene object, or a null object argument used, raises std::invalid_argument, which the
// binding layer turns into the script's error result). Main thread only.
#pragma once

#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"
#include "platform/render/shader.h"

struct lua_State;

class SceneObjectExtension {
public:
    SceneObjectExtension() = delete;

    // go's transform becomes parent's last child (null: the scene root), keeping its world pose
    // with posStay, else its local pose. A parent that is go or lies below it is refused and
    // logged: go stays where it was.
    static void SetParent(engine::GameObject* go, engine::Transform* parent, bool posStay);
    static void SetParent(engine::GameObject* go, engine::GameObject* parentObj, bool posStay);
    // Active, local scale 1, then world position 0 and world rotation identity together.
    static void Reset(engine::GameObject* go);
    // The transform operations of the same names: local position, local scale, local rotation.
    static void SetPosition(engine::GameObject* go, float x, float y, float z);
    static void SetScale(engine::GameObject* go, float x, float y, float z);
    static void SetRotation(engine::GameObject* go, float x, float y, float z);
    // The first renderer's shared material.
    static void SetMaterial(engine::GameObject* go, engine::Material* material);
    // Sets the layer (0 to 31) and gives the previous one.
    static int SetLayer(engine::GameObject* go, int layerName);
    // Sets the layer, with changeChildren of every object below too; gives nothing back.
    static void SetLayer(engine::GameObject* go, int layerName, bool changeChildren);
};

namespace GameClient {
// The script view: the operations as methods of the engine's scene object class.
void BindSceneObjectExtension(lua_State* L);
}  // namespace GameClient
