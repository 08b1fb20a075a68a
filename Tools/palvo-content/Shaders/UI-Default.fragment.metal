// UI/Default, fragment stage: the vertex colour times the texture plus the alpha-only add, and the
// clip rectangle's test; with "PALVO_UI_ALPHACLIP", nearly transparent fragments are dropped.
#include <metal_stdlib>
using namespace metal;
struct Globals { float4 _TextureSampleAdd; float4 _ClipRect; float _UseClipRect; };
struct VertexOut { float4 position [[position]]; float4 v_Color; float2 uv; float2 canvasPosition; };
fragment half4 xlatMtlMain(VertexOut in [[stage_in]], constant Globals& g [[buffer(0)]], texture2d<half> _MainTex [[texture(0)]],
                           sampler sampler_MainTex [[sampler(0)]]) {
    float4 color = in.v_Color * (float4(_MainTex.sample(sampler_MainTex, in.uv)) + g._TextureSampleAdd);
    if (g._UseClipRect > 0.5) {
        float2 inside = step(g._ClipRect.xy, in.canvasPosition) * step(in.canvasPosition, g._ClipRect.zw);
        color.a = color.a * inside.x * inside.y;
    }
#ifdef PALVO_UI_ALPHACLIP
    if (color.a < 0.001) {
        discard_fragment();
    }
#endif
    return half4(color);
}
