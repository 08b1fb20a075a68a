#if __VERSION__ >= 300
#define TEX2D texture
#define TEXCUBE texture
#else
#define TEX2D texture2D
#define TEXCUBE textureCube
#endif
uniform mat4 glstate_matrix_mvp;
uniform vec4 _ScreenParams;
uniform vec4 _ProjectionParams;
uniform vec4 _WorldSpaceCameraPos;
uniform mat4 _CameraToWorld;
uniform mat4 palvo_CameraInvProjection;
uniform vec4 palvo_SpecCube0_HDR;
uniform vec4 palvo_SpecCube0_BoxMin;
uniform vec4 palvo_SpecCube0_BoxMax;
uniform vec4 palvo_SpecCube1_ProbePosition;
uniform samplerCube palvo_SpecCube0;
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraGBufferTexture1;
uniform sampler2D _CameraGBufferTexture2;
uniform sampler2D _CameraReflectionsTexture;
#ifdef VERTEX
VIN vec4 in_POSITION0;
void main() {
    gl_Position = glstate_matrix_mvp * vec4(in_POSITION0.xyz, 1.0);
}
#endif
#ifdef FRAGMENT
void main() {
    vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
#ifdef COMBINE_PASS
#ifdef PALVO_HDR_ON
    FRAG_COLOR = vec4(TEX2D(_CameraReflectionsTexture, uv).rgb, 0.0);
#else
    FRAG_COLOR = vec4(exp2(-TEX2D(_CameraReflectionsTexture, uv).rgb), 1.0);
#endif
#else
    // The pixel's world position from the depth texture, as the lights rebuild it.
    vec4 ndc = vec4(uv * 2.0 - 1.0, TEX2D(_CameraDepthTexture, uv).r * 2.0 - 1.0, 1.0);
    ndc.y *= _ProjectionParams.x;
    vec4 view = palvo_CameraInvProjection * ndc;
    view /= view.w;
    vec3 world = (_CameraToWorld * vec4(view.xy, -view.z, 1.0)).xyz;
    vec3 n = TEX2D(_CameraGBufferTexture2, uv).xyz * 2.0 - 1.0;
    vec3 ray = reflect(normalize(world - _WorldSpaceCameraPos.xyz), n);
    vec4 cube = TEXCUBE(palvo_SpecCube0, ray);
    vec3 reflection = cube.rgb * (palvo_SpecCube0_HDR.x * cube.a) * TEX2D(_CameraGBufferTexture1, uv).rgb;
    // How far the pixel lies outside the box, against the blend distance (the default reflection's
    // box holds everything).
    vec3 outside = max(palvo_SpecCube0_BoxMin.xyz - world, world - palvo_SpecCube0_BoxMax.xyz);
    float weight = clamp(1.0 - max(max(outside.x, outside.y), outside.z) / palvo_SpecCube1_ProbePosition.w, 0.0, 1.0);
    FRAG_COLOR = vec4(reflection, weight);
#endif
}
#endif
