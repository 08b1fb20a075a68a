// Hidden/GIDebug/TextureUV, vertex stage: the quad's texture coordinates as they come.
#include <metal_stdlib>
using namespace metal;
struct Globals { float4x4 glstate_matrix_mvp; };
struct VertexIn { float4 position [[attribute(0)]]; float2 texcoord [[attribute(1)]]; };
struct VertexOut { float4 position [[position]]; float2 uv; };
vertex VertexOut xlatMtlMain(VertexIn in [[stage_in]], constant Globals& g [[buffer(0)]]) {
    VertexOut o;
    o.uv = in.texcoord;
    o.position = g.glstate_matrix_mvp * float4(in.position.xyz, 1.0);
    return o;
}
