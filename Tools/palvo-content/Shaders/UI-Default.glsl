#if __VERSION__ >= 300
#define TEX2D texture
#else
#define TEX2D texture2D
#endif
uniform mat4 glstate_matrix_mvp;
uniform sampler2D _MainTex;
uniform vec4 _TextureSampleAdd;
uniform float _UseClipRect;
uniform vec4 _ClipRect;
#ifdef VERTEX
VIN vec4 in_POSITION0;
VIN vec4 in_COLOR0;
VIN vec2 in_TEXCOORD0;
VOUT vec4 v_Color;
VOUT vec2 uv;
VOUT vec2 canvasPosition;
void main() {
    uv = in_TEXCOORD0;
    v_Color = in_COLOR0;
    canvasPosition = in_POSITION0.xy;
    gl_Position = glstate_matrix_mvp * vec4(in_POSITION0.xyz, 1.0);
}
#endif
#ifdef FRAGMENT
FIN vec4 v_Color;
FIN vec2 uv;
FIN vec2 canvasPosition;
void main() {
    vec4 color = v_Color * (TEX2D(_MainTex, uv) + _TextureSampleAdd);
    if (_UseClipRect > 0.5) {
        vec2 inside = step(_ClipRect.xy, canvasPosition) * step(canvasPosition, _ClipRect.zw);
        color.a *= inside.x * inside.y;
    }
#ifdef PALVO_UI_ALPHACLIP
    // A mask's transparent texels must not write the stencil.
    if (color.a < 0.001) {
        discard;
    }
#endif
    FRAG_COLOR = color;
}
#endif
