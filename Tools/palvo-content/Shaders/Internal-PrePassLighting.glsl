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
#ifdef VERTEX
VIN vec4 in_POSITION0;
void main() {
    gl_Position = glstate_matrix_mvp * vec4(in_POSITION0.xyz, 1.0);
}
#endif
#ifdef FRAGMENT
void main() {
    vec3 n = TEX2D(_CameraNormalsTexture, gl_FragCoord.xy / _ScreenParams.xy).xyz * 2.0 - 1.0;
    vec3 light = _LightColor.rgb * max(0.0, dot(n, -_LightDir.xyz));
#ifdef LIGHT_ADDS
    FRAG_COLOR = vec4(light, 0.0);
#else
    FRAG_COLOR = vec4(exp2(-light), 1.0);
#endif
}
#endif
