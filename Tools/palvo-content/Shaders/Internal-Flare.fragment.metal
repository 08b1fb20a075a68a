// Hidden/Internal-Flare, fragment stage: the flare texture times the vertex colour.
#include <metal_stdlib>
using namespace metal;
struct VertexOut { float4 position [[position]]; float4 v_Color; float2 uv; };
fragment half4 xlatMtlMain(VertexOut in [[stage_in]], texture2d<half> _FlareTexture [[texture(0)]], sampler sampler_FlareTexture [[sampler(0)]]) {
    return _FlareTexture.sample(sampler_FlareTexture, in.uv) * half4(in.v_Color);
}
