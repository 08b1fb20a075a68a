#if __VERSION__ >= 300
#define TEX2D texture
#define TEXCUBE texture
#else
#define TEX2D texture2D
#define TEXCUBE textureCube
#endif
#if defined(SHADOWS_DEPTH) || defined(SHADOWS_SCREEN) || defined(SHADOWS_CUBE)
#define RECEIVES_SHADOWS 1
#endif
#if defined(POINT) || defined(SPOT) || defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE)
#define NEEDS_WORLD_POSITION 1
#endif
// Native shadow maps compare in the sampler (ES 3.x); ES 2.0 has none and compares by hand.
#if defined(SHADOWS_NATIVE) && defined(SHADOWS_DEPTH) && __VERSION__ >= 300
#define NATIVE_SHADOW_SAMPLER 1
#endif
#ifdef RECEIVES_SHADOWS
uniform mat4 _World2Shadow;
uniform vec4 _LightShadowData;
uniform vec4 _LightPositionRange;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 palvo_ShadowFadeCenterAndType;
#if defined(NATIVE_SHADOW_SAMPLER)
uniform highp sampler2DShadow _ShadowMapTexture;
#elif defined(SHADOWS_CUBE)
uniform highp samplerCube _ShadowMapTexture;
#else
uniform highp sampler2D _ShadowMapTexture;
#endif
#endif
uniform mat4 glstate_matrix_mvp;
uniform vec4 _ScreenParams;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
