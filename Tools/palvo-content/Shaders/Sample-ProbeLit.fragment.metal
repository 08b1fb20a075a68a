// Sample/Probe Lit, fragment stage: the colour times the harmonics along the normal.
#include <metal_stdlib>
using namespace metal;
struct Globals { float4 _Color; float4 palvo_SHAr; float4 palvo_SHAg; float4 palvo_SHAb; float4 palvo_SHBr; float4 palvo_SHBg; float4 palvo_SHBb; float4 palvo_SHC; };
struct VertexOut { float4 position [[position]]; float3 worldNormal; };
fragment half4 xlatMtlMain(VertexOut in [[stage_in]], constant Globals& g [[buffer(0)]]) {
    float4 n = float4(normalize(in.worldNormal), 1.0);
    float3 sh = float3(dot(g.palvo_SHAr, n), dot(g.palvo_SHAg, n), dot(g.palvo_SHAb, n));
    float4 b = n.xyzz * n.yzzx;
    sh = sh + float3(dot(g.palvo_SHBr, b), dot(g.palvo_SHBg, b), dot(g.palvo_SHBb, b));
    sh = sh + g.palvo_SHC.rgb * (n.x * n.x - n.y * n.y);
    return half4(float4(g._Color.rgb * max(sh, float3(0.0)), g._Color.a));
}
