// Materials: a shader program, its uniform values and textures, and render state. Shared by many renderers.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/shader.h"
#include "platform/gfx/shader_params.h"

namespace sq {

class Texture;

class Material {
public:
    Material(std::string name, ShaderProgram* program);

    const std::string& name() const { return name_; }
    ShaderProgram* program() const { return program_; }
    uint32_t id() const { return id_; }

    // The colour parameter "_Color". Per-instance parameters take it as their default.
    Rgba color() const { return params_.GetColor("_Color", Rgba{1, 1, 1, 1}); }
    void SetColor(Rgba c) { params_.SetColor("_Color", c); }

    // Values of uniforms, and defaults of per-instance parameters a renderer's set leaves out.
    ShaderParameterSet& params() { return params_; }
    const ShaderParameterSet& params() const { return params_; }

    void SetTexture(std::string_view sampler, Texture* texture);
    struct TextureBinding {
        ShaderParamId sampler;
        Texture* texture;
    };
    const std::vector<TextureBinding>& textures() const { return textures_; }

    // Lower queues draw first; equal queues are grouped by material and mesh.
    int queue = 0;
    bool cullBack = true;
    bool depthWrite = true;
    bool blend = false;

private:
    std::string name_;
    ShaderProgram* program_;
    uint32_t id_;
    ShaderParameterSet params_;
    std::vector<TextureBinding> textures_;
};

}  // namespace sq
