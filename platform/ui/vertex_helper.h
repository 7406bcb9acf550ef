// Vertices of UI meshes. A graphic fills a VertexHelper with vertices and triangles each time its
// mesh is rebuilt; mesh modifiers then change them, and the result goes to the graphic's canvas
// renderer.
#pragma once

#include <array>
#include <vector>

#include "platform/engine/math.h"

namespace engine::ui {

struct UIVertex {
    Vector3 position;
    Vector3 normal{0, 0, -1};
    Vector4 tangent{1, 0, 0, -1};
    Color32 color{255, 255, 255, 255};
    Vector2 uv0;
    Vector2 uv1;
    bool operator==(const UIVertex&) const = default;
};

class VertexHelper {
public:
    void Clear();
    int currentVertCount() const { return static_cast<int>(_verts.size()); }
    int currentIndexCount() const { return static_cast<int>(_indices.size()); }

    // Reads and writes one vertex; an index out of range is an error.
    void PopulateUIVertex(UIVertex& vertex, int index) const;
    void SetUIVertex(const UIVertex& vertex, int index);

    void AddVert(Vector3 position, Color32 color, Vector2 uv0);
    void AddVert(const UIVertex& vertex);
    void AddTriangle(int a, int b, int c);
    // Four corners in order; two triangles (0, 1, 2) and (2, 3, 0).
    void AddUIVertexQuad(const std::array<UIVertex, 4>& quad);
    void AddUIVertexStream(const std::vector<UIVertex>& verts, const std::vector<int>& indices);
    // A triangle list: every three vertices make a triangle.
    void AddUIVertexTriangleStream(const std::vector<UIVertex>& stream);
    // The mesh as a triangle list, one vertex per index (a quad gives its corners as 0, 1, 2,
    // 2, 3, 0).
    void GetUIVertexStream(std::vector<UIVertex>& stream) const;

    const std::vector<UIVertex>& vertices() const { return _verts; }
    const std::vector<int>& indices() const { return _indices; }

private:
    std::vector<UIVertex> _verts;
    std::vector<int> _indices;
};

}  // namespace engine::ui
