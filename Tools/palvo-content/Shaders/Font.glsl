#if __VERSION__ >= 300
#define TEX2D texture
#else
#define TEX2D texture2D
#endif
uniform mat4 glstate_matrix_mvp;
uniform vec4 _Color;
uniform sampler2D _MainTex;
#ifdef VERTEX
VIN vec4 in_POSITION0;
VIN vec4 in_COLOR0;
VIN vec2 in_TEXCOORD0;
VOUT vec4 v_Color;
VOUT vec2 uv;
void main() { uv = in_TEXCOORD0; v_Color = in_COLOR0 * _Color; gl_Position = glstate_matrix_mvp * vec4(in_POSITION0.xyz, 1.0); }
#endif
#ifdef FRAGMENT
FIN vec4 v_Color;
FIN vec2 uv;
void main() { FRAG_COLOR = vec4(v_Color.rgb, v_Color.a * TEX2D(_MainTex, uv).a); }
#endif
