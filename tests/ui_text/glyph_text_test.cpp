// Sprite-glyph texts: ImageText on a canvas and ImgText in a mesh, both from an atlas bundle.
#include <climits>
#include <cmath>

#include "assets/asset_manager.h"
#include "platform/engine/log.h"
#include "ui/image_text.h"
#include "ui/img_text.h"
#include "ui_text_fixture.h"

using namespace engine;

namespace {
// Sprites n1 (10.4 x 12), n2 (10.6 x 12), n3 (8 x 20), and the bare 1 and 2 (8 x 8), on a 64 x 64
// page with an alpha page.
std::vector<AssetSpec> DigitAtlas() {
    // The rect string is pasted into the JSON unquoted, so it has to be a complete JSON array
    // itself. Each sprite made here refers to the texture asset by the name "page", which has to
    // stay in the same list.
    auto sprite = [](const char* name, const char* rect) {
        return AssetSpec{name, "Sprite", std::string(R"({"texture":{"asset":"page"},"rect":)") + rect + "}"};
    };
    // The rectangles leave gaps between sprites (n1 ends at x 10.4, n2 starts at 16), so no two
    // share texels. The bare 1 and 2 are there for the empty-prefix test, which looks characters
    // up with nothing in front. In the description the colour page comes before the alpha page;
    // the tests expect them in the main and alpha slots respectively.
    return {{"page", "Texture2D", R"({"width":64,"height":64})"},
            {"page_alpha", "Texture2D", R"({"width":64,"height":64})"},
            sprite("n1", "[0,0,10.4,12]"),
            sprite("n2", "[16,0,10.6,12]"),
            sprite("n3", "[32,0,8,20]"),
            sprite("1", "[0,32,8,8]"),
            sprite("2", "[16,32,8,8]"),
            {"ui_atlas_desc", "UIAtlasDesc",
             R"({"sprites":[{"asset":"n1"},{"asset":"n2"},{"asset":"n3"},{"asset":"1"},{"asset":"2"}],
                 "textures":[{"asset":"page"},{"asset":"page_alpha"}]})"}};
}

// The asset is called img_text, but the texts and the tests go by the inner shader name,
// "Shader/ImgText". The two property names are the ones the material test reads back, so they must
// match there.
std::vector<AssetSpec> ShaderBundle() {
    return {
        {"img_text", "Shader",
         R"({"name":"Shader/ImgText","properties":[{"name":"_MainTex","type":"Texture"},{"name":"_AlphaTex","type":"Texture"}]})"},
        {"shader_desc", "ShaderDesc", R"({"shaders":[{"asset":"img_text"}]})"}};
}

struct GlyphTextTest : UiTextTest {
    // Writing and loading happen at the moment of the call. Several tests therefore call this
    // late, or again after UnloadAll, to exercise a text whose atlas is missing at first.
    void LoadDigits(const std::string& bundle = "ui/digits.ab") {
        WriteBundle(bundle, DigitAtlas());
        Load(bundle, "ui_atlas_desc");
    }
    void LoadShaders() {
        WriteBundle("shader.ab", ShaderBundle());
        Load("shader.ab", "shader_desc");
    }
    // The description is used without a null check, so the bundle must be loaded before this is
    // called. The returned sprite belongs to the current load; ask again after a reload.
    Sprite* DigitSprite(const char* name, const std::string& bundle = "ui/digits.ab") {
        return GameClient::AssetManager::GetInstance().GetUIAtlasDesc(bundle, "ui_atlas_desc")->GetSprite(name);
    }

    // A 100 x 50 ImageText centred on a canvas: its rectangle is (-50, -25) to (50, 25).
    ImageText* MakeImageText() {
        auto* canvas = MakeCanvas();
        return MakeRect("digits", canvas->transform(), {100, 50})->AddComponent<ImageText>();
    }
    // The corners (x0, y0, x1, y1) of every quad the graphic drew.
    static std::vector<Vector4> Quads(const ui::Graphic& g) {
        // Relies on four vertices per glyph in the order bottom-left, top-left, top-right,
        // bottom-right, so i and i + 2 are opposite corners. The result holds the lower corner in
        // x, y and the upper one in z, w.
        std::vector<Vector4> out;
        const auto& v = g.canvasRenderer().vertices();
        // Adding 3 on the left keeps an empty vertex list from wrapping the unsigned size, and
        // leaves out an incomplete last group.
        for (size_t i = 0; i + 3 < v.size(); i += 4)
            out.push_back({v[i].position.x, v[i].position.y, v[i + 2].position.x, v[i + 2].position.y});
        return out;
    }

