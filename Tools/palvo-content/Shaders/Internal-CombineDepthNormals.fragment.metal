// Hidden/Internal-CombineDepthNormals, fragment stage: the Metal device reads no depth texture
// yet, so every pixel keeps the cleared value (facing the camera, at the far plane).
#include <metal_stdlib>
using namespace metal;
struct VertexOut { float4 position [[position]]; float2 uv; };
fragment half4 xlatMtlMain(VertexOut in [[stage_in]]) {
    return half4(0.5h, 0.5h, 1.0h, 1.0h);
}
