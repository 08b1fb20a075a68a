#if __VERSION__ >= 300
#define TEX2D texture
#else
#define TEX2D texture2D
#endif
uniform mat4 glstate_matrix_mvp;
uniform sampler2D _MainTex;
uniform vec4 _Decode_HDR;
uniform float _ConvertToLinearSpace;
#ifdef VERTEX
VIN vec4 in_POSITION0;
VIN vec2 in_TEXCOORD0;
VOUT vec2 uv;
void main() { uv = in_TEXCOORD0; gl_Position = glstate_matrix_mvp * vec4(in_POSITION0.xyz, 1.0); }
#endif
#ifdef FRAGMENT
FIN vec2 uv;
void main() {
    vec4 c = TEX2D(_MainTex, uv);
    // RGBM: the range times alpha scales the colour.
    vec3 rgb = _Decode_HDR.x > 0.0 ? c.rgb * (_Decode_HDR.x * c.a) : c.rgb;
    if (_ConvertToLinearSpace > 0.5)
        rgb = pow(max(rgb, vec3(0.0)), vec3(2.2));
    FRAG_COLOR = vec4(rgb, 1.0);
}
#endif
