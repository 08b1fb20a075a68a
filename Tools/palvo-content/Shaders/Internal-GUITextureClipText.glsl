#if __VERSION__ >= 300
#define TEX2D texture
#else
#define TEX2D texture2D
#endif
uniform mat4 glstate_matrix_mvp;
uniform mat4 glstate_matrix_modelview0;
uniform mat4 _GUIClipTextureMatrix;
uniform sampler2D _MainTex;
uniform sampler2D _GUIClipTexture;
uniform vec4 _Color;
#ifdef VERTEX
VIN vec4 in_POSITION0;
VIN vec4 in_COLOR0;
VIN vec2 in_TEXCOORD0;
VOUT vec4 v_Color;
VOUT vec2 uv;
VOUT vec2 clipUV;
void main()
{
    uv = in_TEXCOORD0;
    v_Color = in_COLOR0;
    vec4 eye = glstate_matrix_modelview0 * vec4(in_POSITION0.xyz, 1.0);
    clipUV = (_GUIClipTextureMatrix * eye).xy;
    gl_Position = glstate_matrix_mvp * vec4(in_POSITION0.xyz, 1.0);
}
#endif
#ifdef FRAGMENT
FIN vec4 v_Color;
FIN vec2 uv;
FIN vec2 clipUV;
void main()
{
    vec4 c = v_Color * _Color;
    c.a *= TEX2D(_MainTex, uv).a;
    c.a *= TEX2D(_GUIClipTexture, clipUV).a;
    FRAG_COLOR = c;
}
#endif
