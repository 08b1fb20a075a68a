#include "Internal-LightPassHead.glsl"
uniform sampler2D _CameraNormalsTexture;
#include "Internal-LightPassVertex.glsl"
#ifdef FRAGMENT
#include "Internal-LightPassDiffuse.glsl"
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
