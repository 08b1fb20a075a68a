// Sample/Reflective, vertex stage: the world normal the reflection is read along.
#include <metal_stdlib>
using namespace metal;
struct Globals { float4x4 glstate_matrix_mvp; float4x4 _Object2World; };
struct VertexIn { float4 position [[attribute(0)]]; float3 normal [[attribute(1)]]; };
struct VertexOut { float4 position [[position]]; float3 worldNormal; };
vertex VertexOut xlatMtlMain(VertexIn in [[stage_in]], constant Globals& g [[buffer(0)]]) {
    VertexOut o;
    o.worldNormal = (g._Object2World * float4(in.normal, 0.0)).xyz;
    o.position = g.glstate_matrix_mvp * float4(in.position.xyz, 1.0);
    return o;
}
