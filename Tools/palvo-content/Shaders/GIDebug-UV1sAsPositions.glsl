uniform mat4 glstate_matrix_mvp;
uniform vec4 _Color;
uniform vec4 palvo_DynamicLightmapST;
#ifdef VERTEX
VIN vec4 in_POSITION0;
VIN vec2 in_TEXCOORD2;
void main() {
    // The realtime-lightmap coordinates placed in the system's UV space are the positions.
    gl_Position = glstate_matrix_mvp * vec4(in_TEXCOORD2 * palvo_DynamicLightmapST.xy + palvo_DynamicLightmapST.zw, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
void main() { FRAG_COLOR = _Color; }
#endif
