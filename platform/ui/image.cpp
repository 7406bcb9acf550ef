/*
 * Builds the meshes of sprite and texture graphics. Setters store a value and mark dirty only what
 * depends on it; at the next rebuild OnPopulateMesh picks a generator by image type. The
 * generators start from the pixel-adjusted rectangle and emit quads, except for partial radial
 * fills, which become a triangle fan. Sprite pixels turn into local units through pixelsPerUnit,
 * which the layout sizes and the sliced and tiled meshes share. The alpha hit test maps a screen
 * point back through the rectangle to a sprite pixel.
 */
#include "platform/ui/image.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/ui/canvas.h"
#include "platform/ui/set_if_changed.h"

namespace engine::ui {

namespace {
// Corners go lower left, upper left, upper right, lower right. Indices are offset by the vertices
// already present, so quads can be added one after another to the same helper.
void AddQuad(VertexHelper& vh, Vector2 p0, Vector2 p1, Vector2 uv0, Vector2 uv1, Color32 c) {
    int start = vh.currentVertCount();
    vh.AddVert({p0.x, p0.y, 0}, c, {uv0.x, uv0.y});
    vh.AddVert({p0.x, p1.y, 0}, c, {uv0.x, uv1.y});
    vh.AddVert({p1.x, p1.y, 0}, c, {uv1.x, uv1.y});
    vh.AddVert({p1.x, p0.y, 0}, c, {uv1.x, uv0.y});
    vh.AddTriangle(start, start + 1, start + 2);
    vh.AddTriangle(start + 2, start + 3, start);
}

// UV rectangles are held as two corners: x, y is the lower left and z, w the upper right.
Vector4 Outer(Sprite* s) { return s ? s->outerUV() : Vector4{0, 0, 1, 1}; }
}  // namespace

// The override wins while it is there; otherwise the image falls back to its own sprite.
Sprite* Image::overrideSprite() const {
    Sprite* o = _override.Get();
    return o ? o : _sprite.Get();
}

void Image::SetSprite(Sprite* s) {
    if (_sprite.Get() == s) return;
    _sprite = s;
    // The sprite decides the mesh, the texture and the preferred size, so marking the vertices
    // alone would leave the others stale.
    SetAllDirty();
}

void Image::SetOverrideSprite(Sprite* s) {
    if (_override.Get() == s) return;
    _override = s;
    SetAllDirty();
}

void Image::SetPreserveAspect(bool v) {
    if (SetIfChanged(_preserveAspect, v)) SetVerticesDirty();
}

void Image::SetFillCenter(bool v) {
    if (SetIfChanged(_fillCenter, v)) SetVerticesDirty();
}

void Image::SetFillMethod(FillMethod v) {
    if (SetIfChanged(_fillMethod, v)) SetVerticesDirty();
}

void Image::SetFillClockwise(bool v) {
    if (SetIfChanged(_fillClockwise, v)) SetVerticesDirty();
}

void Image::SetFillOrigin(int v) {
    if (SetIfChanged(_fillOrigin, v)) SetVerticesDirty();
}

void Image::SetType(Type t) {
    // Preferred size depends on the type (borders or whole sprite), so more than the vertices is
    // marked.
    if (SetIfChanged(_type, t)) SetAllDirty();
}

void Image::SetFillAmount(float v) {
    // Clamping comes before the comparison, so setting 1.5 on a full image changes nothing and
    // causes no rebuild.
    if (SetIfChanged(_fillAmount, std::clamp(v, 0.0f, 1.0f))) SetVerticesDirty();
}

// Sprite pixels per local unit. A sprite at 200 on a canvas with reference 100 gives 2, so 64
// pixels cover 32 units. A reference of zero or less counts as 100, which avoids dividing by it.
float Image::pixelsPerUnit() const {
    Sprite* s = overrideSprite();
    float spritePPU = s ? s->pixelsPerUnit() : 100.0f;
    Canvas* c = canvas();
    float ref = c ? c->referencePixelsPerUnit() : 100.0f;
    return ref > 0 ? spritePPU / ref : spritePPU / 100.0f;
}

Texture* Image::mainTexture() const {
    if (Sprite* s = overrideSprite()) {
        Texture* t = s->texture();
        // A sprite without a texture draws white; the material's texture is considered only when
        // there is no sprite.
        return t ? t : Texture2D::whiteTexture();
    }
    if (Material* m = material())
        if (Texture* t = m->mainTexture()) return t;
    return Texture2D::whiteTexture();
}

void Image::SetNativeSize() {
    Sprite* s = overrideSprite();
    RectTransform* rt = rectTransform();
    if (!s || !rt) return;
    float ppu = pixelsPerUnit();
    // Bringing the anchors together makes the size delta the whole size; with anchors apart it
    // would be added to the distance between them.
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta({s->rect().width / ppu, s->rect().height / ppu});
    SetAllDirty();
}

float Image::preferredWidth() const {
    Sprite* s = overrideSprite();
    if (!s) return 0;
    // Sliced and tiled images ask only for their left and right borders: 10 and 10 pixels at 1
    // pixel per unit give 20. Other types ask for the full sprite width.
    if (_type == Type::Sliced || _type == Type::Tiled) return (s->border().x + s->border().z) / pixelsPerUnit();
    return s->rect().width / pixelsPerUnit();
}

float Image::preferredHeight() const {
    Sprite* s = overrideSprite();
    if (!s) return 0;
    // Here y is the bottom border and w the top one.
    if (_type == Type::Sliced || _type == Type::Tiled) return (s->border().y + s->border().w) / pixelsPerUnit();
    return s->rect().height / pixelsPerUnit();
}

void Image::OnPopulateMesh(VertexHelper& vh) {
    Sprite* s = overrideSprite();
    vh.Clear();
    if (!s) {
        Graphic::OnPopulateMesh(vh);
        return;
    }
    switch (_type) {
        case Type::Simple: GenerateSimple(vh, s); break;
        case Type::Sliced: GenerateSliced(vh, s); break;
        case Type::Tiled: GenerateTiled(vh, s); break;
        case Type::Filled: GenerateFilled(vh, s); break;
    }
}

namespace {
Rect PreserveAspect(Rect r, Sprite* s, Vector2 pivot) {
    float sw = s->rect().width, sh = s->rect().height;
    if (sw <= 0 || sh <= 0 || r.width <= 0 || r.height <= 0) return r;
    float spriteRatio = sw / sh, rectRatio = r.width / r.height;
    if (spriteRatio > rectRatio) {
        float h = r.width / spriteRatio;
        r.y += (r.height - h) * pivot.y;
        r.height = h;
    } else {
        float w = r.height * spriteRatio;
        r.x += (r.width - w) * pivot.x;
        r.width = w;
    }
    return r;
}
}  // namespace

void Image::GenerateSimple(VertexHelper& vh, Sprite* s) const {
    Rect r = GetPixelAdjustedRect();
    if (_preserveAspect) r = PreserveAspect(r, s, rectTransform()->pivot());
    Vector4 uv = Outer(s);
    AddQuad(vh, {r.x, r.y}, {r.x + r.width, r.y + r.height}, {uv.x, uv.y}, {uv.z, uv.w}, Color32::FromColor(color()));
}

void Image::GenerateSliced(VertexHelper& vh, Sprite* s) const {
    Vector4 b = s->border();
    // Without borders the grid would have only its centre cell, so one quad does the same work.
    // This path ignores _fillCenter: the image is drawn even when that is off.
    if (b.x == 0 && b.y == 0 && b.z == 0 && b.w == 0) {
        Rect r = GetPixelAdjustedRect();
        Vector4 uv = Outer(s);
        AddQuad(vh, {r.x, r.y}, {r.x + r.width, r.y + r.height}, {uv.x, uv.y}, {uv.z, uv.w},
                Color32::FromColor(color()));
        return;
    }
    Rect r = GetPixelAdjustedRect();
    float ppu = pixelsPerUnit();
    Vector4 bd{b.x / ppu, b.y / ppu, b.z / ppu, b.w / ppu};
    // Borders wider than the rectangle shrink together.
    if (float sum = bd.x + bd.z; sum > 0 && r.width < sum) {
        // Borders of 30 and 30 in a width of 40 are scaled by 2/3 to 20 each, leaving a centre of
        // no width. Without this the cut lines would cross and the cells overlap. Each axis is
        // scaled on its own.
        float k = r.width / sum;
        bd.x *= k, bd.z *= k;
    }
    if (float sum = bd.y + bd.w; sum > 0 && r.height < sum) {
        float k = r.height / sum;
        bd.y *= k, bd.w *= k;
    }
    Vector4 outer = s->outerUV(), inner = s->innerUV();
    // Four cut lines on each axis, paired with four UV lines, make nine cells. Corners keep their
    // border size while the edges and the centre stretch.
    float vx[4] = {r.x, r.x + bd.x, r.x + r.width - bd.z, r.x + r.width};
    float vy[4] = {r.y, r.y + bd.y, r.y + r.height - bd.w, r.y + r.height};
    float ux[4] = {outer.x, inner.x, inner.z, outer.z};
    float uy[4] = {outer.y, inner.y, inner.w, outer.w};
    Color32 c = Color32::FromColor(color());
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y) {
            if (!_fillCenter && x == 1 && y == 1) continue;
            AddQuad(vh, {vx[x], vy[y]}, {vx[x + 1], vy[y + 1]}, {ux[x], uy[y]}, {ux[x + 1], uy[y + 1]}, c);
        }
}

