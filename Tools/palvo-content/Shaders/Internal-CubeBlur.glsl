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
uniform samplerCube _MainTex;
uniform float _Texel;
uniform float _Scale;
uniform float _Radius;
#ifdef FRAGMENT
FIN vec3 dir;
void main()
{
    vec3 d = normalize(dir);
    vec3 side = abs(d.y) < 0.999 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
    vec3 t1 = normalize(cross(side, d));
    vec3 t2 = cross(d, t1);
    float spread = _Texel * _Radius * _Scale;
    vec4 sum = vec4(0.0);
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j)
            sum += TEXCUBE_LOD(_MainTex, d + (float(i) * t1 + float(j) * t2) * spread, _Level);
    FRAG_COLOR = sum / 9.0;
}
#endif
