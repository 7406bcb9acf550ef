// Assets and how they are loaded: textures, sprites, shaders and materials, fonts, meshes, text,
// clips, animator controllers, the built-in resources folder and asset bundles.
#include "platform/bundles/asset_bundle.h"
#include "platform/bundles/resources.h"
#include "platform/lua_engine/bind_lists.h"
#include "platform/lua_engine/bind_support.h"
#include "platform/render/animator.h"
#include "platform/render/assets.h"
#include "platform/render/font.h"
#include "platform/render/shader.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"

namespace engine::script {

namespace {

using scriptbind::Class;
using scriptbind::Overload;

// Both limits are inclusive: 1 by 8192 passes, 0 or 8193 on either side throws. Callers run it
// before they create or request a texture, so a bad size leaves nothing behind.
void CheckSize(int width, int height) {
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192)
        throw scriptbind::Error("a texture needs a width and a height from 1 to 8192");
}

// Material properties by name or by id: the id overload is bound first, so an integer picks it.
template <class V, class Get, class Set>
void PropertyPair(Class<Material, Object>& cls, const char* getName, const char* setName, Get get, Set set) {
    // The lambdas copy the member pointers, since they are called long after this function has
    // returned. A name is turned into an id on every call, so a script that keeps the id from
    // Shader.PropertyToID skips that step. A numeric string such as "5" counts as a name, because
    // overloads are told apart by Lua type and the int overload does not match a string.
    cls.Method(getName, [get](Material* m, int id) { return (m->*get)(id); })
        .Method(getName, [get](Material* m, const std::string& name) { return (m->*get)(Shader::PropertyToID(name)); })
        .Method(setName, [set](Material* m, int id, V v) { (m->*set)(id, v); })
        .Method(setName,
                [set](Material* m, const std::string& name, V v) { (m->*set)(Shader::PropertyToID(name), v); });
}

}  // namespace

void BindTextures(lua_State* L) {
    // Width and height are bound once, on the base class that both texture kinds below name.
    Class<Texture, Object>(L, "engine.Texture").Property("width", &Texture::width).Property("height", &Texture::height);
    Class<Texture2D, Texture>(L, "engine.Texture2D")
        .Function("New",
                  [](int w, int h) {
                      CheckSize(w, h);
                      return Object::New<Texture2D>("", w, h);
                  })
        .StaticProperty("whiteTexture", &Texture2D::whiteTexture)
        .StaticProperty("blackTexture", &Texture2D::blackTexture)
        .Property("isReadable", &Texture2D::isReadable)
        .Method("GetPixel32", &Texture2D::GetPixel32);
    Class<RenderTexture, Texture>(L, "engine.RenderTexture")
        .Function("New",
                  [](int w, int h) {
                      CheckSize(w, h);
                      return Object::New<RenderTexture>(w, h);
                  })
        .Function("GetTemporary",
                  [](int w, int h) {
                      // Temporary textures obey the same size limits as new ones. Scripts hand
                      // them back through ReleaseTemporary.
                      CheckSize(w, h);
                      return RenderTexture::GetTemporary(w, h);
                  })
        .Function("ReleaseTemporary", &RenderTexture::ReleaseTemporary)
        .StaticProperty("active", &RenderTexture::active, &RenderTexture::SetActive);
    // Sprite properties have getters only, so scripts can read a sprite's layout but not assign
    // it.
    Class<Sprite, Object>(L, "engine.Sprite")
        .Property("texture", &Sprite::texture)
        .Property("rect", &Sprite::rect)
        .Property("pivot", &Sprite::pivot)
        .Property("pixelsPerUnit", &Sprite::pixelsPerUnit)
        .Property("border", &Sprite::border);
}

