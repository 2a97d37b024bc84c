// Draws the UI's draw list with GL: one shader, one atlas texture, one draw call per batch.
#pragma once
#include <cstdint>
#include <string>

#include "platform/base/math.h"

namespace sq {

class UIAtlas;
class UIDrawList;

class UIRenderer {
public:
    UIRenderer() = default;
    ~UIRenderer();
    UIRenderer(const UIRenderer&) = delete;
    UIRenderer& operator=(const UIRenderer&) = delete;

    // Draws into the bound framebuffer, whose size is screenSize pixels. Needs a current context. Uploads what the
    // atlas gained since the last draw (all of it, drawn again, for a new context), after which the atlas drops
    // those pixels. On a shader failure draws nothing from then on; error() says why (naming the shader file).
    void Draw(const UIDrawList& list, UIAtlas& atlas, Vec2 screenSize);
    // Clears the bound framebuffer to a colour (for pictures made of UI alone).
    static void Clear(Rgba color, Vec2 size);
    int lastDrawCalls() const { return drawCalls_; }
    // Rows of the atlas texture (it is atlas.size() wide), and how often it has grown since it was made.
    int textureRows() const { return textureRows_; }
    int regrowths() const { return regrowths_; }
    const std::string& error() const { return error_; }

private:
    bool Prepare();
    uint32_t program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0, texture_ = 0;
    static constexpr int kTextureRowStep = 128;
    int32_t uScreen_ = -1, uAtlas_ = -1, uUvScale_ = -1;
    int textureRows_ = 0, regrowths_ = 0;
    uint32_t generation_ = 0, uploadedVersion_ = 0;
    size_t vboBytes_ = 0, indexQuads_ = 0;
    int drawCalls_ = 0;
    bool failed_ = false;
    std::string error_;
};

}  // namespace sq
