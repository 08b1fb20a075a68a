// Sample/Lit Color, pre-pass final pass of an HDR camera: the light buffer holds the light itself,
// the ambient on top.
#include <metal_stdlib>
using namespace metal;
struct Globals { float4 _Color; float4 palvo_Ambient; float4 _ScreenParams; };
struct VertexOut { float4 position [[position]]; float3 worldPos; float3 worldNormal; };
fragment half4 xlatMtlMain(VertexOut in [[stage_in]], constant Globals& g [[buffer(0)]], texture2d<float> _LightBuffer [[texture(0)]],
                           sampler sampler_LightBuffer [[sampler(0)]]) {
    float3 light = _LightBuffer.sample(sampler_LightBuffer, in.position.xy / g._ScreenParams.xy).rgb;
    return half4(float4(g._Color.rgb * (g.palvo_Ambient.rgb + light), g._Color.a));
}
