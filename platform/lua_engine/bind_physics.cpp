// Colliders and ray casts against them; the navigation mesh with its overridden queries.
#include "lua_engine/bind_lists.h"
#include "lua_engine/bind_support.h"
#include "lua_engine/nav_mesh_extension.h"
#include "nav/nav_mesh.h"
#include "ui/physics.h"

namespace engine::script {

namespace {
using luabind::Class;
}  // namespace

// Scripts get the members named here and no others. A property bound with a getter alone, such as
// those of RaycastHit, gives scripts no setter to call.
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
    Class<RaycastHit>(L, "engine.RaycastHit")
        .Property("collider", [](RaycastHit* h) { return h->collider; })
        .Property("transform", &RaycastHit::transform)
        .Property("point", [](RaycastHit* h) { return h->point; })
        .Property("normal", [](RaycastHit* h) { return h->normal; })
        .Property("distance", [](RaycastHit* h) { return h->distance; });
    // A hit comes back as the result (nil for none), not through an out parameter.
    Class<Physics>(L, "engine.Physics")
        .Function("Raycast", [](Ray ray, std::optional<float> maxDistance, std::optional<int> mask) {
            // Local to the call: the script receives a copy inside the optional, so it never holds
            // a reference to this variable.
            RaycastHit hit;
            // Each missing argument falls back by itself: no distance becomes kInfinity and no
            // mask becomes kDefaultRaycastLayers, so a mask can be given without a distance.
            bool found = Physics::Raycast(ray, hit, maxDistance.value_or(Physics::kInfinity),
                                          mask.value_or(Physics::kDefaultRaycastLayers));
            // The hit is copied only when found is true, so an unfilled hit never reaches the
            // script.
            return found ? std::optional<RaycastHit>(hit) : std::nullopt;
        })
        .Function("RaycastAll", [](Ray ray, std::optional<float> maxDistance, std::optional<int> mask) {
            // Uses the same two fallbacks as Raycast. Change them in both places, or the two calls
            // will search different ranges or layers for the same arguments.
            return Physics::RaycastAll(ray, maxDistance.value_or(Physics::kInfinity),
                                       mask.value_or(Physics::kDefaultRaycastLayers));
        });
}

void BindNavMesh(lua_State* L) {
    Class<NavMeshData, Object>(L, "engine.NavMeshData");
    Class<NavMeshDataInstance>(L, "engine.NavMeshDataInstance")
        .Property("valid", &NavMeshDataInstance::valid)
        .Method("Remove", &NavMeshDataInstance::Remove);
    // AllAreas is a value rather than a function, so a lambda serves as its getter. The last two
    // entries are raw functions: like GetMask for layers, they get the Lua state itself and handle
    // their own arguments and results.
    Class<NavMesh>(L, "engine.NavMesh")
        .StaticProperty("AllAreas", [] { return NavMesh::AllAreas; })
        .Function("AddNavMeshData", [](NavMeshData* data) { return NavMesh::AddNavMeshData(data); })
        .Function("RemoveNavMeshData", &NavMesh::RemoveNavMeshData)
        .RawFunction("SamplePosition", &NavMeshExtension::SamplePosition_s)
        .RawFunction("CalculatePath", &NavMeshExtension::CalculatePath_s);
}

}  // namespace engine::script
