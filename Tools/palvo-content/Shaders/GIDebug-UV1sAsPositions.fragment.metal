// Hidden/GIDebug/UV1sAsPositions, fragment stage: the overlay colour.
#include <metal_stdlib>
using namespace metal;
struct Globals { float4 _Color; };
fragment half4 xlatMtlMain(constant Globals& g [[buffer(0)]]) {
    return half4(g._Color);
}
