#if __VERSION__ >= 300
#define TEX2D texture
#else
#define TEX2D texture2D
#endif
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Projector;
uniform mat4 _ProjectorClip;
uniform sampler2D _MainTex;
#ifdef VERTEX
VIN vec4 in_POSITION0;
VOUT vec4 projected;
VOUT float clipDepth;
void main() {
    projected = _Projector * vec4(in_POSITION0.xyz, 1.0);
    clipDepth = (_ProjectorClip * vec4(in_POSITION0.xyz, 1.0)).x;
    gl_Position = glstate_matrix_mvp * vec4(in_POSITION0.xyz, 1.0);
}
#endif
#ifdef FRAGMENT
FIN vec4 projected;
FIN float clipDepth;
void main() {
    vec2 uv = projected.xy / projected.w;
    bool inside = uv.x >= 0.0 && uv.x <= 1.0 && uv.y >= 0.0 && uv.y <= 1.0 && clipDepth >= 0.0 && clipDepth <= 1.0;
    FRAG_COLOR = inside ? TEX2D(_MainTex, uv) : vec4(1.0);
}
#endif
