// Jelly: body colour lit softly with a glow from within, a fresnel rim and a glossy highlight.
in vec3 v_Normal;
in vec3 v_World;
in vec3 v_Local;
out vec4 o_Color;
void main() {
    vec3 n = normalize(v_Normal);
    vec3 v = normalize(u_CameraPos - v_World);
    vec3 l = u_LightDir;
    vec3 base = _Color.rgb;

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
    o_Color = vec4(c, 1.0);
}
