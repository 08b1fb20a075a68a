// Hidden/Internal-DeferredReflections, fragment stage of a probe: the Metal device has no
// reflection probes yet, so a probe reflects nothing.
#include <metal_stdlib>
using namespace metal;
struct VertexOut { float4 position [[position]]; };
fragment half4 xlatMtlMain(VertexOut in [[stage_in]]) {
    return half4(0.0h, 0.0h, 0.0h, 1.0h);
}
