// Sample/Lit Color, deferred pass of an HDR camera: albedo, no specular, the world normal, and the
// ambient light as it is, the lights adding theirs.
#include <metal_stdlib>
using namespace metal;
struct Globals { float4 _Color; float4 palvo_Ambient; };
struct VertexOut { float4 position [[position]]; float3 worldPos; float3 worldNormal; };
struct GBufferOut {
    float4 albedo [[color(0)]];
    float4 specular [[color(1)]];
    float4 normal [[color(2)]];
    float4 light [[color(3)]];
};
fragment GBufferOut xlatMtlMain(VertexOut in [[stage_in]], constant Globals& g [[buffer(0)]]) {
    GBufferOut o;
    float3 n = normalize(in.worldNormal);
    o.albedo = float4(g._Color.rgb, 1.0);
    o.specular = float4(0.0);
    o.normal = float4(n * 0.5 + 0.5, 1.0);
    o.light = float4(g._Color.rgb * g.palvo_Ambient.rgb, 1.0);
    return o;
}
