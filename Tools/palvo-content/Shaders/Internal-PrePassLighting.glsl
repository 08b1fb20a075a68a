#if __VERSION__ >= 300
#define TEX2D texture
#else
#define TEX2D texture2D
#endif
uniform mat4 glstate_matrix_mvp;
uniform vec4 _ScreenParams;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform sampler2D _CameraNormalsTexture;
uniform vec4 _LightPos;
uniform mat4 _LightMatrix0;
uniform mat4 _CameraToWorld;
uniform mat4 palvo_CameraInvProjection;
uniform vec4 _ProjectionParams;
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _LightTexture0;
uniform sampler2D _LightTextureB0;
#ifdef VERTEX
VIN vec4 in_POSITION0;
void main() {
    gl_Position = glstate_matrix_mvp * vec4(in_POSITION0.xyz, 1.0);
}
#endif
#ifdef FRAGMENT
#if defined(POINT) || defined(SPOT)
// The pixel's world position from the depth texture through the camera's inverse projection (its
// y turned when the device renders upside down).
vec3 WorldPosition(vec2 uv) {
    vec4 ndc = vec4(uv * 2.0 - 1.0, TEX2D(_CameraDepthTexture, uv).r * 2.0 - 1.0, 1.0);
    ndc.y *= _ProjectionParams.x;
    vec4 view = palvo_CameraInvProjection * ndc;
    view /= view.w;
    return (_CameraToWorld * vec4(view.xy, -view.z, 1.0)).xyz;
}
#endif
// One light's diffuse term: a directional light along its direction; point and spot lights
// attenuated along (distance / range)^2 through the attenuation texture's alpha, a spot light also
// through its cookie, in front of it only.
vec3 LightDiffuse(vec2 uv, vec3 n) {
#if defined(POINT) || defined(SPOT)
    vec3 world = WorldPosition(uv);
    vec3 toLight = _LightPos.xyz - world;
    float attenuation = TEX2D(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w)).a;
#ifdef SPOT
    vec4 lightCoord = _LightMatrix0 * vec4(world, 1.0);
    attenuation *= lightCoord.w < 0.0 ? TEX2D(_LightTexture0, lightCoord.xy / lightCoord.w).a : 0.0;
#endif
    return _LightColor.rgb * (attenuation * max(0.0, dot(n, normalize(toLight))));
#else
    return _LightColor.rgb * max(0.0, dot(n, -_LightDir.xyz));
#endif
}
void main() {
    vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
    vec3 light = LightDiffuse(uv, TEX2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#ifdef LIGHT_ADDS
    FRAG_COLOR = vec4(light, 0.0);
#else
    FRAG_COLOR = vec4(exp2(-light), 1.0);
#endif
}
#endif
