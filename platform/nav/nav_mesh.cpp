/*
 * Keeps the added navigation polygons in one shared state and answers position and path queries on
 * them. Adding and removing change only the list of instances and drop the graph; the next query
 * or count rebuilds it from all of them. A path query moves both ends onto the mesh, finds the
 * polygons between them, and pulls the path tight through the edges crossed.
 */
#include "platform/nav/nav_mesh.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/engine/log.h"
#include "platform/nav/nav_graph.h"

namespace engine {

namespace {

struct Instance {
    int id;
    std::vector<nav::Polygon> polygons;
};

struct State {
    std::vector<Instance> instances;
    int nextId = 1;
    std::unique_ptr<nav::Graph> graph;  // null when the instances changed since it was built
};

State& S() {
    static State s;
    return s;
}

// The mesh of every instance, built at the first query after a change.
const nav::Graph& CurrentGraph() {
    // The returned reference lasts only until the next add or remove that resets the graph, so
    // callers fetch it anew for each query. The polygons are copied, which leaves those in the
    // instances without links.
    State& s = S();
    if (!s.graph) {
        std::vector<nav::Polygon> all;
        for (const Instance& inst : s.instances) all.insert(all.end(), inst.polygons.begin(), inst.polygons.end());
        s.graph = std::make_unique<nav::Graph>(std::move(all));
    }
    return *s.graph;
}

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

bool NavMeshDataInstance::valid() const {
    const auto& list = S().instances;
    // Ids are not reused, so a handle kept after removal matches no later instance.
    return _id != 0 && std::any_of(list.begin(), list.end(), [this](const Instance& i) { return i.id == _id; });
}

void NavMeshDataInstance::Remove() { NavMesh::RemoveNavMeshData(*this); }

NavMeshDataInstance NavMesh::AddNavMeshData(const NavMeshData* data) {
    if (!Object::IsAlive(data)) {
        Debug::LogError("NavMesh.AddNavMeshData: the navigation-mesh data is missing or destroyed");
        return {};
    }
    Instance inst{0, {}};
    inst.polygons.reserve(data->polygons.size());
    for (size_t i = 0; i < data->polygons.size(); ++i) {
        nav::CheckedPolygon checked = nav::CheckPolygon(data->polygons[i]);
        // Nothing shared has been touched yet, so returning here drops the polygons already
        // checked and leaves the mesh and its graph as they were.
        if (!checked.polygon) {
            Debug::LogError("NavMesh.AddNavMeshData: polygon " + std::to_string(i) + " of " + data->ToString() +
                            " is not usable (" + checked.problem + "); nothing of it was added");
            return {};
        }
        inst.polygons.push_back(std::move(*checked.polygon));
    }
    State& s = S();
    inst.id = s.nextId++;
    s.instances.push_back(std::move(inst));
    s.graph.reset();
    return NavMeshDataInstance(s.instances.back().id);
}

void NavMesh::RemoveNavMeshData(NavMeshDataInstance instance) {
    State& s = S();
    // A default handle has id 0, which is never given out, so it removes nothing and the graph
    // survives.
    if (std::erase_if(s.instances, [&](const Instance& i) { return i.id == instance.id(); })) s.graph.reset();
}

void NavMesh::RemoveAllNavMeshData() {
    S().instances.clear();
    S().graph.reset();
}

int NavMesh::PolygonCount() { return static_cast<int>(CurrentGraph().polygons().size()); }

bool NavMesh::SamplePosition(Vector3 sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask) {
    hit = NavMeshHit{};
    // Written as a negation so that a NaN distance is refused too; an infinite one passes and
    // searches the whole mesh.
    if (!Finite(sourcePosition) || !(maxDistance >= 0)) return false;
    const nav::Graph& graph = CurrentGraph();
    auto nearest = graph.FindNearest(sourcePosition, maxDistance, areaMask);
    if (nearest.polygon < 0) return false;
    const nav::Polygon& poly = graph.polygons()[nearest.polygon];
    hit.position = nearest.point;
    hit.normal = poly.normal;
    hit.distance = nearest.distance;
    // Area 3 gives mask 8, in the same form as the area masks passed to queries.
    hit.mask = 1 << poly.area;
    hit.hit = true;
    return true;
}

bool NavMesh::CalculatePath(Vector3 sourcePosition, Vector3 targetPosition, int areaMask, NavMeshPath& path) {
    // Cleared first, so each early return leaves an empty path marked PathInvalid.
    path.ClearCorners();
    if (!Finite(sourcePosition) || !Finite(targetPosition)) return false;
    const nav::Graph& graph = CurrentGraph();
    auto from = graph.FindNearest(sourcePosition, kEndpointReach, areaMask);
    auto to = graph.FindNearest(targetPosition, kEndpointReach, areaMask);
    if (from.polygon < 0 || to.polygon < 0) return false;
    auto route = graph.FindRoute(from.polygon, from.point, to.polygon, to.point, areaMask);
    // A route holds at least its start polygon, so back() is valid even when nothing else could be
    // reached.
    Vector3 end = route.reached ? to.point : nav::ClosestPoint(graph.polygons()[route.polygons.back()], to.point);
    // Starts from the point on the mesh, so the first corner may differ from sourcePosition by up
    // to kEndpointReach.
    path._corners = nav::PullString(from.point, route.portals, end);
    path._status = route.reached ? NavMeshPathStatus::PathComplete : NavMeshPathStatus::PathPartial;
    return true;
}

}  // namespace engine
