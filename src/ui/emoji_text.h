// The shell's rich-text label: a UI text that understands two mark-up forms of its own on top of
// the layout service's rich text.
//
//   [12]                               an animated emoji from the emoji atlas: the code becomes a
//                                      placeholder tag <quad size=H width=W/H/> that reserves the
//                                      box of the sprite's first frame;
//   <under=#rrggbb>text</under>        a link: coloured text with an underline bar, reported to
//                                      the link callback when pressed (lowercase digits only,
//                                      no line feed inside).
//
// Writing the text stores it as written (the text read gives it back) and converts it; the
// converted text is what the layout service lays out, and the two tables of the conversion are
// keyed by code-unit positions in it, which are the quad numbers of the layout.
//
// Emoji frames. The emoji atlas names its sprites "@a" + id (at least four digits, '0' in front)
// + "_" + frame (at least three digits), frames counted from 1. The frame table (id as written in
// decimal -> the number of its first missing frame) is process-wide, built once from the first
// atlas any EmojiText reads, from id 1 up to the first id without a first frame. An emoji shows
// frame 1 + floor(t * 4) mod (count - 1) at engine time t: four frames a second, drawn by the
// child graphic EmojiTextModifyer, which the text refreshes at most every 0.25 s without
// relaying out. A code written with more digits than the table's key ([007] for 7) finds its
// sprite but no count: it is drawn by the text itself, first frame, never animated.
//
// Links. Each underline span gives one bar under every line segment it covers (0.05 of the font
// size thick, hanging below the segment's lowest glyph bottom) and one hit box per segment (the
// segment's width, one font size high, its centre half a font size, rounded down, above the bar's
// top edge). A press on a box calls the link callback with the span's 1-based number in text
// order; a click that hits no box calls it with -1. A span that starts beyond the laid-out quads
// stops the underlines: it and every later span get no bar and no box. The characters of a tag
// inside a span have no area; each of them after the first opens a segment of no width.
//
// The emoji atlas and the rich-text material ("ui_atlas_desc" of "ui/ui_emoji.ab", "mat_ui_emoji"
// of "default.ab") are looked up when the component is created, unless an atlas was given before;
// they are never loaded here. The material receives three kinds of vertices: glyphs (font
// texture, the text colour), emoji (texture "_ImageTex" with "_ImageAlphaTex", colour 0, 0, 0, 0)
// and bars (texture coordinate (2, 0), the bar colour).
//
// Main thread only; the static configuration, the frame table and the shared material are
// process-wide.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "assets/ui_atlas_desc.h"
#include "platform/ui/event_interfaces.h"
#include "platform/ui/text.h"
#include "ui/click_event_trigger_listener.h"

class EmojiTextModifyer;

