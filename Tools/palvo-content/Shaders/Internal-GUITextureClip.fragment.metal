// Hidden/Internal-GUITextureClip, fragment stage: the texture times the vertex colour, its alpha
// times the clip texture's.
#include <metal_stdlib>
using namespace metal;
struct VertexOut { float4 position [[position]]; float4 v_Color; float2 uv; float2 clipUV; };
fragment half4 xlatMtlMain(VertexOut in [[stage_in]], texture2d<half> _MainTex [[texture(0)]], sampler sampler_MainTex [[sampler(0)]],
                           texture2d<half> _GUIClipTexture [[texture(1)]], sampler sampler_GUIClipTexture [[sampler(1)]]) {
    half4 c = _MainTex.sample(sampler_MainTex, in.uv) * half4(in.v_Color);
    c.a = c.a * _GUIClipTexture.sample(sampler_GUIClipTexture, in.clipUV).a;
    return c;
}
