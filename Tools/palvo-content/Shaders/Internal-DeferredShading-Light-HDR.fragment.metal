// Hidden/Internal-DeferredShading, light pass of an HDR camera: the light on the G-buffer's albedo
// and normal, added as it is.
#include <metal_stdlib>
using namespace metal;
struct Globals { float4 _ScreenParams; float4 _LightDir; float4 _LightColor; };
struct VertexOut { float4 position [[position]]; };
fragment half4 xlatMtlMain(VertexOut in [[stage_in]], constant Globals& g [[buffer(0)]], texture2d<float> _CameraGBufferTexture0 [[texture(0)]],
                           sampler sampler_CameraGBufferTexture0 [[sampler(0)]], texture2d<float> _CameraGBufferTexture2 [[texture(1)]],
                           sampler sampler_CameraGBufferTexture2 [[sampler(1)]]) {
    float2 uv = in.position.xy / g._ScreenParams.xy;
    float3 albedo = _CameraGBufferTexture0.sample(sampler_CameraGBufferTexture0, uv).rgb;
    float3 n = _CameraGBufferTexture2.sample(sampler_CameraGBufferTexture2, uv).xyz * 2.0 - 1.0;
    return half4(float4(albedo * g._LightColor.rgb * max(0.0, dot(n, -g._LightDir.xyz)), 0.0));
}
