// Hidden/Camera-DepthNormalTexture, vertex stage: the view-space normal and the linear depth over
// the far plane.
#include <metal_stdlib>
using namespace metal;
struct Globals {
    float4x4 glstate_matrix_mvp;
    float4x4 glstate_matrix_modelview0;
    float4x4 glstate_matrix_invtrans_modelview0;
    float4 _ProjectionParams;
};
struct VertexIn { float4 position [[attribute(0)]]; float3 normal [[attribute(1)]]; };
struct VertexOut { float4 position [[position]]; float4 v_NormalDepth; };
vertex VertexOut xlatMtlMain(VertexIn in [[stage_in]], constant Globals& g [[buffer(0)]]) {
    VertexOut o;
    o.position = g.glstate_matrix_mvp * float4(in.position.xyz, 1.0);
    o.v_NormalDepth.xyz = (g.glstate_matrix_invtrans_modelview0 * float4(in.normal, 0.0)).xyz;
    o.v_NormalDepth.w = -(g.glstate_matrix_modelview0 * float4(in.position.xyz, 1.0)).z * g._ProjectionParams.w;
    return o;
}
