uniform vec4 _LightPos;
uniform mat4 _LightMatrix0;
uniform mat4 _CameraToWorld;
uniform mat4 palvo_CameraInvProjection;
uniform vec4 _ProjectionParams;
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _LightTexture0;
uniform sampler2D _LightTextureB0;
#ifdef VERTEX
VIN vec4 in_POSITION0;
void main() {
    gl_Position = glstate_matrix_mvp * vec4(in_POSITION0.xyz, 1.0);
}
#endif
