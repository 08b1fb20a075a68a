// One face of a cube mip: the two cubemaps mixed by "_value" (0 all A, 1 all B), at "_Level".
Shader "Hidden/CubeBlend" {
    Properties {
        _TexA ("A", Cube) = "" { }
        _TexB ("B", Cube) = "" { }
        _value ("Blend", Float) = 0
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