void Image::GenerateTiled(VertexHelper& vh, Sprite* s) const {
    Rect r = GetPixelAdjustedRect();
    float ppu = pixelsPerUnit();
    float tw = s->rect().width / ppu, th = s->rect().height / ppu;
    Vector4 uv = Outer(s);
    Color32 c = Color32::FromColor(color());
    // A tile of no size would divide by zero and never advance the loops below, so such cases end
    // here with one quad.
    if (tw <= 0 || th <= 0 || r.width <= 0 || r.height <= 0) {
        AddQuad(vh, {r.x, r.y}, {r.x + r.width, r.y + r.height}, {uv.x, uv.y}, {uv.z, uv.w}, c);
        return;
    }
    // A mesh holds at most 65000 vertices: past that the tiles grow.
    constexpr double kMaxTiles = 65000 / 4;
    double tiles = std::ceil(r.width / tw) * std::ceil(r.height / th);
    if (tiles > kMaxTiles) {
        // The square root spreads the excess over both axes: 65000 tiles against a limit of 16250
        // is a ratio of 4, so each side doubles and about a quarter of the tiles remain.
        float grow = static_cast<float>(std::sqrt(tiles / kMaxTiles));
        tw *= grow, th *= grow;
    }
    // The small margin stops rounding error from adding a sliver of a tile at the far edge.
    for (float y0 = r.y; y0 < r.y + r.height - 1e-4f; y0 += th) {
        float y1 = std::min(y0 + th, r.y + r.height);
        float fy = (y1 - y0) / th;
        for (float x0 = r.x; x0 < r.x + r.width - 1e-4f; x0 += tw) {
            float x1 = std::min(x0 + tw, r.x + r.width);
            // The last tile is cut, not squeezed, and its UVs are cut by the same share. Width 100
            // with tiles of 40 starts tiles at 0, 40 and 80; the last has fx 0.5 and shows the
            // left half of the sprite.
            float fx = (x1 - x0) / tw;
            AddQuad(vh, {x0, y0}, {x1, y1}, {uv.x, uv.y}, {uv.x + (uv.z - uv.x) * fx, uv.y + (uv.w - uv.y) * fy}, c);
        }
    }
}

