// Hidden/Internal-PrePassLighting, fragment stage: the light, added to the buffer.
#include <metal_stdlib>
using namespace metal;
struct Globals { float4 _ScreenParams; float4 _LightDir; float4 _LightColor; };
struct VertexOut { float4 position [[position]]; };
fragment half4 xlatMtlMain(VertexOut in [[stage_in]], constant Globals& g [[buffer(0)]], texture2d<float> _CameraNormalsTexture [[texture(0)]],
                           sampler sampler_CameraNormalsTexture [[sampler(0)]]) {
    float3 n = _CameraNormalsTexture.sample(sampler_CameraNormalsTexture, in.position.xy / g._ScreenParams.xy).xyz * 2.0 - 1.0;
    float3 light = g._LightColor.rgb * max(0.0, dot(n, -g._LightDir.xyz));
    return half4(float4(light, 0.0));
}
