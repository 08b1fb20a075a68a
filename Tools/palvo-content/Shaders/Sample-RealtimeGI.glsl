#if __VERSION__ >= 300
#define TEX2D texture
#else
#define TEX2D texture2D
#endif
uniform mat4 glstate_matrix_mvp;
uniform vec4 _Color;
uniform vec4 _EmissionColor;
uniform vec4 palvo_DynamicLightmapST;
uniform vec4 palvo_DynamicLightmap_HDR;
uniform sampler2D palvo_DynamicLightmap;
uniform vec4 palvo_MetaFragmentControl;
uniform float palvo_MaxOutputValue;
uniform float palvo_OneOverOutputBoost;
#ifdef VERTEX
VIN vec4 in_POSITION0;
VIN vec2 in_TEXCOORD2;
VOUT vec2 lightmapUV;
void main() {
    // The third uv set holds the realtime-lightmap coordinates.
    lightmapUV = in_TEXCOORD2 * palvo_DynamicLightmapST.xy + palvo_DynamicLightmapST.zw;
#ifdef META
    // The meta pass draws them as positions, in the system's UV space.
    gl_Position = glstate_matrix_mvp * vec4(lightmapUV, 0.0, 1.0);
#else
    gl_Position = glstate_matrix_mvp * vec4(in_POSITION0.xyz, 1.0);
#endif
}
#endif
#ifdef FRAGMENT
FIN vec2 lightmapUV;
void main() {
#ifdef META
    // Albedo (at most the largest output, over the boost) or emission, as the control asks.
    vec4 m = vec4(0.0);
    if (palvo_MetaFragmentControl.x > 0.5)
        m = vec4(min(_Color.rgb, vec3(palvo_MaxOutputValue)) * palvo_OneOverOutputBoost, 1.0);
    if (palvo_MetaFragmentControl.y > 0.5)
        m = vec4(_EmissionColor.rgb, 1.0);
    FRAG_COLOR = m;
#else
    // RGBM as the solver writes it, already in the output colour space: the range times alpha scales the colour.
    vec4 c = TEX2D(palvo_DynamicLightmap, lightmapUV);
    vec3 gi = c.rgb * (palvo_DynamicLightmap_HDR.x * c.a);
    FRAG_COLOR = vec4(_Color.rgb * gi + _EmissionColor.rgb, _Color.a);
#endif
}
#endif
