// Every scene-object operation that scripts can call, swept from Lua: the names and argument
// counts registered for the four engine classes are compared with the list below (the library's
// own list of operations), and each operation is called with good arguments, on a nil object, on
// a destroyed object and on an object of the wrong type. A missing or renamed operation, an
// extra one, or one that fails on good arguments or crashes on bad ones fails the sweep.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "common/task_hooks.h"
#include "engine_fixture.h"
#include "platform/lua/class.h"
#include "platform/lua/script_server.h"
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

// One operation: the script class it is a method of, its name, and good arguments after the
// object (Lua expressions over the globals the fixture sets).
struct Operation {
    const char* cls;
    const char* name;
    const char* args;
};

// The library's operations: 164 of the transform, 9 of the scene object, 8 of the camera, 1 of
// the physics raycaster. Overloads stand once per argument count.
// The operations stand in groups, many to a line.
// clang-format off
const std::vector<Operation> kOperations = {
    // Pose
    {"Transform", "SetGlobalPosition", "1, 2, 3"}, {"Transform", "GetGlobalPosition", ""},
    {"Transform", "SetPosition", "1, 2, 3"}, {"Transform", "SetPositionX", "1"}, {"Transform", "SetPositionY", "1"},
    {"Transform", "SetPositionZ", "1"}, {"Transform", "GetPosition", ""}, {"Transform", "SetScale", "1, 1, 1"},
    {"Transform", "GetScale", ""}, {"Transform", "SetGlobalRotation", "0, 0, 0"}, {"Transform", "GetGlobalRotation", ""},
    {"Transform", "SetRotation", "0, 0, 0"}, {"Transform", "GetRotation", ""}, {"Transform", "SetLookDir", "0, 0, 1"},
    {"Transform", "SetLookAt", "0, 0, 1"},
    // Hierarchy and visibility
    {"Transform", "SetVisible", "true"}, {"Transform", "AddChild", "loose"}, {"Transform", "AddChild", "loose, 'kid'"},
    {"Transform", "SetLayer", "1"}, {"Transform", "SetLayer", "1, true"}, {"Transform", "ResetPRS", ""},
    {"Transform", "ClearAllChild", ""},
    // Pivot, UI rectangle
    {"Transform", "SetPivotX", "0.5"}, {"Transform", "SetPivotY", "0.5"}, {"Transform", "SetPivot", "0.5, 0.5"},
    {"Transform", "SetUIPosition", "1, 2"}, {"Transform", "GetUIPosition", ""}, {"Transform", "SetUIPosition3D", "1, 2, 3"},
    {"Transform", "SetUIAnchorMin", "0, 0"}, {"Transform", "SetUIAnchorMax", "1, 1"}, {"Transform", "SetUISize", "10, 10"},
    {"Transform", "GetUISize", ""}, {"Transform", "SetUIPivot", "0.5, 0.5"}, {"Transform", "SetUIOffset", "0, 0, 0, 0"},
    // Colour and canvas
    {"Transform", "SetColor", "1, 2, 3"}, {"Transform", "SetColor", "1, 2, 3, 4"}, {"Transform", "SetAlpha", "5"},
    {"Transform", "SetCanvasGroupAlpha", "0.5"}, {"Transform", "SetCanvasDistance", "5"},
    {"Transform", "SetSortingOrder", "1, true"}, {"Transform", "SetSortingLayer", "0"},
    {"Transform", "GetParentCanvasSortingOrder", ""},
    // Following, billboards, miscellaneous
    {"Transform", "SetFollowTarget", "loose"}, {"Transform", "SetFollowTarget", "loose, true, false"},
    {"Transform", "SetFollowEnable", "false"}, {"Transform", "SetFollowTargetOffset", "0, 1, 0"},
    {"Transform", "SetBillboardCamera", "loose"}, {"Transform", "SetSliderValue", "0.5"},
    {"Transform", "AddRect", "0, 0, 1, 1"}, {"Transform", "UpdateRects", ""}, {"Transform", "ClearRects", ""},
    {"Transform", "SetBoxColliderCenter", "0, 0, 0"}, {"Transform", "SetBoxColliderSize", "1, 1, 1"},
    {"Transform", "SetFov", "60"}, {"Transform", "TransformToCanvasLocalPosition", "canvas"},
    {"Transform", "EnablePostEffect", ""}, {"Transform", "DisablePostEffect", ""},
    // Images
    {"Transform", "SetSprite", "'none.ab', 's'"}, {"Transform", "SetSprite", "'none.ab', 's', true"},
    {"Transform", "GetSprite", ""}, {"Transform", "SetSpriteWithStreamingAsset", "'none.png'"},
    {"Transform", "SetSpriteWithStreamingAsset", "'none.png', true"}, {"Transform", "SetImageType", "1"},
    {"Transform", "SetImageByFilePathSync", "'/nowhere/none.png', true"}, {"Transform", "SetPercent", "0.5"},
    // Texts
    {"Transform", "SetText", "'a'"}, {"Transform", "GetText", ""}, {"Transform", "SetFontSize", "12"},
    {"Transform", "SetTextOutline", "1, 2, 3"}, {"Transform", "SetTextAlignment", "4"},
    {"Transform", "SetImageTextPrefix", "'p'"}, {"Transform", "AddClickHrefEventListener", "fn"},
    {"Transform", "SetTextGradient", "0, 1, 2, 3, 4, 5, 6"}, {"Transform", "AddInputEndEventListener", "fn"},
    {"Transform", "SetAtlasBundlePath", "'a'"}, {"Transform", "SetPrefix", "'p'"},
    // Materials
    {"Transform", "SetMaterial", "nil"}, {"Transform", "SetImageMaterial", "nil"}, {"Transform", "SetTextMaterial", "nil"},
    {"Transform", "SetCommonMaterial", "'m', true"}, {"Transform", "SetCommonMaterialColor", "'m', 1, 1, 0, 0, 1"},
    {"Transform", "SetCommonMaterialFloat", "'m', 1, 0.5"}, {"Transform", "SetCommonMaterialInt", "'m', 1, 2"},
    {"Transform", "SetCommonMaterialTexture", "'m', 1, nil"},
    {"Transform", "DoCommonMaterialColor", "'m', 1, 1, 0, 0, 0, 0, 1, 1, 1, 1"},
    {"Transform", "DoCommonMaterialFloat", "'m', 1, 1, 0, 1"}, {"Transform", "DoCommonMaterialInt", "'m', 1, 1, 0, 1"},
    {"Transform", "SetMainMaterial", "nil"}, {"Transform", "ClearAllMaterial", "false"},
    {"Transform", "SetRendererMaterialFloat", "1, 0.5"}, {"Transform", "SetRendererMaterialColor", "1, 1, 1, 1, 1"},
    {"Transform", "DORendererMaterialFloat", "1, 1, 0, 1"}, {"Transform", "DORendererMaterialColor", "1, 1, 1, 1, 1, 1"},
    // Animators, particles, audio, mini-map
    {"Transform", "PlayAnimation", "1, 1, 0"}, {"Transform", "ReplayAnimation", "1, 1, 0"},
    {"Transform", "IsAnimationEnd", ""}, {"Transform", "SetAlwaysAnimate", "true"},
    {"Transform", "SetAnimatorController", "nil"}, {"Transform", "SetAnimatorEnabled", "true"},
    {"Transform", "PlayParticle", ""}, {"Transform", "PauseParticle", ""}, {"Transform", "ReplayParticle", ""},
    {"Transform", "PlayAudio", "'none.ab', 'clip', 0, false"}, {"Transform", "StopAudio", ""},
    {"Transform", "GetAudioClipLength", ""}, {"Transform", "SetAudioVolume", "1"},
    {"Transform", "SetMiniMap", "'none.ab', 's'"},
    // Pointer listeners
    {"Transform", "AddClickEventListener", "fn"}, {"Transform", "CopyClickEventListener", "loose"},
    {"Transform", "RemoveClickEventListener", ""}, {"Transform", "AddLongPressEventListener", "fn"},
    {"Transform", "RemoveLongPressEventListener", ""}, {"Transform", "AddLongPressEndEventListener", "fn"},
    {"Transform", "RemoveLongPressEndEventListener", ""}, {"Transform", "AddTouchDownListener", "fn"},
    {"Transform", "AddTouchUpListener", "fn"}, {"Transform", "AddTouchMoveListener", "fn"},
    {"Transform", "AddDragBeginListener", "fn"}, {"Transform", "AddDragEndListener", "fn"},
    {"Transform", "AddDragListener", "fn"}, {"Transform", "SetTouchEnabled", "true"},
    {"Transform", "SetPassEventEnabled", "true"}, {"Transform", "AddSphereClickEventListener", "1, fn"},
    {"Transform", "AddBoxClickEventListener", "fn"}, {"Transform", "RemoveColliderClickEventListener", ""},
    // List, scroll and page views
    {"Transform", "InitSV", ""}, {"Transform", "InsertScrollViewItem", "loose, 0"},
    {"Transform", "SetScrollViewItemCount", "3"}, {"Transform", "AddScrollViewEventListener", "fn"},
    {"Transform", "GetSVItemCountPerPage", ""}, {"Transform", "GetSVFirstItemIndex", ""},
    {"Transform", "RegisterSVIndexChange", "fn"}, {"Transform", "ClearSVIndexChange", ""}, {"Transform", "ResetSV", ""},
    {"Transform", "RefreshSV", ""}, {"Transform", "ShowItemInTop", "1"}, {"Transform", "ShowItemInBottom", "1"},
    {"Transform", "ShowItemInLeft", "1"}, {"Transform", "SetSVGridCellSize", "10, 10"},
    {"Transform", "SetEdgeDragable", "true"}, {"Transform", "RebuildLayoutImmediate", ""},
    {"Transform", "ScrollToTop", ""}, {"Transform", "ScrollToBottom", ""}, {"Transform", "RegiseterEnterTopEvent", "fn"},
    {"Transform", "RegiseterExitTopEvent", "fn"}, {"Transform", "RegiseterEnterBottomEvent", "fn"},
    {"Transform", "RegiseterExitBottomEvent", "fn"}, {"Transform", "RebuildSVLayout", ""},
    {"Transform", "IsSVInBottom", ""}, {"Transform", "SetPageChangeCallback", "fn"},
    {"Transform", "ResetPageViewToBeginIndex", ""},
    // Tweens
    {"Transform", "DOMove", "1, 1, 1, 1, false"}, {"Transform", "DOMoveDelta", "1, 1, 1, 1, false"},
    {"Transform", "DOMoveUI", "1, 1, 1, false"}, {"Transform", "DOMoveDeltaUI", "1, 1, 1, false"},
    {"Transform", "DORotateUI", "90, 1"}, {"Transform", "DORotate", "0, 0, 90, 1"}, {"Transform", "DOLookAt", "0, 0, 1, 1"},
    {"Transform", "DOScaleUI", "1, 1, 1, false"}, {"Transform", "DOColor", "1, 2, 3, 1, false"},
    {"Transform", "DOAlphaF", "0.5, 1, false"}, {"Transform", "DOSpriteAnimation", "'none.ab', 'run', 1, 1"},
    {"Transform", "DOSpriteAnimation", "'none.ab', 'run'"}, {"Transform", "KillTweener", "ui:DOMove(0, 0, 0, 1, false), true"},
    // The scene object
    {"GameObject", "SetParent", "loose, false"}, {"GameObject", "SetParent", "looseObject, true"},
    {"GameObject", "Reset", ""}, {"GameObject", "SetPosition", "1, 2, 3"}, {"GameObject", "SetScale", "1, 1, 1"},
    {"GameObject", "SetRotation", "0, 0, 0"}, {"GameObject", "SetMaterial", "nil"}, {"GameObject", "SetLayer", "1"},
    {"GameObject", "SetLayer", "1, true"},
    // The camera
    {"Camera", "ScreenToWorldPos", "1, 1"}, {"Camera", "WorldToScreenPos", "0, 0, 1"},
    {"Camera", "ScreenToUIPos", "ui, 1, 1"}, {"Camera", "CameraToWorldDir2D", "1, 0"},
    {"Camera", "IsTouchInsideUI", "ui, 1, 1"}, {"Camera", "GetSceneUIDistance", "0.01"},
    {"Camera", "ScreenPointToRay", "1, 1"}, {"Camera", "SetTimeScale", "1"},
    // The physics raycaster
    {"PhysicsRaycaster", "SetEventMask", "1"},
};
// clang-format on

