// Scene objects from model and effect descriptors, and layouts that name the shell's components
// (the layouts' sprites: ui_manager_test.cpp).
#include <functional>

#include <lauxlib.h>

#include "assets/model_prefab_desc.h"
#include "assets/particle_desc.h"
#include "assets/ui_prefab_desc.h"
#include "platform/lua/class.h"
#include "platform/lua/script_server.h"
#include "platform/render/animator.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"
#include "ui/circle_image.h"
#include "ui/click_event_trigger_listener.h"
#include "ui/desc_create_bind.h"
#include "ui/emoji_text.h"
#include "ui/emoji_text_modifyer.h"  // emoji_text.h needs it complete
#include "ui/image_etc.h"
#include "ui/image_text.h"
#include "ui/material_controller.h"
#include "ui/text_gradient.h"
#include "ui/ui_component_kinds.h"
#include "ui_assets_fixture.h"

using namespace engine;

namespace {

// Fixture for objects built from descriptors. SetUp writes one bundle of shared assets and a test
// loads what it needs from it; the descriptors themselves go into small bundles of their own, made
// by Desc.
struct DescCreateTest : UiAssetsTest {
    void SetUp() override {
        UiAssetsTest::SetUp();
        // Done before a test builds a layout, since layouts find components by type name, such as
        // "CircleImage".
        GameClient::RegisterShellComponentKinds();
        // The shared assets: clips, the default controller with three states, a shader.
        common = Bundle(
            "common.ab",
            {
                {"idle", "AnimationClip", R"({"length": 1})"},
                {"run", "AnimationClip", R"({"length": 0.5})"},
                {"attack", "AnimationClip", R"({"length": 0.8})"},
                {"hero_idle", "AnimationClip", R"({"length": 2})"},
                {"hero_run", "AnimationClip", R"({"length": 0.4})"},
                {"base", "RuntimeAnimatorController",
                 R"({"states": [{"name": "Idle", "clip": {"asset": "idle"}}, {"name": "Run", "clip": {"asset": "run"}},
                            {"name": "Attack", "clip": {"asset": "attack"}}]})"},
                {"own", "RuntimeAnimatorController",
                 R"({"states": [{"name": "Idle", "clip": {"asset": "hero_idle"}}]})"},
                {"shader", "Shader", R"({"properties": [{"name": "_Color", "type": "Color"}]})"},
                {"body", "Material", R"({"shader": {"asset": "shader"}})"},
                {"skin", "Material", R"({"shader": {"asset": "shader"}})"},
                {"mesh", "Mesh", R"({"vertices": [[0, 0, 0]], "triangles": []})"},
                {"hero", "Prefab", R"({"root": {"name": "Hero",
                "components": [{"type": "Animator", "fields": {"controller": {"asset": "own"}}}],
                "children": [{"name": "Body", "components": [
                    {"type": "SkinnedMeshRenderer", "fields": {"materials": [{"asset": "body"}]}}]}]}})"},
                {"fx", "Prefab", R"({"root": {"name": "Fx", "components": [{"type": "ParticleSystem"}]}})"},
            });
    }
    // Writes a bundle with the single asset "d", loads it and returns the asset as T. The type
    // string must name the same type as T. A failed load is recorded but doesn't stop the test, so
    // the result can still be checked for null by the caller.
    template <class T>
    T* Desc(const std::string& type, const std::string& fields) {
        // The counter gives every call its own file name (desc1.ab, desc2.ab), so a test can hold
        // several descriptors at once.
        std::string bundle = Bundle("desc" + std::to_string(++descs) + ".ab", {{"d", type, fields}});
        EXPECT_TRUE(Load(bundle, "d"));
        return Assets().GetAssetObjWithType<T>(bundle, "d");
    }
    // JSON reference to an asset of the shared bundle. It spells out the bundle because the
    // descriptor using it lives in another one. Inside the tests this name hides engine::Ref, so
    // the smart reference has to be written with its namespace.
    std::string Ref(const std::string& asset) const {
        return R"({"bundle": ")" + common + R"(", "asset": ")" + asset + R"("})";
    }
    // Descriptor whose model is "hero". The extra text is pasted straight after the model
    // reference, so it must be empty or begin with a comma, as in `, "meshObjPath": "Body"`.
    ModelPrefabDesc* Model(const std::string& extra) {
        EXPECT_TRUE(Load(common, "hero"));
        return Desc<ModelPrefabDesc>("ModelPrefabDesc", R"({"model": )" + Ref("hero") + extra + "}");
    }
    // Name of the clip that a state plays. "none" means the state exists without a clip, "no
    // state" that the controller lacks it, so a failed comparison tells the two apart. The
    // animator must have a controller.
    static std::string ClipOf(Animator* a, const std::string& state) {
        for (auto& s : a->runtimeAnimatorController()->states)
            if (s.name == state) return s.clip ? s.clip->name() : "none";
        return "no state";
    }

    // What Bundle returned for the shared assets; set in SetUp, so Ref and Model work only after
    // it.
    std::string common;
    int descs = 0;
};

}  // namespace

