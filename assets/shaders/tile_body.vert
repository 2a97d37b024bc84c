// Tile body: the darker sides under the face.
out vec3 v_Normal;
out vec3 v_World;
out vec4 v_Color;
void main() {
    SQ_COPY_INSTANCE();
    vec4 world = i_Model * vec4(a_Position, 1.0);
    v_World = world.xyz;
    v_Normal = normalize(mat3(i_Model) * a_Normal);
    v_Color = a_Color;
    gl_Position = u_ViewProj * world;
}