// The operations whose first argument is not used: a nil object is no error for them.
const std::set<std::string> kObjectNotUsed = {"SetTimeScale", "KillTweener"};

// The arguments one by one; commas inside a call's parentheses belong to that call.
std::vector<std::string> Arguments(const char* args) {
    std::vector<std::string> out;
    if (!*args) return out;
    std::string current;
    int depth = 0;
    for (const char* p = args; *p; ++p) {
        if (*p == '(') ++depth;
        if (*p == ')') --depth;
        if (*p == ',' && depth == 0) {
            out.push_back(current);
            current.clear();
        } else {
            current += *p;
        }
    }
    out.push_back(current);
    return out;
}

int ArgumentCount(const char* args) { return static_cast<int>(Arguments(args).size()); }

// The arguments with the first one replaced by a table, which no parameter of the library takes.
std::string WithWrongFirst(const char* args) {
    std::vector<std::string> list = Arguments(args);
    std::string out = "{}";
    for (size_t i = 1; i < list.size(); ++i) out += "," + list[i];
    return out;
}

using Signature = std::tuple<std::string, std::string, int>;  // class, name, script arguments after the object

// The methods that registration gives a class, with the argument count of each overload.
template <class T>
void Registered(lua_State* L, const char* cls, std::multiset<Signature>& out) {
    scriptbind::detail::ClassInfo* info = scriptbind::detail::FindClass(L, scriptbind::detail::TypeSlot<T>());
    ASSERT_NE(info, nullptr) << cls;
    for (const auto& [name, set] : info->memberSets)
        for (const scriptbind::detail::RecordBase* r : set->candidates) out.insert({cls, name, r->minArgs - 1});
}