    // The filter and the renderer go on first, so both already exist on the object when ImgText is
    // added.
    ImgText* MakeImgText(const char* name = "label") {
        auto* go = GameObject::Create(name);
        go->AddComponent<MeshFilter>();
        go->AddComponent<MeshRenderer>();
        return go->AddComponent<ImgText>();
    }
    static MeshRenderer* RendererOf(ImgText* t) { return t->gameObject()->GetComponent<MeshRenderer>(); }
};
}  // namespace

// Traced for "12x": n1 runs from -50 to -40 (10.4 becomes 10), the spacing puts n2 at -38, and it
// ends at -27 (10.6 becomes 11). The drawn row is thus 23 wide, while the preferred width is 25,
// because it keeps the fractions and counts a spacing after the last glyph too.
TEST_F(GlyphTextTest, ImageTextRoundsEachGlyphAndStartsTheNextAtTheRoundedEdgePlusTheSpacing) {
    LoadDigits();
    ImageText* t = MakeImageText();
    t->SetAtlasBundlePath("ui/digits.ab");
    t->SetPrefix("n");
    t->SetSpacing(2);
    t->SetText("12x");  // no sprite n + x: skipped, no room taken
    Step();

    // Lower left: the row starts at the rectangle's corner (-50, -25).
    EXPECT_EQ(Quads(*t), (std::vector<Vector4>{{-50, -25, -40, -13}, {-38, -25, -27, -13}}));
    // The preferred width sums the unrounded widths and one spacing per drawn glyph.
    EXPECT_FLOAT_EQ(t->preferredWidth(), 10.4f + 2 + 10.6f + 2);
    EXPECT_FLOAT_EQ(t->preferredHeight(), 12);

    // Corners bottom-left, top-left, top-right, bottom-right with the sprite's outer rectangle.
    const auto& v = t->canvasRenderer().vertices();
    // The rectangle has its low corner in x, y and its high corner in z, w, which is why the top
    // vertices take w and the right ones z.
    Vector4 uv = DigitSprite("n1")->outerUV();
    EXPECT_EQ(v[0].uv0, (Vector2{uv.x, uv.y}));
    EXPECT_EQ(v[1].uv0, (Vector2{uv.x, uv.w}));
    EXPECT_EQ(v[2].uv0, (Vector2{uv.z, uv.w}));
    EXPECT_EQ(v[3].uv0, (Vector2{uv.z, uv.y}));
    // Two triangles per glyph, with the second glyph's indices shifted by its first vertex, 4.
    EXPECT_EQ(t->canvasRenderer().indices(), (std::vector<int>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}));
    // The atlas textures go into the renderer's slots.
    EXPECT_EQ(t->canvasRenderer().texture()->name(), "page");
    EXPECT_EQ(t->canvasRenderer().alphaTexture()->name(), "page_alpha");
}

TEST_F(GlyphTextTest, ImageTextWithAnEmptyPrefixDrawsNothingButMeasuresTheBareCharacters) {
    LoadDigits();
    ImageText* t = MakeImageText();
    t->SetAtlasBundlePath("ui/digits.ab");
    t->SetSpacing(2);
    t->SetText("12");
    Step();
    EXPECT_TRUE(t->canvasRenderer().vertices().empty());
    // A width of 20 shows that sprites 1 and 2 were found, so the empty mesh comes from the empty
    // prefix and not from a failed lookup.
    EXPECT_FLOAT_EQ(t->preferredWidth(), 8 + 2 + 8 + 2);
    EXPECT_FLOAT_EQ(t->preferredHeight(), 8);
}

