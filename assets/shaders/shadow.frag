// A round falloff, darkest under the jelly's middle; "_Color".a sets its strength.
in vec2 v_Uv;
out vec4 o_Color;
void main() {
    float r = length(v_Uv - 0.5) * 2.0;
    float a = (1.0 - smoothstep(0.35, 1.0, r)) * _Color.a;
    o_Color = vec4(_Color.rgb, a);
}
