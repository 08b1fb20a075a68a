#ifdef NEEDS_WORLD_POSITION
// The pixel's world position from the depth texture through the camera's inverse projection (its
// y turned when the device renders upside down).
vec3 WorldPosition(vec2 uv) {
    vec4 ndc = vec4(uv * 2.0 - 1.0, TEX2D(_CameraDepthTexture, uv).r * 2.0 - 1.0, 1.0);
    ndc.y *= _ProjectionParams.x;
    vec4 view = palvo_CameraInvProjection * ndc;
    view /= view.w;
    return (_CameraToWorld * vec4(view.xy, -view.z, 1.0)).xyz;
}
#else
vec3 WorldPosition(vec2 uv) { return vec3(0.0); }
#endif
#ifdef RECEIVES_SHADOWS
// The light's share that reaches the pixel: the collected mask as it is; else 1 lit, 1 - strength
// in shadow, fading out towards the end of the shadow distance.
float ShadowAttenuation(vec2 uv, vec3 world) {
#if defined(SHADOWS_SCREEN)
    if (_ProjectionParams.x < 0.0)
        uv.y = 1.0 - uv.y;
    return TEX2D(_ShadowMapTexture, uv).r;
#else
    float lit = 1.0;
#if defined(SHADOWS_CUBE)
    vec3 fromLight = world - _LightPositionRange.xyz;
    vec4 e = TEXCUBE(_ShadowMapTexture, fromLight);
    float stored = dot(e, vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
    lit = length(fromLight) * _LightPositionRange.w * 0.97 < stored ? 1.0 : 0.0;
#else
    vec4 c = _World2Shadow * vec4(world, 1.0);
    vec3 coord = c.xyz / c.w;
#if defined(NATIVE_SHADOW_SAMPLER)
    lit = texture(_ShadowMapTexture, coord);
#else
    lit = coord.z <= TEX2D(_ShadowMapTexture, coord.xy).r ? 1.0 : 0.0;
#endif
#endif
    vec3 fadeFrom = palvo_ShadowFadeCenterAndType.w > 0.5 ? palvo_ShadowFadeCenterAndType.xyz : _WorldSpaceCameraPos.xyz;
    float fade = clamp(length(world - fadeFrom) * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
    return mix(_LightShadowData.x, 1.0, max(lit, fade));
#endif
}
#else
float ShadowAttenuation(vec2 uv, vec3 world) { return 1.0; }
#endif
// One light's diffuse term: a directional light along its direction; point and spot lights
// attenuated along (distance / range)^2 through the attenuation texture's alpha, a spot light also
// through its cookie, in front of it only.
vec3 LightDiffuse(vec2 uv, vec3 n) {
    vec3 world = WorldPosition(uv);
#if defined(POINT) || defined(SPOT)
    vec3 toLight = _LightPos.xyz - world;
    float attenuation = TEX2D(_LightTextureB0, vec2(dot(toLight, toLight) * _LightPos.w)).a;
#ifdef SPOT
    vec4 lightCoord = _LightMatrix0 * vec4(world, 1.0);
    attenuation *= lightCoord.w < 0.0 ? TEX2D(_LightTexture0, lightCoord.xy / lightCoord.w).a : 0.0;
#endif
    return _LightColor.rgb * (attenuation * ShadowAttenuation(uv, world) * max(0.0, dot(n, normalize(toLight))));
#else
    return _LightColor.rgb * (ShadowAttenuation(uv, world) * max(0.0, dot(n, -_LightDir.xyz)));
#endif
}
