// Hidden/Internal-GUITextureClipText, vertex stage: position, vertex colour, texture coordinates and the
// clip texture's coordinates from the position before projection.
#include <metal_stdlib>
using namespace metal;
struct Globals { float4x4 glstate_matrix_mvp; float4x4 glstate_matrix_modelview0; float4x4 _GUIClipTextureMatrix; };
struct VertexIn { float4 position [[attribute(0)]]; float4 color [[attribute(1)]]; float2 texcoord [[attribute(2)]]; };
struct VertexOut { float4 position [[position]]; float4 v_Color; float2 uv; float2 clipUV; };
vertex VertexOut xlatMtlMain(VertexIn in [[stage_in]], constant Globals& g [[buffer(0)]]) {
    VertexOut o;
    o.uv = in.texcoord;
    o.v_Color = in.color;
    float4 eye = g.glstate_matrix_modelview0 * float4(in.position.xyz, 1.0);
    o.clipUV = (g._GUIClipTextureMatrix * eye).xy;
    o.position = g.glstate_matrix_mvp * float4(in.position.xyz, 1.0);
    return o;
}
