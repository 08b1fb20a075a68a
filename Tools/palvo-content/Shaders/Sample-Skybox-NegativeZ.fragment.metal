// Sample/Skybox, the -z face: green.
#include <metal_stdlib>
using namespace metal;
fragment half4 xlatMtlMain() {
    return half4(0.0, 1.0, 0.0, 1.0);
}
