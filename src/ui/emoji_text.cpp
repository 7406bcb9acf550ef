// EmojiText: the class, the mark-up conversion, the frame table and the creation step. The mesh,
// the underlines and the links are in emoji_text_mesh.cpp.
#include "ui/emoji_text.h"

#include <charconv>
#include <cmath>

#include "assets/asset_manager.h"
#include "platform/engine/game_object.h"
#include "ui/emoji_text_modifyer.h"
#include "ui/markup_scan.h"

using engine::Color32;

const std::string EmojiText::mFormat = "@a{0}_{1}";
std::unordered_map<std::string, int> EmojiText::mEmojiCount;
const std::string EmojiText::DescBundlePath = "ui/ui_emoji";
const std::string EmojiText::DescAssetName = "ui_atlas_desc";
const std::string EmojiText::MaterialBundlePath = "default";
const std::string EmojiText::MaterialAssetName = "mat_ui_emoji";
const std::string EmojiText::BundleSuffx = ".ab";
engine::Ref<engine::Material> EmojiText::mMaterial;

namespace {
std::string PadLeft(std::string s, size_t width) {
    if (s.size() < width) s.insert(0, width - s.size(), '0');
    return s;
}

// The general decimal form of a 32-bit float, up to seven significant digits, with a point
// whatever the process's locale: the layout service reads the tag back in that form.
std::u16string General(float v) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 7);
    if (ec != std::errc()) return u"0";
    return std::u16string(buf, end);
}

// The placeholder that reserves the box of an emoji sprite; none for a sprite without height,
// whose proportions are undefined (its code stays as written).
std::optional<std::u16string> QuadTag(const engine::Sprite& sprite) {
    float h = sprite.rect().height;
    if (!(h > 0)) return std::nullopt;
    return u"<quad size=" + General(h) + u" width=" + General(sprite.rect().width / h) + u"/>";
}

int HexByte(char16_t hi, char16_t lo) {
    auto d = [](char16_t c) { return c <= u'9' ? c - u'0' : c - u'a' + 10; };
    return d(hi) * 16 + d(lo);
}

std::string Narrow(std::u16string_view digits) { return std::string(digits.begin(), digits.end()); }
}  // namespace

EmojiText::EmojiText() : mVertexsList(std::make_shared<VertexList>()) {}

std::string EmojiText::EmojiSpriteName(const std::string& id, int frame) {
    return "@a" + PadLeft(id, 4) + "_" + PadLeft(std::to_string(frame), 3);
}

int EmojiText::EmojiFrame(float t, int count, int start) {
    int span = count - start;
    if (span < 1) return start;
    double step = std::floor(static_cast<double>(t) * framePreSec);
    double r = std::fmod(step, span);
    if (r < 0) r += span;
    return start + static_cast<int>(r);
}

std::unordered_map<std::string, int> EmojiText::CountEmojiFrames(UIAtlasDesc& atlas) {
    std::unordered_map<std::string, int> table;
    for (int id = mEmojiStartId;; ++id) {
        std::string key = std::to_string(id);
        int frame = mEmojiStartIndex;
        while (atlas.GetSprite(EmojiSpriteName(key, frame))) ++frame;
        table[key] = frame;                    // the first missing frame
        if (frame == mEmojiStartIndex) break;  // no first frame: the table ends here
    }
    return table;
}

UIAtlasDesc* EmojiText::atalsDesc() const {
    UIAtlasDesc* atlas = m_AtlasDesc.Get();
    if (!atlas) return nullptr;
    if (mEmojiCount.empty()) mEmojiCount = CountEmojiFrames(*atlas);
    return atlas;
}

void EmojiText::Init(UIAtlasDesc* atlas, engine::Material* material) {
    m_AtlasDesc = atlas;
    SetMaterial(material);
}

void EmojiText::SetText16(std::u16string text) {
    if (text.empty()) {
        if (text16().empty()) return;
        StoreText16({});
        TextConvert2StringBuilder({});
        SetVerticesDirty();
        return;
    }
    if (text == text16()) return;
    StoreText16(text);
    TextConvert2StringBuilder(text);
    SetVerticesDirty();
    SetLayoutDirty();
}

void EmojiText::TextConvert2StringBuilder(const std::u16string& text) {
    mEmojiDic.clear();
    mUnderLineDic.clear();
    mStringBuilder = text;
    if (!supportRichText()) return;
    ConvertEmojiCodes(text);
    ConvertUnderlineSpans();
}

void EmojiText::ConvertEmojiCodes(const std::u16string& text) {
    // Emoji codes whose first frame exists become placeholder tags. Each code is judged once per
    // id, and the text is rebuilt in one pass: a key is the tag's place in the new text.
    UIAtlasDesc* atlas = atalsDesc();
    if (!atlas) return;
    std::vector<MarkupMatch> codes = FindEmojiCodes(text);
    if (codes.empty()) return;
    std::unordered_map<std::string, std::optional<std::u16string>> tags;
    std::u16string out;
    out.reserve(text.size());
    size_t last = 0;
    for (const MarkupMatch& code : codes) {
        std::string id = Narrow(std::u16string_view(text).substr(code.pos + 1, code.len - 2));
        auto tag = tags.find(id);
        if (tag == tags.end()) {
            engine::Sprite* sprite = atlas->GetSprite(EmojiSpriteName(id, mEmojiStartIndex));
            tag = tags.emplace(id, sprite ? QuadTag(*sprite) : std::nullopt).first;
        }
        if (!tag->second) continue;  // no sprite: the code stays as written
        out.append(text, last, code.pos - last);
        auto count = mEmojiCount.find(id);
        mEmojiDic[static_cast<int>(out.size())] = {id, count == mEmojiCount.end() ? 0 : count->second};
        out += *tag->second;
        last = code.pos + code.len;
    }
    out.append(text, last);
    mStringBuilder = std::move(out);
}

