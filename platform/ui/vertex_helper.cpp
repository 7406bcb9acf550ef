/*
 * Gathers a mesh in two growing lists, vertices and the indices that join them into triangles.
 * Bulk additions shift their indices by the vertex count held beforehand, so pieces added in turn
 * do not clash. Reading the mesh back as a stream repeats shared vertices.
 */
#include "platform/ui/vertex_helper.h"

#include <stdexcept>
#include <string>

namespace engine::ui {

namespace {
void CheckIndex(int index, size_t count) {
    if (index < 0 || static_cast<size_t>(index) >= count)
        throw std::out_of_range("VertexHelper: vertex " + std::to_string(index) + " of " + std::to_string(count));
}
}  // namespace

void VertexHelper::Clear() {
    _verts.clear();
    _indices.clear();
}

void VertexHelper::PopulateUIVertex(UIVertex& vertex, int index) const {
    CheckIndex(index, _verts.size());
    vertex = _verts[index];
}

void VertexHelper::SetUIVertex(const UIVertex& vertex, int index) {
    CheckIndex(index, _verts.size());
    _verts[index] = vertex;
}

void VertexHelper::AddVert(Vector3 position, Color32 color, Vector2 uv0) {
    // Normal, tangent and uv1 keep the defaults of UIVertex.
    UIVertex v;
    v.position = position;
    v.color = color;
    v.uv0 = uv0;
    _verts.push_back(v);
}

void VertexHelper::AddVert(const UIVertex& vertex) { _verts.push_back(vertex); }

// Indices count from the first vertex of the whole mesh and are stored as given.
void VertexHelper::AddTriangle(int a, int b, int c) {
    _indices.push_back(a);
    _indices.push_back(b);
    _indices.push_back(c);
}

void VertexHelper::AddUIVertexQuad(const std::array<UIVertex, 4>& quad) {
    // Taken before the corners go in: with 4 vertices held, the triangles become (4, 5, 6) and (6,
    // 7, 4).
    int start = currentVertCount();
    for (const auto& v : quad) _verts.push_back(v);
    AddTriangle(start, start + 1, start + 2);
    AddTriangle(start + 2, start + 3, start);
}

void VertexHelper::AddUIVertexStream(const std::vector<UIVertex>& verts, const std::vector<int>& indices) {
    int start = currentVertCount();
    _verts.insert(_verts.end(), verts.begin(), verts.end());
    // Incoming indices count from the start of verts: with 10 vertices held, 2 becomes 12.
    for (int i : indices) _indices.push_back(start + i);
}

void VertexHelper::AddUIVertexTriangleStream(const std::vector<UIVertex>& stream) {
    int start = currentVertCount();
    _verts.insert(_verts.end(), stream.begin(), stream.end());
    for (size_t i = 0; i < stream.size(); ++i) _indices.push_back(start + static_cast<int>(i));
}

void VertexHelper::GetUIVertexStream(std::vector<UIVertex>& stream) const {
    stream.clear();
    stream.reserve(_indices.size());
    for (int i : _indices) stream.push_back(_verts[i]);
}

}  // namespace engine::ui
