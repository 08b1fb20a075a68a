#if __VERSION__ >= 300
#define TEX2D texture
#else
#define TEX2D texture2D
#endif
uniform mat4 glstate_matrix_mvp;
uniform vec4 _ScreenParams;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform sampler2D _CameraGBufferTexture0;
uniform sampler2D _CameraGBufferTexture2;
uniform sampler2D _LightBuffer;
#ifdef VERTEX
VIN vec4 in_POSITION0;
void main() {
    gl_Position = glstate_matrix_mvp * vec4(in_POSITION0.xyz, 1.0);
}
#endif
#ifdef FRAGMENT
void main() {
    vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
#ifdef FINAL_PASS
    FRAG_COLOR = vec4(-log2(max(TEX2D(_LightBuffer, uv).rgb, vec3(0.000001))), 1.0);
#else
    vec3 albedo = TEX2D(_CameraGBufferTexture0, uv).rgb;
    vec3 n = TEX2D(_CameraGBufferTexture2, uv).xyz * 2.0 - 1.0;
    FRAG_COLOR = vec4(exp2(-(albedo * _LightColor.rgb * max(0.0, dot(n, -_LightDir.xyz)))), 1.0);
#endif
}
#endif