TEST_F(DescCreateTest, AModelWithClipsOverridesTheSameNamedClipsOfTheDefaultController) {
    // Named "run" like the clip in the default controller, but 0.3 long instead of 0.5. With equal
    // names, only the length can prove which of the two is playing.
    std::string clips = Bundle("clips.ab", {{"run", "AnimationClip", R"({"length": 0.3})"}});
    ASSERT_TRUE(Load(clips, "run"));
    ASSERT_TRUE(Load(common, "base"));
    // Set before the model is created, because the override is built on top of this controller.
    GameClient::GameConfig::DefaultAnimatorController() = Assets().GetAnimatorController(common, "base");
    ModelPrefabDesc* desc =
        Model(R"(, "meshObjPath": "Body", "animationClips": [{"bundle": ")" + clips + R"(", "asset": "run"}])");
    ASSERT_NE(desc, nullptr);
    Transform* root = desc->CreateModelObj();
    ASSERT_NE(root, nullptr);
    auto* animator = root->gameObject()->GetComponent<Animator>();
    // The cast gives null if the model kept its plain controller "own", which the next check
    // catches.
    auto* over = dynamic_cast<AnimatorOverrideController*>(animator->runtimeAnimatorController());
    ASSERT_NE(over, nullptr);
    EXPECT_EQ(over->runtimeAnimatorController(), GameClient::GameConfig::DefaultAnimatorController().Get());
    EXPECT_EQ(ClipOf(animator, "Run"), "run");
    // Index 1 is Run: the override keeps the order of the base's states, Idle, Run, Attack.
    EXPECT_FLOAT_EQ(over->states[1].clip->length(), 0.3f);  // the model's clip, not the base's
    EXPECT_EQ(ClipOf(animator, "Idle"), "idle");            // the others stay
    EXPECT_EQ(ClipOf(animator, "Attack"), "attack");
    // The mesh path "Body" decides where the controller goes, so the child has it and the root
    // doesn't.
    EXPECT_NE(root->Find("Body")->gameObject()->GetComponent<MaterialController>(), nullptr);
    EXPECT_EQ(root->gameObject()->GetComponent<MaterialController>(), nullptr);

    // The override goes with the model.
    engine::Ref<AnimatorOverrideController> held(over);
    // The reference above is taken while the override is still alive. From here on the raw
    // pointers to the model, its animator and the override must not be used.
    Object::Destroy(root->gameObject());
    Step();
    Step();
    EXPECT_FALSE(held);

    // An empty mesh path names the root: the controller sits there.
    ModelPrefabDesc* rooted = Model("");
    EXPECT_NE(rooted->CreateModelObj()->gameObject()->GetComponent<MaterialController>(), nullptr);
}

TEST_F(DescCreateTest, AModelWithoutClipsOrDefaultControllerKeepsItsOwn) {
    // The path matches no child. The model is still created, but no MaterialController is added,
    // neither to the root nor to a child.
    ModelPrefabDesc* plain = Model(R"(, "meshObjPath": "Nowhere")");
    Transform* root = plain->CreateModelObj();
    ASSERT_NE(root, nullptr);
    auto* animator = root->gameObject()->GetComponent<Animator>();
    EXPECT_EQ(animator->runtimeAnimatorController()->name(), "own");
    EXPECT_EQ(root->gameObject()->GetComponentInChildren<MaterialController>(), nullptr);

    // With clips but no default controller set: a warning, and its own controller.
    ModelPrefabDesc* clipped = Model(R"(, "animationClips": [)" + Ref("hero_run") + "]");
    root = clipped->CreateModelObj();
    EXPECT_EQ(root->gameObject()->GetComponent<Animator>()->runtimeAnimatorController()->name(), "own");
    EXPECT_TRUE(Logged(LogType::Warning, "no default animator controller is set"));

    // A descriptor that names no model yields null, not an empty object.
    auto* empty = Desc<ModelPrefabDesc>("ModelPrefabDesc", "{}");
    EXPECT_EQ(empty->CreateModelObj(), nullptr);
}

