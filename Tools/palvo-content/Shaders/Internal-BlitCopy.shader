// Copies "_MainTex" onto the target through a full-screen quad, placed through its scale and offset.
Shader "Hidden/BlitCopy" {
    Properties {
        _MainTex ("Texture", 2D) = "white" { }
    }
    SubShader {
        Pass {
            ZTest Always Cull Off ZWrite Off
            Program "vp" { SubProgram "metal " { GpuProgramIndex 4 } SubProgram "gles " { GpuProgramIndex 0 } SubProgram "gles3 " { GpuProgramIndex 1 } }
            Program "fp" { SubProgram "metal " { GpuProgramIndex 5 } SubProgram "gles " { GpuProgramIndex 2 } SubProgram "gles3 " { GpuProgramIndex 3 } }
        }
    }
    Fallback Off
}