struct OpsSweepTest : EngineTest {
    void SetUp() override {
        EngineTest::SetUp();
        Screen::SetResolution(1280, 720);
        testsupport::BindTaskHooksToMainRunner();
        server = std::make_unique<scriptbind::ScriptServer>();
        L = server->State();
        for (auto& bind : script::EngineRegistrationList()) bind(L);
        for (auto* bind : kBinds) bind(L);
        for (auto& bind : script::UiRegistrationList()) bind(L);
        for (auto& bind : script::TweenRegistrationList()) bind(L);
        engine::script::BindVector3Tweener(L);
    }
    void TearDown() override {
        server.reset();
        GameClient::AppInterface::Unbind();
        EngineTest::TearDown();
    }
    // The objects the arguments name: a UI rectangle with a child, a loose object to attach and
    // follow, a canvas seen through a camera, a physics raycaster; and destroyed ones of each class.
    void MakeObjects() {
        GameObject* eye = GameObject::Create("eye");
        eye->AddComponent<Camera>();
        eye->AddComponent<ui::PhysicsRaycaster>();
        GameObject* canvasObject = GameObject::Create("canvas");
        auto* canvas = canvasObject->AddComponent<ui::Canvas>();
        canvas->SetRenderMode(ui::RenderMode::ScreenSpaceCamera);
        canvas->SetWorldCamera(eye->GetComponent<Camera>());
        GameObject* ui = GameObject::Create("ui");
        ui->ReplaceTransform<ui::RectTransform>()->SetParent(canvasObject->transform(), false);
        GameObject::Create("kid")->ReplaceTransform<ui::RectTransform>()->SetParent(ui->transform(), false);
        GameObject::Create("loose")->ReplaceTransform<ui::RectTransform>();
        GameObject* dead = GameObject::Create("dead");
        dead->AddComponent<Camera>();
        dead->AddComponent<ui::PhysicsRaycaster>();
        Run(R"(
            local find = engine.GameObject.Find
            ui, loose, looseObject = find('ui').transform, find('loose').transform, find('loose')
            cam, ray = find('eye'):GetComponent('Camera'), find('eye'):GetComponent('PhysicsRaycaster')
            canvas = find('canvas'):GetComponent('Canvas')
            go = find('ui')
            deadGo = find('dead')
            deadTransform, deadCam, deadRay = deadGo.transform, deadGo:GetComponent('Camera'),
                deadGo:GetComponent('PhysicsRaycaster')
            fn = function() end
            Transform, GameObject, Camera, PhysicsRaycaster = ui, go, cam, ray
        )");
        Object::DestroyImmediate(dead);
        Run("deadObjects = {Transform = deadTransform, GameObject = deadGo, Camera = deadCam, "
            "PhysicsRaycaster = deadRay}");
    }
    // Runs a chunk; false with the message when it raised.
    bool Run(const std::string& code, std::string* error = nullptr) {
        if (luaL_loadstring(L, code.c_str()) != LUA_OK || lua_pcall(L, 0, 0, 0) != LUA_OK) {
            std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
            lua_pop(L, 1);
            if (error)
                *error = message;
            else
                ADD_FAILURE() << code << "\n-> " << message;
            return false;
        }
        return true;
    }
    // How one call ended, as the chunk below sorts it: "ok", "error result: <text>" (false and a
    // text, the binding layer's answer to a caller's error), or "raised: <text>".
    std::string Outcome(const std::string& call) {
        std::string chunk = "local r = table.pack(pcall(function() return " + call +
                            " end)) "
                            "if not r[1] then outcome = 'raised: ' .. tostring(r[2]) "
                            "elseif r.n >= 3 and r[2] == false and type(r[3]) == 'string' then "
                            "outcome = 'error result: ' .. r[3] else outcome = 'ok' end";
        std::string error;
        if (!Run(chunk, &error)) return "chunk: " + error;
        lua_getglobal(L, "outcome");
        std::string out = lua_tostring(L, -1);
        lua_pop(L, 1);
        return out;
    }

