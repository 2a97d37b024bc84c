// GL side of the UI: shader, quad buffers and the atlas texture.
#include "platform/ui/ui_renderer.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/files.h"
#include "platform/base/frame_parts.h"
#include "platform/base/log.h"
#include "platform/gfx/gl.h"
#include "platform/gfx/program_cache.h"
#include "platform/ui/ui_atlas.h"
#include "platform/ui/ui_draw_list.h"

namespace sq {
namespace {

// Draws a list of quads with one shader and one texture that mirrors the CPU-side atlas. Each draw
// first makes sure the GL objects belong to the current context, then brings the texture up to
// date, grows the vertex and index buffers if the list needs it, and issues one call per batch.
// The version number last uploaded ties the texture to the atlas, and resetting it to 0 with a new
// context makes the whole texture be built again.
std::string Prelude(bool desktop) {
    return desktop ? "#version 330 core\n#line 1\n" : "#version 300 es\nprecision highp float;\n#line 1\n";
}

}  // namespace

UIRenderer::~UIRenderer() {
    // The names belong to the context they were made in. Once that one is gone they must not be
    // deleted, since a newer context may have given the same numbers to other objects.
    if (!gl::Alive(generation_)) return;
    if (program_) glDeleteProgram(program_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (texture_) glDeleteTextures(1, &texture_);
}

bool UIRenderer::Prepare() {
    // A shader failure is remembered, so a missing file is logged once and not on each frame.
    if (failed_) return false;
    if (program_ && gl::Alive(generation_)) return true;
    // A new context: everything from the old one is gone.
    program_ = vao_ = vbo_ = ibo_ = texture_ = 0;
    // Zero capacities make the next Draw allocate both buffers, as the new buffer objects have no
    // storage yet.
    vboBytes_ = indexQuads_ = 0;
    uploadedVersion_ = 0;
    textureRows_ = 0;
    generation_ = gl::ContextGeneration();
    // Having no context is not recorded as a failure, so a later draw tries again.
    if (!generation_) return false;
    const bool desktop = gl::IsDesktop();
    std::string files[2] = {"shaders/ui.vert", "shaders/ui.frag"};
    std::string text[2];
    for (int i = 0; i < 2; ++i) {
        auto src = ReadTextFile(AssetPath(files[i]), &error_);
        if (!src) {
            failed_ = true;
            Log::Error("UI shader missing, the UI is not drawn: " + error_);
            return false;
        }
        text[i] = Prelude(desktop) + *src;
    }
    gl::LinkProgram({"ui", files[0], files[1], text[0], text[1]}, &program_, &error_);
    if (!program_) {
        failed_ = true;
        Log::Error(error_);
        return false;
    }
    uScreen_ = glGetUniformLocation(program_, "u_Screen");
    uAtlas_ = glGetUniformLocation(program_, "u_Atlas");
    uUvScale_ = glGetUniformLocation(program_, "u_UvScale");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The vertex array records this binding, so it must be made while vao_ is bound; Draw then
    // gets the index buffer back by binding vao_ alone.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    const GLsizei stride = sizeof(UIVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UIVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UIVertex, u)));
    glEnableVertexAttribArray(2);
    // Normalised: colour bytes 0..255 reach the shader as 0..1.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(UIVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UIVertex, mode)));
    glBindVertexArray(0);
    glGenTextures(1, &texture_);
    return true;
}

void UIRenderer::Clear(Rgba c, Vec2 size) {
    if (!gl::ContextGeneration()) return;
    glViewport(0, 0, GLsizei(size.x), GLsizei(size.y));
    glClearColor(c.r, c.g, c.b, c.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void UIRenderer::Draw(const UIDrawList& list, UIAtlas& atlas, Vec2 screen) {
    drawCalls_ = 0;
    // An empty list returns before any GL work, so pending atlas changes wait for the next draw
    // that has quads.
    if (list.quadCount() == 0 || !Prepare()) return;
    glBindTexture(GL_TEXTURE_2D, texture_);
    if (uploadedVersion_ != atlas.dirtyVersion()) {
        FrameParts::Scope part(FramePart::AtlasUpload);
        const UIAtlas::Put put = [](int x, int y, int w, int h, const uint8_t* rgba) {
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        };
        // The texture is only as tall as the packed rows (in steps of kTextureRowStep): most of a full-size atlas
        // would stay empty. Growing makes a taller one and copies the old rows across on the GPU (drawing every
        // region again took 40-70 ms, a dropped frame or four).
        if (atlas.packedRows() > textureRows_ || textureRows_ == 0) {
            const int step = kTextureRowStep, oldRows = textureRows_;
            const GLuint old = oldRows ? texture_ : 0;
            // Rounds up to whole steps and stops at the atlas size: 130 packed rows give (130 +
            // 127) / 128 * 128 = 256.
            textureRows_ = std::min(atlas.size(), std::max(step, (atlas.packedRows() + step - 1) / step * step));
            if (old) {
                glGenTextures(1, &texture_);
                glBindTexture(GL_TEXTURE_2D, texture_);
            }
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, atlas.size(), textureRows_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            // Storage made from a null pointer has undefined contents, so the new rows are zeroed
            // in strips of 16, which keeps the temporary buffer small. Rows below oldRows are left
            // out because the copy fills them.
            const std::vector<uint8_t> clear(size_t(atlas.size()) * 4 * 16, 0);
            for (int y = oldRows; y < textureRows_; y += 16)
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, atlas.size(), std::min(16, textureRows_ - y), GL_RGBA,
                                GL_UNSIGNED_BYTE, clear.data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            if (old) {
                // Only the read binding is borrowed and put back. The draw framebuffer, which the
                // caller bound as the target, is not touched.
                GLint readFbo = 0;
                glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFbo);
                GLuint fbo = 0;
                glGenFramebuffers(1, &fbo);
                glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
                glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, old, 0);
                // Reads from the old texture through the framebuffer and writes into the new one,
                // still bound to GL_TEXTURE_2D. The old texture can be deleted only after this.
                glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, atlas.size(), oldRows);
                glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFbo));
                glDeleteFramebuffers(1, &fbo);
                glDeleteTextures(1, &old);
                ++regrowths_;
                Log::Debug("UI atlas texture grew to " + std::to_string(textureRows_) + " rows");
            }
        }
        // The blits since the last upload (a glyph or two), or, for a new context once the first ones are gone,
        // every region drawn again. Either way the atlas then lets go of the new pixels.
        if (uploadedVersion_ != atlas.dirtyVersion() && !atlas.PutChangesSince(uploadedVersion_, put))
            atlas.Redraw(put);
        uploadedVersion_ = atlas.dirtyVersion();
        atlas.DropChanges();
    }
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const size_t bytes = list.vertices().size() * sizeof(UIVertex);
    if (bytes > vboBytes_) {
        // Room for twice the need, so a list that grows a little each frame does not reallocate
        // each time.
        vboBytes_ = bytes * 2;
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vboBytes_), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), list.vertices().data());
    if (list.quadCount() > indexQuads_) {
        // The indices depend on the quad number alone, so they are written again only on growth.
        // Quad 0 uses 0, 1, 2, 0, 2, 3 and quad 1 uses 4, 5, 6, 4, 6, 7, which relies on the list
        // storing four vertices per quad in order round its edge.
        indexQuads_ = list.quadCount() * 2;
        std::vector<uint32_t> idx(indexQuads_ * 6);
        for (uint32_t q = 0; q < indexQuads_; ++q) {
            uint32_t b = q * 4;
            uint32_t* o = &idx[size_t(q) * 6];
            o[0] = b; o[1] = b + 1; o[2] = b + 2; o[3] = b; o[4] = b + 2; o[5] = b + 3;
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint32_t)), idx.data(), GL_STATIC_DRAW);
    }
    glViewport(0, 0, GLsizei(screen.x), GLsizei(screen.y));
    // What covers what is decided by the order of the quads, so depth must not reject any of them.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that the target's coverage adds up properly: 0.5 drawn over an
    // opaque 1 stays 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    glUniform2f(uScreen_, screen.x, screen.y);
    // Sprites' coordinates are over the whole square atlas; the texture holds its top textureRows_ rows.
    glUniform2f(uUvScale_, 1.0f, float(atlas.size()) / float(std::max(textureRows_, 1)));
    glUniform1i(uAtlas_, 0);
    // The upload above worked on whichever unit was active; the sampler reads unit 0, so the
    // texture is bound there before drawing.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    for (const UIDrawList::Batch& b : list.batches()) {
        // The last argument is a byte offset into the index buffer: a batch that starts at quad 3
        // begins at 3 * 6 * 4 = 72.
        glDrawElements(GL_TRIANGLES, GLsizei(b.quadCount * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(size_t(b.firstQuad) * 6 * sizeof(uint32_t)));
        ++drawCalls_;
    }
    glBindVertexArray(0);
    glUseProgram(0);
}

}  // namespace sq
