// The material pool with its shader rules, and the layered material controller over a renderer.
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "platform/render/renderer.h"
#include "platform/tween/tween_manager.h"
#include "ui/material_controller.h"
#include "ui/material_manager.h"

using namespace engine;
using GameClient::MaterialManager;

namespace {

struct MaterialTest : EngineTest {
    void SetUp() override {
        EngineTest::SetUp();
        MakeShaders();
    }
    // A fresh engine, and so a fresh pool, with the shaders made again.
    void Renew() {
        EngineTest::Renew();
        MakeShaders();
    }
    void MakeShaders() {
        shader = Object::New<Shader>("Custom/Effect",
                                     std::vector<Shader::Property>{{"_MainTex", ShaderPropertyType::Texture},
                                                                   {"_Color", ShaderPropertyType::Color},
                                                                   {"_Width", ShaderPropertyType::Float},
                                                                   {"_Mode", ShaderPropertyType::Int},
                                                                   {"_Offset", ShaderPropertyType::Vector}});
        plain = Object::New<Shader>("Plain", std::vector<Shader::Property>{{"_MainTex", ShaderPropertyType::Texture},
                                                                           {"_Color", ShaderPropertyType::Color}});
    }
    Material* Template(const std::string& name, Shader* s = nullptr) {
        return Object::New<Material>(name, s ? s : shader);
    }
    // Starts the pool with these templates (name, priority, slot) and a rule that takes over the
    // main texture and colour and resets the width.
    void StartPool(std::vector<std::tuple<std::string, int, int>> items) {
        std::vector<MaterialDesc::MaterialItem> list;
        for (auto& [name, priority, slot] : items) list.push_back({Template(name), priority, slot});
        auto* desc = Object::New<MaterialDesc>("materials", std::move(list));
        auto* rules =
            Object::New<ShaderRuleDesc>("rules", std::vector<ShaderRuleDesc::ShaderRuleItem>{
                                                     {"Custom/Effect",
                                                      {{0, "_MainTex", ShaderRuleDesc::ShaderPropType::Texture},
                                                       {0, "_Color", ShaderRuleDesc::ShaderPropType::Color},
                                                       {0, "_Width", ShaderRuleDesc::ShaderPropType::Float},
                                                       {0, "_Missing", ShaderRuleDesc::ShaderPropType::Float},
                                                       {0, "_Mode", static_cast<ShaderRuleDesc::ShaderPropType>(9)}}}});
        MaterialManager::GetInstance().Start(desc, rules);
    }
    // A mesh object whose renderer has materials of these names.
    MaterialController* Controlled(std::vector<std::string> names) {
        auto* go = GameObject::Create("mesh");
        auto* r = go->AddComponent<MeshRenderer>();
        std::vector<Material*> shared;
        for (auto& n : names) shared.push_back(Template(n, plain));
        r->SetSharedMaterials(shared);
        renderer = r;
        return go->AddComponent<MaterialController>();
    }
    std::vector<std::string> Shown() const {
        std::vector<std::string> out;
        for (Material* m : renderer->sharedMaterials()) out.push_back(m ? m->name() : "null");
        return out;
    }
    static int Id(const char* name) { return Shader::PropertyToID(name); }

    Shader* shader = nullptr;
    Shader* plain = nullptr;
    Renderer* renderer = nullptr;
};

}  // namespace

TEST_F(MaterialTest, ThePoolHandsOutCopiesAndTakesThemBackLastInFirstOut) {
    auto& pool = MaterialManager::GetInstance();
    int priority = -1, slot = -1;
    EXPECT_EQ(pool.CreateMaterial("outline", priority, slot), nullptr);  // before Start
    EXPECT_EQ(priority, 0);
    EXPECT_EQ(slot, 0);

    StartPool({{"outline", 5, 1}});
    Material* a = pool.CreateMaterial("outline", priority, slot);
    Material* b = pool.CreateMaterial("outline", priority, slot);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->name(), "outline");
    EXPECT_EQ(priority, 5);
    EXPECT_EQ(slot, 1);
    a->SetFloat(Id("_Width"), 3);
    pool.FreeMaterial(a);
    pool.FreeMaterial(b);
    EXPECT_EQ(pool.CreateMaterial("outline", priority, slot), b);
    EXPECT_EQ(pool.CreateMaterial("outline", priority, slot), a);
    EXPECT_EQ(a->GetFloat(Id("_Width")), 0.0f);  // the rule reset it on the way back
    EXPECT_EQ(pool.CreateMaterial("glow", priority, slot), nullptr);
    EXPECT_EQ(priority, 0);

    // A material no pool takes is destroyed.
    Ref<Material> stray(Template("stray"));
    pool.FreeMaterial(stray.Get());
    Step();
    EXPECT_FALSE(stray);
}

