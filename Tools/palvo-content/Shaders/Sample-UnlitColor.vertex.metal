// Sample/Unlit Color, vertex stage: the position through the model-view-projection matrix; in the
// shadow-caster pass ("SHADOW_CASTER") a directional or spot light's map takes the depth bias, a
// point light's cube ("SHADOWS_CUBE") the world position for the distance.
#include <metal_stdlib>
using namespace metal;
struct Globals {
    float4x4 glstate_matrix_mvp;
#ifdef SHADOW_CASTER
#ifdef SHADOWS_CUBE
    float4x4 _Object2World;
#else
    float4 palvo_LightShadowBias;
#endif
#endif
};
struct VertexIn { float4 position [[attribute(0)]]; };
#ifdef SHADOWS_CUBE
struct VertexOut { float4 position [[position]]; float3 worldPos; };
#else
struct VertexOut { float4 position [[position]]; };
#endif
vertex VertexOut xlatMtlMain(VertexIn in [[stage_in]], constant Globals& g [[buffer(0)]]) {
    VertexOut o;
    o.position = g.glstate_matrix_mvp * float4(in.position.xyz, 1.0);
#ifdef SHADOW_CASTER
#ifdef SHADOWS_CUBE
    o.worldPos = (g._Object2World * float4(in.position.xyz, 1.0)).xyz;
#else
    o.position.z += g.palvo_LightShadowBias.x * (g.palvo_LightShadowBias.y > 0.5 ? 1.0 : 0.02 * o.position.w);
#endif
#endif
    return o;
}
