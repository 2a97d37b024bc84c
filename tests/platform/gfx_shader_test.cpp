// Shader programs: compile errors carry the compiler's log; per-instance parameters pack into slots.
#include <gtest/gtest.h>

#include "platform/base/log.h"
#include "platform/gfx/shader.h"
#include "platform/gfx_test_context.h"

namespace sq {
namespace {

// Checks shader programs in two ways: compiling needs a GL context, so those tests skip without
// one, while parameter layout, generated text and a failed load are checked with none. The stage
// texts here carry no version line and declare neither the matrices, the position nor the
// parameters; ShaderProgram has to put those ahead of them before the driver sees the text.
const char* kVert = "void main() { SQ_COPY_INSTANCE(); gl_Position = u_ViewProj * i_Model * vec4(a_Position, 1.0); }\n";
const char* kFrag = "out vec4 o_Color;\nvoid main() { o_Color = _Color * _Gain; }\n";

TEST(GfxShader, CompileErrorReturnsTheShadersLog) {
    SQ_REQUIRE_GL();
    ShaderProgram broken({"broken", kVert, "out vec4 o_Color;\nvoid main() { o_Color = undefinedThing; }\n", {}});
    std::string error;
    LogCapture capture;
    EXPECT_FALSE(broken.Compile(&error));
    EXPECT_TRUE(capture.Contains("broken.frag", LogLevel::Error)) << "the log gets the same line";
    // The name of the stage's file, then what the compiler said about the faulty line.
    EXPECT_NE(error.find("broken.frag"), std::string::npos) << "error: " << error;
    EXPECT_NE(error.find("undefinedThing"), std::string::npos) << "error: " << error;
    // A second attempt gives the same answer without recompiling.
    std::string again;
    EXPECT_FALSE(broken.Compile(&again));
    EXPECT_EQ(again, error);
}

TEST(GfxShader, PerInstanceParametersCompileInBothStages) {
    SQ_REQUIRE_GL();
    // The parameter list is what makes _Color and _Gain known to the fragment text, which uses
    // both undeclared.
    ShaderProgram ok({"ok", kVert, kFrag, {{"_Color", 4}, {"_Gain", 1}}});
    std::string error;
    EXPECT_TRUE(ok.Compile(&error)) << error;
}

TEST(GfxShader, VectorsTakeWholeSlotsAndFloatsShareThem) {
    // The vector takes slot 0 though _A is listed first. The floats then fill slot 1 in list
    // order, _A, _B, _C, _D as components 0 to 3, and _E opens slot 2.
    ShaderProgram p({"layout", "", "", {{"_A", 1}, {"_Color", 4}, {"_B", 1}, {"_C", 1}, {"_D", 1}, {"_E", 1}}});
    EXPECT_EQ(p.instanceSlots(), 3);
    // The 12 is three slots of four components; slot 2 counts whole though _E uses one.
    EXPECT_EQ(p.instanceStride(), 16 + 12);
    struct Want {
        const char* name;
        int slot, component, components;
    };
    for (const Want w : {Want{"_Color", 0, 0, 4}, Want{"_A", 1, 0, 1}, Want{"_D", 1, 3, 1}, Want{"_E", 2, 0, 1}}) {
        const auto* pl = p.FindPlacement(ShaderParamId::Of(w.name));
        ASSERT_NE(pl, nullptr) << w.name;
        EXPECT_EQ(int(pl->slot), w.slot) << w.name;
        EXPECT_EQ(int(pl->component), w.component) << w.name;
        EXPECT_EQ(int(pl->components), w.components) << w.name;
    }
    // The prelude names them as the shader reads them.
    const std::string frag = p.FragmentText(false);
    EXPECT_NE(frag.find("#define _D v_P1.w"), std::string::npos) << frag;
    // Searching backwards from position 0 can match just at the start, where GLSL wants its
    // version line.
    EXPECT_EQ(p.VertexText(true).rfind("#version 330 core", 0), 0u);
    EXPECT_EQ(p.VertexText(false).rfind("#version 300 es", 0), 0u);
}

TEST(GfxShader, MissingShaderFileIsNamed) {
    std::string error;
    auto p = ShaderProgram::Load("no_such_shader", {}, &error);
    EXPECT_EQ(p, nullptr);
    EXPECT_NE(error.find("no_such_shader.vert"), std::string::npos) << error;
}

}  // namespace
}  // namespace sq
