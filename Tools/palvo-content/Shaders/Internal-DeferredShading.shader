// The deferred shading loop's lights (pass 0: each light's diffuse term on the G-buffer's albedo
// and normal, point and spot lights at the world position rebuilt from the depth texture, shadowed
// lights through their map or collected mask, blended as the loop says: multiplied in as
// exp2(-light), or added for HDR) and its final pass (pass 1: the light buffer decoded onto the
// pixels objects were drawn to).
Shader "Hidden/Internal-DeferredShading" {
    Properties {
        _LightTexture0 ("", 2D) = "" { }
        _LightTextureB0 ("", 2D) = "" { }
        _ShadowMapTexture ("", any) = "" { }
        _SrcBlend ("", Float) = 1
        _DstBlend ("", Float) = 1
    }
    SubShader {
        Pass {
            ZWrite Off
            Blend [_SrcBlend] [_DstBlend]
            Program "vp" {
                SubProgram "metal " { GpuProgramIndex 40 }
                SubProgram "metal " { Keywords { "POINT" } GpuProgramIndex 41 }
                SubProgram "metal " { Keywords { "SPOT" } GpuProgramIndex 42 }
                SubProgram "metal " { Keywords { "SHADOWS_SCREEN" } GpuProgramIndex 43 }
                SubProgram "metal " { Keywords { "SHADOWS_DEPTH" } GpuProgramIndex 44 }
                SubProgram "metal " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 45 }
                SubProgram "metal " { Keywords { "SPOT" "SHADOWS_DEPTH" } GpuProgramIndex 46 }
                SubProgram "metal " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 47 }
                SubProgram "metal " { Keywords { "POINT" "SHADOWS_CUBE" } GpuProgramIndex 48 }
                SubProgram "gles " { GpuProgramIndex 0 }
                SubProgram "gles3 " { GpuProgramIndex 1 }
                SubProgram "gles " { Keywords { "POINT" } GpuProgramIndex 2 }
                SubProgram "gles3 " { Keywords { "POINT" } GpuProgramIndex 3 }
                SubProgram "gles " { Keywords { "SPOT" } GpuProgramIndex 4 }
                SubProgram "gles3 " { Keywords { "SPOT" } GpuProgramIndex 5 }
                SubProgram "gles " { Keywords { "SHADOWS_SCREEN" } GpuProgramIndex 6 }
                SubProgram "gles3 " { Keywords { "SHADOWS_SCREEN" } GpuProgramIndex 7 }
                SubProgram "gles " { Keywords { "SHADOWS_DEPTH" } GpuProgramIndex 8 }
                SubProgram "gles3 " { Keywords { "SHADOWS_DEPTH" } GpuProgramIndex 9 }
                SubProgram "gles " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 10 }
                SubProgram "gles3 " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 11 }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" } GpuProgramIndex 12 }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" } GpuProgramIndex 13 }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 14 }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 15 }
                SubProgram "gles " { Keywords { "POINT" "SHADOWS_CUBE" } GpuProgramIndex 16 }
                SubProgram "gles3 " { Keywords { "POINT" "SHADOWS_CUBE" } GpuProgramIndex 17 }
            }
            Program "fp" {
                SubProgram "metal " { GpuProgramIndex 49 }
                SubProgram "metal " { Keywords { "POINT" } GpuProgramIndex 50 }
                SubProgram "metal " { Keywords { "SPOT" } GpuProgramIndex 51 }
                SubProgram "metal " { Keywords { "SHADOWS_SCREEN" } GpuProgramIndex 52 }
                SubProgram "metal " { Keywords { "SHADOWS_DEPTH" } GpuProgramIndex 53 }
                SubProgram "metal " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 54 }
                SubProgram "metal " { Keywords { "SPOT" "SHADOWS_DEPTH" } GpuProgramIndex 55 }
                SubProgram "metal " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 56 }
                SubProgram "metal " { Keywords { "POINT" "SHADOWS_CUBE" } GpuProgramIndex 57 }
                SubProgram "gles " { GpuProgramIndex 18 }
                SubProgram "gles3 " { GpuProgramIndex 19 }
                SubProgram "gles " { Keywords { "POINT" } GpuProgramIndex 20 }
                SubProgram "gles3 " { Keywords { "POINT" } GpuProgramIndex 21 }
                SubProgram "gles " { Keywords { "SPOT" } GpuProgramIndex 22 }
                SubProgram "gles3 " { Keywords { "SPOT" } GpuProgramIndex 23 }
                SubProgram "gles " { Keywords { "SHADOWS_SCREEN" } GpuProgramIndex 24 }
                SubProgram "gles3 " { Keywords { "SHADOWS_SCREEN" } GpuProgramIndex 25 }
                SubProgram "gles " { Keywords { "SHADOWS_DEPTH" } GpuProgramIndex 26 }
                SubProgram "gles3 " { Keywords { "SHADOWS_DEPTH" } GpuProgramIndex 27 }
                SubProgram "gles " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 28 }
                SubProgram "gles3 " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 29 }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" } GpuProgramIndex 30 }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" } GpuProgramIndex 31 }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 32 }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 33 }
                SubProgram "gles " { Keywords { "POINT" "SHADOWS_CUBE" } GpuProgramIndex 34 }
                SubProgram "gles3 " { Keywords { "POINT" "SHADOWS_CUBE" } GpuProgramIndex 35 }
            }
        }
        Pass {
            ZTest Always Cull Off ZWrite Off
            Stencil {
                Ref [_StencilNonBackground]
                ReadMask [_StencilNonBackground]
                Comp Equal
            }
            Program "vp" { SubProgram "metal " { GpuProgramIndex 58 } SubProgram "gles " { GpuProgramIndex 36 } SubProgram "gles3 " { GpuProgramIndex 37 } }
            Program "fp" { SubProgram "metal " { GpuProgramIndex 59 } SubProgram "gles " { GpuProgramIndex 38 } SubProgram "gles3 " { GpuProgramIndex 39 } }
        }
    }
    Fallback Off
}