void Image::GenerateFilled(VertexHelper& vh, Sprite* s) const {
    // The helper was cleared before this call, so returning here leaves an empty mesh.
    if (_fillAmount < 0.001f) return;
    Rect r = GetPixelAdjustedRect();
    if (_preserveAspect) r = PreserveAspect(r, s, rectTransform()->pivot());
    Vector4 uv = Outer(s);
    Color32 c = Color32::FromColor(color());
    if (_fillMethod == FillMethod::Horizontal || _fillMethod == FillMethod::Vertical) {
        Vector2 p0{r.x, r.y}, p1{r.x + r.width, r.y + r.height};
        Vector2 t0{uv.x, uv.y}, t1{uv.z, uv.w};
        float a = _fillAmount;
        // Rectangle and UVs are cut by the same share, so the sprite is uncovered rather than
        // squeezed. Origin 1 keeps the right or top edge, any other value the left or bottom. With
        // width 200, amount 0.25 and origin 1, the quad starts at 150 and, for UVs from 0 to 1, at
        // u 0.75.
        if (_fillMethod == FillMethod::Horizontal) {
            if (_fillOrigin == 1) {
                p0.x = p1.x - r.width * a;
                t0.x = t1.x - (uv.z - uv.x) * a;
            } else {
                p1.x = p0.x + r.width * a;
                t1.x = t0.x + (uv.z - uv.x) * a;
            }
        } else {
            if (_fillOrigin == 1) {
                p0.y = p1.y - r.height * a;
                t0.y = t1.y - (uv.w - uv.y) * a;
            } else {
                p1.y = p0.y + r.height * a;
                t1.y = t0.y + (uv.w - uv.y) * a;
            }
        }
        AddQuad(vh, p0, p1, t0, t1, c);
        return;
    }
    if (_fillAmount >= 1) {
        AddQuad(vh, {r.x, r.y}, {r.x + r.width, r.y + r.height}, {uv.x, uv.y}, {uv.z, uv.w}, c);
        return;
    }
    GenerateRadial(vh, r, uv, c);
}

