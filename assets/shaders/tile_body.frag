// Tile body in "_BaseColor", shaded darker toward the bottom.
in vec3 v_Normal;
in vec3 v_World;
in vec4 v_Color;
out vec4 o_Color;
void main() {
    vec3 n = normalize(v_Normal);
    vec3 v = normalize(u_CameraPos - v_World);
    float wrap = clamp((dot(n, u_LightDir) + 0.4) / 1.4, 0.0, 1.0);
    vec3 h = normalize(u_LightDir + v);
    float specular = pow(max(dot(n, h), 0.0), 24.0) * 0.1;
    vec3 base = _BaseColor.rgb;
    vec3 c = base * (u_Ambient * 0.7 + u_LightColor * wrap * 0.55) + specular * u_LightColor;
    c *= v_Color.rgb;
    o_Color = vec4(c, 1.0);
}
