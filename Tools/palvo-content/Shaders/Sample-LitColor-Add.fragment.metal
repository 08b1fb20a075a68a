// Sample/Lit Color, additive pass: one more light.
#include <metal_stdlib>
using namespace metal;
struct Globals { float4 _Color; float4 _WorldSpaceLightPos0; float4 _LightColor0; };
struct VertexOut { float4 position [[position]]; float3 worldPos; float3 worldNormal; };
fragment half4 xlatMtlMain(VertexOut in [[stage_in]], constant Globals& g [[buffer(0)]]) {
    float3 n = normalize(in.worldNormal);
    float3 toLight = g._WorldSpaceLightPos0.xyz - in.worldPos * g._WorldSpaceLightPos0.w;
    return half4(float4(g._Color.rgb * g._LightColor0.rgb * max(0.0, dot(n, normalize(toLight))), 0.0));
}
