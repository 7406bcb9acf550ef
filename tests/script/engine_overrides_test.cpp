// The shell's overrides of engine.Object.Destroy and of the navigation mesh's queries, as the
// engine's list registers them in place of its plain functions.
#include "../platform/lua_engine/engine_script_fixture.h"
#include "platform/lua_engine/overrides.h"
#include "platform/render/texture.h"
#include "script/nav_mesh_extension.h"
#include "script/object_extension.h"

namespace {

constexpr const char* kNoMatch = "false,No matched override function to call";

struct OverrideTest : EngineScriptTest {
    void SetUp() override {
        ObjectExtension::Install();
        NavMeshExtension::Install();
        EngineScriptTest::SetUp();
    }
    void TearDown() override {
        EngineScriptTest::TearDown();
        engine::script::ClearOverrides();
    }
};

struct NavOverrideTest : OverrideTest {
    void SetUp() override {
        OverrideTest::SetUp();
        auto* data = engine::Object::New<engine::NavMeshData>("level");
        auto square = [](float x0, float z0, float x1, float z1, float y) {
            return engine::NavMeshData::Polygon{{{x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}}, 0};
        };
        // An L-shaped corridor on the ground, and a platform five units up on its own.
        data->polygons = {square(0, 0, 2, 2, 0), square(2, 0, 4, 2, 0), square(2, 2, 4, 4, 0),
                          square(20, 0, 30, 10, 5)};
        ASSERT_TRUE(engine::NavMesh::AddNavMeshData(data).valid());
    }
};

}  // namespace

TEST_F(OverrideTest, DestroyTakesOneOrTwoArgumentsAndReportsWhatItCannotDo) {
    Run("go = engine.GameObject.New('a')");
    for (const char* call : {"engine.Object.Destroy()", "engine.Object.Destroy(go, 1, 2)"})
        EXPECT_EQ(Show(call), kNoMatch) << call;
    EXPECT_EQ(Show("engine.Object.Destroy(5)"), "false,bad argument #1 (engine.Object expected, got number)");
    EXPECT_NE(
        ErrorOf("engine.Object.Destroy(go, 'soon')").find("bad argument #2 to 'Destroy' (number expected, got string)"),
        std::string::npos);
    // Nothing to destroy is no failure.
    EXPECT_EQ(Show("engine.Object.Destroy(nil)"), "true");
    // The engine's refusals come back to the script instead of passing as done.
    auto* asset = engine::Object::New<engine::Texture2D>("icon", 4, 4);
    asset->MarkOwnedByBundle();
    lua_State* S = L;
    scriptbind::Push(S, static_cast<engine::Object*>(asset));
    lua_setglobal(S, "asset");
    EXPECT_EQ(Show("engine.Object.Destroy(asset)"),
              "false,Destroying assets is not permitted to avoid data loss: icon (Texture2D)");
    Step();
    EXPECT_EQ(Show("IsNull(go), IsNull(asset)"), "false,false");
    EXPECT_TRUE(logs.empty());
}

TEST_F(OverrideTest, DestroyingATransformDestroysItsWholeObjectAtOnceOrAfterTheDelay) {
    Run(R"(
        a = engine.GameObject.New('a') child = engine.GameObject.New('child') child.transform.parent = a.transform
        aTransform = a.transform
        b = engine.GameObject.New('b') cam = b:AddComponent('Camera')
        c = engine.GameObject.New('c'))");
    EXPECT_EQ(Show("engine.Object.Destroy(aTransform)"), "true");
    // A component is destroyed on its own: its object stays.
    EXPECT_EQ(Show("engine.Object.Destroy(cam)"), "true");
    // With a delay a transform stands for its object too, which goes once the delay is over.
    EXPECT_EQ(Show("engine.Object.Destroy(c.transform, 0.5)"), "true");
    Step();
    EXPECT_EQ(Show("IsNull(a), IsNull(child), IsNull(b), IsNull(cam), b:GetComponent('Camera'), IsNull(c)"),
              "true,true,false,true,nil,false");
    Step(0.5);
    EXPECT_EQ(Show("IsNull(c)"), "true");
    // An object destroyed already is nothing to destroy.
    EXPECT_EQ(Show("engine.Object.Destroy(aTransform)"), "true");
    EXPECT_TRUE(logs.empty());
}

TEST_F(OverrideTest, DestroyWithADelayWaitsForGameTime) {
    Run("go = engine.GameObject.New('later') engine.GameObject.Destroy(go, 1)");
    Step(0.6);
    EXPECT_EQ(Show("IsNull(go)"), "false");
    Step(0.6);
    EXPECT_EQ(Show("IsNull(go)"), "true");
}

