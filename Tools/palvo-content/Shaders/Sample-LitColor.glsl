#if __VERSION__ >= 300
#define TEX2D texture
#else
#define TEX2D texture2D
#endif
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform vec4 _Color;
uniform vec4 palvo_AmbientSky;
uniform vec4 _WorldSpaceLightPos0;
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
uniform vec4 palvo_Ambient;
uniform vec4 _ScreenParams;
uniform sampler2D _LightBuffer;
#ifdef VERTEX
VIN vec4 in_POSITION0;
VIN vec3 in_NORMAL0;
VOUT vec3 worldPos;
VOUT vec3 worldNormal;
void main() {
    worldPos = (_Object2World * vec4(in_POSITION0.xyz, 1.0)).xyz;
    worldNormal = (_Object2World * vec4(in_NORMAL0, 0.0)).xyz;
    gl_Position = glstate_matrix_mvp * vec4(in_POSITION0.xyz, 1.0);
}
#endif
#ifdef FRAGMENT
FIN vec3 worldPos;
FIN vec3 worldNormal;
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
    vec3 n = normalize(worldNormal);
#if defined(PREPASS_BASE)
    // The world normal for the lights; no specular power.
    FRAG_COLOR = vec4(n * 0.5 + 0.5, 0.0);
#elif defined(PREPASS_FINAL)
    // The light buffer holds exp2(-light); the ambient comes on top.
    vec3 light = -log2(max(TEX2D(_LightBuffer, gl_FragCoord.xy / _ScreenParams.xy).rgb, vec3(0.000001)));
    FRAG_COLOR = vec4(_Color.rgb * (palvo_Ambient.rgb + light), _Color.a);
#elif defined(GBUFFER_OUTPUTS)
#if __VERSION__ >= 300
    // Albedo, no specular, the world normal, and the ambient light encoded as the lights add theirs.
    gbuffer0 = vec4(_Color.rgb, 1.0);
    gbuffer1 = vec4(0.0);
    gbuffer2 = vec4(n * 0.5 + 0.5, 1.0);
    gbuffer3 = vec4(exp2(-(_Color.rgb * palvo_Ambient.rgb)), 1.0);
#else
    FRAG_COLOR = vec4(_Color.rgb, 1.0);
#endif
#elif defined(FORWARD_ADD)
    vec3 toLight = _WorldSpaceLightPos0.xyz - worldPos * _WorldSpaceLightPos0.w;
    float attenuation = 1.0;
#ifdef POINT
    // The attenuation texture along (distance / range)^2, its value in alpha.
    vec3 lightCoord = (_LightMatrix0 * vec4(worldPos, 1.0)).xyz;
    attenuation = TEX2D(_LightTexture0, vec2(dot(lightCoord, lightCoord))).a;
#endif
    FRAG_COLOR = vec4(_Color.rgb * _LightColor0.rgb * (attenuation * max(0.0, dot(n, normalize(toLight)))), 0.0);
#else
    vec3 light = palvo_AmbientSky.rgb + _LightColor0.rgb * max(0.0, dot(n, _WorldSpaceLightPos0.xyz));
#ifdef VERTEXLIGHT_ON
    light += VertexLights(n);
#endif
    FRAG_COLOR = vec4(_Color.rgb * light, _Color.a);
#endif
}
#endif
