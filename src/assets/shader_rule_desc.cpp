/*
 * Builds per-shader property rules from a descriptor, then uses them to copy values from one
 * material to another or to reset them. The first lookup runs Init, which fills in the property
 * ids and a map from shader name to list index. Copying and resetting both fetch their rule
 * through that lookup, so they do not meet an id that is still unset.
 */
#include "assets/shader_rule_desc.h"

#include "platform/render/shader.h"

namespace {
ShaderRuleDesc::ShaderPropType ReadType(const engine::Fields& p) {
    using T = ShaderRuleDesc::ShaderPropType;
    // A number is cast without a range check: 7 becomes a value that matches no case in the
    // switches below, so that property is left untouched.
    if (p.raw().contains("type") && p.raw()["type"].is_number()) return static_cast<T>(p.Int("type"));
    static const std::pair<const char*, T> kNames[] = {
        {"Texture", T::Texture}, {"Color", T::Color}, {"Float", T::Float}, {"Int", T::Int}, {"Vector", T::Vector}};
    std::string name = p.String("type");
    for (auto& [n, t] : kNames)
        if (name == n) return t;
    p.Fail("type", "unknown property type '" + name + "'");
}
}  // namespace

std::shared_ptr<ShaderRuleDesc> ShaderRuleDesc::FromFields(std::string name, const engine::Fields& f) {
    f.OnlyKeys({"rules"});
    std::vector<ShaderRuleItem> rules;
    for (const engine::Fields& r : f.List("rules")) {
        r.OnlyKeys({"shader", "properties"});
        ShaderRuleItem item{r.String("shader"), {}};
        for (const engine::Fields& p : r.List("properties")) {
            p.OnlyKeys({"name", "type"});
            std::string prop = p.String("name");
            if (prop.empty()) p.Fail("name", "missing");
            // The id 0 only holds the place; Init asks the engine for the real one.
            item._extendPropList.push_back({0, std::move(prop), ReadType(p)});
        }
        rules.push_back(std::move(item));
    }
    return std::make_shared<ShaderRuleDesc>(std::move(name), std::move(rules));
}

void ShaderRuleDesc::Init() {
    if (_shaderRuleMap) return;
    // An engaged map, even an empty one, marks Init as done, so a descriptor without rules is not
    // processed again.
    _shaderRuleMap.emplace();
    for (size_t i = 0; i < _shaderRuleList.size(); ++i) {
        for (ShaderProperty& p : _shaderRuleList[i]._extendPropList)
            p._propertyID = engine::Shader::PropertyToID(p._propertyName);
        // emplace leaves an existing key alone: with the same shader at indices 0 and 2, the map
        // keeps 0. The later rule stays in the list, with its ids set, but lookups do not reach
        // it.
        _shaderRuleMap->emplace(_shaderRuleList[i]._shaderName, i);
    }
}

// The result points into the rule list, so it must not be used after the descriptor is gone.
const ShaderRuleDesc::ShaderRuleItem* ShaderRuleDesc::GetShaderRuleItem(const std::string& shaderName) {
    Init();
    auto it = _shaderRuleMap->find(shaderName);
    return it == _shaderRuleMap->end() ? nullptr : &_shaderRuleList[it->second];
}

const std::vector<ShaderRuleDesc::ShaderProperty>* ShaderRuleDesc::GetShaderRuleList(const std::string& shaderName) {
    const ShaderRuleItem* item = GetShaderRuleItem(shaderName);
    return item ? &item->_extendPropList : nullptr;
}

namespace {
// The material must not be null; both callers check that it is alive first. One without a shader
// simply has no rule.
const std::vector<ShaderRuleDesc::ShaderProperty>* RuleOf(ShaderRuleDesc& desc, const engine::Material* m) {
    const engine::Shader* shader = m->shader();
    return shader ? desc.GetShaderRuleList(shader->name()) : nullptr;
}
}  // namespace

void ShaderRuleDesc::ApplyRule(engine::Material* material, engine::Material* parent) {
    if (!engine::Object::IsAlive(material) || !engine::Object::IsAlive(parent)) return;
    const std::vector<ShaderProperty>* rule = RuleOf(*this, material);
    if (!rule) return;
    for (const ShaderProperty& p : *rule) {
        int id = p._propertyID;
        // The parent may use another shader and lack a property that the rule names, so both sides
        // are tested before the copy.
        if (!material->HasProperty(id) || !parent->HasProperty(id)) continue;
        switch (p._propertyType) {
            case ShaderPropType::Texture: material->SetTexture(id, parent->GetTexture(id)); break;
            case ShaderPropType::Color: material->SetColor(id, parent->GetColor(id)); break;
            case ShaderPropType::Float: material->SetFloat(id, parent->GetFloat(id)); break;
            case ShaderPropType::Int: material->SetInt(id, parent->GetInt(id)); break;
            case ShaderPropType::Vector: material->SetVector(id, parent->GetVector(id)); break;
        }
    }
}

void ShaderRuleDesc::ClearRule(engine::Material* material) {
    if (!engine::Object::IsAlive(material)) return;
    const std::vector<ShaderProperty>* rule = RuleOf(*this, material);
    if (!rule) return;
    for (const ShaderProperty& p : *rule) {
        int id = p._propertyID;
        // No parent takes part in a reset, so only the material's own properties decide what is
        // written.
        if (!material->HasProperty(id)) continue;
        switch (p._propertyType) {
            case ShaderPropType::Texture: material->SetTexture(id, nullptr); break;
            case ShaderPropType::Color: material->SetColor(id, engine::Color{0, 0, 0, 1}); break;
            case ShaderPropType::Float: material->SetFloat(id, 0.0f); break;
            case ShaderPropType::Int: material->SetInt(id, 0); break;
            case ShaderPropType::Vector: material->SetVector(id, engine::Vector4{0, 0, 0, 0}); break;
        }
    }
}
