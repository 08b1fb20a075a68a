// The light pre-pass's lights: each light's diffuse term from the normals buffer, multiplied into
// the light buffer as exp2(-light) (pass 0, the buffer starting white) or added (pass 1, HDR).
// Directional lighting: the light's direction, no attenuation.
Shader "Hidden/Internal-PrePassLighting" {
    SubShader {
        Pass {
            ZWrite Off
            Blend DstColor Zero
            Program "vp" { SubProgram "metal " { GpuProgramIndex 8 } SubProgram "gles " { GpuProgramIndex 0 } SubProgram "gles3 " { GpuProgramIndex 1 } }
            Program "fp" { SubProgram "metal " { GpuProgramIndex 9 } SubProgram "gles " { GpuProgramIndex 2 } SubProgram "gles3 " { GpuProgramIndex 3 } }
        }
        Pass {
            ZWrite Off
            Blend One One
            Program "vp" { SubProgram "metal " { GpuProgramIndex 10 } SubProgram "gles " { GpuProgramIndex 4 } SubProgram "gles3 " { GpuProgramIndex 5 } }
            Program "fp" { SubProgram "metal " { GpuProgramIndex 11 } SubProgram "gles " { GpuProgramIndex 6 } SubProgram "gles3 " { GpuProgramIndex 7 } }
        }
    }
    Fallback Off
}
