// Jelly: a soft blob that wobbles along "_Direction" after a start and squashes on its base.
// The mesh stands on y = -0.5 and is about 0.84 tall.
out vec3 v_Normal;
out vec3 v_World;
out vec3 v_Local;
out vec3 v_Rest;  // the undeformed point: the face is painted on the body, so it squashes and sways with it
void main() {
    SQ_COPY_INSTANCE();
    vec3 p = a_Position;
    vec3 n = a_Normal;
    float height = clamp((p.y + 0.5) / 0.84, 0.0, 1.0);

    // Wobble: a decaying sway, strongest at the top, rooted at the base.
    float t = max(_ElapsedTime, 0.0);
    float life = clamp(1.0 - t / max(_Duration, 0.001), 0.0, 1.0);
    float sway = sin(t * _Frequency * 6.2831853) * life * life * _Amplitude;
    vec2 dir = _Direction.xy;
    float lean = sway * 0.16 * height * height;
    p.xz += dir * lean;
    p.y -= abs(sway) * 0.035 * height;  // the top sinks a little as it leans
    n.xz -= dir * sway * 0.25 * height;

    // Squash: shorter and wider, standing on its base.
    float s = _SquashAmount;
    float sy = max(1.0 - 0.32 * s, 0.05);
    float sxz = 1.0 + 0.2 * s;
    p.y = (p.y + 0.5) * sy - 0.5;
    p.xz *= sxz;
    n = normalize(vec3(n.x / sxz, n.y / sy, n.z / sxz));

    vec4 world = i_Model * vec4(p, 1.0);
    v_World = world.xyz;
    v_Local = p;
    v_Rest = a_Position;
    v_Normal = normalize(mat3(i_Model) * n);
    gl_Position = u_ViewProj * world;
}
