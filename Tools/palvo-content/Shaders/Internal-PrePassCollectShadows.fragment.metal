// Hidden/Internal-PrePassCollectShadows, fragment stage: each pixel's world position back from the
// camera's depth along the quad's view ray, its cascade from the split spheres
// ("SHADOWS_SPLIT_SPHERES") or distances, the map compared in the sampler ("SHADOWS_NATIVE") or by
// hand, once or over 5 x 5 samples ("PCF_5X5"); red holds the light's share that reaches it.
#include <metal_stdlib>
using namespace metal;
struct Globals {
    float4x4 _CameraToWorld;
    float4x4 _World2Shadow;
    float4x4 _World2Shadow1;
    float4x4 _World2Shadow2;
    float4x4 _World2Shadow3;
#ifdef SHADOWS_SPLIT_SPHERES
    float4 palvo_ShadowSplitSpheres0;
    float4 palvo_ShadowSplitSpheres1;
    float4 palvo_ShadowSplitSpheres2;
    float4 palvo_ShadowSplitSpheres3;
    float4 palvo_ShadowSplitSqRadii;
#else
    float4 _LightSplitsNear;
    float4 _LightSplitsFar;
#endif
    float4 palvo_ShadowFadeCenterAndType;
    float4 _LightShadowData;
    float4 _ZBufferParams;
    float4 _ScreenParams;
#ifdef PCF_5X5
    float4 _ShadowOffsets0;
#endif
};
struct VertexOut { float4 position [[position]]; float3 ray; };
fragment half4 xlatMtlMain(VertexOut in [[stage_in]], constant Globals& g [[buffer(0)]],
                           depth2d<float> _CameraDepthTexture [[texture(0)]], sampler sampler_CameraDepthTexture [[sampler(0)]],
                           depth2d<float> _ShadowMapTexture [[texture(1)]], sampler sampler_ShadowMapTexture [[sampler(1)]]) {
    // The mask and the depth texture share their size and row order.
    float2 uv = in.position.xy / g._ScreenParams.xy;
    float depth = _CameraDepthTexture.sample(sampler_CameraDepthTexture, uv);
    float linear01 = 1.0 / (g._ZBufferParams.x * depth + g._ZBufferParams.y);
    float3 viewPos = in.ray * linear01;
    float4 world = g._CameraToWorld * float4(viewPos, 1.0);
#ifdef SHADOWS_SPLIT_SPHERES
    float3 d0 = world.xyz - g.palvo_ShadowSplitSpheres0.xyz;
    float3 d1 = world.xyz - g.palvo_ShadowSplitSpheres1.xyz;
    float3 d2 = world.xyz - g.palvo_ShadowSplitSpheres2.xyz;
    float3 d3 = world.xyz - g.palvo_ShadowSplitSpheres3.xyz;
    float4 inside = step(float4(dot(d0, d0), dot(d1, d1), dot(d2, d2), dot(d3, d3)), g.palvo_ShadowSplitSqRadii);
#else
    float4 inside = step(g._LightSplitsNear, float4(viewPos.z)) * (float4(1.0) - step(g._LightSplitsFar, float4(viewPos.z)));
#endif
    // The first cascade that holds the point.
    float4 weights = inside * float4(1.0, 1.0 - inside.x, (1.0 - inside.x) * (1.0 - inside.y), (1.0 - inside.x) * (1.0 - inside.y) * (1.0 - inside.z));
    float4 coord = (g._World2Shadow * world) * weights.x + (g._World2Shadow1 * world) * weights.y + (g._World2Shadow2 * world) * weights.z +
                   (g._World2Shadow3 * world) * weights.w;
    float lit = 0.0;
#ifdef PCF_5X5
    float2 texel = abs(g._ShadowOffsets0.xy) * 2.0;
    for (int y = 0; y < 5; y = y + 1)
    {
        for (int x = 0; x < 5; x = x + 1)
        {
            float2 at = coord.xy + (float2(float(x), float(y)) - 2.0) * texel;
#ifdef SHADOWS_NATIVE
            lit += _ShadowMapTexture.sample_compare(sampler_ShadowMapTexture, at, coord.z);
#else
            lit += coord.z <= _ShadowMapTexture.sample(sampler_ShadowMapTexture, at) ? 1.0 : 0.0;
#endif
        }
    }
    lit /= 25.0;
#else
#ifdef SHADOWS_NATIVE
    lit = _ShadowMapTexture.sample_compare(sampler_ShadowMapTexture, coord.xy, coord.z);
#else
    lit = coord.z <= _ShadowMapTexture.sample(sampler_ShadowMapTexture, coord.xy) ? 1.0 : 0.0;
#endif
#endif
    // Past every cascade nothing is shadowed.
    lit = mix(1.0, lit, dot(weights, float4(1.0)));
    float3 fadeFrom = g.palvo_ShadowFadeCenterAndType.w > 0.5 ? g.palvo_ShadowFadeCenterAndType.xyz : (g._CameraToWorld * float4(0.0, 0.0, 0.0, 1.0)).xyz;
    float fade = saturate(length(world.xyz - fadeFrom) * g._LightShadowData.z + g._LightShadowData.w);
    return half4(float4(mix(g._LightShadowData.x, 1.0, max(lit, fade)), 1.0, 1.0, 1.0));
}
