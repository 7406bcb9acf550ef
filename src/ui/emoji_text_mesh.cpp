// EmojiText: the mesh of the converted text, the emoji quads, the underline bars, the link hit
// boxes and the pointer events.
#include <algorithm>
#include <cmath>
#include <span>

#include "platform/engine/time.h"
#include "ui/emoji_text.h"
#include "ui/emoji_text_modifyer.h"

using engine::Vector2;
using engine::Vector3;
using engine::ui::UIVertex;

namespace {
// An emoji quad takes its sprite's size, its bottom-left corner kept, and the sprite's texture
// coordinates.
void FitQuadToSprite(std::array<UIVertex, 4>& quad, std::span<const UIVertex, 4> placeholder,
                     const engine::Sprite& sprite, float unitsPerPixel) {
    const float x0 = placeholder[0].position.x, x1 = placeholder[1].position.x;
    const float y0 = placeholder[0].position.y, y3 = placeholder[3].position.y;
    const float dx = sprite.rect().width - (x1 - x0) * unitsPerPixel;
    const float dy = sprite.rect().height - (y0 - y3) * unitsPerPixel;
    quad[0].position.y += dy;
    quad[1].position.x += dx;
    quad[1].position.y += dy;
    quad[2].position.x += dx;
    const engine::Vector4 uv = sprite.outerUV();
    quad[0].uv0 = {uv.x, uv.w};
    quad[1].uv0 = {uv.z, uv.w};
    quad[2].uv0 = {uv.z, uv.y};
    quad[3].uv0 = {uv.x, uv.y};
}
}  // namespace