void BindShaders(lua_State* L) {
    Class<Shader, Object>(L, "engine.Shader")
        .Function("PropertyToID", [](const std::string& name) { return Shader::PropertyToID(name); })
        .Method("HasProperty",
                [](Shader* s, const std::string& name) { return s->HasProperty(Shader::PropertyToID(name)); });
    // Kept in a named variable because PropertyPair goes on adding methods to the same class after
    // the chain below ends.
    Class<Material, Object> cls(L, "engine.Material");
    cls.Function("New",
                 [](Shader* shader) {
                     // A pointer parameter reads both nil and a destroyed object as null, so this
                     // one test covers both before shader->name() dereferences it.
                     if (!shader) throw scriptbind::Error("a material needs a shader");
                     return Object::New<Material>(shader->name(), shader);
                 })
        .Function("New",
                  [](Material* source) {
                      // The same holds for the source, which is dereferenced for the copy. The two
                      // New overloads are told apart by the class of the userdata: a shader
                      // matches only the first, a material only the second, and nil fits both
                      // equally.
                      if (!source) throw scriptbind::Error("there is no material to copy");
                      return Object::New<Material>(*source);
                  })
        .Property("shader", &Material::shader, &Material::SetShader)
        .Property("renderQueue", &Material::renderQueue, &Material::SetRenderQueue)
        .Property("mainTexture", &Material::mainTexture, &Material::SetMainTexture)
        .Property("color", Overload<Color (Material::*)() const>(&Material::color),
                  Overload<void (Material::*)(Color)>(&Material::SetColor))
        .Method("HasProperty", [](Material* m, int id) { return m->HasProperty(id); })
        .Method("HasProperty", [](Material* m, const std::string& name) { return m->HasProperty(name); });
    // The value type is spelled out because it cannot be deduced from the member pointers, and it
    // decides which script values the setter accepts: SetInt takes 2 or 2.0 but not 2.5, while
    // SetFloat takes any number.
    PropertyPair<float>(cls, "GetFloat", "SetFloat", &Material::GetFloat, &Material::SetFloat);
    PropertyPair<int>(cls, "GetInt", "SetInt", &Material::GetInt, &Material::SetInt);
    PropertyPair<Vector4>(cls, "GetVector", "SetVector", &Material::GetVector, &Material::SetVector);
    // With a pointer as the value type, nil is a valid argument and reaches Material::SetTexture
    // as null.
    PropertyPair<Texture*>(cls, "GetTexture", "SetTexture", &Material::GetTexture, &Material::SetTexture);
    // SetColor is overloaded in Material, so the cast picks the form that takes an id; the color
    // property above picks the one without.
    PropertyPair<Color>(cls, "GetColor", "SetColor", &Material::GetColor,
                        Overload<void (Material::*)(int, Color)>(&Material::SetColor));
}

void BindFontsAndMeshes(lua_State* L) {
    Class<Font, Object>(L, "engine.Font")
        .Property("baseSize", &Font::baseSize)
        .Property("dynamic", &Font::dynamic)
        .Property("material", &Font::material, &Font::SetMaterial);
    // The list getters return copies, which scripts receive as tables. Changing an element of such
    // a table leaves the mesh untouched; the script has to assign the whole table back, and the
    // setter then replaces the entire list.
    Class<Mesh, Object>(L, "engine.Mesh")
        .Function("New", [] { return Object::New<Mesh>(); })
        .Property(
            "vertices", [](Mesh* m) { return m->vertices; },
            [](Mesh* m, std::vector<Vector3> v) { m->vertices = std::move(v); })
        .Property(
            "uv", [](Mesh* m) { return m->uv; }, [](Mesh* m, std::vector<Vector2> v) { m->uv = std::move(v); })
        .Property(
            "triangles", [](Mesh* m) { return m->triangles; },
            [](Mesh* m, std::vector<int> t) {
                // Six indices make two triangles and pass, seven throw, and an empty list passes
                // since its remainder is 0. The test precedes the move, so a refused list leaves
                // the old triangles in place.
                if (t.size() % 3) throw scriptbind::Error("triangles come in threes of vertex indices");
                m->triangles = std::move(t);
            })
        .Property("vertexCount", [](Mesh* m) { return static_cast<int>(m->vertices.size()); })
        .Method("Clear", &Mesh::Clear);
    Class<TextAsset, Object>(L, "engine.TextAsset")
        .Property("text", &TextAsset::text)
        .Property("bytes", &TextAsset::bytes);
}

