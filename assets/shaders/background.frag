// Soft vertical gradient with a faint glow behind the board and a little dither against banding.
uniform vec4 _TopColor;
uniform vec4 _BottomColor;
in vec2 v_Uv;
out vec4 o_Color;
void main() {
    float t = smoothstep(0.0, 1.0, v_Uv.y);
    vec3 c = mix(_BottomColor.rgb, _TopColor.rgb, t);
    float glow = 1.0 - smoothstep(0.0, 0.75, length((v_Uv - vec2(0.5, 0.55)) * vec2(1.0, 0.8)));
    c += glow * 0.06;
    float n = fract(sin(dot(gl_FragCoord.xy, vec2(12.9898, 78.233))) * 43758.5453);
    c += (n - 0.5) / 255.0;
    o_Color = vec4(c, 1.0);
}
