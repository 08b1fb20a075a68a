uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform vec4 _Color;
uniform vec4 palvo_SHAr;
uniform vec4 palvo_SHAg;
uniform vec4 palvo_SHAb;
uniform vec4 palvo_SHBr;
uniform vec4 palvo_SHBg;
uniform vec4 palvo_SHBb;
uniform vec4 palvo_SHC;
#ifdef VERTEX
VIN vec4 in_POSITION0;
VIN vec3 in_NORMAL0;
VOUT vec3 worldNormal;
void main() {
    worldNormal = (_Object2World * vec4(in_NORMAL0, 0.0)).xyz;
    gl_Position = glstate_matrix_mvp * vec4(in_POSITION0.xyz, 1.0);
}
#endif
#ifdef FRAGMENT
FIN vec3 worldNormal;
void main() {
    vec4 n = vec4(normalize(worldNormal), 1.0);
    vec3 sh = vec3(dot(palvo_SHAr, n), dot(palvo_SHAg, n), dot(palvo_SHAb, n));
    vec4 b = n.xyzz * n.yzzx;
    sh += vec3(dot(palvo_SHBr, b), dot(palvo_SHBg, b), dot(palvo_SHBb, b));
    sh += palvo_SHC.rgb * (n.x * n.x - n.y * n.y);
    FRAG_COLOR = vec4(_Color.rgb * max(sh, vec3(0.0)), _Color.a);
}
#endif
