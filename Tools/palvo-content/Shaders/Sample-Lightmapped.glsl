#if __VERSION__ >= 300
#define TEX2D texture
#else
#define TEX2D texture2D
#endif
uniform mat4 glstate_matrix_mvp;
uniform vec4 _Color;
uniform vec4 palvo_LightmapST;
uniform vec4 palvo_Lightmap_HDR;
uniform sampler2D palvo_Lightmap;
#ifdef VERTEX
VIN vec4 in_POSITION0;
VIN vec2 in_TEXCOORD0;
VOUT vec2 lightmapUV;
void main() {
    // The sample meshes have one uv set; the lightmap is laid out over it.
    lightmapUV = in_TEXCOORD0 * palvo_LightmapST.xy + palvo_LightmapST.zw;
    gl_Position = glstate_matrix_mvp * vec4(in_POSITION0.xyz, 1.0);
}
#endif
#ifdef FRAGMENT
FIN vec2 lightmapUV;
void main() { FRAG_COLOR = vec4(_Color.rgb * TEX2D(palvo_Lightmap, lightmapUV).rgb * palvo_Lightmap_HDR.x, _Color.a); }
#endif