TEST_F(MaterialTest, ThePoolRefusesADoubleFreeAndATemplateWithALogLine) {
    StartPool({{"outline", 0, 0}});
    auto& pool = MaterialManager::GetInstance();
    int priority = 0, slot = 0;
    Material* a = pool.CreateMaterial("outline", priority, slot);
    pool.FreeMaterial(a);
    pool.FreeMaterial(a);
    EXPECT_TRUE(Logged(LogType::Error, "already in the pool"));
    EXPECT_EQ(pool.PooledCount("outline"), 1u);

    // A template never enters the pool, so no renderer can change the asset through it.
    std::vector<MaterialDesc::MaterialItem> items{{Template("glow"), 0, 0}};
    pool.Start(Object::New<MaterialDesc>("more", items), nullptr);
    pool.FreeMaterial(items[0]._material.Get());
    EXPECT_TRUE(Logged(LogType::Error, "is a template asset"));
    EXPECT_EQ(pool.PooledCount("glow"), 0u);
    Step();
    EXPECT_TRUE(items[0]._material);
}

TEST_F(MaterialTest, RulesCopyAndResetOnlyTheListedPropertiesBothMaterialsHave) {
    StartPool({});
    auto& pool = MaterialManager::GetInstance();
    auto* tex = Object::New<Texture2D>("main", 4, 4);
    Material* parent = Template("main", plain);
    parent->SetTexture(Id("_MainTex"), tex);
    parent->SetColor(Id("_Color"), Color{0.5f, 0.5f, 0.5f, 1});
    Material* effect = Template("effect");
    effect->SetFloat(Id("_Width"), 2);
    effect->SetInt(Id("_Mode"), 7);
    effect->SetVector(Id("_Offset"), Vector4{1, 2, 3, 4});

    pool.ApplyRule(effect, parent);
    EXPECT_EQ(effect->GetTexture(Id("_MainTex")), tex);
    EXPECT_EQ(effect->GetColor(Id("_Color")), (Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(effect->GetFloat(Id("_Width")), 2.0f);  // the parent has no _Width: passed over

    pool.ClearRule(effect);
    EXPECT_EQ(effect->GetTexture(Id("_MainTex")), nullptr);
    EXPECT_EQ(effect->GetColor(Id("_Color")), (Color{0, 0, 0, 1}));
    EXPECT_EQ(effect->GetFloat(Id("_Width")), 0.0f);
    EXPECT_EQ(effect->GetInt(Id("_Mode")), 7);                           // a type outside 0 to 4
    EXPECT_EQ(effect->GetVector(Id("_Offset")), (Vector4{1, 2, 3, 4}));  // not in the rule

    // A material whose shader has no rule, and missing arguments, change nothing.
    pool.ClearRule(parent);
    EXPECT_EQ(parent->GetTexture(Id("_MainTex")), tex);
    pool.ApplyRule(nullptr, parent);
    pool.ApplyRule(effect, nullptr);
}

TEST_F(MaterialTest, EachSlotShowsItsEnabledEntryOfHighestPriority) {
    // Each item is name, priority, slot. The renderer's own material competes in its slot with
    // priority 0, so "low" at -1 loses to it and "over" at 5 wins.
    StartPool({{"glow", 1, 0}, {"tint", 1, 0}, {"dim", 0, 0}, {"low", -1, 1}, {"over", 5, 1}});
    MaterialController* c = Controlled({"body", "hair"});
    EXPECT_EQ(Shown(), (std::vector<std::string>{"body (Instance)", "hair (Instance)"}));
    // The renderer has two materials, so the third slot holds no entry and has no current index.
    EXPECT_EQ(c->CurrentIndex(2), -1);

    c->SetCommonMaterial("glow", true);  // priority 1 hides the origin (0)
    EXPECT_EQ(Shown()[0], "glow");
    c->SetCommonMaterial("tint", true);  // a tie: the one enabled last
    EXPECT_EQ(Shown()[0], "tint");
    c->SetCommonMaterial("dim", true);  // lower: nothing visible changes
    EXPECT_EQ(Shown()[0], "tint");
    c->SetCommonMaterial("tint", false);  // the earlier of the tie comes back
    EXPECT_EQ(Shown()[0], "glow");
    c->SetCommonMaterial("dim", false);  // not shown: nothing visible changes
    EXPECT_EQ(Shown()[0], "glow");
    c->SetCommonMaterial("glow", false);
    EXPECT_EQ(Shown()[0], "body (Instance)");

    c->SetCommonMaterial("low", true);
    EXPECT_EQ(Shown()[1], "hair (Instance)");
    c->SetCommonMaterial("over", true);
    EXPECT_EQ(Shown()[1], "over");
    c->SetCommonMaterial("unknown", true);  // the pool does not know it
    // Two originals plus five common entries make 7. Disabled entries stay in the list, and the
    // unknown name adds none.
    EXPECT_EQ(c->materialInfoList().size(), 7u);
}

TEST_F(MaterialTest, ClearingKeepsOrDropsTheCommonEntries) {
    StartPool({{"glow", 1, 0}});
    auto& pool = MaterialManager::GetInstance();
    MaterialController* c = Controlled({"body"});
    c->SetCommonMaterial("glow", true);
    Ref<Material> glow(c->CurrentMaterial(0));
    c->ClearAllMaterial(false);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"body (Instance)"}));
    c->SetCommonMaterial("glow", true);  // the kept entry, not a new copy from the pool
    EXPECT_EQ(c->CurrentMaterial(0), glow);
    EXPECT_EQ(c->materialInfoList().size(), 2u);

    c->ClearAllMaterial(true);
    Step();
    EXPECT_FALSE(glow);
    EXPECT_EQ(pool.PooledCount("glow"), 0u);
    EXPECT_EQ(c->materialInfoList().size(), 1u);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"body (Instance)"}));

    // Properties of a name never enabled: nothing happens.
    c->SetCommonMaterialFloat("glow", Id("_Width"), 1);
    c->DoCommonMaterialFloat("glow", Id("_Width"), 1, 0, 1);
    EXPECT_EQ(tween::TweenManager::TotalActiveTweens(), 0);
}

