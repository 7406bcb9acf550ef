// The navigation mesh: the walkable surface that paths are found on. It is the union of the
// NavMeshData assets added to it (platform/render/assets.h): convex polygons on the ground, each corner
// with its own height, each polygon with an area (0 to 31). Queries take an area mask whose bit
// n lets polygons of area n take part (AllAreas: every area).
//
// Polygons join where they share an edge: the same two corner points, to a thousandth of a
// unit, also across assets. A path runs from polygon to polygon over such edges only.
//
// Adding copies the polygons, so the asset may go afterwards; the mesh keeps them until the
// instance is removed. Everything here runs on the main thread.
#pragma once

#include <limits>
#include <vector>

#include "platform/engine/math.h"
#include "platform/render/assets.h"

namespace engine {

// The nearest point of the mesh that SamplePosition found.
struct NavMeshHit {
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    Vector3 position{kInfinity, kInfinity, kInfinity};
    Vector3 normal;              // of the polygon there, pointing up
    float distance = kInfinity;  // from the sampled point
    int mask = 0;                // the area bit of the polygon
    bool hit = false;
};

enum class NavMeshPathStatus {
    PathComplete = 0,  // it reaches the target
    PathPartial = 1,   // the target cannot be reached; it ends at the reachable point nearest to it
    PathInvalid = 2    // no path (none computed yet, or an end point is off the mesh)
};

class NavMeshPath {
public:
    // The points where the path turns, from the start point to its end point.
    const std::vector<Vector3>& corners() const { return _corners; }
    NavMeshPathStatus status() const { return _status; }
    void ClearCorners() {
        _corners.clear();
        _status = NavMeshPathStatus::PathInvalid;
    }

private:
    friend class NavMesh;
    std::vector<Vector3> _corners;
    NavMeshPathStatus _status = NavMeshPathStatus::PathInvalid;
};

// One asset's polygons in the mesh. A default handle, or one whose polygons were removed, is
// not valid.
class NavMeshDataInstance {
public:
    NavMeshDataInstance() = default;
    bool valid() const;
    int id() const { return _id; }
    // Takes the polygons out of the mesh; nothing for a handle that is not valid.
    void Remove();
    bool operator==(const NavMeshDataInstance&) const = default;

private:
    friend class NavMesh;
    explicit NavMeshDataInstance(int id) : _id(id) {}
    int _id = 0;
};

class NavMesh {
public:
    static constexpr int AllAreas = -1;
    static constexpr int kAreaCount = 32;
    // How far CalculatePath looks for the mesh around its end points.
    static constexpr float kEndpointReach = 0.5f;

    // Adds an asset's polygons. A missing asset, or one with a polygon that is not usable (fewer
    // than three corners, a corner that is not finite, corners that are not convex on the
    // ground or enclose no area, an area outside 0 to 31), is logged as an error naming the
    // polygon, adds nothing and gives a handle that is not valid.
    static NavMeshDataInstance AddNavMeshData(const NavMeshData* data);
    static void RemoveNavMeshData(NavMeshDataInstance instance);
    // Empties the mesh (the quit path).
    static void RemoveAllNavMeshData();
    // Polygons in the mesh now.
    static int PolygonCount();

    // The point of an allowed polygon nearest to sourcePosition in 3D, when one lies within
    // maxDistance. A miss resets `hit` and gives false.
    static bool SamplePosition(Vector3 sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask);

    // A path over allowed polygons from sourcePosition to targetPosition, each taken to the mesh
    // within kEndpointReach. False, with an empty PathInvalid path, when either end is farther
    // off the mesh. A target that cannot be reached gives a partial path (still true) to the
    // reachable point nearest to it. The corners are the shortest way through the polygons
    // crossed (the funnel over their shared edges).
    static bool CalculatePath(Vector3 sourcePosition, Vector3 targetPosition, int areaMask, NavMeshPath& path);
};

}  // namespace engine
