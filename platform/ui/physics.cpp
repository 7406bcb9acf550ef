/*
 * Casts rays against one program-wide list of colliders. A collider joins the list when it is
 * attached, and references that have gone dead are swept out on later attachments and
 * destructions. RaycastAll filters the list by state and layer, asks the remaining shapes for at
 * most one hit apiece and sorts the answers by distance; Raycast takes the first of them.
 */
#include "platform/ui/physics.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"
#include "platform/render/layer_mask.h"

namespace engine {

namespace {
std::vector<Ref<Collider>>& Colliders() {
    static std::vector<Ref<Collider>> list;
    return list;
}
}  // namespace

Transform* RaycastHit::transform() const { return collider ? collider->transform() : nullptr; }

void Collider::OnAttached() {
    auto& list = Colliders();
    std::erase_if(list, [](const Ref<Collider>& r) { return !r; });
    list.push_back(this);
}

void Collider::OnObjectDestroyed() {
    std::erase_if(Colliders(), [](const Ref<Collider>& r) { return !r; });
    Component::OnObjectDestroyed();
}

bool BoxCollider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    const Transform* t = transform();
    // In local space the ray keeps its parameter: a point at world distance d along the ray is
    // the local point at the same parameter.
    Vector3 o = t->InverseTransformPoint(ray.origin);
    // The difference of two transformed points keeps the object's scale, so d is usually not of
    // unit length. Normalizing it would break the match between tmin and world distance.
    Vector3 d = t->InverseTransformPoint(ray.origin + ray.direction) - o;
    Vector3 lo = _center - _size * 0.5f, hi = _center + _size * 0.5f;
    float o3[3] = {o.x, o.y, o.z}, d3[3] = {d.x, d.y, d.z}, lo3[3] = {lo.x, lo.y, lo.z}, hi3[3] = {hi.x, hi.y, hi.z};
    bool inside = true;
    for (int a = 0; a < 3; ++a) inside = inside && o3[a] >= lo3[a] && o3[a] <= hi3[a];
    if (inside) return false;
    float tmin = 0, tmax = maxDistance;
    int axis = -1;
    float sign = 0;
    for (int a = 0; a < 3; ++a) {
        // A ray parallel to this pair of faces never crosses them: it misses if it starts outside
        // them, otherwise the axis sets no limit. This also avoids dividing by almost zero.
        if (std::fabs(d3[a]) < 1e-9f) {
            if (o3[a] < lo3[a] || o3[a] > hi3[a]) return false;
            continue;
        }
        float t0 = (lo3[a] - o3[a]) / d3[a], t1 = (hi3[a] - o3[a]) / d3[a];
        float s = -1;
        if (t0 > t1) std::swap(t0, t1), s = 1;
        // The latest entry over the three axes is where the ray enters the box. For a unit box at
        // the origin and a ray from z = -5 along +z, t0 is 4.5 and t1 is 5.5, so the hit is at 4.5
        // with normal z = -1.
        if (t0 > tmin) tmin = t0, axis = a, sign = s;
        tmax = std::min(tmax, t1);
        if (tmin > tmax) return false;
    }
    if (axis < 0) return false;
    Vector3 n{axis == 0 ? sign : 0, axis == 1 ? sign : 0, axis == 2 ? sign : 0};
    hit = {const_cast<BoxCollider*>(this), ray.GetPoint(tmin), t->TransformDirection(n).Normalized(), tmin};
    return true;
}

bool SphereCollider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    const Transform* t = transform();
    Vector3 c = t->TransformPoint(_center);
    Vector3 s = t->lossyScale();
    float r = _radius * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    Vector3 oc = ray.origin - c;
    float b = Vector3::Dot(oc, ray.direction);
    float cc = Vector3::Dot(oc, oc) - r * r;
    if (cc <= 0) return false;  // starts inside
    // The quadratic leaves out the direction's squared length, so the direction must be of unit
    // length. A centre 5 ahead with radius 1 gives b = -5, cc = 24, disc = 1 and d = 4.
    float disc = b * b - cc;
    if (disc < 0) return false;
    float d = -b - std::sqrt(disc);
    if (d < 0 || d > maxDistance) return false;
    Vector3 p = ray.GetPoint(d);
    hit = {const_cast<SphereCollider*>(this), p, (p - c).Normalized(), d};
    return true;
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask) {
    std::vector<RaycastHit> hits;
    // The loop runs over a copy, so a change to the list cannot invalidate it.
    for (auto& ref : std::vector(Colliders())) {
        Collider* c = ref.Get();
        if (!c || !c->enabled() || !c->gameObject()->activeInHierarchy()) continue;
        if (!LayerMask::Contains(layerMask, c->gameObject()->layer())) continue;
        RaycastHit h;
        if (c->Raycast(ray, h, maxDistance)) hits.push_back(h);
    }
    // Hits at equal distance stay in list order.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) {
    auto hits = RaycastAll(ray, maxDistance, layerMask);
    if (hits.empty()) return false;
    hit = hits.front();
    return true;
}

}  // namespace engine
