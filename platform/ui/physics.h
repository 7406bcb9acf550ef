// Simple physics for hit tests: box and sphere colliders, and rays cast against them. A
// collider counts while it is enabled on an active object. A ray that starts inside a collider
// does not hit that collider.
#pragma once

#include <limits>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/render/camera.h"

namespace engine {

class Collider;

struct RaycastHit {
    Collider* collider = nullptr;
    Vector3 point;
    Vector3 normal;
    float distance = 0;
    Transform* transform() const;
};

class Collider : public Component {
public:
    const char* TypeName() const override { return "Collider"; }
    bool enabled() const { return _enabled; }
    void SetEnabled(bool e) { _enabled = e; }
    bool isTrigger() const { return _trigger; }
    void SetIsTrigger(bool v) { _trigger = v; }
    // The nearest hit of the ray within maxDistance.
    virtual bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const = 0;

protected:
    void OnAttached() override;
    void OnObjectDestroyed() override;

private:
    bool _enabled = true, _trigger = false;
};

// A box in the object's local space; a new one is 1 x 1 x 1 around the object's origin.
class BoxCollider : public Collider {
public:
    const char* TypeName() const override { return "BoxCollider"; }
    Vector3 center() const { return _center; }
    void SetCenter(Vector3 c) { _center = c; }
    Vector3 size() const { return _size; }
    void SetSize(Vector3 s) { _size = s; }
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const override;

private:
    Vector3 _center, _size = Vector3::one();
};

// A sphere around a local centre; its radius scales with the object's largest scale.
class SphereCollider : public Collider {
public:
    const char* TypeName() const override { return "SphereCollider"; }
    Vector3 center() const { return _center; }
    void SetCenter(Vector3 c) { _center = c; }
    float radius() const { return _radius; }
    void SetRadius(float r) { _radius = r; }
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const override;

private:
    Vector3 _center;
    float _radius = 0.5f;
};

class Physics {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // Every layer but "Ignore Raycast".
    static constexpr int kDefaultRaycastLayers = ~(1 << 2);

    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                        int layerMask = kDefaultRaycastLayers);
    // Every hit, nearest first.
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfinity,
                                              int layerMask = kDefaultRaycastLayers);
};

}  // namespace engine
