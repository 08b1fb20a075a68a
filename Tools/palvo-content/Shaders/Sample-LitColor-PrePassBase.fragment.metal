// Sample/Lit Color, pre-pass base pass: the world normal for the lights, no specular power.
#include <metal_stdlib>
using namespace metal;
struct VertexOut { float4 position [[position]]; float3 worldPos; float3 worldNormal; };
fragment half4 xlatMtlMain(VertexOut in [[stage_in]]) {
    float3 n = normalize(in.worldNormal);
    return half4(float4(n * 0.5 + 0.5, 0.0));
}
