// The pose of a scene object and its place in the hierarchy. Local values are relative to
// the parent; world values are in scene space. Parenting refuses cycles.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace engine {

class Transform : public Component {
public:
    const char* TypeName() const override { return "Transform"; }

    Transform* parent() const { return _parent; }
    // Makes this a child of `parent` (null: the scene root), as its last child. With
    // worldPositionStays the world pose is kept, else the local one. Returns false, changing
    // nothing, when `parent` is this transform or lies below it.
    bool SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root();

    int childCount() const { return static_cast<int>(_children.size()); }
    Transform* GetChild(int index) const;  // null when out of range
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);  // clamped into range
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform* ancestor) const;  // true for itself too
    // The descendant at a path of names joined by '/', or null.
    Transform* Find(std::string_view path) const;

    Vector3 localPosition() const { return _localPosition; }
    void SetLocalPosition(Vector3 v) {
        _localPosition = v;
        Changed();
    }
    Quaternion localRotation() const { return _localRotation; }
    void SetLocalRotation(Quaternion q) {
        _localRotation = q;
        Changed();
    }
    Vector3 localScale() const { return _localScale; }
    void SetLocalScale(Vector3 v) {
        _localScale = v;
        Changed();
    }
    Vector3 localEulerAngles() const { return _localRotation.EulerAngles(); }
    void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }

    Vector3 position() const;
    void SetPosition(Vector3 world);
    Quaternion rotation() const;
    void SetRotation(Quaternion world);
    Vector3 eulerAngles() const { return rotation().EulerAngles(); }
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    Vector3 lossyScale() const;
    void SetPositionAndRotation(Vector3 position, Quaternion rotation);

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }
    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    // Turns the forward axis towards a world point.
    void LookAt(Vector3 worldPoint, Vector3 worldUp = Vector3::up());

    // Grows whenever the pose or the hierarchy below changes (layout and renderers watch it).
    uint64_t version() const { return _version; }

protected:
    const char* DestroyRefusal() const override {
        return "A transform cannot be destroyed on its own; destroy its scene object";
    }
    virtual void OnPoseChanged() {}
    void Changed();
    // Copies pose and hierarchy into a replacement transform (see GameObject::ReplaceTransform).
    virtual void TakeOver(Transform& from);

private:
    friend class GameObject;
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    Vector3 _localPosition;
    Quaternion _localRotation;
    Vector3 _localScale = Vector3::one();
    uint64_t _version = 0;
    void DetachFromParent();
};

}  // namespace engine
