// UI quads in screen pixels (origin bottom-left) with an atlas corner, a colour and a drawing mode.
layout(location = 0) in vec2 a_Pos;
layout(location = 1) in vec2 a_Uv;
layout(location = 2) in vec4 a_Color;
layout(location = 3) in float a_Mode;
uniform vec2 u_Screen;
// The texture holds the atlas's top rows only: v stretched to them.
uniform vec2 u_UvScale;
out vec2 v_Uv;
out vec4 v_Color;
flat out float v_Mode;

void main() {
    v_Uv = a_Uv * u_UvScale;
    v_Color = a_Color;
    v_Mode = a_Mode;
    gl_Position = vec4(a_Pos / u_Screen * 2.0 - 1.0, 0.0, 1.0);
}
