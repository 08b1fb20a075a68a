// Sample/Lightmapped, fragment stage: the colour times the lightmap, decoded.
#include <metal_stdlib>
using namespace metal;
struct Globals { float4 _Color; float4 palvo_Lightmap_HDR; };
struct VertexOut { float4 position [[position]]; float2 lightmapUV; };
fragment half4 xlatMtlMain(VertexOut in [[stage_in]], constant Globals& g [[buffer(0)]], texture2d<half> palvo_Lightmap [[texture(0)]],
                           sampler samplerpalvo_Lightmap [[sampler(0)]]) {
    float3 lightmap = float3(palvo_Lightmap.sample(samplerpalvo_Lightmap, in.lightmapUV).rgb);
    return half4(float4(g._Color.rgb * lightmap * g.palvo_Lightmap_HDR.x, g._Color.a));
}
