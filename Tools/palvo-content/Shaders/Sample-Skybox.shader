// The sample's six-sided sky: one pass per cube face, each face in its own colour
// (+z red, -z green, +x blue, -x yellow, +y white, -y magenta).
Shader "Sample/Skybox" {
    SubShader {
        Tags { "Queue"="Background" "RenderType"="Background" }
        Pass {
            // +z, red
            Cull Off ZWrite Off
            Program "vp" {
                SubProgram "metal " { GpuProgramIndex 24 }
                SubProgram "gles " { GpuProgramIndex 0 }
                SubProgram "gles3 " { GpuProgramIndex 1 }
            }
            Program "fp" {
                SubProgram "metal " { GpuProgramIndex 30 }
                SubProgram "gles " { GpuProgramIndex 12 }
                SubProgram "gles3 " { GpuProgramIndex 13 }
            }
        }
        Pass {
            // -z, green
            Cull Off ZWrite Off
            Program "vp" {
                SubProgram "metal " { GpuProgramIndex 25 }
                SubProgram "gles " { GpuProgramIndex 2 }
                SubProgram "gles3 " { GpuProgramIndex 3 }
            }
            Program "fp" {
                SubProgram "metal " { GpuProgramIndex 31 }
                SubProgram "gles " { GpuProgramIndex 14 }
                SubProgram "gles3 " { GpuProgramIndex 15 }
            }
        }
        Pass {
            // +x, blue
            Cull Off ZWrite Off
            Program "vp" {
                SubProgram "metal " { GpuProgramIndex 26 }
                SubProgram "gles " { GpuProgramIndex 4 }
                SubProgram "gles3 " { GpuProgramIndex 5 }
            }
            Program "fp" {
                SubProgram "metal " { GpuProgramIndex 32 }
                SubProgram "gles " { GpuProgramIndex 16 }
                SubProgram "gles3 " { GpuProgramIndex 17 }
            }
        }
        Pass {
            // -x, yellow
            Cull Off ZWrite Off
            Program "vp" {
                SubProgram "metal " { GpuProgramIndex 27 }
                SubProgram "gles " { GpuProgramIndex 6 }
                SubProgram "gles3 " { GpuProgramIndex 7 }
            }
            Program "fp" {
                SubProgram "metal " { GpuProgramIndex 33 }
                SubProgram "gles " { GpuProgramIndex 18 }
                SubProgram "gles3 " { GpuProgramIndex 19 }
            }
        }
        Pass {
            // +y, white
            Cull Off ZWrite Off
            Program "vp" {
                SubProgram "metal " { GpuProgramIndex 28 }
                SubProgram "gles " { GpuProgramIndex 8 }
                SubProgram "gles3 " { GpuProgramIndex 9 }
            }
            Program "fp" {
                SubProgram "metal " { GpuProgramIndex 34 }
                SubProgram "gles " { GpuProgramIndex 20 }
                SubProgram "gles3 " { GpuProgramIndex 21 }
            }
        }
        Pass {
            // -y, magenta
            Cull Off ZWrite Off
            Program "vp" {
                SubProgram "metal " { GpuProgramIndex 29 }
                SubProgram "gles " { GpuProgramIndex 10 }
                SubProgram "gles3 " { GpuProgramIndex 11 }
            }
            Program "fp" {
                SubProgram "metal " { GpuProgramIndex 35 }
                SubProgram "gles " { GpuProgramIndex 22 }
                SubProgram "gles3 " { GpuProgramIndex 23 }
            }
        }
    }
    Fallback Off
}
