// Hidden/Internal-GUITextureClipText, fragment stage: the vertex colour times _Color, its alpha
// times the font texture's and the clip texture's.
#include <metal_stdlib>
using namespace metal;
struct VertexOut { float4 position [[position]]; float4 v_Color; float2 uv; float2 clipUV; };
struct Globals { float4 _Color; };
fragment half4 xlatMtlMain(VertexOut in [[stage_in]], constant Globals& g [[buffer(0)]], texture2d<half> _MainTex [[texture(0)]],
                           sampler sampler_MainTex [[sampler(0)]], texture2d<half> _GUIClipTexture [[texture(1)]],
                           sampler sampler_GUIClipTexture [[sampler(1)]]) {
    half4 c = half4(in.v_Color) * half4(g._Color);
    c.a = c.a * _MainTex.sample(sampler_MainTex, in.uv).a * _GUIClipTexture.sample(sampler_GUIClipTexture, in.clipUV).a;
    return c;
}
