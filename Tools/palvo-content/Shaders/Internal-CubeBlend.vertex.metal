// Hidden/CubeBlend, vertex stage: the direction to the face's corner as texture coordinates.
#include <metal_stdlib>
using namespace metal;
struct Globals { float4x4 glstate_matrix_mvp; };
struct VertexIn { float4 position [[attribute(0)]]; float3 texcoord [[attribute(1)]]; };
struct VertexOut { float4 position [[position]]; float3 dir; };
vertex VertexOut xlatMtlMain(VertexIn in [[stage_in]], constant Globals& g [[buffer(0)]]) {
    VertexOut o;
    o.dir = in.texcoord;
    o.position = g.glstate_matrix_mvp * float4(in.position.xyz, 1.0);
    return o;
}
