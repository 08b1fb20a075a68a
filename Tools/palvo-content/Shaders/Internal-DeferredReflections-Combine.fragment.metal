// Hidden/Internal-DeferredReflections, fragment stage of the combine: nothing reflected, so the
// light buffer is multiplied by one.
#include <metal_stdlib>
using namespace metal;
struct VertexOut { float4 position [[position]]; };
fragment half4 xlatMtlMain(VertexOut in [[stage_in]]) {
    return half4(1.0h, 1.0h, 1.0h, 1.0h);
}
