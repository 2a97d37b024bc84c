// Soft contact shadow under a jelly, lying on the tile.
out vec2 v_Uv;
void main() {
    SQ_COPY_INSTANCE();
    v_Uv = a_Uv;
    gl_Position = u_ViewProj * i_Model * vec4(a_Position, 1.0);
}
