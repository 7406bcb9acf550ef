// The child graphic of an EmojiText that draws its animated emoji. It shares the text's list of
// cached quads (never copying it) and draws, at each of its mesh rebuilds, every quad of a frame
// count above 0 with the frame the engine time shows now. The text refreshes it at most four
// times a second, so the emoji animate without the text being laid out again.
#pragma once

#include <memory>

#include "platform/ui/image.h"
#include "ui/emoji_text.h"

class EmojiTextModifyer : public engine::ui::Image {
public:
    const char* TypeName() const override { return "EmojiTextModifyer"; }

    // Takes the quad list and the first frame number, and marks the mesh for rebuilding.
    void SetData(std::shared_ptr<EmojiText::VertexList> list, int startIndex);
    EmojiText* parentEmojiText() const { return mParentEmojiText.Get(); }

protected:
    // The graphic's own creation step, then the nearest EmojiText at or above its object.
    void Awake() override;
    void OnPopulateMesh(engine::ui::VertexHelper& vh) override;

private:
    int mEmojiStartIndex = EmojiText::mEmojiStartIndex;
    std::shared_ptr<EmojiText::VertexList> mVertexsList;
    engine::Ref<EmojiText> mParentEmojiText;
};
