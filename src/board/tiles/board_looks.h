// The board's shared GPU-side assets: tile and jelly meshes, shader programs, materials and the face atlas.
// Made once per run; every tile and jelly renderer points at these, so the board batches into a few draws.
#pragma once
#include <array>
#include <memory>
#include <string>

#include "board/tiles/tile_cousins.h"
#include "platform/gfx/material.h"
#include "platform/gfx/mesh.h"
#include "platform/gfx/shader.h"
#include "platform/gfx/texture.h"

namespace sq {

class BoardLooks {
public:
    // Loads assets/shaders/{tile_top,tile_body,jelly,shadow}.* and assets/atlas/tile_faces.png. Shaders compile on
    // first draw. A missing file: null, and error names it.
    static std::unique_ptr<BoardLooks> Create(std::string* error);

    const Mesh& tileTop(TileShape s) const { return *tops_[size_t(s)]; }
    const Mesh& tileBody(TileShape s) const { return *bodies_[size_t(s)]; }
    const Mesh& jelly() const { return *jelly_; }
    const Mesh& jellyShadow() const { return *shadow_; }

    Material& tileTopMaterial() { return *topMaterial_; }
    Material& goalTopMaterial() { return *goalMaterial_; }  // the same face with a target drawn on it
    Material& tileBodyMaterial() { return *bodyMaterial_; }
    Material& jellyMaterial() { return *jellyMaterial_; }
    Material& playerMaterial() { return *playerMaterial_; }  // the jelly with a face
    Material& shadowMaterial() { return *shadowMaterial_; }

    ShaderProgram& tileTopProgram() { return *topProgram_; }
    ShaderProgram& tileBodyProgram() { return *bodyProgram_; }
    ShaderProgram& jellyProgram() { return *jellyProgram_; }
    Texture& atlas() { return *atlas_; }

private:
    BoardLooks() = default;
    std::array<std::unique_ptr<Mesh>, kTileShapeCount> tops_, bodies_;
    std::unique_ptr<Mesh> jelly_, shadow_;
    std::unique_ptr<ShaderProgram> topProgram_, bodyProgram_, jellyProgram_, shadowProgram_;
    std::unique_ptr<Texture> atlas_;
    std::unique_ptr<Material> topMaterial_, goalMaterial_, bodyMaterial_, jellyMaterial_, playerMaterial_,
        shadowMaterial_;
};

}  // namespace sq