TEST_F(GlyphTextTest, ImageTextPlacesTheRowByItsAlignmentAndAnyValueOutOfRangeAsLowerLeft) {
    LoadDigits();
    ImageText* t = MakeImageText();
    t->SetAtlasBundlePath("ui/digits.ab");
    t->SetPrefix("n");
    t->SetText("13");  // 18.4 x 20 in a 100 x 50 rectangle
    // The row is as high as its tallest glyph, the 20 of n3, and the spacing is left at its
    // default, which has to add nothing for this width to hold.
    const float pw = 10.4f + 8, ph = 20;
    struct Case {
        int alignment;
        float x, y;
    };
    // Offsets from the rectangle's lower left corner. Values 0 to 8 go left to right, then top to
    // bottom, so 4 is the centre: (100 - 18.4) / 2 = 40.8 and (50 - 20) / 2 = 15, which puts the
    // row at (-9.2, -10).
    const Case cases[] = {{0, 0, 50 - ph},
                          {1, (100 - pw) / 2, 50 - ph},
                          {2, 100 - pw, 50 - ph},
                          {3, 0, (50 - ph) / 2},
                          {4, (100 - pw) / 2, (50 - ph) / 2},
                          {5, 100 - pw, (50 - ph) / 2},
                          {6, 0, 0},
                          {7, (100 - pw) / 2, 0},
                          {8, 100 - pw, 0},
                          {9, 0, 0},
                          {-1, 0, 0}};
    for (const Case& c : cases) {
        t->SetAlignment(c.alignment);
        // Quads reads the mesh left by the last rebuild, so each alignment needs its own step
        // before the check.
        Step();
        Vector2 pos;
        t->CalcStartPos(pos);
        EXPECT_FLOAT_EQ(pos.x, -50 + c.x) << c.alignment;
        EXPECT_FLOAT_EQ(pos.y, -25 + c.y) << c.alignment;
        ASSERT_FALSE(Quads(*t).empty());
        // The row's start is not rounded: with alignment 4 the first quad begins at -9.2.
        EXPECT_FLOAT_EQ(Quads(*t)[0].x, -50 + c.x) << c.alignment;
    }
}

TEST_F(GlyphTextTest, ImageTextWithMiddleHeightCentresEveryGlyphOnTheBaseLine) {
    LoadDigits();
    ImageText* t = MakeImageText();
    t->SetAtlasBundlePath("ui/digits.ab");
    t->SetPrefix("n");
    t->SetText("13");  // 12 and 20 high
    t->SetMiddleHeight(true);
    t->SetVerticesDirty();  // the flag itself marks nothing
    Step();
    // The 12 high glyph spans -31 to -19 and the 20 high one -35 to -15, so half of each hangs
    // below the rectangle.
    auto quads = Quads(*t);
    ASSERT_EQ(quads.size(), 2u);
    for (const Vector4& q : quads) EXPECT_FLOAT_EQ((q.y + q.w) / 2, -25);  // the rectangle's bottom edge
    // Centring moves a glyph without squeezing it: the taller one keeps its full height.
    EXPECT_FLOAT_EQ(quads[1].w - quads[1].y, 20);
}

TEST_F(GlyphTextTest, ImageTextFindsItsAtlasOnlyWhenLoadedAndANewAtlasWaitsForTheNextMeshRebuild) {
    ImageText* t = MakeImageText();
    t->SetAtlasBundlePath("ui/digits.ab");  // not loaded yet
    t->SetPrefix("n");
    t->SetText("12");
    // With no atlas to be found the text still goes through a rebuild: it draws nothing, measures
    // zero and falls back to the white texture.
    Step();
    EXPECT_EQ(t->atlasDesc(), nullptr);
    EXPECT_TRUE(t->canvasRenderer().vertices().empty());
    EXPECT_EQ(t->preferredWidth(), 0);
    EXPECT_EQ(t->mainTexture(), Texture2D::whiteTexture());

    LoadDigits();
    t->SetAtlasBundlePath("ui/digits.ab");  // the same path: nothing is looked up again
    EXPECT_EQ(t->atlasDesc(), nullptr);
    t->RefreshAtlas();
    ASSERT_NE(t->atlasDesc(), nullptr);
    Step();
    EXPECT_EQ(t->canvasRenderer().texture()->name(), "page");  // the material was refreshed
    EXPECT_TRUE(t->canvasRenderer().vertices().empty());       // the mesh was not
    // A changed text marks the mesh for rebuilding, and that is when the atlas found by
    // RefreshAtlas first yields glyphs.
    t->SetText("21");
    Step();
    EXPECT_EQ(Quads(*t).size(), 2u);
}

TEST_F(GlyphTextTest, ImgTextAcceptsOnlyEmptyPathsOrUiBundlePaths) {
    // Each path breaks one rule: no ui/ folder, wrong extension, wrong case, backslash, leading
    // slash, and .ab not at the very end.
    for (const char* path : {"a.ab", "ui/a.png", "UI/a.ab", "ui\\a.ab", "/ui/a.ab", "ui/a.ab.bak"}) {
        ImgText* t = MakeImgText();
        t->AssignAtlasBundlePath(path);
        EXPECT_EQ(t->atlasBundlePath(), "") << path;
        EXPECT_EQ(t->mesh(), nullptr) << path;  // nothing applied
    }
    ImgText* t = MakeImgText();
    // No such bundle is loaded here; the check is on the form of the path, not on whether the
    // atlas exists.
    t->AssignAtlasBundlePath("ui/a.ab");
    EXPECT_EQ(t->atlasBundlePath(), "ui/a.ab");
    ImgText* empty = MakeImgText();
    empty->AssignAtlasBundlePath("");  // the renderer has no material: applied
    EXPECT_NE(empty->mesh(), nullptr);
}

