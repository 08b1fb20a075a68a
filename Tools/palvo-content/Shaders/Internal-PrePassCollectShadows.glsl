#if __VERSION__ >= 300
#define TEX2D texture
#else
#define TEX2D texture2D
#endif
#if defined(SHADOWS_NATIVE) && __VERSION__ >= 300
#define NATIVE_SHADOW_SAMPLER 1
#endif
uniform mat4 glstate_matrix_mvp;
uniform mat4 _CameraToWorld;
uniform mat4 _World2Shadow;
uniform mat4 _World2Shadow1;
uniform mat4 _World2Shadow2;
uniform mat4 _World2Shadow3;
uniform vec4 _LightSplitsNear;
uniform vec4 _LightSplitsFar;
uniform vec4 palvo_ShadowSplitSpheres0;
uniform vec4 palvo_ShadowSplitSpheres1;
uniform vec4 palvo_ShadowSplitSpheres2;
uniform vec4 palvo_ShadowSplitSpheres3;
uniform vec4 palvo_ShadowSplitSqRadii;
uniform vec4 palvo_ShadowFadeCenterAndType;
uniform vec4 _LightShadowData;
uniform vec4 _ZBufferParams;
uniform vec4 _ScreenParams;
uniform vec4 _ShadowOffsets0;
uniform highp sampler2D _CameraDepthTexture;
#if defined(NATIVE_SHADOW_SAMPLER)
uniform highp sampler2DShadow _ShadowMapTexture;
#else
uniform highp sampler2D _ShadowMapTexture;
#endif
#ifdef VERTEX
VIN vec4 in_POSITION0;
VIN vec3 in_NORMAL0;
VOUT vec3 ray;
void main() {
    ray = in_NORMAL0;
    gl_Position = glstate_matrix_mvp * vec4(in_POSITION0.xyz, 1.0);
}
#endif
#ifdef FRAGMENT
FIN vec3 ray;
float SampleShadow(vec3 coord) {
#if defined(NATIVE_SHADOW_SAMPLER)
    return texture(_ShadowMapTexture, coord);
#else
    return coord.z <= TEX2D(_ShadowMapTexture, coord.xy).r ? 1.0 : 0.0;
#endif
}
void main() {
    // The mask and the depth texture share their size and row order.
    vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
    float depth = TEX2D(_CameraDepthTexture, uv).r;
    float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    vec3 viewPos = ray * linear01;
    vec4 world = _CameraToWorld * vec4(viewPos, 1.0);
#ifdef SHADOWS_SPLIT_SPHERES
    vec3 d0 = world.xyz - palvo_ShadowSplitSpheres0.xyz;
    vec3 d1 = world.xyz - palvo_ShadowSplitSpheres1.xyz;
    vec3 d2 = world.xyz - palvo_ShadowSplitSpheres2.xyz;
    vec3 d3 = world.xyz - palvo_ShadowSplitSpheres3.xyz;
    vec4 inside = step(vec4(dot(d0, d0), dot(d1, d1), dot(d2, d2), dot(d3, d3)), palvo_ShadowSplitSqRadii);
#else
    vec4 inside = step(_LightSplitsNear, vec4(viewPos.z)) * (vec4(1.0) - step(_LightSplitsFar, vec4(viewPos.z)));
#endif
    // The first cascade that holds the point.
    vec4 weights = inside * vec4(1.0, 1.0 - inside.x, (1.0 - inside.x) * (1.0 - inside.y), (1.0 - inside.x) * (1.0 - inside.y) * (1.0 - inside.z));
    vec4 coord = (_World2Shadow * world) * weights.x + (_World2Shadow1 * world) * weights.y + (_World2Shadow2 * world) * weights.z +
                 (_World2Shadow3 * world) * weights.w;
#ifdef PCF_5X5
    vec2 texel = abs(_ShadowOffsets0.xy) * 2.0;
    float lit = 0.0;
    for (int y = -2; y <= 2; ++y)
        for (int x = -2; x <= 2; ++x)
            lit += SampleShadow(vec3(coord.xy + vec2(float(x), float(y)) * texel, coord.z));
    lit /= 25.0;
#else
    float lit = SampleShadow(coord.xyz);
#endif
    // Past every cascade nothing is shadowed.
    lit = mix(1.0, lit, dot(weights, vec4(1.0)));
    vec3 fadeFrom = palvo_ShadowFadeCenterAndType.w > 0.5 ? palvo_ShadowFadeCenterAndType.xyz : (_CameraToWorld * vec4(0.0, 0.0, 0.0, 1.0)).xyz;
    float fade = clamp(length(world.xyz - fadeFrom) * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
    FRAG_COLOR = vec4(mix(_LightShadowData.x, 1.0, max(lit, fade)), 1.0, 1.0, 1.0);
}
#endif
