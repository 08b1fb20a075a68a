// textureLod where the dialect has it; ES 2.0 samples the level the quad's derivatives give,
// which is "_Level" when the source is as wide as the destination's mip 0.
#if __VERSION__ >= 300
#define TEXCUBE_LOD(s, d, l) textureLod(s, d, l)
#else
#define TEXCUBE_LOD(s, d, l) textureCube(s, d)
#endif
uniform mat4 glstate_matrix_mvp;
uniform float _Level;
#ifdef VERTEX
VIN vec4 in_POSITION0;
VIN vec3 in_TEXCOORD0;
VOUT vec3 dir;
void main() { dir = in_TEXCOORD0; gl_Position = glstate_matrix_mvp * vec4(in_POSITION0.xyz, 1.0); }
#endif
uniform samplerCube _TexA;
uniform samplerCube _TexB;
uniform float _value;
#ifdef FRAGMENT
FIN vec3 dir;
void main() { FRAG_COLOR = mix(TEXCUBE_LOD(_TexA, dir, _Level), TEXCUBE_LOD(_TexB, dir, _Level), _value); }
#endif
