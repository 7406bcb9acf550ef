// The navigation mesh on small meshes: nearest points, paths round a bend and a river, islands,
// area masks, and data that cannot be used.
#include <cmath>

#include <gtest/gtest.h>

#include "../engine/engine_fixture.h"
#include "platform/nav/nav_mesh.h"

using engine::NavMesh;
using engine::NavMeshData;
using engine::NavMeshHit;
using engine::NavMeshPath;
using engine::NavMeshPathStatus;
using engine::Vector3;

namespace {

using Points = std::vector<Vector3>;

NavMeshData::Polygon Poly(Points points, int area = 0) { return {std::move(points), area}; }
// A square on the ground at height y, corners counter-clockwise seen from above.
NavMeshData::Polygon Square(float x0, float z0, float x1, float z1, float y = 0, int area = 0) {
    return Poly({{x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}}, area);
}

struct NavMeshTest : EngineTest {
    void TearDown() override {
        NavMesh::RemoveAllNavMeshData();
        EngineTest::TearDown();
    }
    engine::NavMeshDataInstance Add(std::vector<NavMeshData::Polygon> polygons) {
        auto* data = engine::Object::New<NavMeshData>("mesh");
        data->polygons = std::move(polygons);
        return NavMesh::AddNavMeshData(data);
    }
    // An L-shaped corridor: west square, east square, and a ramp going north from the east one,
    // rising one unit per unit. The middle square is wound the other way.
    void AddBend() {
        Add({Square(0, 0, 2, 2), Poly({{2, 0, 0}, {2, 0, 2}, {4, 0, 2}, {4, 0, 0}}),
             Poly({{2, 0, 2}, {4, 0, 2}, {4, 2, 4}, {2, 2, 4}})});
    }
    // Two banks with a river of area 3 between them and a ford of area 0 to the west. The banks
    // carry corners in the middle of their long edges, where the river and the ford meet them.
    void AddRiver() {
        Add({Poly({{0, 0, 0}, {6, 0, 0}, {6, 0, 2}, {4, 0, 2}, {2, 0, 2}, {0, 0, 2}}), Square(2, 2, 4, 4, 0, 3),
             Square(0, 2, 2, 4), Poly({{0, 0, 4}, {2, 0, 4}, {4, 0, 4}, {6, 0, 4}, {6, 0, 6}, {0, 0, 6}})});
    }
};

void ExpectCorners(const NavMeshPath& path, const Points& expected) {
    ASSERT_EQ(path.corners().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(path.corners()[i].x, expected[i].x, 1e-4) << "corner " << i;
        EXPECT_NEAR(path.corners()[i].y, expected[i].y, 1e-4) << "corner " << i;
        EXPECT_NEAR(path.corners()[i].z, expected[i].z, 1e-4) << "corner " << i;
    }
}

}  // namespace

TEST_F(NavMeshTest, SamplePositionFindsTheNearestPointIn3D) {
    AddBend();
    NavMeshHit hit;
    // Above the floor: the distance counts the height.
    EXPECT_FALSE(NavMesh::SamplePosition({0.5f, 3, 0.5f}, hit, 2.9f, NavMesh::AllAreas));
    EXPECT_FALSE(hit.hit);
    ASSERT_TRUE(NavMesh::SamplePosition({0.5f, 3, 0.5f}, hit, 3.0f, NavMesh::AllAreas));
    EXPECT_TRUE(hit.hit);
    EXPECT_NEAR(hit.distance, 3, 1e-5);
    EXPECT_EQ(hit.position, Vector3(0.5f, 0, 0.5f));
    EXPECT_EQ(hit.normal, Vector3(0, 1, 0));
    EXPECT_EQ(hit.mask, 1);
    // Beside the mesh: the nearest edge point. On the ramp: the point of the slope.
    ASSERT_TRUE(NavMesh::SamplePosition({-1, 0, 1.5f}, hit, 2, NavMesh::AllAreas));
    EXPECT_EQ(hit.position, Vector3(0, 0, 1.5f));
    ASSERT_TRUE(NavMesh::SamplePosition({3, 1, 3}, hit, 1, NavMesh::AllAreas));
    EXPECT_NEAR(hit.position.x, 3, 1e-5);
    EXPECT_NEAR(hit.position.y, 1, 1e-5);
    EXPECT_NEAR(hit.position.z, 3, 1e-5);
    EXPECT_NEAR(hit.normal.y, std::sqrt(0.5f), 1e-5);
    // No area allowed, a negative or NaN distance, a point that is not finite: nothing.
    EXPECT_FALSE(NavMesh::SamplePosition({1, 0, 1}, hit, 10, 0));
    EXPECT_FALSE(NavMesh::SamplePosition({1, 0, 1}, hit, -1, NavMesh::AllAreas));
    EXPECT_FALSE(NavMesh::SamplePosition({1, 0, 1}, hit, std::nanf(""), NavMesh::AllAreas));
    EXPECT_FALSE(NavMesh::SamplePosition({INFINITY, 0, 1}, hit, INFINITY, NavMesh::AllAreas));
    EXPECT_EQ(hit.distance, NavMeshHit::kInfinity);
}

