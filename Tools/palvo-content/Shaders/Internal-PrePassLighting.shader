// The light pre-pass's lights: each light's diffuse term from the normals buffer (point and spot
// lights at the world position rebuilt from the depth texture), multiplied into the light buffer
// as exp2(-light) (pass 0, the buffer starting white) or added (pass 1, HDR).
Shader "Hidden/Internal-PrePassLighting" {
    Properties {
        _LightTexture0 ("", 2D) = "" { }
        _LightTextureB0 ("", 2D) = "" { }
        _ShadowMapTexture ("", any) = "" { }
    }
    SubShader {
        Pass {
            ZWrite Off
            Blend DstColor Zero
            Program "vp" {
                SubProgram "metal " { GpuProgramIndex 24 }
                SubProgram "metal " { Keywords { "POINT" } GpuProgramIndex 25 }
                SubProgram "metal " { Keywords { "SPOT" } GpuProgramIndex 26 }
                SubProgram "gles " { GpuProgramIndex 0 }
                SubProgram "gles3 " { GpuProgramIndex 1 }
                SubProgram "gles " { Keywords { "POINT" } GpuProgramIndex 2 }
                SubProgram "gles3 " { Keywords { "POINT" } GpuProgramIndex 3 }
                SubProgram "gles " { Keywords { "SPOT" } GpuProgramIndex 4 }
                SubProgram "gles3 " { Keywords { "SPOT" } GpuProgramIndex 5 }
            }
            Program "fp" {
                SubProgram "metal " { GpuProgramIndex 27 }
                SubProgram "metal " { Keywords { "POINT" } GpuProgramIndex 28 }
                SubProgram "metal " { Keywords { "SPOT" } GpuProgramIndex 29 }
                SubProgram "gles " { GpuProgramIndex 6 }
                SubProgram "gles3 " { GpuProgramIndex 7 }
                SubProgram "gles " { Keywords { "POINT" } GpuProgramIndex 8 }
                SubProgram "gles3 " { Keywords { "POINT" } GpuProgramIndex 9 }
                SubProgram "gles " { Keywords { "SPOT" } GpuProgramIndex 10 }
                SubProgram "gles3 " { Keywords { "SPOT" } GpuProgramIndex 11 }
            }
        }
        Pass {
            ZWrite Off
            Blend One One
            Program "vp" {
                SubProgram "metal " { GpuProgramIndex 30 }
                SubProgram "metal " { Keywords { "POINT" } GpuProgramIndex 31 }
                SubProgram "metal " { Keywords { "SPOT" } GpuProgramIndex 32 }
                SubProgram "gles " { GpuProgramIndex 12 }
                SubProgram "gles3 " { GpuProgramIndex 13 }
                SubProgram "gles " { Keywords { "POINT" } GpuProgramIndex 14 }
                SubProgram "gles3 " { Keywords { "POINT" } GpuProgramIndex 15 }
                SubProgram "gles " { Keywords { "SPOT" } GpuProgramIndex 16 }
                SubProgram "gles3 " { Keywords { "SPOT" } GpuProgramIndex 17 }
            }
            Program "fp" {
                SubProgram "metal " { GpuProgramIndex 33 }
                SubProgram "metal " { Keywords { "POINT" } GpuProgramIndex 34 }
                SubProgram "metal " { Keywords { "SPOT" } GpuProgramIndex 35 }
                SubProgram "gles " { GpuProgramIndex 18 }
                SubProgram "gles3 " { GpuProgramIndex 19 }
                SubProgram "gles " { Keywords { "POINT" } GpuProgramIndex 20 }
                SubProgram "gles3 " { Keywords { "POINT" } GpuProgramIndex 21 }
                SubProgram "gles " { Keywords { "SPOT" } GpuProgramIndex 22 }
                SubProgram "gles3 " { Keywords { "SPOT" } GpuProgramIndex 23 }
            }
        }
    }
    Fallback Off
}
