// Hidden/Internal-Clear, vertex stage: the clear quad's colour comes with its vertices.
#include <metal_stdlib>
using namespace metal;
struct Globals { float4x4 glstate_matrix_mvp; };
struct VertexIn { float4 position [[attribute(0)]]; float4 color [[attribute(1)]]; };
struct VertexOut { float4 position [[position]]; float4 v_Color; };
vertex VertexOut xlatMtlMain(VertexIn in [[stage_in]], constant Globals& g [[buffer(0)]]) {
    VertexOut o;
    o.position = g.glstate_matrix_mvp * float4(in.position.xyz, 1.0);
    o.v_Color = in.color;
    return o;
}
