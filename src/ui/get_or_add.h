// The component of kind T on t's own object, added when the object has none: the look-up of the
// listeners' Get and of the scene-object operations that add what they set.
#pragma once

#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"

template <class T>
T* GetOrAdd(const engine::Transform& t) {
    engine::GameObject* go = t.gameObject();
    if (T* c = go->GetComponent<T>()) return c;
    return go->AddComponent<T>();
}
