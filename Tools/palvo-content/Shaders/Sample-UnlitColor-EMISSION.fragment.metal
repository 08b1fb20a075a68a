// Sample/Unlit Color with "_EMISSION", fragment stage: the emission colour.
#include <metal_stdlib>
using namespace metal;
struct Globals { float4 _EmissionColor; };
fragment half4 xlatMtlMain(constant Globals& g [[buffer(0)]]) {
    return half4(g._EmissionColor);
}
