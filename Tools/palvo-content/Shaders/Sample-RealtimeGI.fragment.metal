// Sample/Realtime GI, fragment stage: the colour times the decoded realtime lightmap, plus the emission.
#include <metal_stdlib>
using namespace metal;
struct Globals { float4 _Color; float4 _EmissionColor; float4 palvo_DynamicLightmap_HDR; };
struct VertexOut { float4 position [[position]]; float2 lightmapUV; };
fragment half4 xlatMtlMain(VertexOut in [[stage_in]], constant Globals& g [[buffer(0)]], texture2d<half> palvo_DynamicLightmap [[texture(0)]],
                           sampler samplerpalvo_DynamicLightmap [[sampler(0)]]) {
    float4 c = float4(palvo_DynamicLightmap.sample(samplerpalvo_DynamicLightmap, in.lightmapUV));
    float3 gi = c.rgb * (g.palvo_DynamicLightmap_HDR.x * c.a);
    return half4(float4(g._Color.rgb * gi + g._EmissionColor.rgb, g._Color.a));
}
