// Hidden/CubeBlur, fragment stage: the mean of nine taps at "_Level" around the direction.
#include <metal_stdlib>
using namespace metal;
struct Globals { float _Level; float _Texel; float _Scale; float _Radius; };
struct VertexOut { float4 position [[position]]; float3 dir; };
fragment half4 xlatMtlMain(VertexOut in [[stage_in]], constant Globals& g [[buffer(0)]], texturecube<half> _MainTex [[texture(0)]],
                           sampler sampler_MainTex [[sampler(0)]]) {
    float3 d = normalize(in.dir);
    float3 side = float3(0.0, 1.0, 0.0);
    if (abs(d.y) >= 0.999) {
        side = float3(1.0, 0.0, 0.0);
    }
    float3 t1 = normalize(cross(side, d));
    float3 t2 = cross(d, t1);
    float spread = g._Texel * g._Radius * g._Scale;
    half4 sum = half4(0.0);
    for (int i = -1; i <= 1; i = i + 1) {
        for (int j = -1; j <= 1; j = j + 1) {
            sum = sum + _MainTex.sample(sampler_MainTex, d + (float(i) * t1 + float(j) * t2) * spread, level(g._Level));
        }
    }
    return sum / 9.0;
}
