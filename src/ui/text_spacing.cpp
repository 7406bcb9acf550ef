#include "ui/text_spacing.h"

#include "platform/engine/log.h"
#include "platform/ui/text.h"

TextSpacing::Line::Line(int startVertexIndex, int length)
    : _startVertexIndex(startVertexIndex),
      _endVertexIndex(startVertexIndex + 6 * length - 1),
      _vertexCount(6 * length) {}

namespace {
// Whether the buffer holds a plain triangle list (each vertex used once, in order), as an effect
// that rewrote the mesh from its stream leaves it, rather than four corners a quad.
bool IsTriangleList(const engine::ui::VertexHelper& vh) {
    const std::vector<int>& indices = vh.indices();
    if (indices.size() != vh.vertices().size()) return false;
    for (size_t i = 0; i < indices.size(); ++i)
        if (indices[i] != static_cast<int>(i)) return false;
    return true;
}
}  // namespace

void TextSpacing::SetTextSpacing(float spacing) {
    if (spacing == _textSpacing) return;
    _textSpacing = spacing;
    Dirty();
}

void TextSpacing::ModifyMesh(engine::ui::VertexHelper& vh) {
    if (!IsActive() || vh.currentVertCount() == 0) return;
    auto* text = GetComponent<engine::ui::Text>();
    if (!text) {
        engine::Debug::LogError("Missing Text component");
        return;
    }
    std::vector<engine::ui::UIVertex> stream;
    vh.GetUIVertexStream(stream);

    // The lines of the text property; each but the last counts the quad of its line feed.
    std::vector<int> lengths{0};
    for (char16_t c : text->text16()) {
        if (c == u'\n')
            lengths.push_back(0);
        else
            ++lengths.back();
    }
    std::vector<Line> lines;
    lines.emplace_back(0, lengths[0] + 1);
    for (size_t i = 1; i < lengths.size(); ++i) {
        bool lastLine = i + 1 == lengths.size();
        lines.emplace_back(lines.back().EndVertexIndex() + 1, lengths[i] + (lastLine ? 0 : 1));
    }

    // An effect before this one (a gradient, an outline) may have left the buffer as the
    // triangle list itself, six vertices a glyph: then the whole list goes back, rather than
    // corners written where the buffer holds no quads.
    const bool asList = IsTriangleList(vh);
    const int streamSize = static_cast<int>(stream.size());
    const int vertCount = vh.currentVertCount();
    for (const Line& line : lines) {
        for (int j = line.StartVertexIndex() + 6; j <= line.EndVertexIndex(); ++j) {
            if (j < 0 || j >= streamSize) continue;
            const int k = (j - line.StartVertexIndex()) / 6;
            engine::ui::UIVertex& v = stream[j];
            v.position.x += _textSpacing * k;
            if (asList) continue;
            // Positions 3 and 5 of a group repeat corners 2 and 0.
            const int q = j / 6, r = j % 6;
            const int corner = r <= 2 ? r : r == 4 ? 3 : -1;
            if (corner >= 0 && 4 * q + corner < vertCount) vh.SetUIVertex(v, 4 * q + corner);
        }
    }
    if (asList) {
        vh.Clear();
        vh.AddUIVertexTriangleStream(stream);
    }
}
