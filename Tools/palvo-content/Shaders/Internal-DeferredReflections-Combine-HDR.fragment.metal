// Hidden/Internal-DeferredReflections, fragment stage of an HDR camera's combine: nothing reflected,
// so nothing is added.
#include <metal_stdlib>
using namespace metal;
struct VertexOut { float4 position [[position]]; };
fragment half4 xlatMtlMain(VertexOut in [[stage_in]]) {
    return half4(0.0h, 0.0h, 0.0h, 0.0h);
}
