// The operations as scripts call them: methods of the engine's transform, scene object, camera and
// physics raycaster classes, registered with the engine's own lists.
#include "engine_fixture.h"
#include "platform/lua/class.h"
#include "platform/lua/script_server.h"
#include "platform/lua/value.h"
#include "platform/lua_engine/registration_lists.h"
#include "platform/lua_engine/registry_types.h"
#include "platform/render/camera.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/raycaster.h"
#include "platform/ui/rect_transform.h"
#include "ui/camera_extension.h"
#include "ui/physics_raycaster_extension.h"
#include "ui/scene_object_extension.h"
#include "ui/transform_extension.h"

using namespace engine;

namespace {

struct OpsScriptTest : EngineTest {
    void SetUp() override {
        EngineTest::SetUp();
        Screen::SetResolution(1280, 720);
        server = std::make_unique<scriptbind::ScriptServer>();
        L = server->State();
        // As the composition root orders them: the engine's list with the operations joining it,
        // then the UI layer's and the tweening library's.
        for (auto& bind : script::EngineRegistrationList()) bind(L);
        for (auto* bind : {GameClient::BindTransformExtensionObjects, GameClient::BindTransformExtensionMedia,
                           GameClient::BindTransformExtensionInput, GameClient::BindTransformExtensionTweens,
                           GameClient::BindSceneObjectExtension, GameClient::BindCameraExtension,
                           GameClient::BindPhysicsRaycasterExtension})
            bind(L);
        for (auto& bind : script::UiRegistrationList()) bind(L);
        for (auto& bind : script::TweenRegistrationList()) bind(L);
    }
    void TearDown() override {
        server.reset();
        EngineTest::TearDown();
    }
    // Runs a chunk that must succeed; its results joined by spaces.
    std::string Run(const std::string& code) {
        std::string chunk = "local r = table.pack((function() " + code +
                            " end)()) for i = 1, r.n do r[i] = tostring(r[i]) end return table.concat(r, ' ', 1, r.n)";
        if (luaL_loadstring(L, chunk.c_str()) != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK) {
            ADD_FAILURE() << code << "\n-> " << lua_tostring(L, -1);
            lua_pop(L, 1);
            return {};
        }
        std::string out = lua_tostring(L, -1);
        lua_pop(L, 1);
        return out;
    }

    std::unique_ptr<scriptbind::ScriptServer> server;
    lua_State* L = nullptr;
};

}  // namespace

TEST_F(OpsScriptTest, PoseAndHierarchyMethodsWithOutValuesAsResults) {
    GameObject* go = GameObject::Create("hero");
    go->transform()->SetLocalPosition({1, 2, 3});
    GameObject::Create("child")->transform()->SetParent(go->transform());
    EXPECT_EQ(Run("local t = engine.GameObject.Find('hero').transform t:SetPositionY(5) return t:GetPosition()"),
              "1.0 5.0 3.0");
    // The transform's form gives the previous layer; the scene object's form gives nothing.
    EXPECT_EQ(Run("local go = engine.GameObject.Find('hero') "
                  "return select('#', go:SetLayer(5, true)), go.transform:SetLayer(6), go:SetLayer(7)"),
              "0 5 6");
    EXPECT_EQ(GameObject::Find("child")->layer(), 5);
    // Overloads by count: three bytes keep the alpha, four set it.
    GameObject* ui = GameObject::Create("ui");
    ui->ReplaceTransform<ui::RectTransform>();
    auto* image = ui->AddComponent<ui::Image>();
    image->SetColor({1, 1, 1, 0});
    Run("local t = engine.GameObject.Find('ui').transform t:SetColor(255, 0, 0) t:SetPivotX(0.25)");
    EXPECT_EQ(image->color(), (Color{1, 0, 0, 0}));
    Run("engine.GameObject.Find('ui').transform:SetColor(0, 0, 255, 255)");
    EXPECT_EQ(image->color(), (Color{0, 0, 1, 1}));
    EXPECT_FLOAT_EQ(static_cast<ui::RectTransform*>(ui->transform())->pivot().x, 0.25f);
}

