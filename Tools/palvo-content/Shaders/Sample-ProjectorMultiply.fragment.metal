// Sample/Projector Multiply, fragment stage: the texture inside the projection, white outside.
#include <metal_stdlib>
using namespace metal;
struct VertexOut { float4 position [[position]]; float4 projected; float clipDepth; };
fragment half4 xlatMtlMain(VertexOut in [[stage_in]], texture2d<half> _MainTex [[texture(0)]], sampler sampler_MainTex [[sampler(0)]]) {
    float2 uv = in.projected.xy / in.projected.w;
    if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0 || in.clipDepth < 0.0 || in.clipDepth > 1.0) {
        return half4(1.0, 1.0, 1.0, 1.0);
    }
    return _MainTex.sample(sampler_MainTex, uv);
}