TEST_F(NavOverrideTest, EveryOverrideCountsItsArguments) {
    for (const char* call :
         {"engine.NavMesh.SamplePosition()", "engine.NavMesh.SamplePosition(1, 1, 1)",
          "engine.NavMesh.SamplePosition(1, 1, 1, -1, 5)", "engine.NavMesh.CalculatePath()",
          "engine.NavMesh.CalculatePath(1, 0, 1, 3, 0, 3)", "engine.NavMesh.CalculatePath(1, 0, 1, 3, 0, 3, -1, 0)"})
        EXPECT_EQ(Show(call), kNoMatch) << call;
    // Arguments that are not numbers raise in the script.
    EXPECT_NE(ErrorOf("engine.NavMesh.SamplePosition('x', 1, 1, -1)").find("bad argument #1"), std::string::npos);
    EXPECT_NE(ErrorOf("engine.NavMesh.SamplePosition(1, 1, 1, 1.5)").find("number has no integer representation"),
              std::string::npos);
    EXPECT_NE(ErrorOf("engine.NavMesh.CalculatePath(1, 0, 1, 3, 0, {}, -1)").find("bad argument #6"),
              std::string::npos);
}

TEST_F(NavOverrideTest, SamplePositionSamplesAtHeightZero) {
    EXPECT_EQ(Show("engine.NavMesh.SamplePosition(1.5, 0.5, 1, engine.NavMesh.AllAreas)"), "true,true,1.5,0.5");
    EXPECT_EQ(Show("engine.NavMesh.SamplePosition(6, 1, 2.5, -1)"), "true,true,4,1");
    EXPECT_EQ(Show("engine.NavMesh.SamplePosition(6, 1, 1.5, -1)"), "true,false");
    // The platform is five units above the sample, however near it lies on the ground.
    EXPECT_EQ(Show("engine.NavMesh.SamplePosition(25, 5, 4.9, -1)"), "true,false");
    EXPECT_EQ(Show("engine.NavMesh.SamplePosition(25, 5, 5, -1)"), "true,true,25,5");
    EXPECT_EQ(NavMeshExtension::mSrcPos, engine::Vector3(25, 0, 5));
    EXPECT_EQ(NavMeshExtension::mHit.position, engine::Vector3(25, 5, 5));
    // Masks are 32 bits: every area by -1 or by 0xFFFFFFFF, none by 0 or 2^32.
    EXPECT_EQ(Show("engine.NavMesh.SamplePosition(1, 1, 1, 0xFFFFFFFF)"), "true,true,1,1");
    EXPECT_EQ(Show("engine.NavMesh.SamplePosition(1, 1, 1, 0)"), "true,false");
    EXPECT_EQ(Show("engine.NavMesh.SamplePosition(1, 1, 1, 1 << 32)"), "true,false");
}

TEST_F(NavOverrideTest, CalculatePathSnapsBothEndsWithin32AndGivesTheCorners) {
    // Both ends lie off the mesh (the start above it, the end beside it) and are moved onto it.
    EXPECT_EQ(Show("engine.NavMesh.CalculatePath(0.5, 3, 0.5, 3, 0, 9, -1)"),
              "true,true,[(0.5 0 0.5) (2 0 2) (3 0 4)]");
    EXPECT_EQ(NavMeshExtension::mSrcPos, engine::Vector3(0.5f, 0, 0.5f));
    EXPECT_EQ(NavMeshExtension::mDstPos, engine::Vector3(3, 0, 4));
    EXPECT_EQ(Show("engine.NavMesh.CalculatePath(0.5, 0, 0.5, 3, 0, 3.5, -1)"),
              "true,true,[(0.5 0 0.5) (2 0 2) (3 0 3.5)]");
    // The corners are tables with x, y and z, 1 to n.
    EXPECT_EQ(Show("select(3, engine.NavMesh.CalculatePath(0.5, 0, 0.5, 3, 0, 3.5, -1))[2].z, "
                   "#select(3, engine.NavMesh.CalculatePath(0.5, 0, 0.5, 3, 0, 3.5, -1))"),
              "2,3");
    // An end farther than 32.0 from every mesh point; a start likewise; no area allowed.
    EXPECT_EQ(Show("engine.NavMesh.CalculatePath(0.5, 0, 0.5, -33, 0, 1, -1)"), "true,false");
    EXPECT_EQ(Show("engine.NavMesh.CalculatePath(0.5, 0, 0.5, -31.9, 0, 1, -1)"), "true,true,[(0.5 0 0.5) (0 0 1)]");
    EXPECT_EQ(Show("engine.NavMesh.CalculatePath(-40, 0, 0.5, 3, 0, 3, -1)"), "true,false");
    EXPECT_EQ(Show("engine.NavMesh.CalculatePath(0.5, 0, 0.5, 3, 0, 3, 0)"), "true,false");
    // The platform cannot be reached from the corridor: the path ends where it comes nearest.
    EXPECT_EQ(Show("engine.NavMesh.CalculatePath(1, 0, 1, 25, 5, 1, -1)"), "true,true,[(1 0 1) (4 0 1)]");
}
