// Hidden/Internal-DeferredShading, final pass: the light buffer decoded.
#include <metal_stdlib>
using namespace metal;
struct Globals { float4 _ScreenParams; };
struct VertexOut { float4 position [[position]]; };
fragment half4 xlatMtlMain(VertexOut in [[stage_in]], constant Globals& g [[buffer(0)]], texture2d<float> _LightBuffer [[texture(0)]],
                           sampler sampler_LightBuffer [[sampler(0)]]) {
    float3 encoded = _LightBuffer.sample(sampler_LightBuffer, in.position.xy / g._ScreenParams.xy).rgb;
    return half4(float4(-log2(max(encoded, float3(0.000001))), 1.0));
}
