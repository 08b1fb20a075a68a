// The deferred shading loop's lights (pass 0: each light's diffuse term on the G-buffer's albedo
// and normal, point and spot lights at the world position rebuilt from the depth texture, shadowed
// lights through their map or collected mask, blended as the loop says: multiplied in as
// exp2(-light), or added as linear light with "PALVO_HDR_ON") and its final pass (pass 1: the
// light buffer decoded onto the pixels objects were drawn to).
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
                SubProgram "metal " { GpuProgramIndex 76 }
                SubProgram "metal " { Keywords { "POINT" } GpuProgramIndex 77 }
                SubProgram "metal " { Keywords { "SPOT" } GpuProgramIndex 78 }
                SubProgram "metal " { Keywords { "SHADOWS_SCREEN" } GpuProgramIndex 79 }
                SubProgram "metal " { Keywords { "SHADOWS_DEPTH" } GpuProgramIndex 80 }
                SubProgram "metal " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 81 }
                SubProgram "metal " { Keywords { "SPOT" "SHADOWS_DEPTH" } GpuProgramIndex 82 }
                SubProgram "metal " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 83 }
                SubProgram "metal " { Keywords { "POINT" "SHADOWS_CUBE" } GpuProgramIndex 84 }
                SubProgram "metal " { Keywords { "PALVO_HDR_ON" } GpuProgramIndex 96 }
                SubProgram "metal " { Keywords { "POINT" "PALVO_HDR_ON" } GpuProgramIndex 97 }
                SubProgram "metal " { Keywords { "SPOT" "PALVO_HDR_ON" } GpuProgramIndex 98 }
                SubProgram "metal " { Keywords { "SHADOWS_SCREEN" "PALVO_HDR_ON" } GpuProgramIndex 99 }
                SubProgram "metal " { Keywords { "SHADOWS_DEPTH" "PALVO_HDR_ON" } GpuProgramIndex 100 }
                SubProgram "metal " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" "PALVO_HDR_ON" } GpuProgramIndex 101 }
                SubProgram "metal " { Keywords { "SPOT" "SHADOWS_DEPTH" "PALVO_HDR_ON" } GpuProgramIndex 102 }
                SubProgram "metal " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "PALVO_HDR_ON" } GpuProgramIndex 103 }
                SubProgram "metal " { Keywords { "POINT" "SHADOWS_CUBE" "PALVO_HDR_ON" } GpuProgramIndex 104 }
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
                SubProgram "gles " { Keywords { "PALVO_HDR_ON" } GpuProgramIndex 40 }
                SubProgram "gles3 " { Keywords { "PALVO_HDR_ON" } GpuProgramIndex 41 }
                SubProgram "gles " { Keywords { "POINT" "PALVO_HDR_ON" } GpuProgramIndex 42 }
                SubProgram "gles3 " { Keywords { "POINT" "PALVO_HDR_ON" } GpuProgramIndex 43 }
                SubProgram "gles " { Keywords { "SPOT" "PALVO_HDR_ON" } GpuProgramIndex 44 }
                SubProgram "gles3 " { Keywords { "SPOT" "PALVO_HDR_ON" } GpuProgramIndex 45 }
                SubProgram "gles " { Keywords { "SHADOWS_SCREEN" "PALVO_HDR_ON" } GpuProgramIndex 46 }
                SubProgram "gles3 " { Keywords { "SHADOWS_SCREEN" "PALVO_HDR_ON" } GpuProgramIndex 47 }
                SubProgram "gles " { Keywords { "SHADOWS_DEPTH" "PALVO_HDR_ON" } GpuProgramIndex 48 }
                SubProgram "gles3 " { Keywords { "SHADOWS_DEPTH" "PALVO_HDR_ON" } GpuProgramIndex 49 }
                SubProgram "gles " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" "PALVO_HDR_ON" } GpuProgramIndex 50 }
                SubProgram "gles3 " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" "PALVO_HDR_ON" } GpuProgramIndex 51 }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" "PALVO_HDR_ON" } GpuProgramIndex 52 }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" "PALVO_HDR_ON" } GpuProgramIndex 53 }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "PALVO_HDR_ON" } GpuProgramIndex 54 }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "PALVO_HDR_ON" } GpuProgramIndex 55 }
                SubProgram "gles " { Keywords { "POINT" "SHADOWS_CUBE" "PALVO_HDR_ON" } GpuProgramIndex 56 }
                SubProgram "gles3 " { Keywords { "POINT" "SHADOWS_CUBE" "PALVO_HDR_ON" } GpuProgramIndex 57 }
            }
            Program "fp" {
                SubProgram "metal " { GpuProgramIndex 85 }
                SubProgram "metal " { Keywords { "POINT" } GpuProgramIndex 86 }
                SubProgram "metal " { Keywords { "SPOT" } GpuProgramIndex 87 }
                SubProgram "metal " { Keywords { "SHADOWS_SCREEN" } GpuProgramIndex 88 }
                SubProgram "metal " { Keywords { "SHADOWS_DEPTH" } GpuProgramIndex 89 }
                SubProgram "metal " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 90 }
                SubProgram "metal " { Keywords { "SPOT" "SHADOWS_DEPTH" } GpuProgramIndex 91 }
                SubProgram "metal " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 92 }
                SubProgram "metal " { Keywords { "POINT" "SHADOWS_CUBE" } GpuProgramIndex 93 }
                SubProgram "metal " { Keywords { "PALVO_HDR_ON" } GpuProgramIndex 105 }
                SubProgram "metal " { Keywords { "POINT" "PALVO_HDR_ON" } GpuProgramIndex 106 }
                SubProgram "metal " { Keywords { "SPOT" "PALVO_HDR_ON" } GpuProgramIndex 107 }
                SubProgram "metal " { Keywords { "SHADOWS_SCREEN" "PALVO_HDR_ON" } GpuProgramIndex 108 }
                SubProgram "metal " { Keywords { "SHADOWS_DEPTH" "PALVO_HDR_ON" } GpuProgramIndex 109 }
                SubProgram "metal " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" "PALVO_HDR_ON" } GpuProgramIndex 110 }
                SubProgram "metal " { Keywords { "SPOT" "SHADOWS_DEPTH" "PALVO_HDR_ON" } GpuProgramIndex 111 }
                SubProgram "metal " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "PALVO_HDR_ON" } GpuProgramIndex 112 }
                SubProgram "metal " { Keywords { "POINT" "SHADOWS_CUBE" "PALVO_HDR_ON" } GpuProgramIndex 113 }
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
                SubProgram "gles " { Keywords { "PALVO_HDR_ON" } GpuProgramIndex 58 }
                SubProgram "gles3 " { Keywords { "PALVO_HDR_ON" } GpuProgramIndex 59 }
                SubProgram "gles " { Keywords { "POINT" "PALVO_HDR_ON" } GpuProgramIndex 60 }
                SubProgram "gles3 " { Keywords { "POINT" "PALVO_HDR_ON" } GpuProgramIndex 61 }
                SubProgram "gles " { Keywords { "SPOT" "PALVO_HDR_ON" } GpuProgramIndex 62 }
                SubProgram "gles3 " { Keywords { "SPOT" "PALVO_HDR_ON" } GpuProgramIndex 63 }
                SubProgram "gles " { Keywords { "SHADOWS_SCREEN" "PALVO_HDR_ON" } GpuProgramIndex 64 }
                SubProgram "gles3 " { Keywords { "SHADOWS_SCREEN" "PALVO_HDR_ON" } GpuProgramIndex 65 }
                SubProgram "gles " { Keywords { "SHADOWS_DEPTH" "PALVO_HDR_ON" } GpuProgramIndex 66 }
                SubProgram "gles3 " { Keywords { "SHADOWS_DEPTH" "PALVO_HDR_ON" } GpuProgramIndex 67 }
                SubProgram "gles " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" "PALVO_HDR_ON" } GpuProgramIndex 68 }
                SubProgram "gles3 " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" "PALVO_HDR_ON" } GpuProgramIndex 69 }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" "PALVO_HDR_ON" } GpuProgramIndex 70 }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" "PALVO_HDR_ON" } GpuProgramIndex 71 }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "PALVO_HDR_ON" } GpuProgramIndex 72 }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" "PALVO_HDR_ON" } GpuProgramIndex 73 }
                SubProgram "gles " { Keywords { "POINT" "SHADOWS_CUBE" "PALVO_HDR_ON" } GpuProgramIndex 74 }
                SubProgram "gles3 " { Keywords { "POINT" "SHADOWS_CUBE" "PALVO_HDR_ON" } GpuProgramIndex 75 }
            }
        }
        Pass {
            ZTest Always Cull Off ZWrite Off
            Stencil {
                Ref [_StencilNonBackground]
                ReadMask [_StencilNonBackground]
                Comp Equal
            }
            Program "vp" { SubProgram "metal " { GpuProgramIndex 94 } SubProgram "gles " { GpuProgramIndex 36 } SubProgram "gles3 " { GpuProgramIndex 37 } }
            Program "fp" { SubProgram "metal " { GpuProgramIndex 95 } SubProgram "gles " { GpuProgramIndex 38 } SubProgram "gles3 " { GpuProgramIndex 39 } }
        }
    }
    Fallback Off
}
