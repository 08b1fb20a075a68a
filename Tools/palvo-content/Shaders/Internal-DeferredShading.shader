// The deferred shading loop's lights (pass 0: each light's diffuse term on the G-buffer's albedo
// and normal, point and spot lights at the world position rebuilt from the depth texture, blended
// as the loop says: multiplied in as exp2(-light), or added for HDR) and its final pass (pass 1: the light buffer decoded onto the pixels objects were drawn to).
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
                SubProgram "metal " { GpuProgramIndex 16 }
                SubProgram "metal " { Keywords { "POINT" } GpuProgramIndex 17 }
                SubProgram "metal " { Keywords { "SPOT" } GpuProgramIndex 18 }
                SubProgram "gles " { GpuProgramIndex 0 }
                SubProgram "gles3 " { GpuProgramIndex 1 }
                SubProgram "gles " { Keywords { "POINT" } GpuProgramIndex 2 }
                SubProgram "gles3 " { Keywords { "POINT" } GpuProgramIndex 3 }
                SubProgram "gles " { Keywords { "SPOT" } GpuProgramIndex 4 }
                SubProgram "gles3 " { Keywords { "SPOT" } GpuProgramIndex 5 }
            }
            Program "fp" {
                SubProgram "metal " { GpuProgramIndex 19 }
                SubProgram "metal " { Keywords { "POINT" } GpuProgramIndex 20 }
                SubProgram "metal " { Keywords { "SPOT" } GpuProgramIndex 21 }
                SubProgram "gles " { GpuProgramIndex 6 }
                SubProgram "gles3 " { GpuProgramIndex 7 }
                SubProgram "gles " { Keywords { "POINT" } GpuProgramIndex 8 }
                SubProgram "gles3 " { Keywords { "POINT" } GpuProgramIndex 9 }
                SubProgram "gles " { Keywords { "SPOT" } GpuProgramIndex 10 }
                SubProgram "gles3 " { Keywords { "SPOT" } GpuProgramIndex 11 }
            }
        }
        Pass {
            ZTest Always Cull Off ZWrite Off
            Stencil {
                Ref [_StencilNonBackground]
                ReadMask [_StencilNonBackground]
                Comp Equal
            }
            Program "vp" { SubProgram "metal " { GpuProgramIndex 22 } SubProgram "gles " { GpuProgramIndex 12 } SubProgram "gles3 " { GpuProgramIndex 13 } }
            Program "fp" { SubProgram "metal " { GpuProgramIndex 23 } SubProgram "gles " { GpuProgramIndex 14 } SubProgram "gles3 " { GpuProgramIndex 15 } }
        }
    }
    Fallback Off
}
