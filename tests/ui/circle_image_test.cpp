// The circular image: vertex and triangle counts of discs, rings and parts of them, positions
// and texture mapping, the thickness clamp, and a hit test that follows the drawn outline.
#include <cmath>

#include "event_fixture.h"
#include "ui/circle_image.h"

using namespace engine;
using namespace engine::ui;

namespace {

struct CircleImageTest : EventTest {
    // A 100 x 100 circle image centred on an overlay canvas: local (x, y) is the screen point
    // (640 + x, 360 + y).
    CircleImage* Circle(bool withSprite = true, Vector2 size = {100, 100}) {
        Canvas* canvas = MakeHitCanvas();
        auto* go = MakeRect("circle", canvas->transform(), size);
        auto* c = go->AddComponent<CircleImage>();
        if (withSprite) c->SetSprite(SpriteOn(Object::New<Texture2D>("t", 200, 100), {100, 0, 100, 100}));
        return c;
    }
    static Sprite* SpriteOn(Texture2D* tex, Rect r) { return Object::New<Sprite>("s", tex, r, Vector2{0.5f, 0.5f}); }
    // Rebuilds the mesh with changed settings.
    void Rebuild(CircleImage* c) {
        c->SetVerticesDirty();
        Step();
    }
    bool HitAt(float x, float y) { return !Hits({640 + x, 360 + y}).empty(); }
    static const std::vector<UIVertex>& Verts(CircleImage* c) { return c->canvasRenderer().vertices(); }
    static size_t Triangles(CircleImage* c) { return c->canvasRenderer().indices().size() / 3; }
};

constexpr float kDeg = 3.14159265f / 180;

void ExpectAt(const UIVertex& v, float degrees, float radius) {
    EXPECT_NEAR(v.position.x, std::cos(degrees * kDeg) * radius, 1e-3f);
    EXPECT_NEAR(v.position.y, std::sin(degrees * kDeg) * radius, 1e-3f);
}

}  // namespace

TEST_F(CircleImageTest, VertexAndTriangleCountsCloseTheShapeOnlyAtExactlyAFullTurn) {
    CircleImage* c = Circle();
    struct Case {
        float fillPercent;
        bool fill;
        size_t vertices, triangles, inner, outer;
    };
    const Case cases[] = {
        {1, true, 21, 20, 0, 20},      // centre and 20 outer, closed
        {0.99f, true, 20, 18, 0, 19},  // n = 19, open
        {0.5f, true, 11, 9, 0, 10},
        {1, false, 40, 40, 20, 20},     // 2 x 19 quads' triangles and the closing pair
        {0.5f, false, 20, 18, 10, 10},  // no closing triangles
        {0.99f, false, 38, 36, 19, 19},
        {0, true, 1, 0, 0, 0},  // the centre alone
        {0, false, 0, 0, 0, 0},
        // Values a layout should not hold: more than a turn is one turn, left open; NaN and
        // below 0 draw nothing.
        {1e30f, true, 21, 19, 0, 20},
        {2, false, 40, 38, 20, 20},
        {std::nanf(""), true, 1, 0, 0, 0},
        {-1e30f, false, 0, 0, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "fillPercent " << k.fillPercent << " fill " << k.fill);
        c->fillPercent = k.fillPercent;
        c->fill = k.fill;
        Rebuild(c);
        EXPECT_EQ(Verts(c).size(), k.vertices);
        EXPECT_EQ(Triangles(c), k.triangles);
        EXPECT_EQ(c->innerVertices.size(), k.inner);
        EXPECT_EQ(c->outterVertices.size(), k.outer);
    }
}

TEST_F(CircleImageTest, RingVerticesAlternateInnerAndOuterAndTheClosingPairJoinsTheEnds) {
    CircleImage* c = Circle();
    c->fill = false;
    c->fillPercent = 0.5f;
    Rebuild(c);
    const auto& v = Verts(c);
    ASSERT_EQ(v.size(), 20u);
    ExpectAt(v[0], 0, 45);     // inner: 50 - thickness 5
    ExpectAt(v[1], 0, 50);     // outer
    ExpectAt(v[18], 162, 45);  // the arc ends at 9 x 18 degrees
    ExpectAt(v[19], 162, 50);
    EXPECT_EQ(c->innerVertices[9], v[18].position);
    const auto& idx = c->canvasRenderer().indices();
    EXPECT_EQ(std::vector<int>(idx.begin(), idx.begin() + 6), (std::vector<int>{1, 0, 3, 0, 2, 3}));

    c->fillPercent = 1;
    Rebuild(c);
    const auto& closed = c->canvasRenderer().indices();
    ASSERT_EQ(closed.size(), 120u);
    EXPECT_EQ(std::vector<int>(closed.end() - 6, closed.end()), (std::vector<int>{39, 38, 1, 38, 0, 1}));
}