    static constexpr void (*kBinds[])(lua_State*) = {
        GameClient::BindTransformExtensionObjects, GameClient::BindTransformExtensionMedia,
        GameClient::BindTransformExtensionInput,   GameClient::BindTransformExtensionTweens,
        GameClient::BindSceneObjectExtension,      GameClient::BindCameraExtension,
        GameClient::BindPhysicsRaycasterExtension};

    std::unique_ptr<scriptbind::ScriptServer> server;
    lua_State* L = nullptr;
};

}  // namespace

TEST_F(OpsSweepTest, TheRegisteredOperationsAreExactlyTheLibrarysList) {
    // The operations' own registrations, alone in a state of their own.
    scriptbind::ScriptServer alone;
    for (auto* bind : kBinds) bind(alone.State());
    std::multiset<Signature> registered, listed;
    Registered<Transform>(alone.State(), "Transform", registered);
    Registered<GameObject>(alone.State(), "GameObject", registered);
    Registered<Camera>(alone.State(), "Camera", registered);
    Registered<ui::PhysicsRaycaster>(alone.State(), "PhysicsRaycaster", registered);
    for (const Operation& op : kOperations) listed.insert({op.cls, op.name, ArgumentCount(op.args)});

    std::vector<Signature> missing, extra;
    std::set_difference(listed.begin(), listed.end(), registered.begin(), registered.end(),
                        std::back_inserter(missing));
    std::set_difference(registered.begin(), registered.end(), listed.begin(), listed.end(), std::back_inserter(extra));
    for (auto& [cls, name, n] : missing) ADD_FAILURE() << "not registered: " << cls << ":" << name << " with " << n;
    for (auto& [cls, name, n] : extra) ADD_FAILURE() << "not in the list: " << cls << ":" << name << " with " << n;
    std::map<std::string, int> perClass;
    for (const Operation& op : kOperations) ++perClass[op.cls];
    EXPECT_EQ(perClass, (std::map<std::string, int>{
                            {"Transform", 164}, {"GameObject", 9}, {"Camera", 8}, {"PhysicsRaycaster", 1}}));
}

