// Per shader, the material properties that an effect material takes over from the renderer's
// main material (so that an outline follows the main texture) and resets when it goes back to
// the pool. Rules are looked up by shader name.
//
// Fields of the asset kind "ShaderRuleDesc":
//
//   {"rules": [{"shader": "Custom/Outline",
//               "properties": [{"name": "_MainTex", "type": "Texture"}, {"name": "_Cutoff", "type": 2}]}, ...]}
//
// A property's type is one of the names Texture, Color, Float, Int, Vector or its number 0 to 4;
// another number is kept, and the operations that use the rule pass such a property over.
// Shader names are unique; where one repeats, the first rule wins.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/bundles/fields.h"
#include "platform/engine/object.h"
#include "platform/render/shader.h"

class ShaderRuleDesc final : public engine::Object {
public:
    enum class ShaderPropType : int { Texture = 0, Color = 1, Float = 2, Int = 3, Vector = 4 };
    struct ShaderProperty {
        int _propertyID = 0;  // the engine's id of the name, set by Init
        std::string _propertyName;
        ShaderPropType _propertyType = ShaderPropType::Texture;
    };
    struct ShaderRuleItem {
        std::string _shaderName;
        std::vector<ShaderProperty> _extendPropList;
    };

    ShaderRuleDesc(std::string name, std::vector<ShaderRuleItem> rules)
        : Object(std::move(name)), _shaderRuleList(std::move(rules)) {}
    const char* TypeName() const override { return "ShaderRuleDesc"; }
    static std::shared_ptr<ShaderRuleDesc> FromFields(std::string name, const engine::Fields& fields);

    // Once: gives every property its engine id, then enters each rule under its shader name.
    void Init();
    // The rule of the shader (Init runs first when it has not); none when absent.
    const ShaderRuleItem* GetShaderRuleItem(const std::string& shaderName);
    const std::vector<ShaderProperty>* GetShaderRuleList(const std::string& shaderName);
    // Copies, by the rule of the material's shader, each listed property that both materials
    // have from the parent into the material. Nothing unless both are given and the shader has a
    // rule; a property whose type is outside the five is passed over.
    void ApplyRule(engine::Material* material, engine::Material* parent);
    // Resets, by the rule of the material's shader, each listed property the material has:
    // texture none, colour black with alpha 1, float and integer 0, vector all 0.
    void ClearRule(engine::Material* material);
    const std::vector<ShaderRuleItem>& shaderRuleList() const { return _shaderRuleList; }

private:
    std::vector<ShaderRuleItem> _shaderRuleList;
    std::optional<std::unordered_map<std::string, size_t>> _shaderRuleMap;  // rule index by shader
};
