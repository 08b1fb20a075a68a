// Hidden/BlitCopy, fragment stage: "_MainTex" as it is.
#include <metal_stdlib>
using namespace metal;
struct VertexOut { float4 position [[position]]; float2 uv; };
fragment half4 xlatMtlMain(VertexOut in [[stage_in]], texture2d<half> _MainTex [[texture(0)]], sampler sampler_MainTex [[sampler(0)]]) {
    return _MainTex.sample(sampler_MainTex, in.uv);
}
