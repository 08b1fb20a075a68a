// Clears by drawing a quad: pass k writes colour when k has bit 1, depth with bit 2 and the
// stencil reference [_Stencil] with bit 4.
Shader "Hidden/Internal-Clear" {
    SubShader {
        ZTest Always Cull Off
        Pass {
            ColorMask 0 ZWrite Off
            Program "vp" { SubProgram "metal " { GpuProgramIndex 4 } SubProgram "gles " { GpuProgramIndex 0 } SubProgram "gles3 " { GpuProgramIndex 1 } }
            Program "fp" { SubProgram "metal " { GpuProgramIndex 5 } SubProgram "gles " { GpuProgramIndex 2 } SubProgram "gles3 " { GpuProgramIndex 3 } }
        }
        Pass {
            ColorMask RGBA ZWrite Off
            Program "vp" { SubProgram "metal " { GpuProgramIndex 4 } SubProgram "gles " { GpuProgramIndex 0 } SubProgram "gles3 " { GpuProgramIndex 1 } }
            Program "fp" { SubProgram "metal " { GpuProgramIndex 5 } SubProgram "gles " { GpuProgramIndex 2 } SubProgram "gles3 " { GpuProgramIndex 3 } }
        }
        Pass {
            ColorMask 0 ZWrite On
            Program "vp" { SubProgram "metal " { GpuProgramIndex 4 } SubProgram "gles " { GpuProgramIndex 0 } SubProgram "gles3 " { GpuProgramIndex 1 } }
            Program "fp" { SubProgram "metal " { GpuProgramIndex 5 } SubProgram "gles " { GpuProgramIndex 2 } SubProgram "gles3 " { GpuProgramIndex 3 } }
        }
        Pass {
            ColorMask RGBA ZWrite On
            Program "vp" { SubProgram "metal " { GpuProgramIndex 4 } SubProgram "gles " { GpuProgramIndex 0 } SubProgram "gles3 " { GpuProgramIndex 1 } }
            Program "fp" { SubProgram "metal " { GpuProgramIndex 5 } SubProgram "gles " { GpuProgramIndex 2 } SubProgram "gles3 " { GpuProgramIndex 3 } }
        }
        Pass {
            ColorMask 0 ZWrite Off
            Stencil { Ref [_Stencil] Comp Always Pass Replace }
            Program "vp" { SubProgram "metal " { GpuProgramIndex 4 } SubProgram "gles " { GpuProgramIndex 0 } SubProgram "gles3 " { GpuProgramIndex 1 } }
            Program "fp" { SubProgram "metal " { GpuProgramIndex 5 } SubProgram "gles " { GpuProgramIndex 2 } SubProgram "gles3 " { GpuProgramIndex 3 } }
        }
        Pass {
            ColorMask RGBA ZWrite Off
            Stencil { Ref [_Stencil] Comp Always Pass Replace }
            Program "vp" { SubProgram "metal " { GpuProgramIndex 4 } SubProgram "gles " { GpuProgramIndex 0 } SubProgram "gles3 " { GpuProgramIndex 1 } }
            Program "fp" { SubProgram "metal " { GpuProgramIndex 5 } SubProgram "gles " { GpuProgramIndex 2 } SubProgram "gles3 " { GpuProgramIndex 3 } }
        }
        Pass {
            ColorMask 0 ZWrite On
            Stencil { Ref [_Stencil] Comp Always Pass Replace }
            Program "vp" { SubProgram "metal " { GpuProgramIndex 4 } SubProgram "gles " { GpuProgramIndex 0 } SubProgram "gles3 " { GpuProgramIndex 1 } }
            Program "fp" { SubProgram "metal " { GpuProgramIndex 5 } SubProgram "gles " { GpuProgramIndex 2 } SubProgram "gles3 " { GpuProgramIndex 3 } }
        }
        Pass {
            ColorMask RGBA ZWrite On
            Stencil { Ref [_Stencil] Comp Always Pass Replace }
            Program "vp" { SubProgram "metal " { GpuProgramIndex 4 } SubProgram "gles " { GpuProgramIndex 0 } SubProgram "gles3 " { GpuProgramIndex 1 } }
            Program "fp" { SubProgram "metal " { GpuProgramIndex 5 } SubProgram "gles " { GpuProgramIndex 2 } SubProgram "gles3 " { GpuProgramIndex 3 } }
        }
    }
    Fallback Off
}
