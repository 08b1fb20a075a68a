// Text/Font, fragment stage: the colour, its alpha times the texture's coverage.
#include <metal_stdlib>
using namespace metal;
struct VertexOut { float4 position [[position]]; float4 v_Color; float2 uv; };
fragment half4 xlatMtlMain(VertexOut in [[stage_in]], texture2d<half> _MainTex [[texture(0)]], sampler sampler_MainTex [[sampler(0)]]) {
    half4 c = half4(in.v_Color);
    c.a = c.a * _MainTex.sample(sampler_MainTex, in.uv).a;
    return c;
}
