// Sample/Lit Color, additive pass: one more light; a point light ("POINT") attenuated through the
// light texture along (distance / range)^2, its value in alpha. The light's shadows: a spot
// light's map ("SHADOWS_DEPTH", compared in the sampler with "SHADOWS_NATIVE"), a point light's
// cube of distances ("SHADOWS_CUBE"), a directional light's collected mask ("SHADOWS_SCREEN", or
// its map with "SHADOWS_NATIVE"); in shadow the light keeps 1 - strength, fading out towards the
// end of the shadow distance.
#include <metal_stdlib>
using namespace metal;
struct Globals {
    float4 _Color;
    float4 _WorldSpaceLightPos0;
    float4 _LightColor0;
#ifdef POINT
    float4x4 _LightMatrix0;
#endif
#ifdef SHADOWS_CUBE
    float4 _LightPositionRange;
    float4 _LightShadowData;
    float4 palvo_ShadowFadeCenterAndType;
    float4 _WorldSpaceCameraPos;
#endif
#ifdef SHADOWS_DEPTH
    float4x4 _World2Shadow;
    float4 _LightShadowData;
    float4 palvo_ShadowFadeCenterAndType;
    float4 _WorldSpaceCameraPos;
#endif
#ifdef SHADOWS_SCREEN
#ifdef SHADOWS_NATIVE
    float4x4 _World2Shadow;
    float4 _LightShadowData;
    float4 palvo_ShadowFadeCenterAndType;
    float4 _WorldSpaceCameraPos;
#else
    float4 _ScreenParams;
    float4 _ProjectionParams;
#endif
#endif
};
struct VertexOut { float4 position [[position]]; float3 worldPos; float3 worldNormal; };
fragment half4 xlatMtlMain(VertexOut in [[stage_in]], constant Globals& g [[buffer(0)]]
#ifdef POINT
                           , texture2d<half> _LightTexture0 [[texture(0)]], sampler sampler_LightTexture0 [[sampler(0)]]
#endif
#ifdef SHADOWS_CUBE
                           , texturecube<float> _ShadowMapTexture [[texture(1)]], sampler sampler_ShadowMapTexture [[sampler(1)]]
#endif
#ifdef SHADOWS_DEPTH
                           , depth2d<float> _ShadowMapTexture [[texture(1)]], sampler sampler_ShadowMapTexture [[sampler(1)]]
#endif
#ifdef SHADOWS_SCREEN
#ifdef SHADOWS_NATIVE
                           , depth2d<float> _ShadowMapTexture [[texture(1)]], sampler sampler_ShadowMapTexture [[sampler(1)]]
#else
                           , texture2d<float> _ShadowMapTexture [[texture(1)]], sampler sampler_ShadowMapTexture [[sampler(1)]]
#endif
#endif
                           ) {
    float3 n = normalize(in.worldNormal);
    float3 toLight = g._WorldSpaceLightPos0.xyz - in.worldPos * g._WorldSpaceLightPos0.w;
    float attenuation = 1.0;
#ifdef POINT
    float3 lightCoord = (g._LightMatrix0 * float4(in.worldPos, 1.0)).xyz;
    attenuation = _LightTexture0.sample(sampler_LightTexture0, float2(dot(lightCoord, lightCoord))).a;
#endif
#ifdef SHADOWS_SCREEN
#ifndef SHADOWS_NATIVE
    // The collected mask, its rows the way render textures store them.
    float2 uv = in.position.xy / g._ScreenParams.xy;
    if (g._ProjectionParams.x > 0.0)
        uv.y = 1.0 - uv.y;
    attenuation *= _ShadowMapTexture.sample(sampler_ShadowMapTexture, uv).r;
#endif
#endif
#ifdef SHADOWS_CUBE
    float3 fromLight = in.worldPos - g._LightPositionRange.xyz;
    float stored = dot(_ShadowMapTexture.sample(sampler_ShadowMapTexture, fromLight), float4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
    float lit = length(fromLight) * g._LightPositionRange.w * 0.97 < stored ? 1.0 : 0.0;
    float3 fadeFrom = g.palvo_ShadowFadeCenterAndType.w > 0.5 ? g.palvo_ShadowFadeCenterAndType.xyz : g._WorldSpaceCameraPos.xyz;
    float fade = saturate(length(in.worldPos - fadeFrom) * g._LightShadowData.z + g._LightShadowData.w);
    attenuation *= mix(g._LightShadowData.x, 1.0, max(lit, fade));
#endif
#ifdef SHADOWS_NATIVE
    float4 c = g._World2Shadow * float4(in.worldPos, 1.0);
    float3 coord = c.xyz / c.w;
    float lit = _ShadowMapTexture.sample_compare(sampler_ShadowMapTexture, coord.xy, coord.z);
    float3 fadeFrom = g.palvo_ShadowFadeCenterAndType.w > 0.5 ? g.palvo_ShadowFadeCenterAndType.xyz : g._WorldSpaceCameraPos.xyz;
    float fade = saturate(length(in.worldPos - fadeFrom) * g._LightShadowData.z + g._LightShadowData.w);
    attenuation *= mix(g._LightShadowData.x, 1.0, max(lit, fade));
#else
#ifdef SHADOWS_DEPTH
    float4 c = g._World2Shadow * float4(in.worldPos, 1.0);
    float3 coord = c.xyz / c.w;
    float lit = coord.z <= _ShadowMapTexture.sample(sampler_ShadowMapTexture, coord.xy) ? 1.0 : 0.0;
    float3 fadeFrom = g.palvo_ShadowFadeCenterAndType.w > 0.5 ? g.palvo_ShadowFadeCenterAndType.xyz : g._WorldSpaceCameraPos.xyz;
    float fade = saturate(length(in.worldPos - fadeFrom) * g._LightShadowData.z + g._LightShadowData.w);
    attenuation *= mix(g._LightShadowData.x, 1.0, max(lit, fade));
#endif
#endif
    return half4(float4(g._Color.rgb * g._LightColor0.rgb * (attenuation * max(0.0, dot(n, normalize(toLight)))), 0.0));
}