void BindClips(lua_State* L) {
    Class<AudioClip, Object>(L, "engine.AudioClip").Property("length", &AudioClip::length);
    Class<AnimationClip, Object>(L, "engine.AnimationClip")
        .Property("length", &AnimationClip::length)
        .Property("isLooping", &AnimationClip::isLooping);
    Class<RuntimeAnimatorController, Object>(L, "engine.RuntimeAnimatorController")
        .Property("animationClips", &RuntimeAnimatorController::animationClips);
    // The override controller names RuntimeAnimatorController as its base, so it is itself
    // accepted where a controller is expected, including as the base given to New or assigned to
    // runtimeAnimatorController.
    Class<AnimatorOverrideController, RuntimeAnimatorController>(L, "engine.AnimatorOverrideController")
        .Function("New", [](RuntimeAnimatorController* base) { return Object::New<AnimatorOverrideController>(base); })
        .Property("runtimeAnimatorController", &AnimatorOverrideController::runtimeAnimatorController,
                  &AnimatorOverrideController::SetRuntimeAnimatorController)
        .Property("overridesCount", &AnimatorOverrideController::overridesCount)
        .Method("GetClip", [](AnimatorOverrideController* c, const std::string& name) { return c->GetClip(name); })
        .Method("SetClip", [](AnimatorOverrideController* c, const std::string& name, AnimationClip* clip) {
            // A nil clip arrives here as null and is passed on as such; the name must be a string
            // or a number, which reads as its text.
            c->SetClip(name, clip);
        });
}

void BindLoading(lua_State* L) {
    // The root of the request classes below. Scripts poll isDone and progress here, and the
    // derived classes add only the property that holds their result.
    Class<AsyncOperation>(L, "engine.AsyncOperation")
        .Property("isDone", &AsyncOperation::isDone)
        .Property("progress", &AsyncOperation::progress);
    Class<ResourceRequest, AsyncOperation>(L, "engine.ResourceRequest").Property("asset", &ResourceRequest::asset);
    // Adds no members: the loaded asset is read through the asset property of ResourceRequest.
    // Registering the class still gives it a script name of its own.
    Class<AssetBundleRequest, ResourceRequest>(L, "engine.AssetBundleRequest");
    Class<AssetBundleCreateRequest, AsyncOperation>(L, "engine.AssetBundleCreateRequest")
        .Property("assetBundle", &AssetBundleCreateRequest::assetBundle);
    // Resources has no objects in scripts, so everything is a function on the class itself. Load
    // takes just a path, with no way to ask for a type.
    Class<Resources>(L, "engine.Resources")
        .Function("Load", [](const std::string& path) { return Resources::Load(path); })
        .Function("LoadAsync", &Resources::LoadAsync)
        .Function("UnloadUnusedAssets", &Resources::UnloadUnusedAssets);
    // Functions that find or open bundles belong to the class, while those that read or unload one
    // are methods. A method needs a live bundle: calling it on nil or on a destroyed bundle is an
    // error, unlike passing either as a pointer argument, which reads as null.
    Class<AssetBundle, Object>(L, "engine.AssetBundle")
        .Function("LoadFromFile", &AssetBundle::LoadFromFile)
        .Function("LoadFromFileAsync", &AssetBundle::LoadFromFileAsync)
        .Function("GetAllLoadedAssetBundles", &AssetBundle::GetAllLoadedAssetBundles)
        .Method("LoadAsset", [](AssetBundle* b, const std::string& name) { return b->LoadAsset(name); })
        .Method("LoadAssetAsync", &AssetBundle::LoadAssetAsync)
        .Method("Contains", [](AssetBundle* b, const std::string& name) { return b->Contains(name); })
        .Method("GetAllAssetNames", &AssetBundle::GetAllAssetNames)
        .Property("dependencies", &AssetBundle::dependencies)
        .Method("Unload", &AssetBundle::Unload);
}

}  // namespace engine::script
