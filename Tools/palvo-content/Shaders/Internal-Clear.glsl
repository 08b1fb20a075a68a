uniform mat4 glstate_matrix_mvp;
#ifdef VERTEX
VIN vec4 in_POSITION0;
VIN vec4 in_COLOR0;
VOUT vec4 v_Color;
void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0.xyz, 1.0); v_Color = in_COLOR0; }
#endif
#ifdef FRAGMENT
FIN vec4 v_Color;
void main() { FRAG_COLOR = v_Color; }
#endif