TEST_F(NavMeshTest, APathTurnsAtTheInnerCornerOfABendAndClimbsTheRamp) {
    AddBend();
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({0.5f, 0, 0.5f}, {3, 1.5f, 3.5f}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
    ExpectCorners(path, {{0.5f, 0, 0.5f}, {2, 0, 2}, {3, 1.5f, 3.5f}});
    // Within one straight stretch, and the other way round: no turn.
    ASSERT_TRUE(NavMesh::CalculatePath({0.5f, 0, 1}, {3.5f, 0, 1}, NavMesh::AllAreas, path));
    ExpectCorners(path, {{0.5f, 0, 1}, {3.5f, 0, 1}});
    ASSERT_TRUE(NavMesh::CalculatePath({3, 1.5f, 3.5f}, {0.5f, 0, 0.5f}, NavMesh::AllAreas, path));
    ExpectCorners(path, {{3, 1.5f, 3.5f}, {2, 0, 2}, {0.5f, 0, 0.5f}});
    // Start and end in one polygon.
    ASSERT_TRUE(NavMesh::CalculatePath({0.5f, 0, 0.5f}, {1.5f, 0, 1.5f}, NavMesh::AllAreas, path));
    ExpectCorners(path, {{0.5f, 0, 0.5f}, {1.5f, 0, 1.5f}});
}

TEST_F(NavMeshTest, AreaMasksKeepPathsAndSamplesOffTheAreasLeftOut) {
    AddRiver();
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({3, 0, 1}, {3, 0, 5}, NavMesh::AllAreas, path));
    ExpectCorners(path, {{3, 0, 1}, {3, 0, 5}});
    // Without area 3 the path goes round by the ford, turning at both of its inner corners.
    ASSERT_TRUE(NavMesh::CalculatePath({3, 0, 1}, {3, 0, 5}, ~(1 << 3), path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
    ExpectCorners(path, {{3, 0, 1}, {2, 0, 2}, {2, 0, 4}, {3, 0, 5}});

    NavMeshHit hit;
    ASSERT_TRUE(NavMesh::SamplePosition({3.2f, 0, 2.9f}, hit, 5, 1 << 0));
    EXPECT_EQ(hit.position, Vector3(3.2f, 0, 2));
    ASSERT_TRUE(NavMesh::SamplePosition({3.2f, 0, 2.9f}, hit, 5, 1 << 3));
    EXPECT_EQ(hit.position, Vector3(3.2f, 0, 2.9f));
    EXPECT_EQ(hit.mask, 1 << 3);
    // An end point on a polygon left out counts as off the mesh.
    EXPECT_FALSE(NavMesh::CalculatePath({3, 0, 1}, {3, 0, 3}, 1 << 0, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathInvalid);
    EXPECT_TRUE(path.corners().empty());
}

TEST_F(NavMeshTest, AnotherIslandGivesAPartialPathToTheNearestReachablePoint) {
    Add({Square(0, 0, 2, 2), Square(2, 0, 4, 2)});
    Add({Square(6, 0, 8, 2, 0.5f)});  // another asset, not joined to the first
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({1, 0, 1}, {7, 0.5f, 1.5f}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathPartial);
    ExpectCorners(path, {{1, 0, 1}, {4, 0, 1.5f}});
    // Off every island by more than the reach: no path.
    EXPECT_FALSE(NavMesh::CalculatePath({1, 0, 1}, {5, 0, 1}, NavMesh::AllAreas, path));
    EXPECT_FALSE(NavMesh::CalculatePath({1, 0.6f, 1}, {3, 0, 1}, NavMesh::AllAreas, path));
    EXPECT_TRUE(NavMesh::CalculatePath({1, 0.4f, 1}, {3, 0, 1}, NavMesh::AllAreas, path));
}

TEST_F(NavMeshTest, AssetsJoinAtSharedEdgesAndLeaveWithTheirInstance) {
    auto west = Add({Square(0, 0, 2, 2)});
    auto* eastData = engine::Object::New<NavMeshData>("east");
    eastData->polygons = {Square(2, 0, 4, 2)};
    auto east = NavMesh::AddNavMeshData(eastData);
    ASSERT_TRUE(west.valid() && east.valid());
    EXPECT_NE(west, east);
    // The polygons were copied: the asset may go.
    engine::Object::DestroyImmediate(eastData);
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({1, 0, 1}, {3, 0, 1}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);

    east.Remove();
    EXPECT_FALSE(east.valid());
    EXPECT_EQ(NavMesh::PolygonCount(), 1);
    EXPECT_FALSE(NavMesh::CalculatePath({1, 0, 1}, {3, 0, 1}, NavMesh::AllAreas, path));
    NavMesh::RemoveNavMeshData(east);  // again: nothing
    NavMesh::RemoveNavMeshData(west);
    NavMeshHit hit;
    EXPECT_FALSE(NavMesh::SamplePosition({1, 0, 1}, hit, 100, NavMesh::AllAreas));
    EXPECT_FALSE(engine::NavMeshDataInstance().valid());
}

TEST_F(NavMeshTest, UnusableDataIsRefusedWholeWithTheReason) {
    Add({Square(0, 0, 2, 2)});
    struct Case {
        NavMeshData::Polygon bad;
        const char* reason;
    };
    const Case cases[] = {
        {Poly({{0, 0, 0}, {1, 0, 0}}), "fewer than three corners"},
        {Poly({{0, 0, 0}, {1, 0, 0}, {1, NAN, 1}}), "not a finite number"},
        {Poly({{0, 0, 0}, {1, 0, 0}, {1e8f, 0, 1}}), "not a finite number"},
        {Square(0, 0, 1, 1, 0, 32), "area 32 is outside 0 to 31"},
        {Square(0, 0, 1, 1, 0, -1), "area -1 is outside 0 to 31"},
        {Poly({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}), "enclose no area"},
        {Poly({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 1}}), "same place"},
        {Poly({{0, 0, 0}, {2, 0, 0}, {1, 0, 0.5f}, {2, 0, 2}, {0, 0, 2}}), "not convex"},
        // A five-pointed star: every turn goes the same way, but it winds round twice.
        {Poly({{0, 0, 1}, {0.59f, 0, -0.81f}, {-0.95f, 0, 0.31f}, {0.95f, 0, 0.31f}, {-0.59f, 0, -0.81f}}),
         "not convex"},
    };
    for (const Case& c : cases) {
        logs.clear();
        auto inst = Add({Square(4, 0, 6, 2), c.bad});
        EXPECT_FALSE(inst.valid()) << c.reason;
        EXPECT_TRUE(Logged(engine::LogType::Error, "polygon 1 of mesh (NavMeshData) is not usable")) << c.reason;
        EXPECT_TRUE(Logged(engine::LogType::Error, c.reason)) << c.reason;
        EXPECT_EQ(NavMesh::PolygonCount(), 1) << c.reason;
    }
    logs.clear();
    EXPECT_FALSE(NavMesh::AddNavMeshData(nullptr).valid());
    EXPECT_TRUE(Logged(engine::LogType::Error, "missing or destroyed"));
}
