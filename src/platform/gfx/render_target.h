// Offscreen render targets: a multisampled colour and depth buffer resolved into a readable picture.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/gfx/image.h"

namespace sq {

class RenderTarget {
public:
    // Needs a current context. samples 1 means no multisampling; more is clamped to what GL offers.
    static std::unique_ptr<RenderTarget> Create(int width, int height, int samples, std::string* error);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    int samples() const { return samples_; }

    void Bind();  // draw into it
    // Resolves and reads the pixels back, rows from the top.
    Image ReadPixels();

private:
    RenderTarget() = default;
    int width_ = 0, height_ = 0, samples_ = 1;
    uint32_t drawFbo_ = 0, resolveFbo_ = 0, colorRb_ = 0, depthRb_ = 0, resolveColorRb_ = 0;
    uint32_t generation_ = 0;
};

// Reads the currently bound framebuffer (the window's by default), rows from the top.
Image ReadFramebuffer(int width, int height);

}  // namespace sq
