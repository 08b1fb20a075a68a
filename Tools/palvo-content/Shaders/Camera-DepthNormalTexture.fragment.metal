// Hidden/Camera-DepthNormalTexture, fragment stage: the normal stereographically projected into
// two channels, the depth in the other two (16 bits).
#include <metal_stdlib>
using namespace metal;
struct VertexOut { float4 position [[position]]; float4 v_NormalDepth; };
fragment float4 xlatMtlMain(VertexOut in [[stage_in]]) {
    // View space looks down -z: a normal towards the camera has z near 1.
    float3 n = normalize(in.v_NormalDepth.xyz);
    float2 normal = n.xy / ((n.z + 1.0) * 1.7777) * 0.5 + 0.5;
    float depth = clamp(in.v_NormalDepth.w, 0.0, 0.9999);
    float2 encoded = fract(float2(1.0, 255.0) * depth);
    encoded.x -= encoded.y / 255.0;
    return float4(normal, encoded);
}
