#include "Internal-LightPassHead.glsl"
uniform sampler2D _CameraGBufferTexture0;
uniform sampler2D _CameraGBufferTexture2;
uniform sampler2D _LightBuffer;
#include "Internal-LightPassVertex.glsl"
#ifdef FRAGMENT
#ifndef FINAL_PASS
#include "Internal-LightPassDiffuse.glsl"
#endif
void main() {
    vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
#ifdef FINAL_PASS
    FRAG_COLOR = vec4(-log2(max(TEX2D(_LightBuffer, uv).rgb, vec3(0.000001))), 1.0);
#else
    vec3 albedo = TEX2D(_CameraGBufferTexture0, uv).rgb;
    vec3 n = TEX2D(_CameraGBufferTexture2, uv).xyz * 2.0 - 1.0;
#ifdef PALVO_HDR_ON
    // Added straight into the HDR target; its alpha stays.
    FRAG_COLOR = vec4(albedo * LightDiffuse(uv, n), 0.0);
#else
    FRAG_COLOR = vec4(exp2(-(albedo * LightDiffuse(uv, n))), 1.0);
#endif
#endif
}
#endif