TEST_F(MaterialTest, CommonPropertiesAreSetAndTweenedFromTheirStartValue) {
    StartPool({{"glow", 1, 0}});
    MaterialController* c = Controlled({"body"});
    c->SetCommonMaterial("glow", true);
    Material* glow = c->CurrentMaterial(0);
    c->SetCommonMaterialColor("glow", Id("_Color"), 1, 0, 0, 1);
    EXPECT_EQ(glow->GetColor(Id("_Color")), (Color{1, 0, 0, 1}));
    c->DoCommonMaterialFloat("glow", Id("_Width"), 1.0f, 2.0f, 4.0f);
    EXPECT_EQ(glow->GetFloat(Id("_Width")), 2.0f);  // the start value at once
    // Twelve steps of 0.1 s make 1.2 s, past the tween's duration of 1 s, so the width must rest
    // at its end value.
    for (int i = 0; i < 12; ++i) Step(0.1);
    EXPECT_FLOAT_EQ(glow->GetFloat(Id("_Width")), 4.0f);
}

TEST_F(MaterialTest, ASlotOutOfRangeFromTheDescriptorIsRefused) {
    StartPool({{"bad", 1, 3}, {"worse", 1, -1}});
    MaterialController* c = Controlled({"body"});
    c->SetCommonMaterial("bad", true);
    c->SetCommonMaterial("worse", true);
    EXPECT_TRUE(Logged(LogType::Error, "claims material slot 3"));
    EXPECT_TRUE(Logged(LogType::Error, "claims material slot -1"));
    EXPECT_EQ(c->materialInfoList().size(), 1u);
    EXPECT_EQ(MaterialManager::GetInstance().PooledCount("bad"), 1u);  // the copy went back
}

