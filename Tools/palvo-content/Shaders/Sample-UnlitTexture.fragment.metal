// Sample/Unlit Texture, fragment stage: the material's colour times its texture.
#include <metal_stdlib>
using namespace metal;
struct Globals { float4 _Color; };
struct VertexOut { float4 position [[position]]; float2 uv; };
fragment half4 xlatMtlMain(VertexOut in [[stage_in]], constant Globals& g [[buffer(0)]], texture2d<half> _MainTex [[texture(0)]],
                           sampler sampler_MainTex [[sampler(0)]]) {
    return half4(g._Color) * _MainTex.sample(sampler_MainTex, in.uv);
}
