// Material parameters and texture bindings.
#include "platform/gfx/material.h"

#include <atomic>

namespace sq {
namespace {
// Starts at 1. The id's low 24 bits go into DrawList's sort key, which groups objects by material.
std::atomic<uint32_t> g_nextMaterialId{1};
}

Material::Material(std::string name, ShaderProgram* program)
    : name_(std::move(name)), program_(program), id_(g_nextMaterialId++) {}

// One binding per sampler: setting it again replaces the texture in place, so the order of first
// setting stays.
void Material::SetTexture(std::string_view sampler, Texture* texture) {
    const ShaderParamId id = ShaderParamId::Of(sampler);
    for (auto& t : textures_) {
        if (t.sampler == id) {
            t.texture = texture;
            return;
        }
    }
    textures_.push_back({id, texture});
}

}  // namespace sq
