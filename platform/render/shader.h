// Shaders and materials. Shader properties are addressed by numeric ids that the engine hands
// out per property name; a shader declares which properties (and of which kind) it has, and a
// material carries values for them.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/render/texture.h"

namespace engine {

enum class ShaderPropertyType { Color, Vector, Float, Range, Texture, Int };

class Shader final : public Object {
public:
    struct Property {
        std::string name;
        ShaderPropertyType type;
    };
    Shader(std::string name, std::vector<Property> properties);
    const char* TypeName() const override { return "Shader"; }

    // The same id for the same name, for the life of the process.
    static int PropertyToID(std::string_view name);
    static const std::string& PropertyName(int id);

    const std::vector<Property>& properties() const { return _properties; }
    bool HasProperty(int id) const;
    std::optional<ShaderPropertyType> PropertyType(int id) const;

private:
    std::vector<Property> _properties;
    std::map<int, ShaderPropertyType> _byId;
};

class Material final : public Object {
public:
    using Value = std::variant<Ref<Texture>, Color, float, int, Vector4>;

    Material(std::string name, Shader* shader);
    // A copy keeps the source's name, shader, render queue and values.
    explicit Material(const Material& source);
    const char* TypeName() const override { return "Material"; }

    Shader* shader() const { return _shader.Get(); }
    void SetShader(Shader* shader) { _shader = shader; }
    int renderQueue() const { return _renderQueue; }
    void SetRenderQueue(int q) { _renderQueue = q; }

    // A property exists when the material's shader declares it.
    bool HasProperty(int id) const;
    bool HasProperty(std::string_view name) const { return HasProperty(Shader::PropertyToID(name)); }

    void SetTexture(int id, Texture* t) { _values[id] = Ref<Texture>(t); }
    Texture* GetTexture(int id) const;
    void SetColor(int id, Color c) { _values[id] = c; }
    Color GetColor(int id) const;
    void SetFloat(int id, float v) { _values[id] = v; }
    float GetFloat(int id) const;
    void SetInt(int id, int v) { _values[id] = v; }
    int GetInt(int id) const;
    void SetVector(int id, Vector4 v) { _values[id] = v; }
    Vector4 GetVector(int id) const;
    void SetFloatArray(int id, std::vector<float> values) { _arrays[id] = std::move(values); }
    const std::vector<float>* GetFloatArray(int id) const;
    // An empty array cannot be set: the call changes nothing and returns false.
    bool SetVectorArray(int id, std::vector<Vector4> values);
    const std::vector<Vector4>* GetVectorArray(int id) const;

    // The main texture and colour ("_MainTex", "_Color").
    Texture* mainTexture() const;
    void SetMainTexture(Texture* t);
    Color color() const;
    void SetColor(Color c);

private:
    Ref<Shader> _shader;
    int _renderQueue = 3000;
    std::map<int, Value> _values;
    std::map<int, std::vector<float>> _arrays;
    std::map<int, std::vector<Vector4>> _vectorArrays;
};

}  // namespace engine
