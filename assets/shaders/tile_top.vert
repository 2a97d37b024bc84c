// Tile face: the top and its rounded bevel, mapped to one cell of the face atlas.
out vec2 v_Uv;
out vec3 v_Normal;
out vec3 v_World;
out vec4 v_Color;
void main() {
    SQ_COPY_INSTANCE();
    vec4 world = i_Model * vec4(a_Position, 1.0);
    v_World = world.xyz;
    v_Normal = normalize(mat3(i_Model) * a_Normal);
    v_Uv = a_Uv;
    v_Color = a_Color;
    gl_Position = u_ViewProj * world;
}
