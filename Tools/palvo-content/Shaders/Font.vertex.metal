// Text/Font, vertex stage: the vertex colour times the tint.
#include <metal_stdlib>
using namespace metal;
struct Globals { float4x4 glstate_matrix_mvp; float4 _Color; };
struct VertexIn { float4 position [[attribute(0)]]; float4 color [[attribute(1)]]; float2 texcoord [[attribute(2)]]; };
struct VertexOut { float4 position [[position]]; float4 v_Color; float2 uv; };
vertex VertexOut xlatMtlMain(VertexIn in [[stage_in]], constant Globals& g [[buffer(0)]]) {
    VertexOut o;
    o.uv = in.texcoord;
    o.v_Color = in.color * g._Color;
    o.position = g.glstate_matrix_mvp * float4(in.position.xyz, 1.0);
    return o;
}