TEST_F(DescCreateTest, ChangeAvatarSetsTheMeshAndTheMainMaterial) {
    ModelPrefabDesc* hero = Model(R"(, "meshObjPath": "Body")");
    Transform* root = hero->CreateModelObj();
    Transform* body = root->Find("Body");
    // An avatar descriptor holds no model of its own, only a mesh and a material to put on an
    // object that already exists.
    ModelPrefabDesc* avatar = Desc<ModelPrefabDesc>(
        "ModelPrefabDesc", R"({"mesh": )" + Ref("mesh") + R"(, "material": )" + Ref("skin") + "}");
    avatar->ChangeAvatar(root, body);
    auto* renderer = body->gameObject()->GetComponent<SkinnedMeshRenderer>();
    ASSERT_NE(renderer->sharedMesh(), nullptr);
    EXPECT_EQ(renderer->sharedMesh()->name(), "mesh");
    // Still one material: "skin" takes the place of "body" and isn't added after it.
    ASSERT_EQ(renderer->sharedMaterials().size(), 1u);
    EXPECT_EQ(renderer->sharedMaterials()[0]->name(), "skin");
    EXPECT_FALSE(renderer->sharedMaterials()[0]->IsOwnedByBundle());  // a copy

    // Without a skinned renderer there: nothing, not even a controller.
    avatar->ChangeAvatar(root, root);
    // The skinned renderer is on "Body", not on the root, so passing the root as the mesh object
    // changes nothing there.
    EXPECT_EQ(root->gameObject()->GetComponent<MaterialController>(), nullptr);
}

TEST_F(DescCreateTest, AnEffectComesFromItsTemplate) {
    ASSERT_TRUE(Load(common, "fx"));
    auto* fx = Desc<ParticleDesc>("ParticleDesc", R"({"prefab": )" + Ref("fx") + "}");
    Transform* root = fx->CreateParticleObj();
    ASSERT_NE(root, nullptr);
    EXPECT_NE(root->gameObject()->GetComponent<ParticleSystem>(), nullptr);
    // Without a template there is nothing to copy, and the result is null.
    EXPECT_EQ(Desc<ParticleDesc>("ParticleDesc", "{}")->CreateParticleObj(), nullptr);
}

TEST_F(DescCreateTest, LayoutsNameTheShellsOwnComponents) {
    std::string layout =
        Bundle("kinds.ab",
               {
                   {"view", "Prefab", R"({"root": {"name": "View", "transform": {"type": "RectTransform"},
            "components": [{"type": "ClickEventTriggerListener", "fields": {"passEvent": true}},
                           {"type": "NoDrawingRayCast", "fields": {"raycastTarget": true}}],
            "children": [
              {"name": "Etc", "transform": {"type": "RectTransform"}, "components": [
                  {"type": "ImageEtc", "fields": {"type": 3, "fillAmount": 0.5}},
                  {"type": "IrregularEventImage"}, {"type": "MultiRectMask"}]},
              {"name": "Round", "transform": {"type": "RectTransform"}, "components": [
                  {"type": "CircleImage", "fields": {"fill": false, "segements": 12, "thickness": 3}}]},
              {"name": "Glyphs", "transform": {"type": "RectTransform"}, "components": [
                  {"type": "ImageText", "fields": {"prefix": "num_", "alignment": 4, "text": "42"}}]},
              {"name": "Label", "transform": {"type": "RectTransform"}, "components": [
                  {"type": "EmojiText", "fields": {"fontSize": 20}},
                  {"type": "TextGradient", "fields": {"gradientDir": 0, "colorDst": [1, 0, 0, 1]}},
                  {"type": "TextSpacing", "fields": {"textSpacing": 2}}]}]}})"},
                   {"desc", "UIPrefabDesc", R"({"prefab": {"asset": "view"}})"},
                   {"bad", "Prefab",
                    R"({"root": {"name": "Bad", "components": [{"type": "CircleImage", "fields": {"segments": 3}}]}})"},
                   {"bad_desc", "UIPrefabDesc", R"({"prefab": {"asset": "bad"}})"},
               });
    ASSERT_TRUE(Load(layout, "desc"));
    Transform* root = Assets().GetUIPrefabDesc(layout, "desc")->CreateUIObj();
    ASSERT_NE(root, nullptr);
    // The layout's field is "passEvent" while the member is _passEvent; the registered kind maps
    // one to the other.
    EXPECT_TRUE(root->gameObject()->GetComponent<ClickEventTriggerListener>()->_passEvent);
    EXPECT_FLOAT_EQ(root->Find("Etc")->gameObject()->GetComponent<ImageEtc>()->fillAmount(), 0.5f);
    auto* circle = root->Find("Round")->gameObject()->GetComponent<CircleImage>();
    EXPECT_FALSE(circle->fill);
    // The layout must use the field's name exactly as registered, "segements". The "bad" prefab
    // writes "segments" instead.
    EXPECT_EQ(circle->segements, 12);
    auto* glyphs = root->Find("Glyphs")->gameObject()->GetComponent<ImageText>();
    EXPECT_EQ(glyphs->text(), "42");
    auto* label = root->Find("Label")->gameObject();
    EXPECT_EQ(label->GetComponent<EmojiText>()->fontSize(), 20);
    // Enum fields are given as numbers in a layout; 0 is HOR.
    EXPECT_EQ(label->GetComponent<TextGradient>()->gradientDir, TextGradient::GradientDir::HOR);

    // A misspelt field fails the layout as a whole.
    ASSERT_TRUE(Load(layout, "bad_desc"));
    // Loading the descriptor succeeds. The unknown field only shows when the object is built,
    // which then returns null and logs an error naming the field.
    EXPECT_EQ(Assets().GetUIPrefabDesc(layout, "bad_desc")->CreateUIObj(), nullptr);
    EXPECT_TRUE(Logged(LogType::Error, "segments"));
}

