// Scripts make and drive scene objects through the engine's classes.
#include "engine_script_fixture.h"
#include "platform/render/camera.h"
#include "platform/render/shader.h"

// Runs script text that creates and changes engine objects, then reads the outcome through Show or
// straight from the engine. Scripts keep their objects in globals, so later Run and Show calls in
// the same test can reach them. Step moves the engine on, which carries out pending destruction
// and advances tweens, so checks before and after it can differ.
TEST_F(EngineScriptTest, ScriptsMakeParentMoveAndDestroySceneObjects) {
    Run(R"(
        world = engine.GameObject.New('world')
        hero = engine.GameObject.New('hero')
        hero.transform.parent = world.transform
        world.transform.position = {x = 10, y = 0, z = 0}
        hero.transform.localPosition = engine.Vector3.New(1, 2, 3)
        heroTransform = hero.transform)");
    // The local position is added to the parent's: 10 + 1, 0 + 2, 0 + 3 gives 11 2 3, although the
    // parent was moved after the child was attached.
    EXPECT_EQ(RunAs<std::string>("local p = hero.transform.position return string.format('%g %g %g', p.x, p.y, p.z)"),
              "11 2 3");
    // An object reached by different routes must compare equal in scripts, whether through its
    // parent, by index or by name.
    EXPECT_EQ(Show("hero.transform.parent == world.transform, world.transform.childCount, "
                   "world.transform:GetChild(0) == hero.transform, world.transform:Find('hero') == hero.transform, "
                   "engine.GameObject.Find('hero') == hero, hero.name"),
              "true,1,true,true,true,hero");
    // Parenting refuses a cycle.
    EXPECT_EQ(Show("world.transform:SetParent(hero.transform)"), "false");

    Run("engine.Object.Destroy(world)");
    EXPECT_EQ(Show("IsNull(world), IsNull(hero)"), "false,false");  // at the end of the frame
    Step();
    // Destroying the parent takes the child and its transform along, though only the parent was
    // named.
    EXPECT_EQ(Show("IsNull(world), IsNull(hero), IsNull(heroTransform)"), "true,true,true");
    // The script still holds its value for the destroyed object, and using it raises an error.
    EXPECT_NE(ErrorOf("hero:SetActive(false)").find("has been destroyed"), std::string::npos);
}

TEST_F(EngineScriptTest, ComponentsAreFoundAndAddedByClassName) {
    Run(R"(
        go = engine.GameObject.New('eye')
        child = engine.GameObject.New('child')
        child.transform:SetParent(go.transform)
        cam = go:AddComponent('Camera')
        box = child:AddComponent('engine.BoxCollider'))");
    // A base class name finds derived components: 'Behaviour' finds the camera and 'Collider' the
    // box. The plain lookup of 'Collider' on go gives nil because the box is on the child. The
    // count of 2 is the transform and the camera.
    EXPECT_EQ(Show("getmetatable(cam).__name, go:GetComponent('Camera') == cam, go:GetComponent('Behaviour') == cam, "
                   "go:GetComponent('Collider'), go:GetComponentInChildren('Collider') == box, "
                   "child:GetComponentInParent('Camera') == cam, #go:GetComponents('Component'), "
                   "box:GetComponent('Transform') == child.transform"),
              "engine.Camera,true,true,nil,true,true,2,true");
    // Reading the camera from C++ shows that the script's assignments reached the engine's own
    // object.
    auto* camera = engine::GameObject::Find("eye")->GetComponent<engine::Camera>();
    Run("cam.fieldOfView = 30 cam.enabled = false");
    EXPECT_EQ(camera->fieldOfView(), 30);
    EXPECT_FALSE(camera->enabled());
    EXPECT_NE(ErrorOf("go:GetComponent('Nope')").find("no component class is named 'Nope'"), std::string::npos);
    EXPECT_NE(ErrorOf("go:AddComponent('Transform')").find("engine.Transform cannot be added to a scene object"),
              std::string::npos);
    EXPECT_NE(ErrorOf("cam.clearFlags = 9").find("clear flags 9 are not one of 1 to 4"), std::string::npos);
}

TEST_F(EngineScriptTest, TheEngineServicesReadAsTheEngineKeepsThem) {
    // The time scale belongs to the engine, not to the Lua state, so the test first sets a known
    // value.
    engine::Time::SetTimeScale(1);
    Step(0.5);
    Run("engine.Time.timeScale = 0.5 engine.Application.targetFrameRate = 30 engine.Debug.LogWarning({})");
    EXPECT_EQ(engine::Time::timeScale(), 0.5f);
    EXPECT_EQ(engine::Application::targetFrameRate(), 30);
    EXPECT_TRUE(Logged(engine::LogType::Warning, "table: "));
    // The mask has one bit for each layer: UI is layer 5, giving 32, and Default adds 1, making
    // 33. The unknown name adds nothing.
    EXPECT_EQ(Show("engine.Time.frameCount, engine.Application.platform == engine.RuntimePlatform.Android, "
                   "engine.LayerMask.GetMask('UI', 'Default', 'no such layer'), engine.LayerMask.NameToLayer('UI')"),
              "1,true,33,5");
    EXPECT_NE(ErrorOf("engine.Time.timeScale = -1").find("time scale must be a number of at least 0"),
              std::string::npos);
}

TEST_F(EngineScriptTest, MaterialPropertiesGoByNameOrById) {
    // The shader declares only _Glow, which is why the material reports having that property and
    // not _Nope.
    auto* shader = engine::Object::New<engine::Shader>(
        "fx", std::vector<engine::Shader::Property>{{"_Glow", engine::ShaderPropertyType::Float}});
    scriptbind::Push(L, shader);
    lua_setglobal(L, "shader");
    Run("m = engine.Material.New(shader) m:SetFloat('_Glow', 0.5) glow = engine.Shader.PropertyToID('_Glow')");
    EXPECT_EQ(Show("m:GetFloat(glow), m:HasProperty('_Glow'), m:HasProperty('_Nope'), m.shader == shader"),
              "0.5,true,false,true");
    // Written by id and read by name, the reverse of the check above, so both must reach the same
    // property.
    Run("m:SetFloat(glow, 2)");
    EXPECT_EQ(Show("m:GetFloat('_Glow')"), "2");
    // Fades from the current 2 to 0 over one second. Linear easing makes the midpoint predictable:
    // after 0.5 seconds the value is 2 - 2 * 0.5 = 1.
    Run("fade = m:DOFloat(0, '_Glow', 1):SetEase(engine.tween.Ease.Linear)");
    Step(0.5);
    EXPECT_EQ(Show("m:GetFloat(glow), getmetatable(fade).__name"), "1,engine.tween.FloatTweener");
    EXPECT_NE(ErrorOf("engine.Material.New(nil)").find("a material needs a shader"), std::string::npos);
}
