/*
 * Builds a mesh of atlas sprite quads for a text and shows it through a mesh renderer. Changes of
 * path, prefix, text or spacing rebuild the mesh at once, while a colour change rewrites only the
 * vertex colours. Atlases and materials are kept in static maps by bundle path, so texts with the
 * same path share one material. Awake fetches the mesh filter and renderer that the later steps
 * hand the mesh and material to.
 */
#include "ui/img_text.h"

#include "assets/asset_manager.h"
#include "assets/shader_desc.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "ui/glyph_sprite.h"
#include "ui/whole_number.h"

using engine::Vector2;
using engine::Vector3;

const std::string ImgText::AtlasAssetName = "ui_atlas_desc";
const std::string ImgText::ShaderName = "Shader/ImgText";
// Scratch space shared by every instance: a rebuild clears the lists and fills them anew, which
// reuses their memory. Only one rebuild may run at a time.
Vector3 ImgText::sVertice;
Vector2 ImgText::sUV;
std::vector<Vector3> ImgText::sVertices;
std::vector<Vector2> ImgText::sUVs;
std::vector<engine::Color> ImgText::sColors;
std::vector<int> ImgText::sTriangles;
std::map<std::string, engine::Ref<UIAtlasDesc>> ImgText::sAtlasDescMap;
std::map<std::string, engine::Ref<engine::Material>> ImgText::sMaterialMap;

namespace {
// A key never stored and one whose object is gone both give null, so callers treat the two alike
// and make or look up the object again.
template <class T>
T* Cached(const std::map<std::string, engine::Ref<T>>& map, const std::string& key) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : it->second.Get();
}
}  // namespace

UIAtlasDesc* ImgText::GetUIAtlasDesc(const std::string& bundlePath) {
    return GameClient::AssetManager::GetInstance().GetUIAtlasDesc(bundlePath, AtlasAssetName);
}

engine::Shader* ImgText::GetShader(const std::string& shaderName) {
    ShaderDesc* desc = GameClient::AssetManager::GetInstance().GetShaderDesc("shader.ab", "shader_desc");
    // Null when either the descriptor or the shader in it is not found; SetAtlasBundlePath then
    // makes no material.
    return desc ? desc->GetShader(shaderName) : nullptr;
}

void ImgText::Awake() {
    _meshFilter = GetComponent<engine::MeshFilter>();
    _meshRenderer = GetComponent<engine::MeshRenderer>();
    if (engine::MeshRenderer* r = _meshRenderer.Get()) {
        r->SetLightProbeUsage(engine::LightProbeUsage::Off);
        r->SetReflectionProbeUsage(engine::ReflectionProbeUsage::Off);
        r->SetShadowCastingMode(engine::ShadowCastingMode::Off);
        r->SetReceiveShadows(false);
        r->SetMotionVectorGenerationMode(engine::MotionVectorGenerationMode::ForceNoMotion);
    }
}

void ImgText::OnDestroy() {
    // The mesh was made for this component alone; it would outlive it otherwise.
    if (engine::Mesh* m = _mesh.Get()) engine::Object::Destroy(m);
}

void ImgText::AssignAtlasBundlePath(std::string_view path) {
    // "ui/num.ab" and the empty path pass; "ui/num" is ignored without a message and the current
    // path stays.
    bool accepted = path.empty() || (path.starts_with("ui/") && path.ends_with(".ab"));
    if (!accepted) return;
    engine::MeshRenderer* r = _meshRenderer.Get();
    bool hasMaterial = r && r->sharedMaterial();
    // The same path is written again while the renderer has no material, so that repeating the
    // call picks up a bundle or shader that has become available since.
    if (path != _atlasBundlePath || !hasMaterial) SetAtlasBundlePath(std::string(path));
}

void ImgText::SetAtlasTextures(engine::Material& material, UIAtlasDesc& atlas) {
    // The alpha texture is looked up by the main texture's name. Without a main texture both slots
    // are set to null, so that the material keeps none from an earlier load.
    engine::Texture2D* main = atlas.GetMainTexture();
    material.SetTexture(engine::Shader::PropertyToID("_MainTex"), main);
    material.SetTexture(engine::Shader::PropertyToID("_AlphaTex"),
                        main ? atlas.GetAlphaTexture(main->name()) : nullptr);
}

UIAtlasDesc* ImgText::ResolveAtlas(const std::string& bundlePath) {
    if (UIAtlasDesc* atlas = Cached(sAtlasDescMap, bundlePath)) return atlas;
    // Never resolved, or its bundle was unloaded since (the cached atlas is gone with it).
    UIAtlasDesc* atlas = GetUIAtlasDesc(bundlePath);
    // A failure is not stored, so the next call looks the atlas up again.
    if (!atlas) return nullptr;
    sAtlasDescMap[bundlePath] = atlas;
    // The path's material outlives an unloaded bundle; it takes the textures of the new load.
    if (engine::Material* m = Cached(sMaterialMap, bundlePath)) SetAtlasTextures(*m, *atlas);
    return atlas;
}