TEST_F(DescCreateTest, ScriptsCreateFromEachDescriptorBelowTheRootTheyGive) {
    std::string layout = Bundle(
        "rooted.ab", {
                         {"view", "Prefab", R"({"root": {"name": "View", "transform": {"type": "RectTransform"}}})"},
                         {"desc", "UIPrefabDesc", R"({"prefab": {"asset": "view"}})"},
                     });
    ASSERT_TRUE(Load(layout, "desc"));
    ASSERT_TRUE(Load(common, "fx"));
    UIPrefabDesc* ui = Assets().GetUIPrefabDesc(layout, "desc");
    ModelPrefabDesc* model = Model("");
    auto* fx = Desc<ParticleDesc>("ParticleDesc", R"({"prefab": )" + Ref("fx") + "}");
    // The parent for the three scripted calls, made outside the script and handed over as a
    // global.
    Transform* root = GameObject::Create("root")->transform();

    scriptbind::ScriptServer server;
    lua_State* L = server.State();
    // Registered from base to derived, since Component names Object as its base and Transform
    // names Component.
    scriptbind::Class<Object>(L, "engine.Object");
    scriptbind::Class<Component, Object>(L, "engine.Component");
    scriptbind::Class<Transform, Component>(L, "engine.Transform");
    GameClient::BindUIPrefabDescCreation(L);
    GameClient::BindModelPrefabDescCreation(L);
    GameClient::BindParticleDescCreation(L);
    // The pushes are wrapped in functions because the four pointers have different static types,
    // and Push picks the script class from the type.
    for (auto [name, push] : std::initializer_list<std::pair<const char*, std::function<void()>>>{
             {"ui", [&] { scriptbind::Push(L, ui); }},
             {"model", [&] { scriptbind::Push(L, model); }},
             {"fx", [&] { scriptbind::Push(L, fx); }},
             {"root", [&] { scriptbind::Push(L, root); }}}) {
        // Leaves the value on top of the stack, where lua_setglobal takes it off again, so the
        // stack stays level through the loop.
        push();
        lua_setglobal(L, name);
    }
    // Three calls pass a parent and the last passes nil. If the script fails, its error message is
    // on top of the stack and goes into the test's output.
    ASSERT_EQ(luaL_dostring(L,
                            "ui:CreateUIObj(root) model:CreateModelObj(root) fx:CreateParticleObj(root) "
                            "loose = fx:CreateParticleObj(nil)"),
              LUA_OK)
        << lua_tostring(L, -1);
    // Three children, not four: the effect created with nil isn't among them. They stand in the
    // order of the calls.
    ASSERT_EQ(root->childCount(), 3);
    EXPECT_EQ(root->GetChild(0)->gameObject()->name(), "View(Clone)");
    EXPECT_EQ(root->GetChild(1)->gameObject()->name(), "Hero(Clone)");
    EXPECT_EQ(root->GetChild(2)->gameObject()->name(), "Fx(Clone)");
    lua_getglobal(L, "loose");
    auto* loose = scriptbind::Get<Transform*>(L, -1);
    ASSERT_NE(loose, nullptr);
    // A nil parent reaches the descriptor as no parent, so the object stands at the top level.
    EXPECT_EQ(loose->parent(), nullptr);
}
