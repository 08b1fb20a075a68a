// One face of a cube mip: "_MainTex" at "_Level".
Shader "Hidden/CubeCopy" {
    Properties {
        _MainTex ("Source", Cube) = "" { }
    }
    SubShader {
        Pass {
            ZWrite Off ZTest Always Cull Off
            Program "vp" { SubProgram "metal " { GpuProgramIndex 4 } SubProgram "gles " { GpuProgramIndex 0 } SubProgram "gles3 " { GpuProgramIndex 1 } }
            Program "fp" { SubProgram "metal " { GpuProgramIndex 5 } SubProgram "gles " { GpuProgramIndex 2 } SubProgram "gles3 " { GpuProgramIndex 3 } }
        }
    }
    Fallback Off
}
