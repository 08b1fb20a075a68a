// Hidden/Internal-GUITexture, fragment stage: the texture times the vertex colour.
#include <metal_stdlib>
using namespace metal;
struct VertexOut { float4 position [[position]]; float4 v_Color; float2 uv; };
fragment half4 xlatMtlMain(VertexOut in [[stage_in]], texture2d<half> _MainTex [[texture(0)]], sampler sampler_MainTex [[sampler(0)]]) {
    return _MainTex.sample(sampler_MainTex, in.uv) * half4(in.v_Color);
}
