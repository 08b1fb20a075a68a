// A cube's level l: textureLod where the dialect has it. ES 2.0 fragment shaders can only bias the
// level the derivatives give, log2 of the coordinate's change per pixel on its face times the
// face's width / 2 (texel: 1 / that width); the bias moves it to l. The content tool enables
// derivatives.
#if __VERSION__ >= 300
#define TEXCUBE_LOD(s, d, l, texel) textureLod(s, d, l)
#else
#ifdef FRAGMENT
float CubeLevelBias(vec3 c, float l, float texel)
{
    vec3 a = abs(c);
    vec2 f = a.x >= a.y && a.x >= a.z ? c.yz / a.x : (a.y >= a.z ? c.xz / a.y : c.xy / a.z);
    return l - log2(max(length(dFdx(f)), length(dFdy(f))) * 0.5 / texel);
}
#endif
#define TEXCUBE_LOD(s, d, l, texel) textureCube(s, d, CubeLevelBias(d, l, texel))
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
uniform vec4 _TexA_TexelSize;
uniform samplerCube _TexB;
uniform vec4 _TexB_TexelSize;
uniform float _value;
#ifdef FRAGMENT
FIN vec3 dir;
void main() { FRAG_COLOR = mix(TEXCUBE_LOD(_TexA, dir, _Level, _TexA_TexelSize.x), TEXCUBE_LOD(_TexB, dir, _Level, _TexB_TexelSize.x), _value); }
#endif
