// Lens flares: the flare texture times the vertex colour, added over the whole picture.
Shader "Hidden/Internal-Flare" {
    SubShader {
        Tags { "Queue"="Transparent" }
        Pass {
            ZWrite Off ZTest Always Cull Off
            Blend One One
            Program "vp" { SubProgram "metal " { GpuProgramIndex 4 } SubProgram "gles " { GpuProgramIndex 0 } SubProgram "gles3 " { GpuProgramIndex 1 } }
            Program "fp" { SubProgram "metal " { GpuProgramIndex 5 } SubProgram "gles " { GpuProgramIndex 2 } SubProgram "gles3 " { GpuProgramIndex 3 } }
        }
    }
    Fallback Off
}
