// Mesh effects: modifiers that change the mesh of the graphic on their object at each rebuild.
// Enabling, disabling or changing one marks the graphic's vertices dirty; an effect that is not
// active leaves the mesh as it is.
#pragma once

#include "platform/ui/graphic.h"

namespace engine::ui {

class BaseMeshEffect : public UIBehaviour, public IMeshModifier {
public:
    Graphic* graphic() const { return GetComponent<Graphic>(); }

protected:
    void OnEnable() override { Dirty(); }
    void OnDisable() override { Dirty(); }
    void Dirty() const {
        if (Graphic* g = graphic()) g->SetVerticesDirty();
    }
};

// A copy of the mesh behind it, moved by effectDistance and drawn in effectColor.
class Shadow : public BaseMeshEffect {
public:
    const char* TypeName() const override { return "Shadow"; }
    Color effectColor() const { return _color; }
    void SetEffectColor(Color c);
    Vector2 effectDistance() const { return _distance; }
    void SetEffectDistance(Vector2 d);
    // The copy's alpha is multiplied by the graphic's own.
    bool useGraphicAlpha() const { return _useGraphicAlpha; }
    void SetUseGraphicAlpha(bool v);
    void ModifyMesh(VertexHelper& vh) override;

protected:
    // Puts moved, recoloured copies of verts [start, end) before them; the originals go last.
    void ApplyShadow(std::vector<UIVertex>& verts, Color32 color, size_t start, size_t end, float x, float y) const;

private:
    Color _color{0, 0, 0, 0.5f};
    Vector2 _distance{1, -1};
    bool _useGraphicAlpha = true;
};

// Four such copies, one at each diagonal.
class Outline : public Shadow {
public:
    const char* TypeName() const override { return "Outline"; }
    void ModifyMesh(VertexHelper& vh) override;
};

}  // namespace engine::ui
