// Sample/Lit Color, base pass with "VERTEXLIGHT_ON": the four vertex lights added, evaluated per
// pixel, 1 / (1 + d^2 x 25 / r^2) each.
#include <metal_stdlib>
using namespace metal;
struct Globals {
    float4 _Color;
    float4 palvo_AmbientSky;
    float4 _WorldSpaceLightPos0;
    float4 _LightColor0;
    float4 palvo_4LightPosX0;
    float4 palvo_4LightPosY0;
    float4 palvo_4LightPosZ0;
    float4 palvo_4LightAtten0;
    float4 palvo_LightColor0;
    float4 palvo_LightColor1;
    float4 palvo_LightColor2;
    float4 palvo_LightColor3;
};
struct VertexOut { float4 position [[position]]; float3 worldPos; float3 worldNormal; };
fragment half4 xlatMtlMain(VertexOut in [[stage_in]], constant Globals& g [[buffer(0)]]) {
    float3 n = normalize(in.worldNormal);
    float3 light = g.palvo_AmbientSky.rgb + g._LightColor0.rgb * max(0.0, dot(n, g._WorldSpaceLightPos0.xyz));
    float4 toX = g.palvo_4LightPosX0 - in.worldPos.x;
    float4 toY = g.palvo_4LightPosY0 - in.worldPos.y;
    float4 toZ = g.palvo_4LightPosZ0 - in.worldPos.z;
    float4 lengthSq = max(toX * toX + toY * toY + toZ * toZ, float4(0.000001));
    float4 ndotl = max(float4(0.0), (toX * n.x + toY * n.y + toZ * n.z) * rsqrt(lengthSq));
    float4 diffuse = ndotl / (1.0 + lengthSq * g.palvo_4LightAtten0);
    light += g.palvo_LightColor0.rgb * diffuse.x + g.palvo_LightColor1.rgb * diffuse.y + g.palvo_LightColor2.rgb * diffuse.z +
             g.palvo_LightColor3.rgb * diffuse.w;
    return half4(float4(g._Color.rgb * light, g._Color.a));
}
