// Jelly: body colour lit softly with a glow from within, a fresnel rim and a glossy highlight.
uniform float _Face;  // 1 draws eyes and cheeks on the +z side (the player's jellies)
in vec3 v_Normal;
in vec3 v_World;
in vec3 v_Local;
in vec3 v_Rest;
out vec4 o_Color;
void main() {
    vec3 n = normalize(v_Normal);
    vec3 v = normalize(u_CameraPos - v_World);
    vec3 l = u_LightDir;
    vec3 base = _Color.rgb;
    float eyes = 0.0, glint = 0.0;
    if (_Face > 0.5 && v_Rest.z > 0.0) {
        vec2 e = vec2(abs(v_Rest.x) - 0.14, v_Rest.y - 0.08);
        float d = length(e * vec2(1.0, 0.8));
        float aa = fwidth(d) * 1.5;
        eyes = smoothstep(0.07 + aa, 0.07, d);
        glint = smoothstep(0.025 + aa, 0.025, length(e - vec2(0.02, 0.028)));
        float cheek = smoothstep(0.06 + aa, 0.045, length(vec2(abs(v_Rest.x) - 0.27, v_Rest.y + 0.03)));
        base = mix(base, mix(base, vec3(1.0, 0.75, 0.8), 0.55), cheek);
    }

    float ndl = dot(n, l);
    float wrap = clamp((ndl + 0.6) / 1.6, 0.0, 1.0);
    // Light scattered inside: the shadow side stays rich and saturated instead of grey.
    vec3 deep = base * base * 0.75;
    vec3 c = mix(deep, base, wrap) * (u_LightColor * 0.8 + u_Ambient * 0.45);
    float inner = pow(clamp(1.0 - length(v_Local.xz) * 1.6, 0.0, 1.0), 2.0) * (0.5 + 0.5 * n.y);
    c += base * inner * 0.12;

    float fres = pow(1.0 - clamp(dot(n, v), 0.0, 1.0), max(_FresnelPower, 0.001));
    c = mix(c, _FresnelColor.rgb, fres * 0.55);

    vec3 h = normalize(l + v);
    float nh = max(dot(n, h), 0.0);
    float gloss = pow(nh, 120.0) * 1.1 + pow(nh, 18.0) * 0.16;
    c += gloss * u_LightColor;
    // The bottom darkens where it meets the tile.
    c *= mix(0.72, 1.0, smoothstep(-0.5, -0.25, v_Local.y));
    c = mix(c, vec3(0.12, 0.06, 0.1), eyes);
    c = mix(c, vec3(1.0), glint * eyes);
    o_Color = vec4(c, _Opacity);
}
