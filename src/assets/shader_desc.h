// A set of shaders, looked up by shader name.
//
// Fields of the asset kind "ShaderDesc":   {"shaders": [{"asset": "ui_default"}, ...]}
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/bundles/fields.h"
#include "platform/engine/object.h"
#include "platform/render/shader.h"

class ShaderDesc final : public engine::Object {
public:
    ShaderDesc(std::string name, std::vector<engine::Ref<engine::Shader>> shaders)
        : Object(std::move(name)), _shaderList(std::move(shaders)) {}
    const char* TypeName() const override { return "ShaderDesc"; }
    static std::shared_ptr<ShaderDesc> FromFields(std::string name, const engine::Fields& fields);

    // The first listed shader of exactly that name.
    engine::Shader* GetShader(const std::string& name) const;
    const std::vector<engine::Ref<engine::Shader>>& shaderList() const { return _shaderList; }

private:
    std::vector<engine::Ref<engine::Shader>> _shaderList;
};
