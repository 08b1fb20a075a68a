// The deferred shading loop's lights (pass 0: each light's diffuse term on the G-buffer's albedo
// and normal, blended as the loop says: multiplied in as exp2(-light), or added for HDR) and its
// final pass (pass 1: the light buffer decoded onto the pixels objects were drawn to).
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
            Program "vp" { SubProgram "metal " { GpuProgramIndex 8 } SubProgram "gles " { GpuProgramIndex 0 } SubProgram "gles3 " { GpuProgramIndex 1 } }
            Program "fp" { SubProgram "metal " { GpuProgramIndex 9 } SubProgram "gles " { GpuProgramIndex 2 } SubProgram "gles3 " { GpuProgramIndex 3 } }
        }
        Pass {
            ZTest Always Cull Off ZWrite Off
            Stencil {
                Ref [_StencilNonBackground]
                ReadMask [_StencilNonBackground]
                Comp Equal
            }
            Program "vp" { SubProgram "metal " { GpuProgramIndex 10 } SubProgram "gles " { GpuProgramIndex 4 } SubProgram "gles3 " { GpuProgramIndex 5 } }
            Program "fp" { SubProgram "metal " { GpuProgramIndex 11 } SubProgram "gles " { GpuProgramIndex 6 } SubProgram "gles3 " { GpuProgramIndex 7 } }
        }
    }
    Fallback Off
}
