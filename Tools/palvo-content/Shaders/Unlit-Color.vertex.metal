// Unlit/Color, vertex stage: the position through the model-view-projection matrix.
#include <metal_stdlib>
using namespace metal;
struct Globals { float4x4 glstate_matrix_mvp; };
struct VertexIn { float4 position [[attribute(0)]]; };
struct VertexOut { float4 position [[position]]; };
vertex VertexOut xlatMtlMain(VertexIn in [[stage_in]], constant Globals& g [[buffer(0)]]) {
    VertexOut o;
    o.position = g.glstate_matrix_mvp * float4(in.position.xyz, 1.0);
    return o;
}