TEST_F(MaterialTest, TheMainMaterialIsReplacedAndTheEffectsFollowIt) {
    StartPool({{"glow", 1, 1}});
    MaterialController* c = Controlled({"body"});
    c->SetCommonMaterial("glow", true);
    // The main material is the one in slot 0, here the controller's instance of body.
    Ref<Material> old(c->mainMaterial());
    Material* next = Template("skin", plain);
    Ref<Material> nextHeld(next);
    auto* tex = Object::New<Texture2D>("skin", 2, 2);
    next->SetTexture(Id("_MainTex"), tex);
    c->SetMainMaterial(next);
    EXPECT_EQ(c->mainMaterial(), next);
    // The given material is used itself, not copied, so its name has no suffix. Glow sits in slot
    // 1, which the renderer had no material for at first.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"skin", "glow"}));
    EXPECT_EQ(c->CurrentMaterial(1)->GetTexture(Id("_MainTex")), tex);  // the rule followed the main texture
    Step();
    EXPECT_FALSE(old);
    // Replacing destroys the previous main material, so passing the current one again must not
    // count as a replacement, or the material in use would be lost.
    c->SetMainMaterial(next);  // the same again: still alive
    c->SetMainMaterial(nullptr);
    Step();
    EXPECT_TRUE(nextHeld);
    EXPECT_TRUE(Logged(LogType::Error, "the material is null"));

    // A renderer without materials: the given material is destroyed, with the warning.
    MaterialController* bare = Controlled({});
    // The controller owns what it is given even when it can't place it, so the caller must not use
    // the material afterwards.
    Ref<Material> given(Template("given", plain));
    bare->SetMainMaterial(given.Get());
    Step();
    EXPECT_FALSE(given);
    EXPECT_TRUE(Logged(LogType::Warning, "[MaterialController:SetMainMaterial]: Main Material Not Exist!"));
    EXPECT_TRUE(renderer->sharedMaterials().empty());
}

TEST_F(MaterialTest, DestroyingTheControllerPoolsCommonsAndDestroysTheRest) {
    StartPool({{"glow", 1, 0}});
    MaterialController* c = Controlled({"body", "hair", "eyes", "extra"});
    EXPECT_EQ(Shown().size(), 3u);  // beyond the third is not taken over
    c->SetCommonMaterial("glow", true);
    Ref<Material> body = c->materialInfoList()[0]._material;
    Object::Destroy(c->gameObject());
    Step();
    EXPECT_FALSE(body);
    EXPECT_EQ(MaterialManager::GetInstance().PooledCount("glow"), 1u);
}

// However a material leaves its controller, its tweens go with it: a pooled copy must not be
// written by the tween of its last user once the next one has it.
TEST_F(MaterialTest, AMaterialsTweensEndWhenItLeavesItsController) {
    struct Case {
        const char* name;
        void (*leave)(MaterialController*, Material*);
        bool pooled;
    };
    const Case cases[] = {
        {"the controller is destroyed", [](MaterialController* c, Material*) { Object::Destroy(c->gameObject()); },
         true},
        {"the pool takes it back",
         [](MaterialController*, Material* m) { MaterialManager::GetInstance().FreeMaterial(m); }, true},
        {"every material is cleared", [](MaterialController* c, Material*) { c->ClearAllMaterial(true); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Renew();
        StartPool({{"glow", 1, 0}});
        MaterialController* first = Controlled({"body"});
        first->SetCommonMaterial("glow", true);
        Material* glow = first->CurrentMaterial(0);
        first->DoCommonMaterialFloat("glow", Id("_Width"), 1.0f, 0.0f, 10.0f);
        first->DoCommonMaterialColor("glow", Id("_Color"), 1.0f, 0, 0, 0, 1, 1, 1, 1, 1);
        Step(0.1);
        ASSERT_EQ(tween::TweenManager::TotalActiveTweens(), 2);
        c.leave(first, glow);
        // A destroyed controller lets its materials go at the end of the frame; the others at once.
        if (std::string(c.name) != "the controller is destroyed") {
            EXPECT_EQ(tween::TweenManager::TotalActiveTweens(), 0);
        }
        Step(0.1);
        EXPECT_EQ(tween::TweenManager::TotalActiveTweens(), 0);
        if (!c.pooled) continue;
        MaterialController* next = Controlled({"hair"});
        next->SetCommonMaterial("glow", true);
        ASSERT_EQ(next->CurrentMaterial(0), glow);  // the same copy, from the pool
        next->SetCommonMaterialFloat("glow", Id("_Width"), 3.0f);
        for (int i = 0; i < 12; ++i) Step(0.1);
        EXPECT_EQ(glow->GetFloat(Id("_Width")), 3.0f);
        // As the rule took it over from the new main material, not as the old tween went on.
        EXPECT_EQ(glow->GetColor(Id("_Color")), next->mainMaterial()->GetColor(Id("_Color")));
    }
}
