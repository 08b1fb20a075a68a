// Sample/Projector Multiply, vertex stage: the position in the projector's texture and depth range.
#include <metal_stdlib>
using namespace metal;
struct Globals { float4x4 glstate_matrix_mvp; float4x4 _Projector; float4x4 _ProjectorClip; };
struct VertexIn { float4 position [[attribute(0)]]; };
struct VertexOut { float4 position [[position]]; float4 projected; float clipDepth; };
vertex VertexOut xlatMtlMain(VertexIn in [[stage_in]], constant Globals& g [[buffer(0)]]) {
    VertexOut o;
    o.projected = g._Projector * float4(in.position.xyz, 1.0);
    o.clipDepth = (g._ProjectorClip * float4(in.position.xyz, 1.0)).x;
    o.position = g.glstate_matrix_mvp * float4(in.position.xyz, 1.0);
    return o;
}
