// The sample's own shader: one colour, or the emission colour with the "_EMISSION" keyword;
// the blend factors come from the material.
Shader "Sample/Unlit Color" {
    Properties {
        _Color ("Color", Color) = (1, 0.5, 0.25, 1)
        _EmissionColor ("Emission", Color) = (0, 1, 0, 1)
        [HideInInspector] _SrcBlend ("Source blend", Float) = 1
        [HideInInspector] _DstBlend ("Destination blend", Float) = 0
    }
    SubShader {
        Tags { "Queue"="Geometry" "RenderType"="Opaque" }
        Pass {
            Blend [_SrcBlend] [_DstBlend]
            Cull Off
            Program "vp" {
                SubProgram "metal " { GpuProgramIndex 8 }
                SubProgram "metal " { Keywords { "_EMISSION" } GpuProgramIndex 9 }
                SubProgram "gles " { GpuProgramIndex 0 }
                SubProgram "gles3 " { GpuProgramIndex 1 }
                SubProgram "gles " { Keywords { "_EMISSION" } GpuProgramIndex 2 }
                SubProgram "gles3 " { Keywords { "_EMISSION" } GpuProgramIndex 3 }
            }
            Program "fp" {
                SubProgram "metal " { GpuProgramIndex 10 }
                SubProgram "metal " { Keywords { "_EMISSION" } GpuProgramIndex 11 }
                SubProgram "gles " { GpuProgramIndex 4 }
                SubProgram "gles3 " { GpuProgramIndex 5 }
                SubProgram "gles " { Keywords { "_EMISSION" } GpuProgramIndex 6 }
                SubProgram "gles3 " { Keywords { "_EMISSION" } GpuProgramIndex 7 }
            }
        }
    }
    Fallback Off
}
