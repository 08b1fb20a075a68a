// Hidden/CubeBlend, fragment stage: the two cubes at "_Level" mixed by "_value".
#include <metal_stdlib>
using namespace metal;
struct Globals { float _Level; float _value; };
struct VertexOut { float4 position [[position]]; float3 dir; };
fragment half4 xlatMtlMain(VertexOut in [[stage_in]], constant Globals& g [[buffer(0)]], texturecube<half> _TexA [[texture(0)]],
                           sampler sampler_TexA [[sampler(0)]], texturecube<half> _TexB [[texture(1)]], sampler sampler_TexB [[sampler(1)]]) {
    return mix(_TexA.sample(sampler_TexA, in.dir, level(g._Level)), _TexB.sample(sampler_TexB, in.dir, level(g._Level)), half(g._value));
}
