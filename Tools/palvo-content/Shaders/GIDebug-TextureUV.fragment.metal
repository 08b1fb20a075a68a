// Hidden/GIDebug/TextureUV, fragment stage: "_MainTex", RGBM-decoded when "_Decode_HDR" is positive, made linear when asked.
#include <metal_stdlib>
using namespace metal;
struct Globals { float4 _Decode_HDR; float _ConvertToLinearSpace; };
struct VertexOut { float4 position [[position]]; float2 uv; };
fragment half4 xlatMtlMain(VertexOut in [[stage_in]], constant Globals& g [[buffer(0)]], texture2d<half> _MainTex [[texture(0)]],
                           sampler sampler_MainTex [[sampler(0)]]) {
    float4 c = float4(_MainTex.sample(sampler_MainTex, in.uv));
    float3 rgb = g._Decode_HDR.x > 0.0 ? c.rgb * (g._Decode_HDR.x * c.a) : c.rgb;
    if (g._ConvertToLinearSpace > 0.5)
        rgb = pow(max(rgb, float3(0.0)), float3(2.2));
    return half4(float4(rgb, 1.0));
}
