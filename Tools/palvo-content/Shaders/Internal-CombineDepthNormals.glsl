#if __VERSION__ >= 300
#define TEX2D texture
#else
#define TEX2D texture2D
#endif
uniform mat4 glstate_matrix_mvp;
uniform mat4 _WorldToCamera;
uniform vec4 _ZBufferParams;
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraNormalsTexture;
#ifdef VERTEX
VIN vec4 in_POSITION0;
VIN vec2 in_TEXCOORD0;
VOUT vec2 uv;
void main() { uv = in_TEXCOORD0; gl_Position = glstate_matrix_mvp * vec4(in_POSITION0.xyz, 1.0); }
#endif
#ifdef FRAGMENT
FIN vec2 uv;
void main() {
    float d = TEX2D(_CameraDepthTexture, uv).r;
    if (d >= 1.0) {
        FRAG_COLOR = vec4(0.5, 0.5, 1.0, 1.0);
        return;
    }
    // The camera's axes look along +z; the depth-normals view space along -z.
    vec3 n = (_WorldToCamera * vec4(TEX2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0, 0.0)).xyz;
    n = normalize(vec3(n.xy, -n.z));
    vec2 normal = n.xy / ((n.z + 1.0) * 1.7777) * 0.5 + 0.5;
    float depth = clamp(1.0 / (_ZBufferParams.x * d + _ZBufferParams.y), 0.0, 0.9999);
    vec2 encoded = fract(vec2(1.0, 255.0) * depth);
    encoded.x -= encoded.y / 255.0;
    FRAG_COLOR = vec4(normal, encoded);
}
#endif
