// Hidden/Internal-PrePassCollectShadows, fragment stage: every pixel lit (the Metal device has no
// shadows yet).
#include <metal_stdlib>
using namespace metal;
fragment half4 xlatMtlMain() {
    return half4(1.0);
}
