// Sample/Lit Color, additive pass with "POINT": the light attenuated through the light texture
// along (distance / range)^2, its value in alpha.
#include <metal_stdlib>
using namespace metal;
struct Globals { float4 _Color; float4 _WorldSpaceLightPos0; float4 _LightColor0; float4x4 _LightMatrix0; };
struct VertexOut { float4 position [[position]]; float3 worldPos; float3 worldNormal; };
fragment half4 xlatMtlMain(VertexOut in [[stage_in]], constant Globals& g [[buffer(0)]], texture2d<half> _LightTexture0 [[texture(0)]],
                           sampler sampler_LightTexture0 [[sampler(0)]]) {
    float3 n = normalize(in.worldNormal);
    float3 toLight = g._WorldSpaceLightPos0.xyz - in.worldPos * g._WorldSpaceLightPos0.w;
    float3 lightCoord = (g._LightMatrix0 * float4(in.worldPos, 1.0)).xyz;
    float attenuation = _LightTexture0.sample(sampler_LightTexture0, float2(dot(lightCoord, lightCoord))).a;
    return half4(float4(g._Color.rgb * g._LightColor0.rgb * (attenuation * max(0.0, dot(n, normalize(toLight)))), 0.0));
}
