// The hook through which the application serves engine functions itself: the engine's plain
// functions until an override is named, the override in their place once it is.
#include "platform/lua_engine/overrides.h"
#include "engine_script_fixture.h"

namespace {

// Two fixtures run scripts against the engine's function table, one with no override and one with
// two named. Each settles its overrides before the base SetUp runs, so the choice already stands
// when the script state is made ready. Mine is the replacement in both cases: it reads no
// arguments and returns one string, so a result of "mine" tells which function served the call.
int Mine(lua_State* L) {
    lua_pushstring(L, "mine");
    return 1;
}

struct PlainFunctionsTest : EngineScriptTest {
    void SetUp() override {
        engine::script::ClearOverrides();
        EngineScriptTest::SetUp();
        auto* data = engine::Object::New<engine::NavMeshData>("floor");
        // A flat floor at height 0, from 0 to 4 on x and z; the queries in the test get their
        // answers from it.
        data->polygons = {{{{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}}, 0}};
        ASSERT_TRUE(engine::NavMesh::AddNavMeshData(data).valid());
    }
};

struct OverriddenTest : EngineScriptTest {
    void SetUp() override {
        engine::script::SetOverride("engine.Object", "Destroy", &Mine);
        engine::script::SetOverride("engine.NavMesh", "CalculatePath", &Mine);
        EngineScriptTest::SetUp();
    }
    void TearDown() override {
        EngineScriptTest::TearDown();
        // Overrides are set through free functions and not on the fixture, so they must be cleared
        // or they would reach later tests.
        engine::script::ClearOverrides();
    }
};

}  // namespace

TEST_F(PlainFunctionsTest, TheEnginesOwnFunctionsServeWithoutAnOverride) {
    Run("go = engine.GameObject.New('a') engine.Object.Destroy(go, 0.5)");
    Step();
    // The first step brings no end to the object, since the delay of 0.5 is used up only by the
    // second.
    EXPECT_EQ(Show("IsNull(go)"), "false");
    Step(0.5);
    EXPECT_EQ(Show("IsNull(go)"), "true");
    EXPECT_EQ(RunAs<std::string>("local p = engine.NavMesh.SamplePosition(engine.Vector3.New(1, 2, 1), 3, -1) "
                                 "return string.format('%g %g %g', p.x, p.y, p.z)"),
              "1 0 1");
    // The nearest floor point to (9, 0, 9) is the corner (4, 0, 4), about 7.07 away and beyond the
    // range of 1.
    EXPECT_EQ(Show("engine.NavMesh.SamplePosition(engine.Vector3.New(9, 0, 9), 1, -1)"), "nil");
    // Both ends lie on the same flat polygon, so the path is its two end points with no corner
    // between.
    EXPECT_EQ(Show("#engine.NavMesh.CalculatePath(engine.Vector3.New(0.5, 0, 0.5), engine.Vector3.New(3, 0, 3), -1)"),
              "2");
}

TEST_F(OverriddenTest, AnOverrideTakesThePlaceOfThePlainFunctionAndOnlyNamedOnesMayBeOverridden) {
    EXPECT_EQ(Show("engine.Object.Destroy(engine.GameObject.New('a'))"), "mine");
    EXPECT_EQ(Show("engine.GameObject.Destroy(engine.GameObject.New('b'))"), "mine") << "derived classes see it too";
    // No arguments are needed, because Mine never looks at them.
    EXPECT_EQ(Show("engine.NavMesh.CalculatePath()"), "mine");
    EXPECT_EQ(Show("engine.NavMesh.SamplePosition(engine.Vector3.New(9, 0, 9), 1, -1)"), "nil");
    EXPECT_THROW(engine::script::SetOverride("engine.Object", "Instantiate", &Mine), std::invalid_argument);
    EXPECT_THROW(engine::script::SetOverride("engine.NavMesh", "SamplePosition", nullptr), std::invalid_argument);
}