TEST_F(CircleImageTest, DiscTrianglesFanAroundTheCentreWithTheSpritesTextureMapped) {
    CircleImage* c = Circle();
    c->SetColor({1, 0, 0, 1});
    Step();
    const auto& v = Verts(c);
    ASSERT_EQ(v.size(), 21u);
    // The sprite is the right half of a 200 x 100 texture: u from 0.5 to 1.
    EXPECT_EQ(v[0].position, (Vector3{0, 0, 0}));
    EXPECT_NEAR(v[0].uv0.x, 0.75f, 1e-5f);
    EXPECT_NEAR(v[0].uv0.y, 0.5f, 1e-5f);
    ExpectAt(v[1], 0, 50);
    EXPECT_NEAR(v[1].uv0.x, 1.0f, 1e-5f);
    EXPECT_NEAR(v[1].uv0.y, 0.5f, 1e-5f);
    ExpectAt(v[6], 90, 50);
    EXPECT_NEAR(v[6].uv0.x, 0.75f, 1e-4f);
    EXPECT_NEAR(v[6].uv0.y, 1.0f, 1e-4f);
    EXPECT_EQ(v[3].color, (Color32{255, 0, 0, 255}));
    const auto& idx = c->canvasRenderer().indices();
    EXPECT_EQ(std::vector<int>(idx.begin(), idx.begin() + 3), (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(std::vector<int>(idx.end() - 3, idx.end()), (std::vector<int>{20, 0, 1}));

    // Without a sprite every texture coordinate is 0; the radius follows the pivot.
    CircleImage* plain = Circle(false);
    plain->rectTransform()->SetPivot({0.25f, 0.5f});
    Step();
    ExpectAt(Verts(plain)[1], 0, 25);
    EXPECT_EQ(Verts(plain)[1].uv0, (Vector2{0, 0}));
}

TEST_F(CircleImageTest, SegmentsBelowOneDrawNothing) {
    CircleImage* c = Circle();
    for (int segments : {0, -3}) {
        c->segements = segments;
        for (bool fill : {true, false}) {
            c->fill = fill;
            Rebuild(c);
            EXPECT_TRUE(Verts(c).empty());
            EXPECT_TRUE(c->outterVertices.empty());
        }
    }
}

TEST_F(CircleImageTest, ThicknessIsKeptWithinHalfTheWidthEachFrame) {
    CircleImage* c = Circle();
    c->fill = false;
    c->thickness = 80;
    Step();
    EXPECT_EQ(c->thickness, 50);
    c->thickness = -3;
    Step();
    EXPECT_EQ(c->thickness, 0);
    c->thickness = 20;
    Step();
    EXPECT_EQ(c->thickness, 20);
    // The clamped value shows at the next mesh build.
    c->thickness = 80;
    Step();
    Rebuild(c);
    ExpectAt(Verts(c)[0], 0, 0);
}

TEST_F(CircleImageTest, HitAreaIsTheDrawnOutlineWithASpriteAndTheRectangleWithout) {
    CircleImage* c = Circle();
    Step();
    EXPECT_TRUE(HitAt(0, 0));
    EXPECT_TRUE(HitAt(49, 1));
    // Within radius 50, but outside the 20-sided polygon, whose edge at 9 degrees is nearer.
    EXPECT_FALSE(HitAt(49.6f * std::cos(9 * kDeg), 49.6f * std::sin(9 * kDeg)));
    EXPECT_FALSE(HitAt(45, 45));  // a corner of the rectangle

    // A ring: inside the outer outline and outside the inner one.
    c->fill = false;
    Rebuild(c);
    EXPECT_TRUE(HitAt(47.5f, 1));
    EXPECT_TRUE(HitAt(-1, -47.5f));
    EXPECT_FALSE(HitAt(0, 0));
    EXPECT_FALSE(HitAt(40, 1));

    // A sector: the polygon of its arc points alone (0 to 162 degrees), the centre not among them.
    c->fill = true;
    c->fillPercent = 0.5f;
    Rebuild(c);
    EXPECT_TRUE(HitAt(0, 45));
    EXPECT_FALSE(HitAt(0, -20));

    // Without a sprite, the whole rectangle.
    CircleImage* plain = Circle(false);
    Step();
    EXPECT_TRUE(plain->IsRaycastLocationValid({640 + 45, 360 + 45}, nullptr));
    EXPECT_TRUE(plain->IsRaycastLocationValid({640, 360}, nullptr));
}
