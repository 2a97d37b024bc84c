// Instanced drawing of sorted batches with frame uniforms, material uniforms and textures.
#include "platform/gfx/renderer.h"

#include <cstring>

#include "platform/base/log.h"
#include "platform/gfx/gl.h"
#include "platform/gfx/material.h"
#include "platform/gfx/mesh.h"
#include "platform/gfx/render_target.h"
#include "platform/gfx/shader.h"
#include "platform/gfx/texture.h"

namespace sq {
namespace {

// Draws instanced batches with OpenGL, one camera at a time. BeginFrame has to run before
// DrawCamera: it picks the framebuffer and size, and makes the instance buffer and the empty
// vertex array for the current context. DrawCamera clears, paints the background, uploads the
// list's instance floats into one shared buffer, then walks the batches, binding a material when
// it changes and uploading a mesh when it is first met. GL objects are kept with the context
// generation they were made in, so a new context gets fresh ones instead of stale handles.
Vec3 Rgb(Rgba c) { return {c.r, c.g, c.b}; }

}  // namespace

Renderer::Renderer() = default;

Renderer::~Renderer() {
    // GL names mean nothing once their context is gone, and a newer context may have handed out
    // the same numbers for other objects.
    if (!gl::Alive(generation_)) return;
    glDeleteBuffers(1, &instanceVbo_);
    glDeleteVertexArrays(1, &emptyVao_);
}

void Renderer::BeginFrame(RenderTarget* target, Int2 size) {
    if (!gl::Alive(generation_)) {
        glGenBuffers(1, &instanceVbo_);
        glGenVertexArrays(1, &emptyVao_);
        // The new buffer has no storage yet. A remembered capacity would let DrawCamera skip
        // glBufferData and write into nothing.
        instanceCapacity_ = 0;
        generation_ = gl::ContextGeneration();
    }
    // Counts cover one BeginFrame, so a caller that draws several cameras has to add them up in
    // between.
    stats_ = {};
    if (target) {
        target->Bind();
        // The size argument is ignored for a target; size_ feeds the view-projection in
        // BindMaterial and must match what is drawn into.
        size_ = {target->width(), target->height()};
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, gl::ScreenFramebuffer());
        size_ = size;
        glViewport(0, 0, size.x, size.y);
    }
}

void Renderer::PrepareMesh(const Mesh& cmesh) {
    // Callers hold meshes as const; only the GL handles and their generation are written here, the
    // vertex data is just read. The upload happens once per context generation.
    auto& mesh = const_cast<Mesh&>(cmesh);
    if (gl::Alive(mesh.generation_)) return;
    mesh.generation_ = gl::ContextGeneration();
    glGenVertexArrays(1, &mesh.vao_);
    glGenBuffers(1, &mesh.vbo_);
    glGenBuffers(1, &mesh.ibo_);
    glBindVertexArray(mesh.vao_);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh.data_.vertices.size() * sizeof(Vertex)), mesh.data_.vertices.data(),
                 GL_STATIC_DRAW);
    // The vertex array records the index buffer binding, so it must be bound before this and
    // unbound only after the set-up is done.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.data_.indices.size() * sizeof(uint32_t)),
                 mesh.data_.indices.data(), GL_STATIC_DRAW);
    const auto stride = GLsizei(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, normal));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, uv));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, color));
    // Attributes 4 to 7 take the model matrix's columns and 8 to 15 the parameter slots, all
    // advancing once per instance. Their pointers differ per batch, so DrawCamera sets them.
    for (int i = 4; i < 16; ++i) {
        glEnableVertexAttribArray(GLuint(i));
        glVertexAttribDivisor(GLuint(i), 1);
    }
    glBindVertexArray(0);
}

// The program must already be compiled, because its handle and uniform locations are used as they
// are.
void Renderer::BindMaterial(const Material& m, const CameraView& camera, const LightSettings& light) {
    ShaderProgram& p = *m.program();
    ++stats_.materialBinds;
    glUseProgram(p.handle_);
    const Mat4 vp = camera.ViewProjection(Vec2(float(size_.x), float(size_.y)));
    // A uniform the shader doesn't use is dropped at link time and has location -1, so only those
    // that survived are sent.
    if (p.uViewProj_ >= 0) glUniformMatrix4fv(p.uViewProj_, 1, GL_FALSE, &vp[0][0]);
    if (p.uCameraPos_ >= 0) glUniform3fv(p.uCameraPos_, 1, &camera.position[0]);
    // Shaders get the direction towards the light at unit length: the default (0.35, -1, 0.55)
    // becomes about (-0.29, 0.84, -0.46). A zero direction can't be normalised.
    const Vec3 toLight = -glm::normalize(light.keyDirection);
    if (p.uLightDir_ >= 0) glUniform3fv(p.uLightDir_, 1, &toLight[0]);
    const Vec3 key = Rgb(light.keyColor), amb = Rgb(light.ambient);
    if (p.uLightColor_ >= 0) glUniform3fv(p.uLightColor_, 1, &key[0]);
    if (p.uAmbient_ >= 0) glUniform3fv(p.uAmbient_, 1, &amb[0]);
    if (p.uTime_ >= 0) glUniform1f(p.uTime_, time_);
    for (const auto& u : p.uniforms_) {
        const ShaderParameterSet::Entry* e = m.params().Find(u.id);
        // Without a value from the material the uniform keeps what the program last held, as
        // uniform values belong to the program.
        if (!e) continue;
        switch (u.type) {
            case GL_FLOAT: glUniform1f(u.location, e->value.x); break;
            case GL_FLOAT_VEC2: glUniform2fv(u.location, 1, &e->value[0]); break;
            case GL_FLOAT_VEC3: glUniform3fv(u.location, 1, &e->value[0]); break;
            case GL_FLOAT_VEC4: glUniform4fv(u.location, 1, &e->value[0]); break;
            case GL_INT:
            case GL_BOOL: glUniform1i(u.location, int(e->value.x)); break;
            default: break;
        }
    }
    // Units go only to textures whose sampler the program has, so they stay packed: if the first
    // of three has no match, the other two get units 0 and 1.
    int unit = 0;
    for (const auto& t : m.textures()) {
        if (!t.texture) continue;
        for (const auto& u : p.uniforms_) {
            if (u.id == t.sampler) {
                t.texture->Bind(unit);
                glUniform1i(u.location, unit);
                ++unit;
                break;
            }
        }
    }
    // Culling, depth writes and blending are set both ways, since the previous material's state is
    // still in force.
    if (m.cullBack) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    } else {
        glDisable(GL_CULL_FACE);
    }
    glDepthMask(m.depthWrite ? GL_TRUE : GL_FALSE);
    if (m.blend) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
}