TEST_F(GlyphTextTest, ImgTextBuildsItsRowFromTheOriginWithTheSpacingRoundedIntoThePenMove) {
    LoadDigits();
    LoadShaders();
    ImgText* t = MakeImgText();
    MeshRenderer* r = RendererOf(t);
    EXPECT_EQ(r->lightProbeUsage(), LightProbeUsage::Off);
    EXPECT_EQ(r->reflectionProbeUsage(), ReflectionProbeUsage::Off);
    EXPECT_EQ(r->shadowCastingMode(), ShadowCastingMode::Off);
    EXPECT_FALSE(r->receiveShadows());
    EXPECT_EQ(r->motionVectorGenerationMode(), MotionVectorGenerationMode::ForceNoMotion);

    t->SetPrefix("n");
    t->SetSpacing(2);
    t->SetText("1x2");
    // Assigning the path builds the mesh at once, without a Step, so the prefix, spacing and text
    // are set beforehand.
    t->AssignAtlasBundlePath("ui/digits.ab");
    // The pointer is kept for the whole test, so later changes must refill this same mesh and not
    // replace it.
    Mesh* m = t->mesh();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->isDynamic());
    EXPECT_EQ(t->gameObject()->GetComponent<MeshFilter>()->sharedMesh(), m);
    // 10.4 rounds to 10; the pen moves by 10.4 + 2 = 12.4, rounded to 12; 10.6 rounds to 11.
    EXPECT_EQ(m->vertices,
              (std::vector<Vector3>{
                  {0, 0, 0}, {0, 12, 0}, {10, 12, 0}, {10, 0, 0}, {12, 0, 0}, {12, 12, 0}, {23, 12, 0}, {23, 0, 0}}));
    // The x has no sprite and leaves no gap in the vertices, so n2 is the second quad: vertex 4 is
    // its bottom-left and 6 its top-right.
    Vector4 uv = DigitSprite("n2")->outerUV();
    EXPECT_EQ(m->uv[4], (Vector2{uv.x, uv.y}));
    EXPECT_EQ(m->uv[6], (Vector2{uv.z, uv.w}));
    EXPECT_EQ(m->triangles, (std::vector<int>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}));
    EXPECT_EQ(m->colors, std::vector<Color>(8, Color::white()));

    // A rounding halfway goes to the even integer: 10.6 + 1.9 = 12.5 moves the pen by 12.
    t->SetSpacing(1.9f);
    // The wider n2 now comes first, and vertex 4 is where the second glyph starts.
    t->SetText("21");
    EXPECT_FLOAT_EQ(m->vertices[4].x, 12);

    // A spacing no layout should hold: NaN leaves the pen where it is, a huge one takes it to
    // the end of the int range and no further.
    t->SetSpacing(std::nanf(""));
    // Read straight after SetSpacing, so a spacing change alone has to rebuild the mesh.
    EXPECT_FLOAT_EQ(m->vertices[4].x, 0);
    t->SetSpacing(1e30f);
    // Three glyphs give two pen moves: the second starts from a pen already at INT_MAX and must
    // not overflow it.
    t->SetText("212");
    EXPECT_FLOAT_EQ(m->vertices[4].x, static_cast<float>(INT_MAX));
    EXPECT_FLOAT_EQ(m->vertices[8].x, static_cast<float>(INT_MAX));
}

TEST_F(GlyphTextTest, ImgTextsOfOneAtlasShareOneMaterialMadeFromTheImgTextShader) {
    LoadDigits();
    // Same contents under another path, so the last comparison shows that materials are kept by
    // bundle path and not by what the atlas holds.
    LoadDigits("ui/digits2.ab");
    LoadShaders();
    ImgText* a = MakeImgText("a");
    ImgText* b = MakeImgText("b");
    ImgText* c = MakeImgText("c");
    a->AssignAtlasBundlePath("ui/digits.ab");
    b->AssignAtlasBundlePath("ui/digits.ab");
    c->AssignAtlasBundlePath("ui/digits2.ab");
    Material* shared = RendererOf(a)->sharedMaterial();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(RendererOf(b)->sharedMaterial(), shared);
    EXPECT_NE(RendererOf(c)->sharedMaterial(), shared);
    EXPECT_EQ(shared->shader()->name(), "Shader/ImgText");
    EXPECT_EQ(shared->GetTexture(Shader::PropertyToID("_MainTex"))->name(), "page");
    EXPECT_EQ(shared->GetTexture(Shader::PropertyToID("_AlphaTex"))->name(), "page_alpha");
    EXPECT_EQ(ImgText::sMaterialMap.at("ui/digits.ab").Get(), shared);
}

