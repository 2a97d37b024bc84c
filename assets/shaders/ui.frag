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
        // The edge is softened over what one screen pixel spans of the atlas, not over the field's own change
        // between pixels: at small sizes a thin stem or a dot falls between pixel centres, the field sampled
        // there is flat, and its own change reads nothing, so the glyph vanished. 0.0837 is the field's step
        // per atlas texel (128 / 6 / 255, as the font bakes it). Where a pixel spans more than a texel or two,
        // four samples across it (a rotated grid) catch a stem thinner than the pixel.
        vec2 dx = dFdx(v_Uv), dy = dFdy(v_Uv);
        vec2 texels = (abs(dx) + abs(dy)) * vec2(textureSize(u_Atlas, 0));
        float span = max(texels.x, texels.y);
        float w = max(0.7 * 0.0837 * span, 0.002);
        if (span > 1.5) {
            float h = w * 0.5;
            a = 0.25 * (smoothstep(0.5 - h, 0.5 + h, textureLod(u_Atlas, v_Uv + 0.125 * dx + 0.375 * dy, 0.0).a) +
                        smoothstep(0.5 - h, 0.5 + h, textureLod(u_Atlas, v_Uv + 0.375 * dx - 0.125 * dy, 0.0).a) +
                        smoothstep(0.5 - h, 0.5 + h, textureLod(u_Atlas, v_Uv - 0.125 * dx - 0.375 * dy, 0.0).a) +
                        smoothstep(0.5 - h, 0.5 + h, textureLod(u_Atlas, v_Uv - 0.375 * dx + 0.125 * dy, 0.0).a));
        } else {
            a = smoothstep(0.5 - w, 0.5 + w, d);
        }
    } else {
        a = smoothstep(0.18, 0.55, d);
    }
    o_Color = vec4(v_Color.rgb, v_Color.a * a);
}
