/*
 * Turns raw polygon data into a graph of linked convex polygons and searches it. CheckPolygon
 * rejects unusable input and winds the rest counter-clockwise, which FindRoute relies on to tell
 * the left corner of an edge from the right. The constructor of Graph then joins polygons over
 * equal edges, FindNearest maps a free point to a polygon index, and FindRoute runs A* between two
 * such indexes. An index is a position in one graph's list and means nothing in another.
 */
#include "platform/nav/nav_graph.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <queue>
#include <tuple>

namespace engine::nav {

namespace {

constexpr float kFar = 1e7f;  // corners beyond this lose the precision that welding needs

// The turn from u to v seen from above: positive when v lies to the left of u.
float Cross2(Vector3 u, Vector3 v) { return u.x * v.z - u.z * v.x; }

float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }

// Tests the regions in turn: the three corners, the three edges, then the inside. The dot products
// d1 to d6 tell how far p reaches along ab and ac as seen from each corner.
Vector3 ClosestOnTriangle(Vector3 p, Vector3 a, Vector3 b, Vector3 c) {
    using V = Vector3;
    V ab = b - a, ac = c - a, ap = p - a;
    float d1 = V::Dot(ab, ap), d2 = V::Dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return a;
    V bp = p - b;
    float d3 = V::Dot(ab, bp), d4 = V::Dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return b;
    float vc = d1 * d4 - d3 * d2;
    // The divisor is the squared length of ab. With a = (0,0,0), b = (2,0,0), c = (0,0,2) and p =
    // (1,0,-1), d1 is 2 and d3 is -2, so the result lies halfway, at (1,0,0).
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    V cp = p - c;
    float d5 = V::Dot(ab, cp), d6 = V::Dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return c;
    float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // The sum is the squared length of the cross product of ab and ac, so a triangle without area
    // must not get here; ClosestPoint skips those.
    float denom = 1.0f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

// Newell's normal: sound for corners that are not quite in one plane.
Vector3 NormalOf(const std::vector<Vector3>& pts) {
    Vector3 n;
    for (size_t i = 0; i < pts.size(); ++i) {
        Vector3 a = pts[i], b = pts[(i + 1) % pts.size()];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    n = n.Normalized();
    // The flip is the usual case: a unit square wound counter-clockwise sums to y = -2 before
    // normalizing.
    return n.y < 0 ? -n : n;
}

}  // namespace

// Later checks lean on earlier ones: neighbouring corners must differ on the ground before the
// edges have a direction whose turns can be measured.
CheckedPolygon CheckPolygon(const NavMeshData::Polygon& source) {
    const auto& pts = source.points;
    size_t n = pts.size();
    if (n < 3) return {std::nullopt, "it has fewer than three corners"};
    for (const Vector3& p : pts)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || std::fabs(p.x) > kFar ||
            std::fabs(p.y) > kFar || std::fabs(p.z) > kFar)
            return {std::nullopt, "a corner is not a finite number within 10000000 units of the origin"};
    // The area becomes a bit position in a 32-bit mask, so it has to stay below 32.
    if (source.area < 0 || source.area >= 32)
        return {std::nullopt, "its area " + std::to_string(source.area) + " is outside 0 to 31"};
    double twiceArea = 0;
    for (size_t i = 0; i < n; ++i) {
        const Vector3 &a = pts[i], &b = pts[(i + 1) % n];
        if (std::fabs(a.x - b.x) < 1e-6f && std::fabs(a.z - b.z) < 1e-6f)
            return {std::nullopt, "two neighbouring corners lie in the same place on the ground"};
        // Shoelace sum over x and z, positive for counter-clockwise corners: (0,0), (1,0), (1,1),
        // (0,1) give 0 + 1 + 1 + 0 = 2, twice the area of 1.
        twiceArea += static_cast<double>(a.x) * b.z - static_cast<double>(a.z) * b.x;
    }
    if (std::fabs(twiceArea) < 1e-8) return {std::nullopt, "its corners enclose no area on the ground"};

    Polygon poly;
    poly.points = pts;
    if (twiceArea < 0) std::reverse(poly.points.begin(), poly.points.end());
    // Convex: every turn goes left (or straight on), and the turns add up to one full turn, which
    // a polygon that winds around twice does not.
    double turning = 0;
    for (size_t i = 0; i < n; ++i) {
        Vector3 u = poly.points[(i + 1) % n] - poly.points[i];
        Vector3 v = poly.points[(i + 2) % n] - poly.points[(i + 1) % n];
        u.y = v.y = 0;
        float cross = Cross2(u, v);
        // Scaling by both lengths makes this a limit on the sine of the turn, so small and large
        // polygons get the same tolerance.
        if (cross < -1e-5f * u.Magnitude() * v.Magnitude())
            return {std::nullopt, "its corners are not convex on the ground"};
        turning += std::atan2(static_cast<double>(cross), static_cast<double>(Vector3::Dot(u, v)));
    }
    // A square makes four quarter turns, 2 pi in all; a five-pointed star turns left at each
    // corner too but adds up to 4 pi.
    if (std::fabs(turning - 2 * std::numbers::pi) > 1e-3)
        return {std::nullopt, "its corners are not convex on the ground"};
    poly.area = source.area;
    poly.normal = NormalOf(poly.points);
    return {std::move(poly), {}};
}

// Needs at least one corner. On equal distances the earlier triangle wins, and the first corner is
// the answer if every triangle is skipped.
Vector3 ClosestPoint(const Polygon& polygon, Vector3 p) {
    const auto& pts = polygon.points;
    Vector3 best = pts[0];
    float bestDistance = std::numeric_limits<float>::infinity();
    for (size_t i = 1; i + 1 < pts.size(); ++i) {
        // A fan triangle of three corners in a line adds nothing its neighbours do not cover.
        if (Vector3::Cross(pts[i] - pts[0], pts[i + 1] - pts[0]).Magnitude() < 1e-9f) continue;
        Vector3 q = ClosestOnTriangle(p, pts[0], pts[i], pts[i + 1]);
        float d = Distance(p, q);
        if (d < bestDistance) {
            bestDistance = d;
            best = q;
        }
    }
    return best;
}

Graph::Graph(std::vector<Polygon> polygons) : _polygons(std::move(polygons)) {
    using Key = std::tuple<long long, long long, long long>;
    std::map<Key, int> vertexIds;
    auto idOf = [&](Vector3 p) {
        // Rounds to thousandths, so 1.2341 and 1.2344 both become 1234. A coordinate of 10000000
        // becomes 10000000000, which is why the key holds long long.
        Key k{std::llround(p.x * 1000.0), std::llround(p.y * 1000.0), std::llround(p.z * 1000.0)};
        // A known key keeps its id, as emplace then inserts nothing; a new one gets the current
        // count.
        return vertexIds.emplace(k, static_cast<int>(vertexIds.size())).first->second;
    };
    std::map<std::pair<int, int>, std::vector<Link>> edges;  // by its corners' ids, lower first
    for (int pi = 0; pi < static_cast<int>(_polygons.size()); ++pi) {
        const auto& pts = _polygons[pi].points;
        for (int e = 0; e < static_cast<int>(pts.size()); ++e) {
            int a = idOf(pts[e]), b = idOf(pts[(e + 1) % pts.size()]);
            if (a == b) continue;
            // Here a Link holds the polygon itself and its own edge, not a neighbour. Two polygons
            // wound alike walk a shared edge in opposite directions, say 3 to 7 and 7 to 3, so the
            // ids are sorted to meet under one key.
            edges[{std::min(a, b), std::max(a, b)}].push_back({pi, e});
        }
    }
    // Each ordered pair gives one link, so links exist both ways, and each carries the edge number
    // of the polygon it leaves.
    for (auto& [key, sides] : edges)
        for (const Link& x : sides)
            for (const Link& y : sides)
                if (x.polygon != y.polygon) _polygons[x.polygon].links.push_back({y.polygon, x.edge});
}

Graph::Nearest Graph::FindNearest(Vector3 p, float maxDistance, int areaMask) const {
    Nearest best;
    for (int i = 0; i < static_cast<int>(_polygons.size()); ++i) {
        const Polygon& poly = _polygons[i];
        if (!AreaAllowed(areaMask, poly.area)) continue;
        Vector3 q = ClosestPoint(poly, p);
        float d = Distance(p, q);
        // The index test is needed because an empty result has distance 0, which nothing could
        // beat. Ties keep the lower index.
        if (d <= maxDistance && (best.polygon < 0 || d < best.distance)) best = {i, q, d};
    }
    return best;
}

namespace {
Vector3 EdgeMidpoint(const Polygon& poly, int edge) {
    return (poly.points[edge] + poly.points[(edge + 1) % poly.points.size()]) * 0.5f;
}
}  // namespace

Graph::Route Graph::FindRoute(int start, Vector3 startPoint, int goal, Vector3 goalPoint, int areaMask) const {
    struct Node {
        float g = std::numeric_limits<float>::infinity();
        Vector3 at;  // where the route enters the polygon
        int parent = -1;
        int parentEdge = -1;  // the parent's edge crossed to get here
        bool closed = false;
    };
    std::vector<Node> nodes(_polygons.size());
    using Entry = std::pair<float, int>;
    // Cheapest estimate on top. A polygon is pushed again when its cost drops, and the outdated
    // entries are dropped on popping because the polygon is closed by then.
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    nodes[start].g = 0;
    nodes[start].at = startPoint;
    open.push({Distance(startPoint, goalPoint), start});
    bool reached = false;
    while (!open.empty()) {
        int cur = open.top().second;
        open.pop();
        if (nodes[cur].closed) continue;
        nodes[cur].closed = true;
        if (cur == goal) {
            reached = true;
            break;
        }
        for (const Link& link : _polygons[cur].links) {
            int next = link.polygon;
            if (nodes[next].closed || !AreaAllowed(areaMask, _polygons[next].area)) continue;
            Vector3 mid = EdgeMidpoint(_polygons[cur], link.edge);
            float g = nodes[cur].g + Distance(nodes[cur].at, mid);
            // The goal's cost includes the last leg, so it is judged by the whole length.
            float h = Distance(mid, goalPoint);
            // If the midpoint costs 3 and the goal lies 4 beyond it, g becomes 7 and h 0: the
            // priority stays 7, but g can now be compared between ways into the goal.
            if (next == goal) g += h, h = 0;
            if (g < nodes[next].g) {
                nodes[next].g = g;
                nodes[next].at = mid;
                nodes[next].parent = cur;
                nodes[next].parentEdge = link.edge;
                open.push({g + h, next});
            }
        }
    }
    int end = goal;
    if (!reached) {
        // Every polygon reachable has been closed: end at the one that comes nearest the goal.
        float bestDistance = std::numeric_limits<float>::infinity();
        for (int i = 0; i < static_cast<int>(nodes.size()); ++i) {
            if (!nodes[i].closed) continue;
            float d = Distance(ClosestPoint(_polygons[i], goalPoint), goalPoint);
            // The start is closed in any case, so there is a candidate; equal distances go to the
            // cheaper polygon.
            if (d < bestDistance || (d == bestDistance && nodes[i].g < nodes[end].g)) {
                bestDistance = d;
                end = i;
            }
        }
    }
    Route route;
    route.reached = reached;
    // Follows the parents back to the start, whose parent stays -1, so both lists come out
    // backwards and are reversed below.
    for (int i = end; i >= 0; i = nodes[i].parent) {
        route.polygons.push_back(i);
        if (int from = nodes[i].parent; from >= 0) {
            const auto& pts = _polygons[from].points;
            int e = nodes[i].parentEdge;
            route.portals.push_back({pts[(e + 1) % pts.size()], pts[e]});
        }
    }
    std::reverse(route.polygons.begin(), route.polygons.end());
    std::reverse(route.portals.begin(), route.portals.end());
    return route;
}

}  // namespace engine::nav