TEST_F(GlyphTextTest, ImgTextTriesTheSamePathAgainUntilItsRendererHasAMaterial) {
    ImgText* t = MakeImgText();
    t->SetPrefix("n");
    t->SetText("12");
    t->AssignAtlasBundlePath("ui/digits.ab");  // not loaded: empty mesh, no material
    EXPECT_EQ(RendererOf(t)->sharedMaterial(), nullptr);
    EXPECT_TRUE(t->mesh()->vertices.empty());

    LoadDigits();
    LoadShaders();
    t->AssignAtlasBundlePath("ui/digits.ab");
    EXPECT_NE(RendererOf(t)->sharedMaterial(), nullptr);
    EXPECT_EQ(t->mesh()->vertices.size(), 8u);

    // Emptying the mesh by hand serves as a probe: a rebuild would bring back the 8 vertices.
    t->mesh()->vertices.clear();
    t->AssignAtlasBundlePath("ui/digits.ab");  // has a material now: nothing happens
    EXPECT_TRUE(t->mesh()->vertices.empty());
}

TEST_F(GlyphTextTest, ImgTextLooksAnUnloadedAtlasUpAgainAndItsMaterialTakesTheNewTextures) {
    LoadDigits();
    LoadShaders();
    ImgText* t = MakeImgText();
    t->SetPrefix("n");
    t->SetText("12");
    t->AssignAtlasBundlePath("ui/digits.ab");
    Material* material = RendererOf(t)->sharedMaterial();
    ASSERT_NE(material, nullptr);

    UnloadAll();  // the atlas and its textures go with their bundle
    // The rebuild comes from the new text, and it has to notice that the atlas it held is gone:
    // the mesh empties and the material's texture becomes null, though the material itself stays.
    t->SetText("21");
    EXPECT_TRUE(t->mesh()->vertices.empty());
    EXPECT_EQ(material->GetTexture(Shader::PropertyToID("_MainTex")), nullptr);

    LoadDigits();
    t->SetText("12");
    EXPECT_EQ(t->mesh()->vertices.size(), 8u);
    EXPECT_EQ(RendererOf(t)->sharedMaterial(), material);
    // Compared by pointer, because a page from before the unload would have the same name.
    EXPECT_EQ(material->GetTexture(Shader::PropertyToID("_MainTex")), DigitSprite("n1")->texture());
}

TEST_F(GlyphTextTest, ImgTextWithoutTheShaderBuildsItsMeshAndWarnsThatThereIsNoMaterial) {
    LoadDigits();
    // LoadShaders is left out on purpose: the glyph mesh needs just the atlas, so it is complete
    // even though no material can be made.
    ImgText* t = MakeImgText();
    t->SetPrefix("n");
    t->SetText("12");
    t->AssignAtlasBundlePath("ui/digits.ab");
    EXPECT_EQ(RendererOf(t)->sharedMaterial(), nullptr);
    EXPECT_EQ(t->mesh()->vertices.size(), 8u);
    EXPECT_TRUE(Logged(LogType::Warning, "Shader/ImgText"));
}

TEST_F(GlyphTextTest, ImgTextColourChangesRewriteOnlyTheVertexColours) {
    LoadDigits();
    LoadShaders();
    ImgText* t = MakeImgText();
    const Color red{1, 0, 0, 1}, blue{0, 0, 1, 0.5f};
    t->SetColor(red);  // an empty text: the colour is only stored
    EXPECT_EQ(t->color(), red);
    EXPECT_EQ(t->mesh(), nullptr);

    t->SetPrefix("n");
    t->AssignAtlasBundlePath("ui/digits.ab");
    t->SetText("12");
    // The red stored before there was a mesh reaches all 8 vertices, four for each of the two
    // glyphs.
    EXPECT_EQ(t->mesh()->colors, std::vector<Color>(8, red));
    // A copy, not a reference, so that the positions from before the colour change are still there
    // to compare with.
    std::vector<Vector3> before = t->mesh()->vertices;
    t->SetColor(blue);
    EXPECT_EQ(t->mesh()->colors, std::vector<Color>(8, blue));
    EXPECT_EQ(t->mesh()->vertices, before);
}
