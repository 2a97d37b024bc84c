// Framebuffer objects and read-back.
#include "platform/gfx/render_target.h"

#include <algorithm>

#include "platform/gfx/gl.h"

namespace sq {

// Returns null on failure, and the unique_ptr then runs the destructor, which frees whatever was
// already made. Sizes below 1 are raised to 1.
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
    // A request for 8 samples where the driver allows 4 gives 4; 0 or less gives 1.
    t->samples_ = std::clamp(samples, 1, std::max(1, int(maxSamples)));
    // Set before the first object is made, since the destructor deletes nothing while the
    // generation is not alive.
    t->generation_ = gl::ContextGeneration();

    // Leaves its new framebuffer bound. A storage sample count of 0 means plain single-sampled,
    // and a null depth skips that attachment.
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
    // Multisampled pixels cannot be read directly, so ReadPixels needs this second framebuffer. It
    // has no depth, as only colour is copied into it.
    if (ok && t->samples_ > 1) ok = makeFbo(&t->resolveFbo_, &t->resolveColorRb_, nullptr, 1);
    // Comes before the check so that the failing path also gives the binding back to the window.
    glBindFramebuffer(GL_FRAMEBUFFER, gl::ScreenFramebuffer());
    if (!ok) {
        if (error) *error = "render target " + std::to_string(width) + "x" + std::to_string(height) + ": incomplete";
        return nullptr;
    }
    return t;
}

RenderTarget::~RenderTarget() {
    if (!gl::Alive(generation_)) return;
    // GL ignores zero names in these calls, so a target without a resolve framebuffer needs no
    // separate case.
    GLuint fbos[] = {drawFbo_, resolveFbo_};
    GLuint rbs[] = {colorRb_, depthRb_, resolveColorRb_};
    glDeleteFramebuffers(2, fbos);
    glDeleteRenderbuffers(3, rbs);
}

void RenderTarget::Bind() {
    // The viewport is not part of a framebuffer's state, so it has to be set along with the
    // binding.
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
    glViewport(0, 0, width_, height_);
}

// Leaves this target's drawing framebuffer bound, whatever was bound before the call.
Image RenderTarget::ReadPixels() {
    if (resolveFbo_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
        // The rectangles are equal because a multisample resolve cannot scale.
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
    }
    Image img = ReadFramebuffer(width_, height_);
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
    return img;
}

// Reads from the lower-left corner of whichever framebuffer is bound for reading, so the caller
// binds first.
Image ReadFramebuffer(int width, int height) {
    Image img(width, height);
    // The window's multisampled buffer cannot be read directly: resolve it into a plain one of its format first.
    GLint bound = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &bound);
    const GLuint screen = gl::ScreenFramebuffer();
    // With a screen framebuffer of 0 the window is read directly, as is any other framebuffer
    // bound by the caller.
    const bool resolve = screen != 0 && GLuint(bound) == screen;
    GLuint plainFbo = 0, plainRb = 0;
    if (resolve) {
        glGenFramebuffers(1, &plainFbo);
        glGenRenderbuffers(1, &plainRb);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, plainFbo);
        glBindRenderbuffer(GL_RENDERBUFFER, plainRb);
        // Of the multisampled buffer's own format (the window's: RGB or RGBA), which a resolve needs.
        GLint alphaBits = 8;
        glGetFramebufferAttachmentParameteriv(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                              GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &alphaBits);
        glRenderbufferStorage(GL_RENDERBUFFER, alphaBits > 0 ? GL_RGBA8 : GL_RGB8, width, height);
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, plainRb);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, plainFbo);
    }
    // Image rows have no padding. A pack alignment of 8 set elsewhere would widen a 3-pixel row
    // from 12 to 16 bytes and run past the end of pixels.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
    if (resolve) {
        // Binds the screen for both reading and drawing before the temporary objects go.
        glBindFramebuffer(GL_FRAMEBUFFER, screen);
        glDeleteFramebuffers(1, &plainFbo);
        glDeleteRenderbuffers(1, &plainRb);
    }
    // GL returns the bottom row first, while Image keeps the top row first.
    img.FlipRows();
    // Starts at 3 and steps by 4 to touch only alpha, making the picture opaque whatever alpha the
    // drawing left behind.
    for (size_t i = 3; i < img.pixels.size(); i += 4) img.pixels[i] = 255;
    return img;
}

}  // namespace sq
