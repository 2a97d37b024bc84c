// Shader prelude, compilation and the per-instance parameter layout.
#include "platform/gfx/shader.h"

#include <atomic>

#include "platform/base/files.h"
#include "platform/base/log.h"
#include "platform/gfx/gl.h"
#include "platform/gfx/program_cache.h"

namespace sq {
namespace {

// Turns a pair of GLSL sources into a linked program whose per-instance parameters are packed into
// vec4 slots. The constructor fixes the packing; VertexText and FragmentText then put a prelude
// before each source, with a macro per parameter, so shader code uses names without knowing slots.
// Compile links that text for the current context and records the uniform locations the renderer
// sets later. A failure is remembered and reported again without another attempt. This counter
// gives each program its own id, even when programs are made on several threads.
std::atomic<uint32_t> g_nextProgramId{1};

// The prelude brings its own version line, which must come first and can't be repeated. "#version
// 330\nvoid main" becomes "\nvoid main"; a source that has none is returned unchanged.
std::string StripVersion(const std::string& src) {
    size_t start = src.find_first_not_of(" \t\r\n");
    if (start != std::string::npos && src.compare(start, 8, "#version") == 0) {
        size_t eol = src.find('\n', start);
        // Keep the line count so compiler line numbers still match the file.
        std::string rest = "\n";
        if (eol != std::string::npos) rest.append(src, eol + 1, std::string::npos);
        return rest;
    }
    return src;
}

// ES fragment shaders have no default float precision, so the header has to state one.
std::string Header(bool desktop) {
    return desktop ? "#version 330 core\n" : "#version 300 es\nprecision highp float;\nprecision highp int;\n";
}

const char* kFrameUniforms =
    "uniform mat4 u_ViewProj;\n"
    "uniform vec3 u_CameraPos;\n"
    "uniform vec3 u_LightDir;\n"
    "uniform vec3 u_LightColor;\n"
    "uniform vec3 u_Ambient;\n"
    "uniform float u_Time;\n";

// Slot 2, component 1 with prefix i_P gives "i_P2.y"; a whole vector gives just "i_P2".
std::string ParamAccess(const ShaderProgram::Placement& p, const char* prefix) {
    std::string s = prefix + std::to_string(p.slot);
    if (p.components == 1) s += std::string(".") + "xyzw"[p.component];
    return s;
}

}  // namespace

ShaderProgram::ShaderProgram(ShaderSource source) : source_(std::move(source)), id_(g_nextProgramId++) {
    // Whole vectors first, each in its own slot; floats then share slots four at a time.
    for (const auto& p : source_.instanceParams) {
        // A parameter of two or three components also takes a full slot and reads as a vec4.
        if (p.components != 1) placements_.push_back({ShaderParamId::Of(p.name), uint8_t(slots_++), 0, 4});
    }
    // Four means no slot is open, so the first float starts one. One vector and five floats make
    // three slots: the vector in 0, four floats in 1, and the fifth in the x of 2.
    int component = 4;
    for (const auto& p : source_.instanceParams) {
        if (p.components != 1) continue;
        if (component == 4) {
            ++slots_;
            component = 0;
        }
        placements_.push_back({ShaderParamId::Of(p.name), uint8_t(slots_ - 1), uint8_t(component++), 1});
    }
    // Each slot needs a vertex attribute from 8 upwards, and GL guarantees only 16 in all. A
    // constructor can't return an error, so failed_ makes Compile report it.
    if (slots_ > kMaxInstanceSlots) {
        Log::Error(source_.name + ": too many per-instance parameters (" + std::to_string(slots_) + " slots, at most " +
                   std::to_string(kMaxInstanceSlots) + ")");
        failed_ = true;
        error_ = source_.name + ": too many per-instance parameters";
    }
}

ShaderProgram::~ShaderProgram() {
    if (gl::Alive(generation_)) glDeleteProgram(handle_);
}

// Reads text only and needs no GL context; errors in the GLSL itself show up in Compile.
std::unique_ptr<ShaderProgram> ShaderProgram::Load(const std::string& name, std::vector<InstanceParam> params,
                                                   std::string* error) {
    ShaderSource src;
    src.name = name;
    src.instanceParams = std::move(params);
    auto vert = ReadTextFile(AssetPath("shaders/" + name + ".vert"), error);
    if (!vert) return nullptr;
    auto frag = ReadTextFile(AssetPath("shaders/" + name + ".frag"), error);
    if (!frag) return nullptr;
    src.vertex = std::move(*vert);
    src.fragment = std::move(*frag);
    return std::make_unique<ShaderProgram>(std::move(src));
}

const ShaderProgram::Placement* ShaderProgram::FindPlacement(ShaderParamId id) const {
    for (const auto& p : placements_)
        if (p.id == id) return &p;
    return nullptr;
}

std::string ShaderProgram::VertexText(bool desktop) const {
    std::string s = Header(desktop);
    s += "layout(location = 0) in vec3 a_Position;\n"
         "layout(location = 1) in vec3 a_Normal;\n"
         "layout(location = 2) in vec2 a_Uv;\n"
         "layout(location = 3) in vec4 a_Color;\n"
         "layout(location = 4) in mat4 i_Model;\n";
    for (int i = 0; i < slots_; ++i) {
        // The mat4 above fills locations 4 to 7, one per column, so slots begin at 8. The
        // renderer's attribute pointers rely on the same numbers.
        s += "layout(location = " + std::to_string(8 + i) + ") in vec4 i_P" + std::to_string(i) + ";\n";
        // Flat, because the value is the same across an instance and must reach the fragment stage
        // without interpolation.
        s += "flat out vec4 v_P" + std::to_string(i) + ";\n";
    }
    s += kFrameUniforms;
    // The macro replaces the name throughout the source, so a shader mustn't declare the parameter
    // itself.
    for (const auto& p : placements_) s += "#define " + p.id.name() + " " + ParamAccess(p, "i_P") + "\n";
    // The vertex source must invoke this for fragments to see the parameters. Two slots expand to
    // "v_P0 = i_P0; v_P1 = i_P1;", none to nothing.
    s += "#define SQ_COPY_INSTANCE() ";
    for (int i = 0; i < slots_; ++i) s += "v_P" + std::to_string(i) + " = i_P" + std::to_string(i) + "; ";
    // The leading newline ends the macro, and the directive restarts numbering so that compiler
    // messages don't count the prelude.
    s += "\n#line 1\n";
    return s + StripVersion(source_.vertex);
}

std::string ShaderProgram::FragmentText(bool desktop) const {
    std::string s = Header(desktop);
    for (int i = 0; i < slots_; ++i) s += "flat in vec4 v_P" + std::to_string(i) + ";\n";
    s += kFrameUniforms;
    // Same names as in the vertex stage, but reading the copied v_P values, as attributes don't
    // exist here.
    for (const auto& p : placements_) s += "#define " + p.id.name() + " " + ParamAccess(p, "v_P") + "\n";
    s += "#line 1\n";
    return s + StripVersion(source_.fragment);
}

bool ShaderProgram::Compile(std::string* error) {
    // DrawCamera calls this for every batch, so the usual case returns at once. A program from a
    // lost context falls through and is linked again.
    if (compiled_ && gl::Alive(generation_)) return true;
    if (failed_) {
        if (error) *error = error_;
        return false;
    }
    const bool desktop = gl::IsDesktop();
    const gl::ProgramText text{source_.name, source_.name + ".vert", source_.name + ".frag", VertexText(desktop),
                               FragmentText(desktop)};
    // An old handle belonged to a context that is gone, so it is dropped without a delete. Zero
    // after linking means failure.
    handle_ = 0;
    gl::LinkProgram(text, &handle_, &error_);
    if (!handle_) {
        failed_ = true;
        if (error) *error = error_;
        Log::Error(error_);
        return false;
    }
    generation_ = gl::ContextGeneration();
    compiled_ = true;
    uViewProj_ = glGetUniformLocation(handle_, "u_ViewProj");
    uCameraPos_ = glGetUniformLocation(handle_, "u_CameraPos");
    uLightDir_ = glGetUniformLocation(handle_, "u_LightDir");
    uLightColor_ = glGetUniformLocation(handle_, "u_LightColor");
    uAmbient_ = glGetUniformLocation(handle_, "u_Ambient");
    uTime_ = glGetUniformLocation(handle_, "u_Time");
    GLint count = 0;
    glGetProgramiv(handle_, GL_ACTIVE_UNIFORMS, &count);
    // Linking again in a new context would otherwise append a second set with stale locations.
    uniforms_.clear();
    for (GLint i = 0; i < count; ++i) {
        char name[128];
        GLsizei len = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(handle_, GLuint(i), sizeof name, &len, &size, &type, name);
        std::string n(name, size_t(len));
        if (n.rfind("u_", 0) == 0) continue;  // frame uniforms, set by the renderer
        // The type picks the glUniform call in BindMaterial. Samplers are listed too and are
        // matched to the material's textures by id.
        uniforms_.push_back({ShaderParamId::Of(n), glGetUniformLocation(handle_, name), type});
    }
    return true;
}

}  // namespace sq
