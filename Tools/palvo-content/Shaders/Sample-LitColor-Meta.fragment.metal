// Sample/Lit Color, meta pass, fragment stage: the albedo (the colour, at most the largest output, over the boost) or the emission, black.
#include <metal_stdlib>
using namespace metal;
struct Globals { float4 _Color; float4 palvo_MetaFragmentControl; float palvo_MaxOutputValue; float palvo_OneOverOutputBoost; };
fragment half4 xlatMtlMain(constant Globals& g [[buffer(0)]]) {
    float4 c = float4(0.0);
    if (g.palvo_MetaFragmentControl.x > 0.5)
        c = float4(min(g._Color.rgb, float3(g.palvo_MaxOutputValue)) * g.palvo_OneOverOutputBoost, 1.0);
    if (g.palvo_MetaFragmentControl.y > 0.5)
        c = float4(0.0, 0.0, 0.0, 1.0);
    return half4(c);
}
