// The value types as tables: made by New or by hand, with operators and methods from their
// classes, and refused with the field that is wrong.
#include "engine_script_fixture.h"
#include "platform/render/renderer.h"

// Value types live in Lua as plain tables with a class metatable, and a hand-written table with
// the right fields is accepted wherever a value is expected. The first test checks the arithmetic
// inside Lua; the second sends values into engine components and back, then checks that a bad
// field, a wrong type or an out-of-range number raises an error that says which.
TEST_F(EngineScriptTest, ValueTablesCarryOperatorsAndMethods) {
    Run("v = engine.Vector3.New(1, 2, 3) + {x = 1, y = 1, z = 1}");
    // v is (2, 3, 4). Comparing it with an empty table gives false and raises no error, and an
    // unknown field such as w reads as nil.
    EXPECT_EQ(Show("tostring(v), (v * 2).x, (2 * v).y, (-v).z, v - v == engine.Vector3.zero, v == {}, v.w"),
              "(2.000, 3.000, 4.000),4,6,-4,true,false,nil");
    // Both lengths come from 3-4-5 triangles, and 4 / 5 gives the 0.8. Lerp holds its factor of 2
    // down to 1, so the result is v itself, with x = 2.
    EXPECT_EQ(
        Show("engine.Vector3.New(3, 0, 4):Magnitude(), engine.Vector3.Distance({x=0,y=0,z=0}, {x=0,y=3,z=4}), "
             "engine.Vector3.Cross(engine.Vector3.right, engine.Vector3.up).z, engine.Vector2.New(3, 4):Normalize().y, "
             "engine.Vector3.Lerp(engine.Vector3.zero, v, 2).x"),
        "5,5,1,0.8,2");
    // A rotation turns a vector; a rotation times a rotation is a rotation.
    EXPECT_EQ(Show("string.format('%.3f %.3f', (engine.Quaternion.Euler(0, 90, 0) * engine.Vector3.forward).x, "
                   "(engine.Quaternion.Euler(0, 45, 0) * engine.Quaternion.Euler(0, 45, 0)):EulerAngles().y)"),
              "1.000 90.000");
    // 0.5 * 255 is 127.5, and the fraction is dropped to give 127. The byte fields are Lua
    // integers, so they print without a decimal point.
    EXPECT_EQ(Show("tostring(engine.Color.New(1, 0, 0)), engine.Color32.FromColor(engine.Color.New(1, 0.5, 0)).g, "
                   "math.type(engine.Color32.New(1, 2, 3, 4).a)"),
              "RGBA(1.000, 0.000, 0.000, 1.000),127,integer");
}

TEST_F(EngineScriptTest, ValuesCrossToTheEngineAndBackAndBadOnesAreNamed) {
    Run(R"(
        go = engine.GameObject.New('sprite')
        sr = go:AddComponent('SpriteRenderer')
        sr.color = {r = 0.25, g = 0.5, b = 0.75, a = 1}
        go.transform.localScale = {x = 2, y = 2, z = 2, extra = 'ignored'})");
    auto* renderer = engine::GameObject::Find("sprite")->GetComponent<engine::SpriteRenderer>();
    EXPECT_EQ(renderer->color(), (engine::Color{0.25f, 0.5f, 0.75f, 1}));
    EXPECT_EQ(renderer->transform()->localScale(), engine::Vector3(2, 2, 2));
    // The scale was set from a bare table but comes back with the class metatable, so methods work
    // on it; its length is the root of 12, about 3.46.
    EXPECT_EQ(Show("getmetatable(go.transform.localScale) == getmetatable(engine.Vector3.one), "
                   "go.transform.localScale:Magnitude() > 3"),
              "true,true");
    EXPECT_NE(ErrorOf("go.transform.position = {x = 1, y = 2}")
                  .find("field 'z' of the engine.Vector3 is no number (got nil)"),
              std::string::npos);
    EXPECT_NE(ErrorOf("go.transform.position = 5").find("engine.Vector3 (a table) expected, got number"),
              std::string::npos);
    EXPECT_NE(ErrorOf("engine.Color32.ToColor({r = 300, g = 0, b = 0, a = 0})")
                  .find("field 'r' of the engine.Color32 is no integer from 0 to 255"),
              std::string::npos);
    EXPECT_NE(ErrorOf("engine.Color32.New(1, 2, 3, 256)").find("out of range"), std::string::npos);
    // The table without z had a good x and y, yet none of it was stored: a refused assignment
    // changes nothing.
    EXPECT_EQ(renderer->transform()->position(), engine::Vector3(0, 0, 0));
}
