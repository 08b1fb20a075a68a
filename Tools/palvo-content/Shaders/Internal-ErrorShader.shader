// Drawn in place of any shader the device cannot run: every pixel magenta.
Shader "Hidden/InternalErrorShader" {
    SubShader {
        Pass {
            Cull Off
            Program "vp" {
                SubProgram "metal " { GpuProgramIndex 4 }
                SubProgram "gles " { GpuProgramIndex 0 }
                SubProgram "gles3 " { GpuProgramIndex 1 }
            }
            Program "fp" {
                SubProgram "metal " { GpuProgramIndex 5 }
                SubProgram "gles " { GpuProgramIndex 2 }
                SubProgram "gles3 " { GpuProgramIndex 3 }
            }
        }
    }
    Fallback Off
}
