// The mesh as the queries use it: every polygon of every added asset, wound the same way, with
// its links to the polygons that share an edge with it. Internal to the navigation mesh.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/engine/math.h"
#include "platform/render/assets.h"

namespace engine::nav {

struct Link {
    int polygon;  // the neighbour
    int edge;     // the shared edge: from corner `edge` to corner `edge + 1` of this polygon
};

struct Polygon {
    // Counter-clockwise seen from above: leaving through edge i, corner i + 1 is on the left.
    std::vector<Vector3> points;
    int area = 0;
    std::vector<Link> links;
    Vector3 normal;  // of its plane (its first three corners), pointing up
};

// Whether a polygon is usable, and the same polygon wound counter-clockwise; the reason
// otherwise.
struct CheckedPolygon {
    std::optional<Polygon> polygon;
    std::string problem;
};
CheckedPolygon CheckPolygon(const NavMeshData::Polygon& source);

// The point of a polygon nearest to `p` (its corners need not lie in one plane: the polygon
// counts as the fan of triangles from its first corner).
Vector3 ClosestPoint(const Polygon& polygon, Vector3 p);

inline bool AreaAllowed(int areaMask, int area) { return (static_cast<unsigned>(areaMask) >> area) & 1u; }

class Graph {
public:
    // Polygons in order; links are made between those sharing an edge.
    explicit Graph(std::vector<Polygon> polygons);
    const std::vector<Polygon>& polygons() const { return _polygons; }

    struct Nearest {
        int polygon = -1;
        Vector3 point;
        float distance = 0;
    };
    // The nearest point of an allowed polygon within maxDistance; polygon -1 when none is.
    Nearest FindNearest(Vector3 p, float maxDistance, int areaMask) const;

    // The polygons from `start` to `goal` over links between allowed polygons (A*, costs measured
    // between the midpoints of the edges crossed). When goal cannot be reached, the route ends
    // at the reachable polygon nearest to `goalPoint` and `reached` is false.
    struct Route {
        std::vector<int> polygons;
        // The edges crossed, in order, as their left and right corners seen going through.
        std::vector<std::pair<Vector3, Vector3>> portals;
        bool reached = false;
    };
    Route FindRoute(int start, Vector3 startPoint, int goal, Vector3 goalPoint, int areaMask) const;

private:
    std::vector<Polygon> _polygons;
};

// The shortest way from `start` to `end` through portals (left and right corner of each edge
// crossed, in order): the turning points, start and end included.
std::vector<Vector3> PullString(Vector3 start, const std::vector<std::pair<Vector3, Vector3>>& portals, Vector3 end);

}  // namespace engine::nav
