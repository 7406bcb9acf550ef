// Wider letter spacing for the UI text on the same object: in every line of the text, the
// character at place k (0 for the first) moves right by k times the spacing. Lines are the text's
// own line feeds, one quad per code unit of the text property (line feeds and tags included), as
// the layout service lays a text out: a line the layout wraps keeps growing its spacing across
// the wrap, and alignment is not corrected (a centred line grows to the right).
#pragma once

#include "platform/ui/mesh_effect.h"

class TextSpacing : public engine::ui::BaseMeshEffect {
public:
    // One text line in the triangle list: six vertices per character, from the line's start.
    class Line {
    public:
        // end = start + 6 * length - 1, count = 6 * length.
        Line(int startVertexIndex, int length);
        int StartVertexIndex() const { return _startVertexIndex; }
        int EndVertexIndex() const { return _endVertexIndex; }
        int VertexCount() const { return _vertexCount; }

    private:
        int _startVertexIndex, _endVertexIndex, _vertexCount;
    };

    const char* TypeName() const override { return "TextSpacing"; }

    float textSpacing() const { return _textSpacing; }
    void SetTextSpacing(float spacing);

    // While active and the mesh has vertices: the spacing, written into the quads, or, when an
    // effect before this one left the mesh as a triangle list, into the whole list, six vertices
    // a glyph. Without a UI text on the object it logs the error "Missing Text component" and
    // changes nothing.
    void ModifyMesh(engine::ui::VertexHelper& vh) override;

private:
    float _textSpacing = 1;
};
