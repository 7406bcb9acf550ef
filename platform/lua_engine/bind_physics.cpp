// Colliders and ray casts against them; the navigation mesh and its queries.
#include <optional>
#include <vector>

#include "platform/lua_engine/bind_lists.h"
#include "platform/lua_engine/bind_support.h"
#include "platform/nav/nav_mesh.h"
#include "platform/ui/physics.h"

namespace engine::script {

namespace {
using scriptbind::Class;
}  // namespace

// Registers the collider classes first, then the hit record and the ray queries that produce it.
// The box and sphere classes add only their shape and take enabled and isTrigger from Collider.
void BindPhysics(lua_State* L) {
    ComponentClass<Collider, Component>(L, "engine.Collider")
        .Property("enabled", &Collider::enabled, &Collider::SetEnabled)
        .Property("isTrigger", &Collider::isTrigger, &Collider::SetIsTrigger);
    ComponentClass<BoxCollider, Collider>(L, "engine.BoxCollider")
        .Property("center", &BoxCollider::center, &BoxCollider::SetCenter)
        .Property("size", &BoxCollider::size, &BoxCollider::SetSize);
    ComponentClass<SphereCollider, Collider>(L, "engine.SphereCollider")
        .Property("center", &SphereCollider::center, &SphereCollider::SetCenter)
        .Property("radius", &SphereCollider::radius, &SphereCollider::SetRadius);
    // Every entry here has a getter and no setter, so scripts read a hit but don't assign to it.
    Class<RaycastHit>(L, "engine.RaycastHit")
        .Property("collider", [](RaycastHit* h) { return h->collider; })
        .Property("transform", &RaycastHit::transform)
        .Property("point", [](RaycastHit* h) { return h->point; })
        .Property("normal", [](RaycastHit* h) { return h->normal; })
        .Property("distance", [](RaycastHit* h) { return h->distance; });
    // A hit comes back as the result (nil for none), not through an out parameter.
    Class<Physics>(L, "engine.Physics")
        .Function("Raycast",
                  [](Ray ray, std::optional<float> maxDistance, std::optional<int> mask) {
                      RaycastHit hit;
                      // Omitted arguments widen the query to infinite distance and the default
                      // raycast layers. A mask given by the script, including 0, is used as it is.
                      bool found = Physics::Raycast(ray, hit, maxDistance.value_or(Physics::kInfinity),
                                                    mask.value_or(Physics::kDefaultRaycastLayers));
                      // The local hit has meaning only when found is true, so it is wrapped in an
                      // optional and copied out in that case alone.
                      return found ? std::optional<RaycastHit>(hit) : std::nullopt;
                  })
        .Function("RaycastAll", [](Ray ray, std::optional<float> maxDistance, std::optional<int> mask) {
            // Uses the same defaults as Raycast, but returns the engine's list directly, with no
            // optional around it.
            return Physics::RaycastAll(ray, maxDistance.value_or(Physics::kInfinity),
                                       mask.value_or(Physics::kDefaultRaycastLayers));
        });
}

// Scripts add mesh data and get an instance object back, whose Remove method is bound here; the
// queries are static functions on the mesh class.
void BindNavMesh(lua_State* L) {
    Class<NavMeshData, Object>(L, "engine.NavMeshData");
    Class<NavMeshDataInstance>(L, "engine.NavMeshDataInstance")
        .Property("valid", &NavMeshDataInstance::valid)
        .Method("Remove", &NavMeshDataInstance::Remove);
    // The queries give their finding as the result (nil for none), not through an out parameter.
    auto navMesh = Class<NavMesh>(L, "engine.NavMesh");
    navMesh.StaticProperty("AllAreas", [] { return NavMesh::AllAreas; })
        .Function("AddNavMeshData", [](NavMeshData* data) { return NavMesh::AddNavMeshData(data); })
        .Function("RemoveNavMeshData", &NavMesh::RemoveNavMeshData)
        .Function("SamplePosition",
                  [](Vector3 point, float maxDistance, int areaMask) {
                      // Value-initialised, so the fields are defined even if the query fails.
                      NavMeshHit hit{};
                      bool found = NavMesh::SamplePosition(point, hit, maxDistance, areaMask);
                      // Scripts receive only the position, not the whole hit record. A miss
                      // becomes nil.
                      return found ? std::optional<Vector3>(hit.position) : std::nullopt;
                  })
        .Function("CalculatePath", [](Vector3 from, Vector3 to, int areaMask) {
            NavMeshPath path;
            bool found = NavMesh::CalculatePath(from, to, areaMask, path);
            // The path object stays local; the script gets its corner points as a list. When no
            // path is found the result is nil and not an empty list, so a script has to test it
            // before indexing.
            return found ? std::optional<std::vector<Vector3>>(path.corners()) : std::nullopt;
        });
    ApplyOverrides(navMesh, "engine.NavMesh");
}

}  // namespace engine::script
