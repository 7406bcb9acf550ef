/*
 * Each mesh rebuild writes the current frame's UVs straight into the shared quads and emits them.
 * Awake must have found the parent, since its atlas supplies the sprites, and SetData must have
 * handed over a list.
 */
#include "ui/emoji_text_modifyer.h"

#include "platform/engine/game_object.h"
#include "platform/engine/time.h"

void EmojiTextModifyer::Awake() {
    Image::Awake();
    mParentEmojiText = gameObject()->GetComponentInParent<EmojiText>();
}

void EmojiTextModifyer::SetData(std::shared_ptr<EmojiText::VertexList> list, int startIndex) {
    mVertexsList = std::move(list);
    mEmojiStartIndex = startIndex;
    SetVerticesDirty();
}

void EmojiTextModifyer::OnPopulateMesh(engine::ui::VertexHelper& vh) {
    // Clearing first means that every early return below leaves an empty mesh, not the previous
    // emoji.
    vh.Clear();
    EmojiText* parent = mParentEmojiText.Get();
    if (!mVertexsList || !parent || mVertexsList->empty()) return;
    UIAtlasDesc* atlas = parent->atalsDesc();
    if (!atlas) return;
    const float now = engine::Time::time();
    for (EmojiText::UIVertexInfo& info : *mVertexsList) {
        if (info.frameCount <= 0 || !info.id) continue;
        int frame = EmojiText::EmojiFrame(now, info.frameCount, mEmojiStartIndex);
        engine::Sprite* sprite = atlas->GetSprite(EmojiText::EmojiSpriteName(*info.id, frame));
        if (!sprite) continue;  // a frame the atlas lacks shows nothing
        // For example, an outerUV of (0, 0.5, 0.25, 1) gives the corners (0, 1), (0.25, 1), (0.25,
        // 0.5), (0, 0.5).
        const engine::Vector4 uv = sprite->outerUV();
        info.uiVertexs[0].uv0 = {uv.x, uv.w};
        info.uiVertexs[1].uv0 = {uv.z, uv.w};
        info.uiVertexs[2].uv0 = {uv.z, uv.y};
        info.uiVertexs[3].uv0 = {uv.x, uv.y};
        vh.AddUIVertexQuad(info.uiVertexs);
    }
}
