// Framebuffer objects and read-back.
#include "platform/gfx/render_target.h"

#include <algorithm>

#include "platform/gfx/gl.h"

namespace sq {

std::unique_ptr<RenderTarget> RenderTarget::Create(int width, int height, int samples, std::string* error) {
    if (gl::ContextGeneration() == 0) {
        if (error) *error = "render target: no GL context";
        return nullptr;
    }
    std::unique_ptr<RenderTarget> t(new RenderTarget());
    t->width_ = std::max(1, width);
    t->height_ = std::max(1, height);
    GLint maxSamples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    t->samples_ = std::clamp(samples, 1, std::max(1, int(maxSamples)));
    t->generation_ = gl::ContextGeneration();

    auto makeFbo = [&](GLuint* fbo, GLuint* color, GLuint* depth, int s) {
        glGenFramebuffers(1, fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, *fbo);
        glGenRenderbuffers(1, color);
        glBindRenderbuffer(GL_RENDERBUFFER, *color);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, s > 1 ? s : 0, GL_RGBA8, t->width_, t->height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, *color);
        if (depth) {
            glGenRenderbuffers(1, depth);
            glBindRenderbuffer(GL_RENDERBUFFER, *depth);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, s > 1 ? s : 0, GL_DEPTH24_STENCIL8, t->width_,
                                             t->height_);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, *depth);
        }
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    };
    bool ok = makeFbo(&t->drawFbo_, &t->colorRb_, &t->depthRb_, t->samples_);
    if (ok && t->samples_ > 1) ok = makeFbo(&t->resolveFbo_, &t->resolveColorRb_, nullptr, 1);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
        if (error) *error = "render target " + std::to_string(width) + "x" + std::to_string(height) + ": incomplete";
        return nullptr;
    }
    return t;
}

RenderTarget::~RenderTarget() {
    if (!gl::Alive(generation_)) return;
    GLuint fbos[] = {drawFbo_, resolveFbo_};
    GLuint rbs[] = {colorRb_, depthRb_, resolveColorRb_};
    glDeleteFramebuffers(2, fbos);
    glDeleteRenderbuffers(3, rbs);
}

void RenderTarget::Bind() {
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
    glViewport(0, 0, width_, height_);
}

Image RenderTarget::ReadPixels() {
    if (resolveFbo_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
    }
    Image img = ReadFramebuffer(width_, height_);
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
    return img;
}

Image ReadFramebuffer(int width, int height) {
    Image img(width, height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
    img.FlipRows();
    for (size_t i = 3; i < img.pixels.size(); i += 4) img.pixels[i] = 255;
    return img;
}

}  // namespace sq
