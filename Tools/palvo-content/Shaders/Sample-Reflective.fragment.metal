// Sample/Reflective, fragment stage: the colour times the reflection along the normal, decoded.
#include <metal_stdlib>
using namespace metal;
struct Globals { float4 _Color; float4 palvo_SpecCube0_HDR; };
struct VertexOut { float4 position [[position]]; float3 worldNormal; };
fragment half4 xlatMtlMain(VertexOut in [[stage_in]], constant Globals& g [[buffer(0)]], texturecube<half> palvo_SpecCube0 [[texture(0)]],
                           sampler samplerpalvo_SpecCube0 [[sampler(0)]]) {
    float3 reflection = float3(palvo_SpecCube0.sample(samplerpalvo_SpecCube0, normalize(in.worldNormal)).rgb);
    return half4(float4(g._Color.rgb * reflection * g.palvo_SpecCube0_HDR.x, g._Color.a));
}
