// A text drawn as a row of atlas sprites into the mesh of its own scene object's mesh renderer,
// for text shown in the 3D scene. For every code unit c of the text, the sprite named prefix + c
// of the atlas descriptor "ui_atlas_desc" in the atlas bundle; one without a sprite is skipped.
//
// The row starts at the object's local origin and grows to the right and upwards, one local unit
// per texture pixel: each glyph is its sprite's size with both sides rounded to the nearest
// integer (halfway to even), and the pen moves by the sprite width plus the spacing, rounded as
// one sum. The alignment is stored and returned; it does not move the glyphs.
//
// Every ImgText that names the same atlas bundle shares one atlas and one material (the shader
// "Shader/ImgText" of the shader descriptor "shader_desc" in "shader.ab", with "_MainTex" and
// "_AlphaTex" set from the atlas), both cached for the process from the first time the path
// resolves (an atlas whose bundle was unloaded since is looked up again, and the material takes
// the new textures). Nothing is loaded here: an atlas bundle that is not loaded yet gives an empty
// mesh and no material, and a later write of the same path tries again while the renderer still
// has no material.
//
// Main thread only: the scratch vectors and lists are shared by every instance and reused by
// every build.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "assets/ui_atlas_desc.h"
#include "platform/engine/component.h"
#include "platform/render/assets.h"
#include "platform/render/renderer.h"
#include "platform/render/shader.h"

class ImgText : public engine::MonoBehaviour {
public:
    static const std::string AtlasAssetName;  // "ui_atlas_desc"
    static const std::string ShaderName;      // "Shader/ImgText"
    static engine::Vector3 sVertice;
    static engine::Vector2 sUV;
    static std::vector<engine::Vector3> sVertices;
    static std::vector<engine::Vector2> sUVs;
    static std::vector<engine::Color> sColors;
    static std::vector<int> sTriangles;
    // Atlases and materials by bundle path. An atlas whose bundle was unloaded counts as missing
    // and is looked up again; the path's material then takes the textures of the new load.
    static std::map<std::string, engine::Ref<UIAtlasDesc>> sAtlasDescMap;
    static std::map<std::string, engine::Ref<engine::Material>> sMaterialMap;

    const char* TypeName() const override { return "ImgText"; }

    // The write of the property atlasBundlePath (SetAtlasBundlePath below is the step that
    // applies a path). Accepted only when empty, or when it both begins with "ui/" and ends with
    // ".ab"; anything else is ignored without a message. An accepted path is applied when it
    // differs from the stored one or while the renderer has no material.
    const std::string& atlasBundlePath() const { return _atlasBundlePath; }
    void AssignAtlasBundlePath(std::string_view path);

    engine::Color color() const { return _color; }
    // A different colour is stored and written into the vertex colours of the built mesh only.
    void SetColor(engine::Color c);
    const std::string& prefix() const { return _prefix; }
    void SetPrefix(std::string prefix);
    std::string text() const;
    void SetText(std::string_view utf8);
    const std::u16string& text16() const { return _text; }
    void SetText16(std::u16string text);
    float spacing() const { return _spacing; }
    void SetSpacing(float spacing);
    int alignment() const { return _alignment; }
    void SetAlignment(int alignment) { _alignment = alignment; }

    // Stores the path, resolves atlas and material when it is not empty, then UpdateMaterial and
    // UpdateMesh whether or not anything was found.
    void SetAtlasBundlePath(const std::string& bundlePath);
    // The renderer's material: none for an empty path, else the cached material of the path.
    void UpdateMaterial();
    void UpdateMesh();
    void UpdateMeshColor();

    // The mesh this component owns; none before the first build.
    engine::Mesh* mesh() const { return _mesh.Get(); }

    static UIAtlasDesc* GetUIAtlasDesc(const std::string& bundlePath);
    static engine::Shader* GetShader(const std::string& shaderName);

private:
    // The cached atlas of the path, looked up when missing.
    static UIAtlasDesc* ResolveAtlas(const std::string& bundlePath);
    static void SetAtlasTextures(engine::Material& material, UIAtlasDesc& atlas);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Ref<engine::Mesh> _mesh;
    engine::Ref<engine::MeshFilter> _meshFilter;
    engine::Ref<engine::MeshRenderer> _meshRenderer;
    std::string _atlasBundlePath;
    engine::Color _color = engine::Color::white();
    std::string _prefix;
    std::u16string _text;
    float _spacing = 0;
    int _alignment = 6;
};
