// Hidden/Internal-PrePassCollectShadows, vertex stage: the full-screen quad and its view rays
// (in the normals).
#include <metal_stdlib>
using namespace metal;
struct Globals { float4x4 glstate_matrix_mvp; };
struct VertexIn { float4 position [[attribute(0)]]; float3 normal [[attribute(1)]]; };
struct VertexOut { float4 position [[position]]; float3 ray; };
vertex VertexOut xlatMtlMain(VertexIn in [[stage_in]], constant Globals& g [[buffer(0)]]) {
    VertexOut o;
    o.ray = in.normal;
    o.position = g.glstate_matrix_mvp * float4(in.position.xyz, 1.0);
    return o;
}
