uniform mat4 glstate_matrix_mvp;
uniform vec4 _Color;
#ifdef VERTEX
VIN vec4 in_POSITION0;
void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0.xyz, 1.0); }
#endif
#ifdef FRAGMENT
void main() { FRAG_COLOR = _Color; }
#endif
