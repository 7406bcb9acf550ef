/*
 * Holds the build functions of the engine's own asset kinds and the table that BuiltinAssetKinds
 * hands to the registry. Each build first limits the keys its fields may have, then reads and
 * checks the values and makes the object; bad data leaves through Fields::Fail or an
 * AssetDataError, which BuildAsset turns into the load's error text. Text and pictures also have a
 * decode step, which may have run ahead on a loader thread, and their builds collect its result
 * through TakeDecoded. References are resolved during the build, so an asset's build can set off
 * the builds of others.
 */
#include "platform/bundles/builtin_kinds.h"

#include <cmath>

#include "platform/bundles/image_decode.h"
#include "platform/bundles/prefab.h"
#include "platform/render/assets.h"
#include "platform/render/shader.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"

namespace engine {

namespace {

// A missing key reads as 0 and passes.
float NonNegative(const Fields& f, std::string_view key) {
    float v = f.Float(key, 0);
    if (v < 0) f.Fail(key, "must not be negative");
    return v;
}

// A text's bytes are copied off the main thread: a large text costs its copy there.
std::any DecodeText(std::span<const uint8_t> blob) { return std::vector<uint8_t>(blob.begin(), blob.end()); }

// DecodeImage reports failure by return value; raising it here lets PrepareAsset keep the message
// until the build takes it.
std::any DecodePicture(std::span<const uint8_t> blob) {
    DecodedImage img;
    std::string error;
    if (!DecodeImage(blob, img, error)) throw AssetDataError(error);
    return img;
}

std::shared_ptr<Object> BuildText(const AssetData& a) {
    a.fields.OnlyKeys({"text"});
    if (!a.blob.empty()) {
        if (a.fields.Has("text")) a.fields.Fail("text", "give a blob or a text, not both");
        // The type asked for must be exactly the one DecodeText puts in the std::any, or the cast
        // raises. The same pairing holds for DecodePicture and DecodedImage.
        return std::make_shared<TextAsset>(std::string(a.name), TakeDecoded<std::vector<uint8_t>>(a, DecodeText));
    }
    // An empty blob counts as none, so a zero-length source file also ends up here and takes its
    // content from the field.
    std::string text = a.fields.String("text");
    return std::make_shared<TextAsset>(std::string(a.name), std::vector<uint8_t>(text.begin(), text.end()));
}

std::shared_ptr<Object> BuildTexture(const AssetData& a) {
    a.fields.OnlyKeys({"width", "height"});
    auto tex = std::make_shared<Texture2D>(std::string(a.name));
    if (!a.blob.empty()) {
        if (a.fields.Has("width") || a.fields.Has("height"))
            a.fields.Fail("width", "the size of a picture comes from the picture");
        DecodedImage img = TakeDecoded<DecodedImage>(a, DecodePicture);
        tex->SetPixels32(img.width, img.height, std::move(img.rgba));
        return tex;
    }
    // The -1 defaults make a missing size fail the same check as a negative one, while an explicit
    // 0 goes on to the cap check.
    int w = a.fields.Int("width", -1), h = a.fields.Int("height", -1);
    if (w < 0 || h < 0) a.fields.Fail("width", "a texture needs a picture blob, or a width and a height");
    if (!TextureSizeAllowed(w, h)) a.fields.Fail("width", "size over the texture caps");
    return std::make_shared<Texture2D>(std::string(a.name), w, h);
}

std::shared_ptr<Object> BuildSprite(const AssetData& a) {
    const Fields& f = a.fields;
    f.OnlyKeys({"texture", "rect", "pivot", "pixelsPerUnit"});
    Texture2D* tex = f.Reference<Texture2D>("texture");
    // Without an explicit rect the sprite covers the whole texture; with no texture either, the
    // rect is empty.
    Rect whole{0, 0, tex ? float(tex->width()) : 0.0f, tex ? float(tex->height()) : 0.0f};
    Rect rect = f.RectValue("rect", whole);
    if (rect.width < 0 || rect.height < 0) f.Fail("rect", "negative size");
    // A rect may touch the far edge but not pass it: on a texture 64 wide, x 32 with width 32 ends
    // at 64 and fits, while x 40 ends at 72 and is refused. Without a texture there is nothing to
    // check against.
    if (tex && (rect.x < 0 || rect.y < 0 || rect.x + rect.width > tex->width() || rect.y + rect.height > tex->height()))
        f.Fail("rect", "outside the texture");
    float ppu = f.Float("pixelsPerUnit", Sprite::kDefaultPixelsPerUnit);
    if (ppu <= 0) f.Fail("pixelsPerUnit", "must be above 0");
    return std::make_shared<Sprite>(std::string(a.name), tex, rect, f.Vec2("pivot", {0.5f, 0.5f}), ppu);
}

ShaderPropertyType ParsePropertyType(const Fields& f) {
    static const std::pair<const char*, ShaderPropertyType> kTypes[] = {
        {"Color", ShaderPropertyType::Color},     {"Vector", ShaderPropertyType::Vector},
        {"Float", ShaderPropertyType::Float},     {"Range", ShaderPropertyType::Range},
        {"Texture", ShaderPropertyType::Texture}, {"Int", ShaderPropertyType::Int}};
    std::string t = f.String("type");
    for (auto& [name, type] : kTypes)
        if (t == name) return type;
    // Fail has to raise here, since no value is returned after it. Names match by exact case, so
    // "color" is refused where "Color" is accepted.
    f.Fail("type", "unknown property type '" + t + "'");
}

std::shared_ptr<Object> BuildShader(const AssetData& a) {
    a.fields.OnlyKeys({"name", "properties"});
    std::vector<Shader::Property> props;
    for (const Fields& p : a.fields.List("properties")) {
        p.OnlyKeys({"name", "type"});
        std::string name = p.String("name");
        if (name.empty()) p.Fail("name", "missing");
        props.push_back({std::move(name), ParsePropertyType(p)});
    }
    // The shader's own name may differ from the asset's name, which is only the default.
    return std::make_shared<Shader>(a.fields.String("name", std::string(a.name)), std::move(props));
}

std::shared_ptr<Object> BuildMaterial(const AssetData& a) {
    const Fields& f = a.fields;
    f.OnlyKeys({"shader", "renderQueue", "properties"});
    auto m = std::make_shared<Material>(std::string(a.name), f.Reference<Shader>("shader"));
    // Set only when given, so a material without the key keeps the queue it was constructed with.
    if (f.Has("renderQueue")) m->SetRenderQueue(f.Int("renderQueue"));
    for (const Fields& p : f.List("properties")) {
        p.OnlyKeys({"name", "color", "vector", "float", "int", "texture"});
        std::string name = p.String("name");
        if (name.empty()) p.Fail("name", "missing");
        // Counts the raw keys: the name plus one value makes 2. A property with both "color" and
        // "float" has 3 and is refused, as is a bare name with 1. This check is what lets the
        // chain below stop at the first key it finds and take "texture" as the last case.
        if (p.raw().size() != 2) p.Fail("name", "a property takes exactly one value");
        int id = Shader::PropertyToID(name);
        if (p.Has("color"))
            m->SetColor(id, p.ColorValue("color"));
        else if (p.Has("vector"))
            m->SetVector(id, p.Vec4("vector"));
        else if (p.Has("float"))
            m->SetFloat(id, p.Float("float"));
        else if (p.Has("int"))
            m->SetInt(id, p.Int("int"));
        else
            m->SetTexture(id, p.Reference<Texture>("texture"));
    }
    return m;
}

std::shared_ptr<Object> BuildFont(const AssetData& a) {
    a.fields.OnlyKeys({"baseSize"});
    int size = a.fields.Int("baseSize", 16);
    if (size <= 0) a.fields.Fail("baseSize", "must be above 0");
    return std::make_shared<Font>(std::string(a.name), size);
}

std::shared_ptr<Object> BuildMesh(const AssetData& a) {
    const Fields& f = a.fields;
    f.OnlyKeys({"vertices", "uv", "triangles"});
    auto mesh = std::make_shared<Mesh>(std::string(a.name));
    mesh->vertices = f.Vec3List("vertices");
    mesh->uv = f.Vec2List("uv");
    // The uv list may be left out altogether, but a partial one is refused, because entries pair
    // with vertices by index.
    if (!mesh->uv.empty() && mesh->uv.size() != mesh->vertices.size()) f.Fail("uv", "one uv per vertex");
    mesh->triangles = f.Ints("triangles");
    if (mesh->triangles.size() % 3 != 0) f.Fail("triangles", "not a whole number of triangles");
    // Runs once the vertices are in place: with 4 vertices the indices 0 to 3 pass and 4 is
    // refused. A mesh without vertices can therefore have no triangles.
    for (int i : mesh->triangles)
        if (i < 0 || static_cast<size_t>(i) >= mesh->vertices.size()) f.Fail("triangles", "vertex index out of range");
    return mesh;
}

std::shared_ptr<Object> BuildNavMesh(const AssetData& a) {
    a.fields.OnlyKeys({"polygons"});
    auto nav = std::make_shared<NavMeshData>(std::string(a.name));
    for (const Fields& p : a.fields.List("polygons")) {
        p.OnlyKeys({"points", "area"});
        NavMeshData::Polygon poly;
        poly.points = p.Vec3List("points");
        // Checked before the polygon is added; a failure in any polygon gives up the whole asset,
        // not just that entry.
        if (poly.points.size() < 3) p.Fail("points", "a polygon needs at least 3 points");
        poly.area = p.Int("area", 0);
        if (poly.area < 0) p.Fail("area", "must not be negative");
        nav->polygons.push_back(std::move(poly));
    }
    return nav;
}

std::shared_ptr<Object> BuildAudio(const AssetData& a) {
    a.fields.OnlyKeys({"length"});
    return std::make_shared<AudioClip>(std::string(a.name), NonNegative(a.fields, "length"));
}

std::shared_ptr<Object> BuildAnimation(const AssetData& a) {
    a.fields.OnlyKeys({"length", "loop"});
    return std::make_shared<AnimationClip>(std::string(a.name), NonNegative(a.fields, "length"),
                                           a.fields.Bool("loop", false));
}

std::shared_ptr<Object> BuildController(const AssetData& a) {
    a.fields.OnlyKeys({"states"});
    auto c = std::make_shared<RuntimeAnimatorController>(std::string(a.name));
    for (const Fields& s : a.fields.List("states")) {
        s.OnlyKeys({"name", "clip"});
        std::string name = s.String("name");
        if (name.empty()) s.Fail("name", "missing");
        // The clip is held as a Ref, so it reads as null once the clip is destroyed.
        c->states.push_back({std::move(name), Ref<AnimationClip>(s.Reference<AnimationClip>("clip"))});
    }
    return c;
}

std::shared_ptr<Object> BuildPrefab(const AssetData& a) { return Prefab::FromFields(std::string(a.name), a.fields); }

}  // namespace

// Each row gives the type name, whether a blob is accepted, the build and, where there is one, the
// decode step. A kind marked false never sees a blob in its build, since BuildAsset refuses the
// asset first. Type names must differ: the registry's emplace would silently drop a second row of
// the same name.
std::vector<AssetKind> BuiltinAssetKinds() {
    return {
        {"TextAsset", true, BuildText, DecodeText},
        {"Texture2D", true, BuildTexture, DecodePicture},
        {"Sprite", false, BuildSprite},
        {"Shader", false, BuildShader},
        {"Material", false, BuildMaterial},
        {"Font", false, BuildFont},
        {"Mesh", false, BuildMesh},
        {"NavMeshData", false, BuildNavMesh},
        {"AudioClip", false, BuildAudio},
        {"AnimationClip", false, BuildAnimation},
        {"RuntimeAnimatorController", false, BuildController},
        {"Prefab", false, BuildPrefab},
    };
}

}  // namespace engine