void EmojiText::ConvertUnderlineSpans() {
    // Underline spans become colour tags around their content, which runs from the opening tag
    // to the first closing-tag opener. The content may drop the rest of the span's mark-up and
    // make the text shorter, so a key is the content's place in the new text, found while it is
    // built, and the emoji keys move with their placeholders: by the length dropped before them,
    // or out of the table when their placeholder went with the dropped rest.
    std::vector<UnderlineMatch> spans = FindUnderlineTags(mStringBuilder);
    if (spans.empty()) return;
    const std::u16string& src = mStringBuilder;
    std::u16string out;
    out.reserve(src.size());
    std::map<int, EmojiInfo> emoji;
    auto emojiAt = mEmojiDic.begin();
    // The emoji keys below `end` of the source, at `delta` code units from their source place.
    auto moveEmoji = [&](size_t end, long delta) {
        for (; emojiAt != mEmojiDic.end() && static_cast<size_t>(emojiAt->first) < end; ++emojiAt)
            emoji.emplace(static_cast<int>(emojiAt->first + delta), std::move(emojiAt->second));
    };
    auto dropEmoji = [&](size_t end) {
        while (emojiAt != mEmojiDic.end() && static_cast<size_t>(emojiAt->first) < end) ++emojiAt;
    };
    size_t last = 0;
    for (const UnderlineMatch& span : spans) {
        moveEmoji(span.pos, static_cast<long>(out.size()) - static_cast<long>(last));
        out.append(src, last, span.pos - last);
        std::u16string_view hex = std::u16string_view(src).substr(span.pos + 8, 6);
        std::u16string_view content = std::u16string_view(src).substr(span.pos + 15, span.contentEnd - (span.pos + 15));
        out += u"<color=#";
        out += hex;
        out += u">";
        Color32 colour{static_cast<uint8_t>(HexByte(hex[0], hex[1])), static_cast<uint8_t>(HexByte(hex[2], hex[3])),
                       static_cast<uint8_t>(HexByte(hex[4], hex[5])), 255};
        mUnderLineDic[static_cast<int>(out.size())] = {static_cast<int>(content.size()), colour};
        // The opening tags have the same length, so the content's emoji keep their places.
        moveEmoji(span.contentEnd, static_cast<long>(out.size()) - static_cast<long>(span.pos + 15));
        dropEmoji(span.pos + span.len);
        out += content;
        out += u"</color>";
        last = span.pos + span.len;
    }
    moveEmoji(src.size(), static_cast<long>(out.size()) - static_cast<long>(last));
    out.append(src, last);
    mStringBuilder = std::move(out);
    mEmojiDic = std::move(emoji);
}

float EmojiText::preferredWidth() const {
    auto& generator = const_cast<EmojiText*>(this)->cachedTextGeneratorForLayout();
    return generator.GetPreferredWidth(mStringBuilder, GetGenerationSettings({0, 0})) / pixelsPerUnit();
}

float EmojiText::preferredHeight() const {
    auto& generator = const_cast<EmojiText*>(this)->cachedTextGeneratorForLayout();
    return generator.GetPreferredHeight(mStringBuilder, GetGenerationSettings({GetPixelAdjustedRect().width, 0})) /
           pixelsPerUnit();
}

void EmojiText::Awake() {
    Text::Awake();
    if (!atalsDesc()) {
        auto& assets = GameClient::AssetManager::GetInstance();
        m_AtlasDesc = assets.GetAssetObjWithType<UIAtlasDesc>(DescBundlePath + BundleSuffx, DescAssetName);
        mMaterial = assets.GetAssetObjWithType<engine::Material>(MaterialBundlePath + BundleSuffx, MaterialAssetName);
        // Either bundle may not be loaded yet: the text then draws with what it has, emoji codes
        // stay as written without an atlas, and the material stays as it was without one.
        UIAtlasDesc* atlas = atalsDesc();
        if (engine::Material* m = mMaterial.Get()) {
            if (atlas) {
                engine::Texture2D* main = atlas->GetMainTexture();
                m->SetTexture(engine::Shader::PropertyToID("_ImageTex"), main);
                m->SetTexture(engine::Shader::PropertyToID("_ImageAlphaTex"),
                              main ? atlas->GetAlphaTexture(main->name()) : nullptr);
            }
            SetMaterial(m);
        }
    }
    if (!mChildModifyer) SetUpChild();
}

void EmojiText::SetUpChild() {
    auto* child = gameObject()->GetComponentInChildren<EmojiTextModifyer>();
    if (!child) return;  // nothing animates: emoji in the frame table are then not drawn
    child->SetMaterial(material());
    child->SetRaycastTarget(false);
    if (auto* rt = child->rectTransform()) {
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({1, 1});
        rt->SetSizeDelta({0, 0});
        rt->SetPivot(rectTransform()->pivot());
    }
    mChildModifyer = child;
}
