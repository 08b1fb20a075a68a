uniform mat4 glstate_matrix_mvp;
uniform mat4 glstate_matrix_modelview0;
uniform mat4 glstate_matrix_invtrans_modelview0;
uniform vec4 _ProjectionParams;
#ifdef VERTEX
VIN vec4 in_POSITION0;
VIN vec3 in_NORMAL0;
VOUT vec4 v_NormalDepth;
void main() {
    gl_Position = glstate_matrix_mvp * vec4(in_POSITION0.xyz, 1.0);
    v_NormalDepth.xyz = (glstate_matrix_invtrans_modelview0 * vec4(in_NORMAL0, 0.0)).xyz;
    v_NormalDepth.w = -(glstate_matrix_modelview0 * vec4(in_POSITION0.xyz, 1.0)).z * _ProjectionParams.w;
}
#endif
#ifdef FRAGMENT
FIN vec4 v_NormalDepth;
void main() {
    // View space looks down -z: a normal towards the camera has z near 1.
    vec3 n = normalize(v_NormalDepth.xyz);
    vec2 normal = n.xy / ((n.z + 1.0) * 1.7777) * 0.5 + 0.5;
    float depth = clamp(v_NormalDepth.w, 0.0, 0.9999);
    vec2 encoded = fract(vec2(1.0, 255.0) * depth);
    encoded.x -= encoded.y / 255.0;
    FRAG_COLOR = vec4(normal, encoded);
}
#endif
