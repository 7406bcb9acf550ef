/*
 * Checks who owns the materials and meshes that renderers hand out, when a renderer counts as
 * visible, and how layer names map to mask bits. A shared asset is set on a component, then the
 * component's own version is asked for; the pointers tell whether a copy was made, and changing
 * the copy shows that the shared asset is left alone. No frame is stepped: results are read
 * straight after the call.
 */
#include "platform/render/renderer.h"
#include "engine_fixture.h"
#include "platform/render/camera.h"
#include "platform/render/layer_mask.h"

using namespace engine;

namespace {
Shader* MakeShader() {
    return Object::New<Shader>("Unlit", std::vector<Shader::Property>{{"_Color", ShaderPropertyType::Color},
                                                                      {"_MainTex", ShaderPropertyType::Texture}});
}
}  // namespace

using RendererTest = EngineTest;

TEST_F(RendererTest, OwnMaterialIsACopyMadeOnFirstAccessAndKeptInItsSlot) {
    auto* shared = Object::New<Material>("mat_hero", MakeShader());
    shared->SetColor({1, 0, 0, 1});
    auto* r = GameObject::Create("hero")->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(shared);

    // The first call to material() makes the copy and puts it in the slot. From then on material()
    // and sharedMaterial() return the same object, so a later change reaches this renderer alone.
    Material* own = r->material();
    ASSERT_NE(own, shared);
    EXPECT_EQ(own->name(), "mat_hero (Instance)");
    EXPECT_EQ(own->color(), (Color{1, 0, 0, 1}));
    EXPECT_EQ(r->material(), own);        // not copied again
    EXPECT_EQ(r->sharedMaterial(), own);  // the slot now holds the copy
    own->SetColor({0, 1, 0, 1});
    EXPECT_EQ(shared->color(), (Color{1, 0, 0, 1}));

    // A material set as the renderer's own is handed out as it is.
    auto* given = Object::New<Material>("given", MakeShader());
    // This pushes the earlier copy out of the slot, but the renderer still owns it and has to
    // remember it for its own destruction.
    r->SetMaterial(given);
    EXPECT_EQ(r->material(), given);

    // The copies go with the renderer; materials it did not make stay.
    Ref<Material> ownRef(own);
    Object::DestroyImmediate(r->gameObject());
    // A Ref turns false once its object is destroyed, which makes the end of the copy visible
    // here.
    EXPECT_FALSE(ownRef);
    EXPECT_TRUE(Object::IsAlive(given));
    EXPECT_TRUE(Object::IsAlive(shared));
}

TEST_F(RendererTest, MaterialsCopyEverySlotAndAMaterialCopyKeepsItsTemplateName) {
    auto* a = Object::New<Material>("a", MakeShader());
    auto* r = GameObject::Create("x")->AddComponent<SkinnedMeshRenderer>();
    // One material in two slots with an empty slot between them: the result keeps the size and
    // order, and the null stays null.
    r->SetSharedMaterials({a, nullptr, a});
    auto own = r->materials();
    ASSERT_EQ(own.size(), 3u);
    EXPECT_NE(own[0], a);
    EXPECT_EQ(own[1], nullptr);
    EXPECT_NE(own[2], own[0]);  // one copy per slot

    int points = Shader::PropertyToID("_Points");
    // The refusal leaves the property unset, so reading it gives null and not an empty array.
    EXPECT_FALSE(a->SetVectorArray(points, {}));  // an empty array is refused
    EXPECT_EQ(a->GetVectorArray(points), nullptr);
    EXPECT_TRUE(a->SetVectorArray(points, {{-50, -50, 50, 50}}));
    auto* copy = Object::New<Material>(*a);
    // Copying a material directly keeps the plain name; the "(Instance)" ending belongs to the
    // copies a renderer makes. The vector array is carried over with the rest.
    EXPECT_EQ(copy->name(), "a");
    ASSERT_NE(copy->GetVectorArray(points), nullptr);
    EXPECT_EQ(copy->GetVectorArray(points)->size(), 1u);
}

TEST_F(RendererTest, MeshFilterGivesItsOwnCopyOfTheSharedMesh) {
    auto* shared = Object::New<Mesh>("quad");
    shared->vertices = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
    auto* f = GameObject::Create("m")->AddComponent<MeshFilter>();
    f->SetSharedMesh(shared);
    Mesh* own = f->mesh();
    EXPECT_NE(own, shared);
    EXPECT_EQ(own->vertices.size(), 4u);
    EXPECT_EQ(f->mesh(), own);
    // The copy has its own vertex data, so filling its uv list leaves the shared mesh without one.
    own->uv = {{1, 0}, {1, 1}, {0, 1}, {0, 0}};
    EXPECT_TRUE(shared->uv.empty());
}

TEST_F(RendererTest, VisibilityNeedsACameraThatSeesTheLayer) {
    auto* r = GameObject::Create("r")->AddComponent<MeshRenderer>();
    EXPECT_FALSE(r->isVisible());
    auto* cam = GameObject::Create("cam")->AddComponent<Camera>();
    // Visibility follows the camera at once, without a rendered frame. A new camera's mask
    // includes the renderer's default layer.
    EXPECT_TRUE(r->isVisible());
    cam->SetCullingMask(LayerMask::GetMask({"UI"}));
    EXPECT_FALSE(r->isVisible());
    // Moving the object to the layer in the mask is enough: mask and layer must meet, whichever of
    // them changes.
    r->gameObject()->SetLayer(LayerMask::NameToLayer("UI"));
    EXPECT_TRUE(r->isVisible());
    r->SetEnabled(false);
    EXPECT_FALSE(r->isVisible());
}

TEST(LayerMaskTest, EngineLayersHaveTheirNamesAndGameLayersCanBeNamed) {
    EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::NameToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(LayerMask::NameToLayer("nope"), -1);
    // Each known name sets the bit of its layer, 32 + 16 = 48; the unknown name adds nothing and
    // does not spoil the rest.
    EXPECT_EQ(LayerMask::GetMask({"UI", "Water", "nope"}), (1 << 5) | (1 << 4));
    EXPECT_FALSE(LayerMask::SetLayerName(5, "Menu"));  // the engine's own
    // A mask has 32 bits, so layers run from 0 to 31 and 40 cannot be named.
    EXPECT_FALSE(LayerMask::SetLayerName(40, "Far"));
    EXPECT_TRUE(LayerMask::SetLayerName(8, "Hero"));
    // A name may belong to one layer only, otherwise NameToLayer would have two answers.
    EXPECT_FALSE(LayerMask::SetLayerName(9, "Hero"));  // taken
    EXPECT_EQ(LayerMask::NameToLayer("Hero"), 8);
    // All bits of -1 are set, so even layer 31, the sign bit of the int, must be found.
    EXPECT_TRUE(LayerMask::Contains(-1, 31));
    EXPECT_FALSE(LayerMask::Contains(1 << 5, 4));
}
