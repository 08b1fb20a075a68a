// Sample/Lit Color, vertex stage of its passes: the world position and normal for the lights; in
// the shadow-caster pass ("SHADOW_CASTER") a directional or spot light's map takes the depth bias
// (directional maps, y = 1, as it comes; perspective ones in proportion to w).
#include <metal_stdlib>
using namespace metal;
struct Globals {
    float4x4 glstate_matrix_mvp;
    float4x4 _Object2World;
#ifdef SHADOW_CASTER
#ifndef SHADOWS_CUBE
    float4 palvo_LightShadowBias;
#endif
#endif
};
struct VertexIn { float4 position [[attribute(0)]]; float3 normal [[attribute(1)]]; };
struct VertexOut { float4 position [[position]]; float3 worldPos; float3 worldNormal; };
vertex VertexOut xlatMtlMain(VertexIn in [[stage_in]], constant Globals& g [[buffer(0)]]) {
    VertexOut o;
    o.worldPos = (g._Object2World * float4(in.position.xyz, 1.0)).xyz;
    o.worldNormal = (g._Object2World * float4(in.normal, 0.0)).xyz;
    o.position = g.glstate_matrix_mvp * float4(in.position.xyz, 1.0);
#ifdef SHADOW_CASTER
#ifndef SHADOWS_CUBE
    o.position.z += g.palvo_LightShadowBias.x * (g.palvo_LightShadowBias.y > 0.5 ? 1.0 : 0.02 * o.position.w);
#endif
#endif
    return o;
}
