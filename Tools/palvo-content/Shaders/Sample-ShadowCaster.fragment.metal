// Shadow-caster passes, fragment stage: nothing but depth, or for a point light's cube
// ("SHADOWS_CUBE") the distance to the light over its range in four 8-bit channels.
#include <metal_stdlib>
using namespace metal;
#ifdef SHADOWS_CUBE
struct Globals { float4 _LightPositionRange; };
struct VertexOut { float4 position [[position]]; float3 worldPos; };
fragment half4 xlatMtlMain(VertexOut in [[stage_in]], constant Globals& g [[buffer(0)]]) {
    float4 e = fract(float4(1.0, 255.0, 65025.0, 16581375.0) * min(length(in.worldPos - g._LightPositionRange.xyz) * g._LightPositionRange.w, 0.999));
    return half4(e - e.yzww * float4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0));
}
#else
fragment half4 xlatMtlMain() {
    return half4(0.0);
}
#endif