void ImgText::SetAtlasBundlePath(const std::string& bundlePath) {
    // Stored even if the atlas cannot be resolved, so that a later UpdateMesh can still find it by
    // this path.
    _atlasBundlePath = bundlePath;
    if (!bundlePath.empty()) {
        UIAtlasDesc* atlas = ResolveAtlas(bundlePath);
        // Only the first text to use a path makes its material; later ones find it in the map.
        // Changing that material therefore changes every text of the path.
        if (atlas && !Cached(sMaterialMap, bundlePath)) {
            if (engine::Shader* shader = GetShader(ShaderName)) {
                auto* m = engine::Object::New<engine::Material>("ImgText " + bundlePath, shader);
                SetAtlasTextures(*m, *atlas);
                sMaterialMap[bundlePath] = m;
            } else {
                // Without the shader no material is made: the next write of the path tries again.
                engine::Debug::LogWarning("ImgText: no shader '" + ShaderName + "' in shader.ab (is it loaded?); '" +
                                          bundlePath + "' has no material yet");
            }
        }
    }
    // Both run whatever was resolved above: with no material or atlas the renderer is given null
    // and the mesh is emptied, so nothing of the former path stays visible.
    UpdateMaterial();
    UpdateMesh();
}

void ImgText::UpdateMaterial() {
    engine::MeshRenderer* r = _meshRenderer.Get();
    if (!r) return;
    r->SetSharedMaterial(_atlasBundlePath.empty() ? nullptr : Cached(sMaterialMap, _atlasBundlePath));
}

void ImgText::SetColor(engine::Color c) {
    if (c == _color) return;
    _color = c;
    UpdateMeshColor();
}

void ImgText::SetPrefix(std::string prefix) {
    if (prefix == _prefix) return;
    _prefix = std::move(prefix);
    UpdateMesh();
}

std::string ImgText::text() const { return engine::ui::Utf16ToUtf8(_text); }

void ImgText::SetText(std::string_view utf8) { SetText16(engine::ui::Utf8ToUtf16(utf8)); }

void ImgText::SetText16(std::u16string text) {
    if (text == _text) return;
    _text = std::move(text);
    UpdateMesh();
}

void ImgText::SetSpacing(float spacing) {
    if (spacing == _spacing) return;
    _spacing = spacing;
    UpdateMesh();
}

// Makes the mesh on the first call and refills the same one afterwards, so the mesh filter needs
// it only once.
void ImgText::UpdateMesh() {
    engine::Mesh* mesh = _mesh.Get();
    if (!mesh) {
        mesh = engine::Object::New<engine::Mesh>("ImgText");
        mesh->MarkDynamic();
        _mesh = mesh;
        if (engine::MeshFilter* f = _meshFilter.Get()) f->SetMesh(mesh);
    }
    // Cleared before the early returns, so that an empty text or a missing atlas shows nothing
    // rather than the old glyphs.
    mesh->Clear();
    if (_atlasBundlePath.empty() || _text.empty()) return;
    UIAtlasDesc* atlas = ResolveAtlas(_atlasBundlePath);
    if (!atlas) return;

    sVertices.clear();
    sUVs.clear();
    sColors.clear();
    sTriangles.clear();
    // x is the pen in whole pixels and q the number of quads made; a code unit without a sprite
    // moves neither.
    int x = 0, q = 0;
    for (char16_t c : _text) {
        engine::Sprite* sprite = GlyphSprite(*atlas, _prefix, c);
        if (!sprite) continue;
        engine::Vector4 uv = sprite->outerUV();
        // The quad rounds the width alone, whereas the pen rounds width and spacing together:
        // width 10.4 with spacing 0.3 draws 10 wide but advances 11.
        float w = RoundHalfEven(sprite->rect().width), h = RoundHalfEven(sprite->rect().height);
        const float px = static_cast<float>(x);
        // The row starts at the local origin and every glyph stands on y = 0; there is no
        // alignment here.
        const Vector3 corners[4] = {{px, 0, 0}, {px, h, 0}, {px + w, h, 0}, {px + w, 0, 0}};
        const Vector2 uvs[4] = {{uv.x, uv.y}, {uv.x, uv.w}, {uv.z, uv.w}, {uv.z, uv.y}};
        for (int k = 0; k < 4; ++k) {
            sVertice = corners[k];
            sUV = uvs[k];
            sVertices.push_back(sVertice);
            sUVs.push_back(sUV);
            sColors.push_back(_color);
        }
        // Four vertices per quad, two triangles sharing a diagonal: the second quad (q = 1) gives
        // 4, 5, 6 and 6, 7, 4.
        for (int t : {4 * q, 4 * q + 1, 4 * q + 2, 4 * q + 2, 4 * q + 3, 4 * q}) sTriangles.push_back(t);
        ++q;
        // A NaN spacing moves the pen by nothing, a huge one no further than the int range.
        x = TruncatedInt(static_cast<double>(x) + RoundHalfEven(sprite->rect().width + _spacing));
    }
    mesh->vertices = sVertices;
    mesh->uv = sUVs;
    mesh->colors = sColors;
    mesh->triangles = sTriangles;
}

void ImgText::UpdateMeshColor() {
    engine::Mesh* mesh = _mesh.Get();
    // With no text or mesh the colour only stays in _color, and the next rebuild applies it.
    if (_text.empty() || !mesh) return;
    // Sized from the mesh's own vertices, so the colours match them in number even when skipped
    // code units make the quads fewer than the characters.
    mesh->colors.assign(mesh->vertices.size(), _color);
}
