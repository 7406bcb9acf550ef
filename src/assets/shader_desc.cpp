/*
 * Reads a shader list and searches it in order at each call, so no map needs building.
 */
#include "assets/shader_desc.h"

#include "assets/desc_fields.h"

std::shared_ptr<ShaderDesc> ShaderDesc::FromFields(std::string name, const engine::Fields& f) {
    f.OnlyKeys({"shaders"});
    return std::make_shared<ShaderDesc>(std::move(name), GameClient::DescFields::RefList<engine::Shader>(f, "shaders"));
}

engine::Shader* ShaderDesc::GetShader(const std::string& name) const {
    // Handles that no longer resolve are skipped.
    for (auto& s : _shaderList)
        if (engine::Shader* shader = s.Get(); shader && shader->name() == name) return shader;
    return nullptr;
}