void Renderer::DrawBackground(const CameraView& camera) {
    if (!camera.gradientBackground || backgroundMissing_) return;
    if (!background_) {
        std::string error;
        background_ = ShaderProgram::Load("background", {}, &error);
        if (!background_ || !background_->Compile(&error)) {
            Log::Error("Background shader unavailable, plain colour instead: " + error);
            backgroundMissing_ = true;
            return;
        }
        backgroundMaterial_ = std::make_unique<Material>("background", background_.get());
    }
    const Vec3 c = Rgb(camera.background);
    // Lighter at the top, deeper at the bottom, around the camera's colour.
    backgroundMaterial_->params().SetVector("_TopColor", Vec4(glm::mix(c, Vec3(1), 0.28f), 1));
    // A red of 0.49 gives 0.49 * 0.72 + 0.28 = 0.633 at the top and 0.49 * 0.78 = 0.382 at the
    // bottom.
    backgroundMaterial_->params().SetVector("_BottomColor", Vec4(c * 0.78f, 1));
    // With the test off, depth isn't written either, so the buffer stays as cleared for the
    // meshes.
    glDisable(GL_DEPTH_TEST);
    BindMaterial(*backgroundMaterial_, camera, LightSettings{});
    // Has to follow BindMaterial, which may have switched culling on.
    glDisable(GL_CULL_FACE);
    // A desktop core profile won't draw without a vertex array. This one has no attributes, so the
    // vertex shader must place the three corners itself.
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    glEnable(GL_DEPTH_TEST);
}

void Renderer::DrawCamera(const CameraView& camera, const LightSettings& light, DrawList& list, bool build) {
    if (camera.clear) {
        glClearColor(camera.background.r, camera.background.g, camera.background.b, 1);
        // glClear obeys the depth mask; left off by an earlier material, it would keep the old
        // depths.
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        DrawBackground(camera);
    } else {
        glDepthMask(GL_TRUE);
        // Colours from earlier cameras stay, and clearing depth alone lets this camera draw over
        // them.
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CW);  // meshes wind clockwise seen from outside in our left-handed world

    // With build false the caller must have built the list already, which lets several cameras
    // share one build.
    if (build) list.Build(true);
    const auto& data = list.instanceData();
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const auto bytes = uint32_t(data.size() * sizeof(float));
    if (bytes > instanceCapacity_) {
        // Spare room keeps reallocation rare: 10000 bytes ask for 10000 + 5000 + 4096 = 19096.
        instanceCapacity_ = bytes + bytes / 2 + 4096;
        glBufferData(GL_ARRAY_BUFFER, instanceCapacity_, nullptr, GL_STREAM_DRAW);
    }
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, data.data());

    const Material* bound = nullptr;
    for (const auto& b : list.batches()) {
        ShaderProgram& prog = *b.material->program();
        if (!prog.Compile()) continue;  // logged once by the program
        // Batches come sorted, so comparing with the previous material is enough to avoid most
        // rebinding.
        if (b.material != bound) {
            BindMaterial(*b.material, camera, light);
            bound = b.material;
        }
        PrepareMesh(*b.mesh);
        glBindVertexArray(b.mesh->vao_);
        // PrepareMesh may have left the mesh's vertex buffer bound, and the pointer calls below
        // capture whichever buffer is bound now.
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        const GLsizei stride = GLsizei(prog.instanceStride() * sizeof(float));
        // GL 3.3 and ES 3.0 have no base-instance draw, so the batch's start goes into the
        // pointers: firstFloat 40 gives base 160, and attribute 9 reads from 160 + 5 * 16 = 240.
        const size_t base = size_t(b.firstFloat) * sizeof(float);
        for (int i = 0; i < 4 + prog.instanceSlots(); ++i)
            glVertexAttribPointer(GLuint(4 + i), 4, GL_FLOAT, GL_FALSE, stride, (void*)(base + size_t(i) * 16));
        // A mesh's vertex array is shared by programs with different slot counts. With two slots,
        // attributes 10 to 15 go off and 4 to 9 on, whatever the last program left.
        for (int i = 4 + prog.instanceSlots(); i < 12; ++i) glDisableVertexAttribArray(GLuint(4 + i));
        for (int i = 0; i < 4 + prog.instanceSlots(); ++i) glEnableVertexAttribArray(GLuint(4 + i));
        glDrawElementsInstanced(GL_TRIANGLES, b.mesh->indexCount(), GL_UNSIGNED_INT, nullptr, GLsizei(b.count));
        ++stats_.drawCalls;
        stats_.instances += int(b.count);
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
}

}  // namespace sq
