// Hidden/CubeCopy, fragment stage: the cube at "_Level".
#include <metal_stdlib>
using namespace metal;
struct Globals { float _Level; };
struct VertexOut { float4 position [[position]]; float3 dir; };
fragment half4 xlatMtlMain(VertexOut in [[stage_in]], constant Globals& g [[buffer(0)]], texturecube<half> _MainTex [[texture(0)]],
                           sampler sampler_MainTex [[sampler(0)]]) {
    return _MainTex.sample(sampler_MainTex, in.dir, level(g._Level));
}