TEST_F(OpsSweepTest, EveryOperationAnswersGoodArgumentsAndRefusesNilDestroyedAndWrongObjects) {
    MakeObjects();
    for (const Operation& op : kOperations) {
        const std::string name = op.name, cls = op.cls;
        const std::string rest = *op.args ? std::string(", ") + op.args : "";
        SCOPED_TRACE(cls + ":" + name + "(" + op.args + ")");

        EXPECT_EQ(Outcome(cls + ":" + name + "(" + op.args + ")"), "ok");

        // The method as a value, called on what is not a live object of its class.
        const std::string method = cls + "." + name;
        const std::string nilCall = Outcome(method + "(nil" + rest + ")");
        if (kObjectNotUsed.count(name))
            EXPECT_EQ(nilCall, "ok");
        else
            EXPECT_NE(nilCall.find("error result: "), std::string::npos) << nilCall;
        const std::string deadCall = Outcome(method + "(deadObjects." + cls + rest + ")");
        if (kObjectNotUsed.count(name))
            EXPECT_EQ(deadCall, "ok");
        else
            EXPECT_NE(deadCall.find(" is null"), std::string::npos) << deadCall;
        const std::string wrongCall = Outcome(method + "('not an object'" + rest + ")");
        EXPECT_NE(wrongCall, "ok");
        EXPECT_EQ(wrongCall.find("chunk: "), std::string::npos) << wrongCall;
        // A wrong first argument: whatever the binding layer makes of it, the call returns.
        if (*op.args) {
            const std::string wrongArgument = Outcome(cls + ":" + name + "(" + WithWrongFirst(op.args) + ")");
            EXPECT_EQ(wrongArgument.find("chunk: "), std::string::npos) << wrongArgument;
        }
    }
}
