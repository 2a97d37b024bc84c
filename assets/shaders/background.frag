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
    // An ordered 2 x 2 dither: breaks up banding and, unlike noise, keeps screenshots small.
    vec2 q = mod(floor(gl_FragCoord.xy), 2.0);
    float n = (q.x * 2.0 + q.y * 3.0 - q.x * q.y * 4.0) / 4.0;
    c += (n - 0.375) / 255.0;
    o_Color = vec4(c, 1.0);
}
