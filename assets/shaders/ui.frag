// Sprites are tinted texels; glyphs are distance fields (alpha 0.5 on the outline), sharp or softened for shadows.
uniform sampler2D u_Atlas;
in vec2 v_Uv;
in vec4 v_Color;
flat in float v_Mode;
out vec4 o_Color;

void main() {
    vec4 t = texture(u_Atlas, v_Uv);
    if (v_Mode < 0.5) {
        o_Color = t * v_Color;
        return;
    }
    float d = t.a;
    float a;
    if (v_Mode < 1.5) {
        float w = max(fwidth(d) * 0.7, 0.002);
        a = smoothstep(0.5 - w, 0.5 + w, d);
    } else {
        a = smoothstep(0.18, 0.55, d);
    }
    o_Color = vec4(v_Color.rgb, v_Color.a * a);
}