TEST_F(OpsScriptTest, FailuresOfTheOperationsComeBackAsFalseAndTheText) {
    GameObject::Create("plain");
    EXPECT_EQ(Run("return engine.GameObject.Find('plain').transform:AddChild(nil)"),
              "false TransformExtension.AddChild: the child is null");
    EXPECT_EQ(Run("return engine.GameObject.Find('plain').transform:SetPivotX(0.5)"),
              "false TransformExtension.SetPivotX: the transform is not a UI rectangle");
    EXPECT_EQ(Run("return engine.GameObject.Find('plain').transform:SetLayer(40)"),
              "false TransformExtension.SetLayer: layer 40 is not one of 0 to 31");
    // A handle whose object has been destroyed reads as a nil transform.
    Run("held = engine.GameObject.Find('plain').transform");
    Object::DestroyImmediate(GameObject::Find("plain"));
    EXPECT_EQ(Run("return held:SetVisible(true)"), "false TransformExtension.SetVisible: the transform is null");
    EXPECT_EQ(Run("return engine.Transform.SetVisible"), "nil");  // methods, not functions of the class
    // A value that does not convert is still the binding layer's argument error.
    GameObject::Create("other");
    EXPECT_EQ(Run("local ok, e = pcall(function() engine.GameObject.Find('other').transform:SetColor(300, 0, 0) end) "
                  "return ok, e:find('bad argument', 1, true) ~= nil"),
              "false true");
}

TEST_F(OpsScriptTest, CameraSceneObjectAndRaycasterMethods) {
    GameObject* eye = GameObject::Create("eye");
    eye->AddComponent<Camera>();
    auto* raycaster = eye->AddComponent<ui::PhysicsRaycaster>();
    EXPECT_EQ(Run("local c = engine.GameObject.Find('eye'):GetComponent('Camera') "
                  "local x, y = c:ScreenToWorldPos(640, 360) return math.abs(x) < 1e-6, math.abs(y) < 1e-6"),
              "true true");
    EXPECT_EQ(Run("local c = engine.GameObject.Find('eye'):GetComponent('Camera') "
                  "return c:ScreenPointToRay(640, 360).direction.z, c:ScreenPointToRay({x = 640, y = 360, z = "
                  "0}).direction.z"),
              "1.0 1.0");  // the engine's own method of the same name still answers one argument
    Run("engine.GameObject.Find('eye'):GetComponent('PhysicsRaycaster'):SetEventMask(12)");
    EXPECT_EQ(raycaster->eventMask(), 12);

    GameObject::Create("box");
    GameObject* parent = GameObject::Create("parent");
    Run("local box = engine.GameObject.Find('box') box:SetParent(engine.GameObject.Find('parent'), false) "
        "box:SetPosition(1, 2, 3)");
    EXPECT_EQ(GameObject::Find("box")->transform()->parent(), parent->transform());
    Run("engine.GameObject.Find('box'):SetParent(nil, true)");
    EXPECT_EQ(GameObject::Find("box")->transform()->parent(), nullptr);
}

TEST_F(OpsScriptTest, TweensReachScriptsWithTheLibrarysControls) {
    // The library's own shortcut gives its vector tweener, registered as the shell registers it.
    engine::script::BindVector3Tweener(L);
    GameObject::Create("mover");
    Run(R"(
        local t = engine.GameObject.Find('mover').transform
        mine = t:DOMove(4, 0, 0, 1, false):SetEase(engine.tween.Ease.Linear)
        theirs = t:DOMove({x = 0, y = 9, z = 0}, 1)  -- the library's own shortcut, by its argument count
        theirs:Kill()
    )");
    Step(0.0);
    Step(0.5);
    EXPECT_NEAR(GameObject::Find("mover")->transform()->localPosition().x, 2, 1e-4);
    Run("local t = engine.GameObject.Find('mover').transform t:KillTweener(mine, true)");
    EXPECT_EQ(GameObject::Find("mover")->transform()->localPosition(), (Vector3{4, 0, 0}));
    EXPECT_EQ(Run("return engine.GameObject.Find('mover').transform:DOAlphaF(0, 1, false)"), "nil");
}
