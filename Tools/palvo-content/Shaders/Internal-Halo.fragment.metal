// Hidden/Internal-Halo, fragment stage: the vertex colour times the halo falloff.
#include <metal_stdlib>
using namespace metal;
struct VertexOut { float4 position [[position]]; float4 v_Color; float2 uv; };
fragment half4 xlatMtlMain(VertexOut in [[stage_in]], texture2d<half> _HaloFalloff [[texture(0)]], sampler sampler_HaloFalloff [[sampler(0)]]) {
    return half4(in.v_Color) * _HaloFalloff.sample(sampler_HaloFalloff, in.uv).a;
}