class EmojiText : public engine::ui::Text,
                  public engine::ui::IPointerClickHandler,
                  public engine::ui::IPointerDownHandler,
                  public engine::ui::IPointerUpHandler {
public:
    static constexpr int framePreSec = 4;
    static constexpr engine::Vector3 mOffset{0, -3, 0};
    // The emoji sprite name: {0} the id, {1} the frame (EmojiSpriteName fills it in).
    static const std::string mFormat;
    static constexpr int mEmojiStartId = 1;
    static constexpr int mEmojiStartIndex = 1;
    static constexpr float mUnderLineSize = 0.05f;
    static std::unordered_map<std::string, int> mEmojiCount;
    static const std::string DescBundlePath;      // "ui/ui_emoji"
    static const std::string DescAssetName;       // "ui_atlas_desc"
    static const std::string MaterialBundlePath;  // "default"
    static const std::string MaterialAssetName;   // "mat_ui_emoji"
    static const std::string BundleSuffx;         // ".ab"
    static engine::Ref<engine::Material> mMaterial;

    // One emoji of the converted text: the digits as written, and the frame-table value (0 when
    // the id is not in the table).
    struct EmojiInfo {
        std::string id;
        int frameCount = 0;
    };
    // One underline span: its number of content code units and its colour.
    struct UnderLine {
        int length = 0;
        engine::Color32 col32;
    };
    // One cached quad of the last build. frameCount 0: drawn by the text itself (glyph, emoji not
    // in the frame table, underline bar); above 0: an emoji drawn by the child. id: empty for a
    // glyph, none for a bar.
    struct UIVertexInfo {
        std::array<engine::ui::UIVertex, 4> uiVertexs;
        int frameCount = 0;
        std::optional<std::string> id;
    };
    using VertexList = std::vector<UIVertexInfo>;
    // One line segment of an underline span, in local units; startY is the bar's top edge.
    struct UnderLineInfo {
        float startX = 0, endX = 0, startY = 0;
        int index = 0;  // quad number of the segment's first character
        engine::Color32 col32;
    };
    // An axis-aligned box by centre and size; a point on an edge is inside.
    struct Bounds {
        engine::Vector3 center, size;
        bool Contains(engine::Vector3 p) const;
    };
    using HrefCallback = ClickEventTriggerListener::EventIntDelegate;

    EmojiText();
    const char* TypeName() const override { return "EmojiText"; }

    // An empty text over an empty one changes nothing; any other change of the text stores it,
    // converts it and marks the mesh (and, unless the new text is empty, the layout) for
    // rebuilding. The text read gives the text as written, mark-up included.
    void SetText16(std::u16string text) override;
    // The text handed to the layout service; empty until the text is first written.
    const std::u16string& convertedText() const { return mStringBuilder; }

    // The emoji atlas; reading it builds the process-wide frame table from it when the table is
    // still empty. Writing stores it and rebuilds nothing.
    UIAtlasDesc* atalsDesc() const;
    void SetAtalsDesc(UIAtlasDesc* atlas) { m_AtlasDesc = atlas; }
    // Stores the atlas and makes the material the text's material.
    void Init(UIAtlasDesc* atlas, engine::Material* material);

    // Converts `text` into the converted text and fills both tables. Linear in the text.
    void TextConvert2StringBuilder(const std::u16string& text);
    const std::map<int, EmojiInfo>& emojiDic() const { return mEmojiDic; }
    const std::map<int, UnderLine>& underLineDic() const { return mUnderLineDic; }

    // The layout service's sizes of the converted text, in local units.
    float preferredWidth() const override;
    float preferredHeight() const override;

    // --- drawing (the last mesh build) ---
    const VertexList& vertexsList() const { return *mVertexsList; }
    const std::vector<UnderLineInfo>& underLineInfoList() const { return _underLineInfoList; }
    const std::vector<std::vector<Bounds>>& hrefClickAreaList() const { return _hrefClickAreaList; }
    void AddVertexCache(const std::array<engine::ui::UIVertex, 4>& quad, int frameCount, std::optional<std::string> id);
    void AddUIVertexQuadEx(const std::array<engine::ui::UIVertex, 4>& quad);
    // Adds every cached quad of frame count 0 to the buffer, in list order.
    void AddQuad(engine::ui::VertexHelper& vh) const;
    // Segments, bars and hit boxes of the underline spans, from the cached quads.
    void PopulateUnderLine();
    // Hands the child the quad list and marks its mesh for rebuilding; nothing before the first
    // build.
    void RefreshEmoji();
    EmojiTextModifyer* childModifyer() const { return mChildModifyer.Get(); }

    // --- links ---
    // Replaces the link callback (an empty one: presses and clicks call nothing).
    void RegisterClickHref(HrefCallback callback) { mHrefClickUA = std::move(callback); }
    void OnPointerClick(engine::ui::PointerEventData& eventData) override;
    void OnPointerDown(engine::ui::PointerEventData& eventData) override;
    void OnPointerUp(engine::ui::PointerEventData& eventData) override;

    // --- emoji frames ---
    static std::string EmojiSpriteName(const std::string& id, int frame);
    // The frame shown at engine time t by an emoji of frame-table value `count` whose frames
    // start at `start`.
    static int EmojiFrame(float t, int count, int start = mEmojiStartIndex);
    // The frame table of an atlas, as the atlas read builds it.
    static std::unordered_map<std::string, int> CountEmojiFrames(UIAtlasDesc& atlas);

protected:
    // The text's own creation step, then the atlas and material look-up (unless an atlas was
    // given) and the child's set-up.
    void Awake() override;
    void LateUpdate() override;
    void OnPopulateMesh(engine::ui::VertexHelper& vh) override;

private:
    std::map<int, EmojiInfo> mEmojiDic;
    std::map<int, UnderLine> mUnderLineDic;
    // Shared with the child, which draws from it without copying.
    std::shared_ptr<VertexList> mVertexsList;
    // Whether a mesh build has run: the UI layer's vertex buffer lives only during one build, so
    // the text keeps this flag in its place rather than the buffer itself.
    bool mVertexHelper = false;
    std::u16string mStringBuilder;
    HrefCallback mHrefClickUA;
    engine::Ref<EmojiTextModifyer> mChildModifyer;
    float mLastInvokeTime = 0;
    engine::Ref<UIAtlasDesc> m_AtlasDesc;
    std::array<engine::ui::UIVertex, 4> mTempVerts;
    std::vector<UnderLineInfo> _underLineInfoList;
    std::vector<std::vector<Bounds>> _hrefClickAreaList;

    // The quads of a mesh build, from the layout's vertices (`count` of them, the trailing quad
    // left out) in local units. Snapped by `offset`: every quad as laid out, moved. Unsnapped:
    // glyphs as laid out, and each placeholder of an emoji replaced by the emoji's quad.
    void CacheSnappedQuads(const std::vector<engine::ui::UIVertex>& verts, int count, float unitsPerPixel,
                           engine::Vector2 offset);
    void CacheQuadsWithEmoji(const std::vector<engine::ui::UIVertex>& verts, int count, float unitsPerPixel);
    // Layout vertex `index` as corner index % 4 of the glyph quad being built, which the last
    // corner caches.
    void CacheGlyphVertex(const engine::ui::UIVertex& laidOut, int index, float unitsPerPixel, engine::Vector2 offset);
    // The quad of an emoji at its placeholder: moved by mOffset, colour 0, 0, 0, 0 (the material
    // draws it from the atlas), with the box and texture coordinates of its current frame.
    void CacheEmojiQuad(std::span<const engine::ui::UIVertex, 4> placeholder, const EmojiInfo& info, UIAtlasDesc& atlas,
                        float unitsPerPixel);
    // The two passes of the conversion, each over the converted text as it stands: the emoji
    // codes of `text` (the text as written) to placeholder tags, then the underline spans to
    // colour tags.
    void ConvertEmojiCodes(const std::u16string& text);
    void ConvertUnderlineSpans();
    // Puts bar j of the segments before the quad it belongs to, as inserting each at its
    // segment's index in turn would, in one pass.
    void InsertBars(std::vector<UIVertexInfo> bars);
    // The index of the link span whose box holds the pointer, or -1.
    int HitLink(const engine::ui::PointerEventData& eventData) const;
    void SetUpChild();
};