// The test is inclusive on every face. Link boxes have zero depth at z 0, so a point can only hit
// one when its z is exactly 0, which is what HitLink passes.
bool EmojiText::Bounds::Contains(Vector3 p) const {
    Vector3 e = size * 0.5f;
    Vector3 lo = center - e, hi = center + e;
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

// Entries go in glyph order, one per laid-out quad, so until the underline bars are inserted a
// position in the list equals the quad's index in the generated text.
void EmojiText::AddVertexCache(const std::array<UIVertex, 4>& quad, int frameCount, std::optional<std::string> id) {
    mVertexsList->push_back({quad, frameCount, std::move(id)});
}

void EmojiText::AddUIVertexQuadEx(const std::array<UIVertex, 4>& quad) { AddVertexCache(quad, 0, std::string()); }

// Draws the entries with frame count 0, which are the glyphs and the underline bars. Emoji quads
// with a count above 0 stay in the list for the child graphic.
void EmojiText::AddQuad(engine::ui::VertexHelper& vh) const {
    for (const UIVertexInfo& info : *mVertexsList)
        if (info.frameCount == 0) vh.AddUIVertexQuad(info.uiVertexs);
}

void EmojiText::OnPopulateMesh(engine::ui::VertexHelper& vh) {
    if (!font()) return;
    const float unitsPerPixel = 1 / pixelsPerUnit();
    mVertexHelper = true;
    mVertexsList->clear();
    SetFontTextureRebuiltCallbackDisabled(true);

    const engine::Rect rect = rectTransform()->rect();
    engine::ui::TextGenerator& generator = cachedTextGenerator();
    generator.Populate(mStringBuilder, GetGenerationSettings({rect.width, rect.height}));

    // Snap the text as a whole to screen pixels by its alignment's reference point.
    const Vector2 ref{rect.x + rect.width * engine::ui::AnchorX(alignment()),
                      rect.y + rect.height * engine::ui::AnchorY(alignment())};
    const Vector2 offset = PixelAdjustPoint(ref) - ref;

    const std::vector<UIVertex>& verts = generator.verts();
    const int count = std::max(0, static_cast<int>(verts.size()) - 4);  // the trailing quad is not drawn
    vh.Clear();
    // Snapped, the quads move as laid out, placeholders included, and no emoji is drawn.
    if (offset != Vector2{0, 0}) {
        CacheSnappedQuads(verts, count, unitsPerPixel, offset);
    } else {
        CacheQuadsWithEmoji(verts, count, unitsPerPixel);
    }

    PopulateUnderLine();
    AddQuad(vh);
    SetFontTextureRebuiltCallbackDisabled(false);
}

void EmojiText::CacheGlyphVertex(const UIVertex& laidOut, int index, float unitsPerPixel, Vector2 offset) {
    UIVertex& vertex = mTempVerts[index & 3];
    vertex = laidOut;
    vertex.position = vertex.position * unitsPerPixel;
    vertex.position.x += offset.x;
    vertex.position.y += offset.y;
    if ((index & 3) == 3) AddUIVertexQuadEx(mTempVerts);
}

void EmojiText::CacheSnappedQuads(const std::vector<UIVertex>& verts, int count, float unitsPerPixel, Vector2 offset) {
    for (int i = 0; i < count; ++i) CacheGlyphVertex(verts[i], i, unitsPerPixel, offset);
}

void EmojiText::CacheQuadsWithEmoji(const std::vector<UIVertex>& verts, int count, float unitsPerPixel) {
    UIAtlasDesc* atlas = atalsDesc();
    int i = 0;
    while (i < count) {
        auto emoji = atlas ? mEmojiDic.find(i / 4) : mEmojiDic.end();
        if (emoji != mEmojiDic.end()) {
            CacheEmojiQuad(std::span<const UIVertex, 4>(verts.data() + i, 4), emoji->second, *atlas, unitsPerPixel);
            i += 4;
        } else {
            CacheGlyphVertex(verts[i], i, unitsPerPixel, {0, 0});
            ++i;
        }
    }
}

void EmojiText::CacheEmojiQuad(std::span<const UIVertex, 4> placeholder, const EmojiInfo& info, UIAtlasDesc& atlas,
                               float unitsPerPixel) {
    const int frame = EmojiFrame(engine::Time::time(), info.frameCount);
    engine::Sprite* sprite = atlas.GetSprite(EmojiSpriteName(info.id, frame));
    std::array<UIVertex, 4>& quad = mTempVerts;
    for (int corner = 0; corner < 4; ++corner) {
        quad[corner] = placeholder[corner];
        quad[corner].position = (quad[corner].position + mOffset) * unitsPerPixel;
        quad[corner].color = {0, 0, 0, 0};
    }
    if (sprite) {
        FitQuadToSprite(quad, placeholder, *sprite, unitsPerPixel);
    } else {
        // A frame the atlas lacks: the quad keeps its place in the list (the underlines count
        // quads) but shrinks to its corner and shows nothing.
        for (int corner = 0; corner < 3; ++corner) quad[corner].position = quad[3].position;
        for (UIVertex& vertex : quad) vertex.uv0 = {0, 0};
    }
    AddVertexCache(quad, info.frameCount, info.id);
}

void EmojiText::PopulateUnderLine() {
    _underLineInfoList.clear();
    _hrefClickAreaList.clear();
    std::vector<int> segmentCounts;
    VertexList& quads = *mVertexsList;
    const int quadCount = static_cast<int>(quads.size());
    auto open = [&](int q, engine::Color32 colour) {
        const auto& v = quads[q].uiVertexs;
        _underLineInfoList.push_back({v[3].position.x, v[2].position.x, v[3].position.y, q, colour});
    };

    for (const auto& [key, span] : mUnderLineDic) {
        if (key >= quadCount) break;  // cut off by the rectangle: this span and the later ones
        open(key, span.col32);
        int segments = 1, cur = key;
        for (int next = cur + 1; next < key + span.length && next < quadCount; ++next) {
            if (quads[next].uiVertexs[0].position.y > quads[cur].uiVertexs[2].position.y) {
                UnderLineInfo& seg = _underLineInfoList.back();
                seg.endX = quads[next].uiVertexs[2].position.x;
                seg.startY = std::min(seg.startY, quads[next].uiVertexs[2].position.y);
            } else {
                open(next, span.col32);
                ++segments;
            }
            cur = next;
        }
        segmentCounts.push_back(segments);
    }

    const float f = static_cast<float>(fontSize());
    const float thickness = f * mUnderLineSize;
    std::vector<Bounds> boxes;
    std::vector<UIVertexInfo> bars;
    bars.reserve(_underLineInfoList.size());
    size_t k = 0;
    for (const UnderLineInfo& seg : _underLineInfoList) {
        UIVertex bar;
        bar.normal = {0, 0, 0};
        bar.tangent = {0, 0, 0, 0};
        bar.color = seg.col32;
        bar.uv0 = {2, 0};
        std::array<UIVertex, 4> quad{bar, bar, bar, bar};
        quad[0].position = {seg.startX, seg.startY, 0};
        quad[1].position = {seg.endX, seg.startY, 0};
        quad[2].position = {seg.endX, seg.startY - thickness, 0};
        quad[3].position = {seg.startX, seg.startY - thickness, 0};
        bars.push_back(UIVertexInfo{quad, 0, std::nullopt});

        boxes.push_back(
            {{(seg.startX + seg.endX) * 0.5f, seg.startY + std::floor(f / 2), 0}, {seg.endX - seg.startX, f, 0}});
        if (--segmentCounts[k] == 0) {
            _hrefClickAreaList.push_back(std::move(boxes));
            boxes.clear();
            ++k;
        }
    }
    InsertBars(std::move(bars));
}

void EmojiText::InsertBars(std::vector<UIVertexInfo> bars) {
    // Bar j goes to position index_j of the list as it stands with bars 0 to j - 1 in it. The
    // segments open at distinct quads in text order, so the indices rise (index_j >= j) and no
    // bar moves an earlier one: index_j is bar j's final place, with index_j - j quads before
    // it. One pass from the back moves every quad once, in the list's own storage.
    VertexList& quads = *mVertexsList;
    const size_t n = quads.size(), m = bars.size();
    quads.resize(n + m);
    size_t unmoved = n;  // quads [0, unmoved) are still at their first place
    for (size_t j = m; j-- > 0;) {
        const size_t at = static_cast<size_t>(_underLineInfoList[j].index);
        for (; unmoved > at - j; --unmoved) quads[unmoved - 1 + j + 1] = std::move(quads[unmoved - 1]);
        quads[at] = std::move(bars[j]);
    }
}

void EmojiText::RefreshEmoji() {
    if (!mVertexHelper) return;
    if (EmojiTextModifyer* child = mChildModifyer.Get()) child->SetData(mVertexsList, mEmojiStartIndex);
}

void EmojiText::LateUpdate() {
    float t = engine::Time::time();
    // With framePreSec at 4 a refresh needs more than 0.25 seconds since the last one. The time is
    // then set to now, so a long frame causes one refresh and no catching up.
    if (t > mLastInvokeTime + 1.0f / framePreSec) {
        mLastInvokeTime = t;
        RefreshEmoji();
    }
}

int EmojiText::HitLink(const engine::ui::PointerEventData& eventData) const {
    Vector2 p;
    if (!engine::ui::RectTransformUtility::ScreenPointToLocalPointInRectangle(rectTransform(), eventData.position,
                                                                              eventData.pressEventCamera(), p))
        p = {0, 0};
    for (size_t k = 0; k < _hrefClickAreaList.size(); ++k)
        for (const Bounds& box : _hrefClickAreaList[k])
            if (box.Contains({p.x, p.y, 0})) return static_cast<int>(k);
    return -1;
}

void EmojiText::OnPointerDown(engine::ui::PointerEventData& eventData) {
    if (!mHrefClickUA) return;
    int hit = HitLink(eventData);
    // Scripts get link numbers counted from 1, so the first span reports 1.
    if (hit >= 0) mHrefClickUA(hit + 1);
}

void EmojiText::OnPointerClick(engine::ui::PointerEventData& eventData) {
    if (!mHrefClickUA) return;
    // A click on a link is not reported here, as the press already did so; only a miss sends -1.
    if (HitLink(eventData) < 0) mHrefClickUA(-1);
}

void EmojiText::OnPointerUp(engine::ui::PointerEventData&) {}
