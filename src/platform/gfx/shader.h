// Shader programs from GLSL ES 3.00 sources, run on GL ES 3 or, through a prelude, desktop GL 3.3 core.
//
// Sources leave out the version line and the shared declarations; the prelude adds them:
//  - vertex inputs a_Position (vec3), a_Normal (vec3), a_Uv (vec2), a_Color (vec4), i_Model (mat4, per instance);
//  - frame uniforms u_ViewProj, u_CameraPos, u_LightDir (toward the light), u_LightColor, u_Ambient, u_Time;
//  - every per-instance parameter under its own name (e.g. `_Color`, `_ElapsedTime`), readable in both stages.
//    The vertex shader's main must call SQ_COPY_INSTANCE() so the fragment stage sees them.
// Parameters that are not per-instance are plain uniforms the material sets.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/shader_params.h"

namespace sq {

struct InstanceParam {
    std::string name;
    int components = 4;  // 1 (float) or 4 (vec4 or colour)
};

struct ShaderSource {
    std::string name;
    std::string vertex;
    std::string fragment;
    std::vector<InstanceParam> instanceParams;
};

class ShaderProgram {
public:
    static constexpr int kMaxInstanceSlots = 8;  // 4 vertex + 4 matrix + 8 = 16 attributes, the GL ES minimum

    // Where a per-instance parameter lives in the instance record (after the 16 floats of the matrix).
    struct Placement {
        ShaderParamId id;
        uint8_t slot = 0;
        uint8_t component = 0;
        uint8_t components = 4;
    };

    explicit ShaderProgram(ShaderSource source);
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // Reads assets/shaders/NAME.vert and NAME.frag. A missing file: nothing, error names the file.
    static std::unique_ptr<ShaderProgram> Load(const std::string& name, std::vector<InstanceParam> instanceParams,
                                               std::string* error);

    // Compiles and links in the current context. On failure returns false and error holds
    // "NAME.vert: <compiler log>" (or .frag / link). Later calls return the first result.
    bool Compile(std::string* error = nullptr);
    bool failed() const { return failed_; }
    const std::string& error() const { return error_; }
    const std::string& name() const { return source_.name; }
    uint32_t id() const { return id_; }

    int instanceSlots() const { return slots_; }
    int instanceStride() const { return 16 + 4 * slots_; }  // floats per instance
    const std::vector<Placement>& placements() const { return placements_; }
    const Placement* FindPlacement(ShaderParamId id) const;

    // The full text handed to the compiler, for the given API.
    std::string VertexText(bool desktop) const;
    std::string FragmentText(bool desktop) const;

private:
    friend class Renderer;
    struct Uniform {
        ShaderParamId id;
        int32_t location;
        uint32_t type;
    };
    ShaderSource source_;
    std::vector<Placement> placements_;
    int slots_ = 0;
    uint32_t id_;
    bool compiled_ = false, failed_ = false;
    std::string error_;
    uint32_t handle_ = 0, generation_ = 0;
    std::vector<Uniform> uniforms_;  // material-settable uniforms by parameter name
    int32_t uViewProj_ = -1, uCameraPos_ = -1, uLightDir_ = -1, uLightColor_ = -1, uAmbient_ = -1, uTime_ = -1;
};

}  // namespace sq
