// Shadow-caster passes, fragment stage: nothing but depth (the Metal device has no shadows yet).
#include <metal_stdlib>
using namespace metal;
fragment half4 xlatMtlMain() {
    return half4(0.0);
}
