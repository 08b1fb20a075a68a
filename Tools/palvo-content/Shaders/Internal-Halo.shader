// Halos: the vertex colour times the halo falloff texture, added to what is behind.
Shader "Hidden/Internal-Halo" {
    SubShader {
        Tags { "Queue"="Transparent" }
        Pass {
            ZWrite Off Cull Off
            Blend One One
            Program "vp" { SubProgram "metal " { GpuProgramIndex 4 } SubProgram "gles " { GpuProgramIndex 0 } SubProgram "gles3 " { GpuProgramIndex 1 } }
            Program "fp" { SubProgram "metal " { GpuProgramIndex 5 } SubProgram "gles " { GpuProgramIndex 2 } SubProgram "gles3 " { GpuProgramIndex 3 } }
        }
    }
    Fallback Off
}
