// Sample/Lit Color, meta pass, vertex stage: the realtime-lightmap coordinates, placed through "palvo_DynamicLightmapST", as positions.
#include <metal_stdlib>
using namespace metal;
struct Globals { float4x4 glstate_matrix_mvp; float4 palvo_DynamicLightmapST; };
struct VertexIn { float4 position [[attribute(0)]]; float2 texcoord2 [[attribute(1)]]; };
struct VertexOut { float4 position [[position]]; };
vertex VertexOut xlatMtlMain(VertexIn in [[stage_in]], constant Globals& g [[buffer(0)]]) {
    VertexOut o;
    o.position = g.glstate_matrix_mvp * float4(in.texcoord2 * g.palvo_DynamicLightmapST.xy + g.palvo_DynamicLightmapST.zw, 0.0, 1.0);
    return o;
}
