uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform vec4 _Color;
uniform vec4 _EmissionColor;
uniform vec4 _LightPositionRange;
uniform vec4 palvo_LightShadowBias;
#ifdef VERTEX
VIN vec4 in_POSITION0;
VOUT vec3 worldPos;
void main() {
    worldPos = (_Object2World * vec4(in_POSITION0.xyz, 1.0)).xyz;
    gl_Position = glstate_matrix_mvp * vec4(in_POSITION0.xyz, 1.0);
#if defined(SHADOW_CASTER) && !defined(SHADOWS_CUBE)
    // Directional maps (y = 1) take the bias as it comes; perspective ones in proportion to w.
    gl_Position.z += palvo_LightShadowBias.x * (palvo_LightShadowBias.y > 0.5 ? 1.0 : 0.02 * gl_Position.w);
#endif
}
#endif
#ifdef FRAGMENT
FIN vec3 worldPos;
void main() {
#if defined(SHADOW_CASTER) && defined(SHADOWS_CUBE)
    // The distance to the light over its range, in four 8-bit channels.
    vec4 e = fract(vec4(1.0, 255.0, 65025.0, 16581375.0) * min(length(worldPos - _LightPositionRange.xyz) * _LightPositionRange.w, 0.999));
    FRAG_COLOR = e - e.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0);
#elif defined(SHADOW_CASTER)
    FRAG_COLOR = vec4(0.0);
#elif defined(_EMISSION)
    FRAG_COLOR = _EmissionColor;
#else
    FRAG_COLOR = _Color;
#endif
}
#endif