// Builds the swept part as a fan: find the start and end points on the outline, insert the
// rectangle corners passed between them, then join all to the centre. Angles are in degrees,
// counter-clockwise from the right, so a clockwise sweep runs towards smaller values.
void Image::GenerateRadial(VertexHelper& vh, Rect r, Vector4 uv, Color32 c) const {
    constexpr float kPi = 3.14159265358979f;
    float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
    float mx = (x0 + x1) * 0.5f, my = (y0 + y1) * 0.5f;
    // The origin indexes the four-entry tables below, so it must stay within 0 to 3.
    int o = std::clamp(_fillOrigin, 0, 3);
    Vector2 centre;
    float start, total;  // start: the clockwise start direction, degrees
    switch (_fillMethod) {
        case FillMethod::Radial90: {
            const Vector2 corners[4] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
            const float starts[4] = {90, 0, 270, 180};
            // Origin 0 is the lower left corner: the clockwise sweep starts upwards at 90 and ends
            // to the right at 0.
            centre = corners[o], start = starts[o], total = 90;
            break;
        }
        case FillMethod::Radial180: {
            const Vector2 edges[4] = {{mx, y0}, {x0, my}, {mx, y1}, {x1, my}};
            const float starts[4] = {180, 90, 0, 270};
            centre = edges[o], start = starts[o], total = 180;
            break;
        }
        default: {
            const float starts[4] = {270, 0, 90, 180};
            centre = {mx, my}, start = starts[o], total = 360;
            break;
        }
    }
    float sweep = _fillAmount * total;
    // A counter-clockwise sweep starts from the other end of the same range: for a start of 90 and
    // a total of 90 it runs from 0 up to 90.
    float a0 = _fillClockwise ? start : start - total;
    float dir = _fillClockwise ? -1.0f : 1.0f;
    float lo = std::min(a0, a0 + dir * sweep), hi = std::max(a0, a0 + dir * sweep);

    // Follows a ray from the centre to the nearer of the two sides it faces. A component near zero
    // counts as never reaching its side; otherwise the rounding error in cos(90°) could give
    // distance 0 from a corner and collapse the point onto the centre.
    auto boundary = [&](float deg) {
        float rad = deg * kPi / 180;
        Vector2 d{std::cos(rad), std::sin(rad)};
        float inf = std::numeric_limits<float>::infinity();
        float tx = d.x > 1e-6f ? (x1 - centre.x) / d.x : d.x < -1e-6f ? (x0 - centre.x) / d.x : inf;
        float ty = d.y > 1e-6f ? (y1 - centre.y) / d.y : d.y < -1e-6f ? (y0 - centre.y) / d.y : inf;
        float t = std::min(tx, ty);
        return Vector2{centre.x + d.x * t, centre.y + d.y * t};
    };
    std::vector<std::pair<float, Vector2>> points{{a0, boundary(a0)}};
    const Vector2 rectCorners[4] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    // For a square with the centre in its middle, start 270, clockwise and half full, the range is
    // 90 to 270. The left corners, at 225 and 135, fall inside and the right ones, at 405 and 315,
    // outside, so the fan covers the left half.
    for (Vector2 k : rectCorners) {
        Vector2 d = k - centre;
        // In a 90 degree fill one corner is the centre itself and has no direction.
        if (d.Magnitude() < 1e-5f) continue;
        float ang = std::atan2(d.y, d.x) * 180 / kPi;
        // Moves the angle into the turn that begins at lo; the inner fmod can be negative, hence
        // the added 360. With lo at -90, -135 becomes 225.
        ang = lo + std::fmod(std::fmod(ang - lo, 360.0f) + 360.0f, 360.0f);
        // Corners at either end are left out because the boundary points already stand there.
        if (ang > lo + 1e-3f && ang < hi - 1e-3f) points.push_back({ang, k});
    }
    points.push_back({a0 + dir * sweep, boundary(a0 + dir * sweep)});
    // Only the corners are sorted, in sweep direction; the start and end points keep their places.
    // Out of order, the fan's triangles would overlap.
    std::sort(points.begin() + 1, points.end() - 1,
              [dir](const auto& a, const auto& b) { return dir < 0 ? a.first > b.first : a.first < b.first; });

    // UVs follow the position in the full rectangle, so the picture stays still while the sweep
    // changes.
    auto uvOf = [&](Vector2 p) {
        float u = r.width != 0 ? (p.x - x0) / r.width : 0, v = r.height != 0 ? (p.y - y0) / r.height : 0;
        return Vector2{uv.x + (uv.z - uv.x) * u, uv.y + (uv.w - uv.y) * v};
    };
    int start0 = vh.currentVertCount();
    vh.AddVert({centre.x, centre.y, 0}, c, uvOf(centre));
    for (auto& p : points) vh.AddVert({p.second.x, p.second.y, 0}, c, uvOf(p.second));
    // A fan from the centre: vertex 0, then the outline from the start direction to the end.
    for (int i = 1; i < static_cast<int>(points.size()); ++i) vh.AddTriangle(start0, start0 + i, start0 + i + 1);
}

