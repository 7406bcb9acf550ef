// The string-pulling funnel: from the apex, the funnel's two sides follow the portals' corners
// while they narrow; when one side would cross the other, that side's corner is a turning point
// and becomes the new apex, and the scan goes on from there.
#include <cmath>

#include "platform/nav/nav_graph.h"

namespace engine::nav {

namespace {

// Twice the signed area of a, b, c seen from above: positive when c lies to the right of a to b.
float TriArea2(Vector3 a, Vector3 b, Vector3 c) { return (c.x - a.x) * (b.z - a.z) - (b.x - a.x) * (c.z - a.z); }

bool SameOnGround(Vector3 a, Vector3 b) {
    float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz < 1e-6f * 1e-6f;
}

void AddCorner(std::vector<Vector3>& corners, Vector3 p) {
    if (corners.empty() || !(corners.back() == p)) corners.push_back(p);
}

}  // namespace

std::vector<Vector3> PullString(Vector3 start, const std::vector<std::pair<Vector3, Vector3>>& portals, Vector3 end) {
    std::vector<std::pair<Vector3, Vector3>> gates;
    gates.reserve(portals.size() + 2);
    gates.push_back({start, start});
    gates.insert(gates.end(), portals.begin(), portals.end());
    gates.push_back({end, end});

    std::vector<Vector3> corners{start};
    Vector3 apex = start, left = start, right = start;
    size_t apexIndex = 0, leftIndex = 0, rightIndex = 0;
    for (size_t i = 1; i < gates.size(); ++i) {
        auto [l, r] = gates[i];
        if (TriArea2(apex, right, r) <= 0) {  // the right side narrows
            if (SameOnGround(apex, right) || TriArea2(apex, left, r) > 0) {
                right = r;
                rightIndex = i;
            } else {  // it crossed the left side: the left corner is a turn
                AddCorner(corners, left);
                apex = right = left;
                apexIndex = rightIndex = leftIndex;
                i = apexIndex;
                continue;
            }
        }
        if (TriArea2(apex, left, l) >= 0) {  // the left side narrows
            if (SameOnGround(apex, left) || TriArea2(apex, right, l) < 0) {
                left = l;
                leftIndex = i;
            } else {
                AddCorner(corners, right);
                apex = left = right;
                apexIndex = leftIndex = rightIndex;
                i = apexIndex;
                continue;
            }
        }
    }
    AddCorner(corners, end);
    return corners;
}

}  // namespace engine::nav
