#if __VERSION__ >= 300
#define TEX2D texture
#define TEXCUBE texture
#else
#define TEX2D texture2D
#define TEXCUBE textureCube
#endif
#if defined(SHADOWS_DEPTH) || defined(SHADOWS_SCREEN) || defined(SHADOWS_CUBE)
#define RECEIVES_SHADOWS 1
#endif
// Native shadow maps compare in the sampler (ES 3.x); ES 2.0 has none and compares by hand.
#if defined(SHADOWS_NATIVE) && !defined(SHADOWS_CUBE) && __VERSION__ >= 300
#define NATIVE_SHADOW_SAMPLER 1
#endif
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform vec4 _Color;
uniform vec4 palvo_AmbientSky;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _LightColor0;
uniform vec4 palvo_4LightPosX0;
uniform vec4 palvo_4LightPosY0;
uniform vec4 palvo_4LightPosZ0;
uniform vec4 palvo_4LightAtten0;
uniform vec4 palvo_LightColor0;
uniform vec4 palvo_LightColor1;
uniform vec4 palvo_LightColor2;
uniform vec4 palvo_LightColor3;
uniform mat4 _LightMatrix0;
uniform sampler2D _LightTexture0;
uniform vec4 _LightPositionRange;
uniform vec4 palvo_LightShadowBias;
uniform vec4 palvo_Ambient;
uniform sampler2D _LightBuffer;
uniform vec4 palvo_DynamicLightmapST;
uniform vec4 palvo_MetaFragmentControl;
uniform float palvo_MaxOutputValue;
uniform float palvo_OneOverOutputBoost;
#ifdef RECEIVES_SHADOWS
uniform mat4 _World2Shadow;
uniform vec4 _LightShadowData;
uniform vec4 palvo_ShadowFadeCenterAndType;
uniform vec4 _ProjectionParams;
uniform vec4 _ScreenParams;
#if defined(NATIVE_SHADOW_SAMPLER)
uniform highp sampler2DShadow _ShadowMapTexture;
#elif defined(SHADOWS_CUBE)
uniform highp samplerCube _ShadowMapTexture;
#else
uniform highp sampler2D _ShadowMapTexture;
#endif
#endif
#ifndef RECEIVES_SHADOWS
uniform vec4 _ScreenParams;
#endif
#ifdef VERTEX
VIN vec4 in_POSITION0;
VIN vec3 in_NORMAL0;
VOUT vec3 worldPos;
VOUT vec3 worldNormal;
#ifdef META
VIN vec2 in_TEXCOORD2;
#endif
void main() {
#ifdef META
    // The realtime-lightmap coordinates (the third uv set) as positions, in the system's UV space.
    worldPos = vec3(0.0);
    worldNormal = vec3(0.0);
    gl_Position = glstate_matrix_mvp * vec4(in_TEXCOORD2 * palvo_DynamicLightmapST.xy + palvo_DynamicLightmapST.zw, 0.0, 1.0);
#else
    worldPos = (_Object2World * vec4(in_POSITION0.xyz, 1.0)).xyz;
    worldNormal = (_Object2World * vec4(in_NORMAL0, 0.0)).xyz;
    gl_Position = glstate_matrix_mvp * vec4(in_POSITION0.xyz, 1.0);
#endif
#if defined(SHADOW_CASTER) && !defined(SHADOWS_CUBE)
    // Directional maps (y = 1) take the bias as it comes; perspective ones in proportion to w.
    gl_Position.z += palvo_LightShadowBias.x * (palvo_LightShadowBias.y > 0.5 ? 1.0 : 0.02 * gl_Position.w);
#endif
}
#endif
#ifdef FRAGMENT
FIN vec3 worldPos;
FIN vec3 worldNormal;
// A value in [0, 1) over four 8-bit channels, and back.
vec4 EncodeDistance(float v) {
    vec4 e = fract(vec4(1.0, 255.0, 65025.0, 16581375.0) * v);
    return e - e.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0);
}
float DecodeDistance(vec4 e) {
    return dot(e, vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
}
#ifdef RECEIVES_SHADOWS
// The light's share that reaches this pixel: 1 lit, 1 - strength in shadow, fading out towards the
// end of the shadow distance.
float ShadowAttenuation() {
    float lit = 1.0;
#if defined(SHADOWS_CUBE)
    vec3 fromLight = worldPos - _LightPositionRange.xyz;
    float stored = DecodeDistance(TEXCUBE(_ShadowMapTexture, fromLight));
    lit = length(fromLight) * _LightPositionRange.w * 0.97 < stored ? 1.0 : 0.0;
#elif defined(SHADOWS_SCREEN) && !defined(NATIVE_SHADOW_SAMPLER)
    // The collected mask, its rows the way render textures store them.
    vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
    if (_ProjectionParams.x < 0.0)
        uv.y = 1.0 - uv.y;
    return TEX2D(_ShadowMapTexture, uv).r;
#else
    vec4 c = _World2Shadow * vec4(worldPos, 1.0);
    vec3 coord = c.xyz / c.w;
#if defined(NATIVE_SHADOW_SAMPLER)
    lit = texture(_ShadowMapTexture, coord);
#else
    lit = coord.z <= TEX2D(_ShadowMapTexture, coord.xy).r ? 1.0 : 0.0;
#endif
#endif
    vec3 fadeFrom = palvo_ShadowFadeCenterAndType.w > 0.5 ? palvo_ShadowFadeCenterAndType.xyz : _WorldSpaceCameraPos.xyz;
    float fade = clamp(length(worldPos - fadeFrom) * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
    return mix(_LightShadowData.x, 1.0, max(lit, fade));
}
#else
float ShadowAttenuation() { return 1.0; }
#endif
// The four vertex lights of the base pass, evaluated per pixel: 1 / (1 + d^2 x 25 / r^2) each.
vec3 VertexLights(vec3 n) {
    vec4 toX = palvo_4LightPosX0 - worldPos.x;
    vec4 toY = palvo_4LightPosY0 - worldPos.y;
    vec4 toZ = palvo_4LightPosZ0 - worldPos.z;
    vec4 lengthSq = max(toX * toX + toY * toY + toZ * toZ, vec4(0.000001));
    vec4 ndotl = max(vec4(0.0), (toX * n.x + toY * n.y + toZ * n.z) * inversesqrt(lengthSq));
    vec4 diffuse = ndotl / (1.0 + lengthSq * palvo_4LightAtten0);
    return palvo_LightColor0.rgb * diffuse.x + palvo_LightColor1.rgb * diffuse.y + palvo_LightColor2.rgb * diffuse.z +
           palvo_LightColor3.rgb * diffuse.w;
}
#ifdef GBUFFER_OUTPUTS
#if __VERSION__ >= 300
layout(location = 0) out vec4 gbuffer0;
layout(location = 1) out vec4 gbuffer1;
layout(location = 2) out vec4 gbuffer2;
layout(location = 3) out vec4 gbuffer3;
#endif
#endif
void main() {
#if defined(PREPASS_BASE)
    // The world normal for the lights; no specular power.
    FRAG_COLOR = vec4(normalize(worldNormal) * 0.5 + 0.5, 0.0);
#elif defined(PREPASS_FINAL)
    // The light buffer holds exp2(-light), or the light itself for HDR; the ambient comes on top.
#ifdef PALVO_HDR_ON
    vec3 light = TEX2D(_LightBuffer, gl_FragCoord.xy / _ScreenParams.xy).rgb;
#else
    vec3 light = -log2(max(TEX2D(_LightBuffer, gl_FragCoord.xy / _ScreenParams.xy).rgb, vec3(0.000001)));
#endif
    FRAG_COLOR = vec4(_Color.rgb * (palvo_Ambient.rgb + light), _Color.a);
#elif defined(GBUFFER_OUTPUTS)
#if __VERSION__ >= 300
    // Albedo, no specular, the world normal, and the ambient light encoded as the lights add theirs.
    gbuffer0 = vec4(_Color.rgb, 1.0);
    gbuffer1 = vec4(0.0);
    gbuffer2 = vec4(normalize(worldNormal) * 0.5 + 0.5, 1.0);
#ifdef PALVO_HDR_ON
    gbuffer3 = vec4(_Color.rgb * palvo_Ambient.rgb, 1.0);
#else
    gbuffer3 = vec4(exp2(-(_Color.rgb * palvo_Ambient.rgb)), 1.0);
#endif
#else
    FRAG_COLOR = vec4(_Color.rgb, 1.0);
#endif
#elif defined(META)
    // Albedo (at most the largest output, over the boost) or emission, which this shader has none of.
    vec4 m = vec4(0.0);
    if (palvo_MetaFragmentControl.x > 0.5)
        m = vec4(min(_Color.rgb, vec3(palvo_MaxOutputValue)) * palvo_OneOverOutputBoost, 1.0);
    if (palvo_MetaFragmentControl.y > 0.5)
        m = vec4(0.0, 0.0, 0.0, 1.0);
    FRAG_COLOR = m;
#elif defined(SHADOW_CASTER)
#ifdef SHADOWS_CUBE
    FRAG_COLOR = EncodeDistance(min(length(worldPos - _LightPositionRange.xyz) * _LightPositionRange.w, 0.999));
#else
    FRAG_COLOR = vec4(0.0);
#endif
#else
    vec3 n = normalize(worldNormal);
#ifdef FORWARD_ADD
    vec3 toLight = _WorldSpaceLightPos0.xyz - worldPos * _WorldSpaceLightPos0.w;
    float attenuation = 1.0;
#ifdef POINT
    // The attenuation texture along (distance / range)^2, its value in alpha.
    vec3 lightCoord = (_LightMatrix0 * vec4(worldPos, 1.0)).xyz;
    attenuation = TEX2D(_LightTexture0, vec2(dot(lightCoord, lightCoord))).a;
#endif
    attenuation *= ShadowAttenuation();
    FRAG_COLOR = vec4(_Color.rgb * _LightColor0.rgb * (attenuation * max(0.0, dot(n, normalize(toLight)))), 0.0);
#else
    vec3 light = palvo_AmbientSky.rgb + _LightColor0.rgb * (max(0.0, dot(n, _WorldSpaceLightPos0.xyz)) * ShadowAttenuation());
#ifdef VERTEXLIGHT_ON
    light += VertexLights(n);
#endif
    FRAG_COLOR = vec4(_Color.rgb * light, _Color.a);
#endif
#endif
}
#endif
