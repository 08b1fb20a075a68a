// Sample/Lit Color, base pass: the colour under the ambient sky colour and the main directional
// light; with "VERTEXLIGHT_ON" the four vertex lights added, evaluated per pixel,
// 1 / (1 + d^2 x 25 / r^2) each. The main light's share is attenuated by its shadows: from its map
// ("SHADOWS_DEPTH", or "SHADOWS_SCREEN" with "SHADOWS_NATIVE"), compared in the sampler with
// "SHADOWS_NATIVE", else by hand; from the collected mask ("SHADOWS_SCREEN" alone). In shadow the
// light keeps 1 - strength, fading out towards the end of the shadow distance.
#include <metal_stdlib>
using namespace metal;
struct Globals {
    float4 _Color;
    float4 palvo_AmbientSky;
    float4 _WorldSpaceLightPos0;
    float4 _LightColor0;
#ifdef VERTEXLIGHT_ON
    float4 palvo_4LightPosX0;
    float4 palvo_4LightPosY0;
    float4 palvo_4LightPosZ0;
    float4 palvo_4LightAtten0;
    float4 palvo_LightColor0;
    float4 palvo_LightColor1;
    float4 palvo_LightColor2;
    float4 palvo_LightColor3;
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
#ifdef SHADOWS_DEPTH
                           , depth2d<float> _ShadowMapTexture [[texture(0)]], sampler sampler_ShadowMapTexture [[sampler(0)]]
#endif
#ifdef SHADOWS_SCREEN
#ifdef SHADOWS_NATIVE
                           , depth2d<float> _ShadowMapTexture [[texture(0)]], sampler sampler_ShadowMapTexture [[sampler(0)]]
#else
                           , texture2d<float> _ShadowMapTexture [[texture(0)]], sampler sampler_ShadowMapTexture [[sampler(0)]]
#endif
#endif
                           ) {
    float3 n = normalize(in.worldNormal);
    float shadow = 1.0;
#ifdef SHADOWS_SCREEN
#ifndef SHADOWS_NATIVE
    // The collected mask, its rows the way render textures store them.
    float2 uv = in.position.xy / g._ScreenParams.xy;
    if (g._ProjectionParams.x > 0.0)
        uv.y = 1.0 - uv.y;
    shadow = _ShadowMapTexture.sample(sampler_ShadowMapTexture, uv).r;
#endif
#endif
#ifdef SHADOWS_NATIVE
    float4 c = g._World2Shadow * float4(in.worldPos, 1.0);
    float3 coord = c.xyz / c.w;
    float lit = _ShadowMapTexture.sample_compare(sampler_ShadowMapTexture, coord.xy, coord.z);
    float3 fadeFrom = g.palvo_ShadowFadeCenterAndType.w > 0.5 ? g.palvo_ShadowFadeCenterAndType.xyz : g._WorldSpaceCameraPos.xyz;
    float fade = saturate(length(in.worldPos - fadeFrom) * g._LightShadowData.z + g._LightShadowData.w);
    shadow = mix(g._LightShadowData.x, 1.0, max(lit, fade));
#else
#ifdef SHADOWS_DEPTH
    float4 c = g._World2Shadow * float4(in.worldPos, 1.0);
    float3 coord = c.xyz / c.w;
    float lit = coord.z <= _ShadowMapTexture.sample(sampler_ShadowMapTexture, coord.xy) ? 1.0 : 0.0;
    float3 fadeFrom = g.palvo_ShadowFadeCenterAndType.w > 0.5 ? g.palvo_ShadowFadeCenterAndType.xyz : g._WorldSpaceCameraPos.xyz;
    float fade = saturate(length(in.worldPos - fadeFrom) * g._LightShadowData.z + g._LightShadowData.w);
    shadow = mix(g._LightShadowData.x, 1.0, max(lit, fade));
#endif
#endif
    float3 light = g.palvo_AmbientSky.rgb + g._LightColor0.rgb * (max(0.0, dot(n, g._WorldSpaceLightPos0.xyz)) * shadow);
#ifdef VERTEXLIGHT_ON
    float4 toX = g.palvo_4LightPosX0 - in.worldPos.x;
    float4 toY = g.palvo_4LightPosY0 - in.worldPos.y;
    float4 toZ = g.palvo_4LightPosZ0 - in.worldPos.z;
    float4 lengthSq = max(toX * toX + toY * toY + toZ * toZ, float4(0.000001));
    float4 ndotl = max(float4(0.0), (toX * n.x + toY * n.y + toZ * n.z) * rsqrt(lengthSq));
    float4 diffuse = ndotl / (1.0 + lengthSq * g.palvo_4LightAtten0);
    light += g.palvo_LightColor0.rgb * diffuse.x + g.palvo_LightColor1.rgb * diffuse.y + g.palvo_LightColor2.rgb * diffuse.z +
             g.palvo_LightColor3.rgb * diffuse.w;
#endif
    return half4(float4(g._Color.rgb * light, g._Color.a));
}
