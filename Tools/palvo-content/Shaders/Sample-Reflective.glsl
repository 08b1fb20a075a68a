#if __VERSION__ >= 300
#define TEXCUBE texture
#else
#define TEXCUBE textureCube
#endif
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform vec4 _Color;
uniform vec4 palvo_SpecCube0_HDR;
uniform samplerCube palvo_SpecCube0;
#ifdef VERTEX
VIN vec4 in_POSITION0;
VIN vec3 in_NORMAL0;
VOUT vec3 worldNormal;
void main() {
    worldNormal = (_Object2World * vec4(in_NORMAL0, 0.0)).xyz;
    gl_Position = glstate_matrix_mvp * vec4(in_POSITION0.xyz, 1.0);
}
#endif
#ifdef FRAGMENT
FIN vec3 worldNormal;
void main() { FRAG_COLOR = vec4(_Color.rgb * TEXCUBE(palvo_SpecCube0, normalize(worldNormal)).rgb * palvo_SpecCube0_HDR.x, _Color.a); }
#endif