bool Image::IsRaycastLocationValid(Vector2 sp, const Camera* eventCamera) const {
    // A threshold of 0 or less turns the test off, and one above 1 rejects every point, since
    // alpha never exceeds 1.
    if (_alphaThreshold <= 0) return true;
    if (_alphaThreshold > 1) return false;
    Sprite* s = overrideSprite();
    if (!s) return true;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(rectTransform(), sp, eventCamera, local))
        return false;
    Rect r = GetPixelAdjustedRect();
    if (_preserveAspect) r = PreserveAspect(r, s, rectTransform()->pivot());
    if (r.width <= 0 || r.height <= 0) return false;
    float nx = (local.x - r.x) / r.width, ny = (local.y - r.y) / r.height;
    Texture2D* tex = s->texture();
    if (!tex || !tex->isReadable()) {
        // The flag limits the error to one log, as this test can run for every pointer query. The
        // point still counts as a hit.
        if (!_unreadableLogged) {
            _unreadableLogged = true;
            Debug::LogError("Image: the alpha hit test needs a texture that keeps its pixels: " + gameObject()->name());
        }
        return true;
    }
    Rect sr = s->rect();
    // The sprite may be one part of a larger texture: with its rectangle at x 32 and width 64, a
    // point halfway across reads column 64.
    int px = static_cast<int>(std::floor(sr.x + nx * sr.width));
    int py = static_cast<int>(std::floor(sr.y + ny * sr.height));
    return tex->GetPixel32(px, py).a / 255.0f >= _alphaThreshold;
}

// --- raw image ---

void RawImage::SetTexture(Texture* t) {
    if (_texture.Get() == t) return;
    _texture = t;
    // The texture reaches the renderer with the material, so both parts are marked.
    SetVerticesDirty();
    SetMaterialDirty();
}

void RawImage::SetUVRect(Rect r) {
    if (SetIfChanged(_uvRect, r)) SetVerticesDirty();
}

Texture* RawImage::mainTexture() const {
    if (Texture* t = _texture.Get()) return t;
    if (Material* m = material())
        if (Texture* t = m->mainTexture()) return t;
    return Texture2D::whiteTexture();
}

void RawImage::SetNativeSize() {
    Texture* t = mainTexture();
    RectTransform* rt = rectTransform();
    if (!t || !rt) return;
    rt->SetAnchorMax(rt->anchorMin());
    // The size is that of the texture part shown, in whole units and without pixels-per-unit
    // scaling: 256 pixels with a UV width of 0.5 give 128.
    rt->SetSizeDelta({std::round(t->width() * _uvRect.width), std::round(t->height() * _uvRect.height)});
}

void RawImage::OnPopulateMesh(VertexHelper& vh) {
    vh.Clear();
    Rect r = GetPixelAdjustedRect();
    // The UV rectangle picks the part shown: x 0.5 with width 0.5 stretches the right half of the
    // texture over the whole rectangle.
    AddQuad(vh, {r.x, r.y}, {r.x + r.width, r.y + r.height}, {_uvRect.x, _uvRect.y},
            {_uvRect.x + _uvRect.width, _uvRect.y + _uvRect.height}, Color32::FromColor(color()));
}

}  // namespace engine::ui
