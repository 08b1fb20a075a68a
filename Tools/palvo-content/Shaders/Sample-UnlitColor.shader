// The sample's own shader: one colour, or the emission colour with the "_EMISSION" keyword;
// the blend factors come from the material. Its shadow-caster pass writes depth, or the distance
// to a point light.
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
                SubProgram "metal " { GpuProgramIndex 16 }
                SubProgram "metal " { Keywords { "_EMISSION" } GpuProgramIndex 17 }
                SubProgram "gles " { GpuProgramIndex 0 }
                SubProgram "gles3 " { GpuProgramIndex 1 }
                SubProgram "gles " { Keywords { "_EMISSION" } GpuProgramIndex 2 }
                SubProgram "gles3 " { Keywords { "_EMISSION" } GpuProgramIndex 3 }
            }
            Program "fp" {
                SubProgram "metal " { GpuProgramIndex 18 }
                SubProgram "metal " { Keywords { "_EMISSION" } GpuProgramIndex 19 }
                SubProgram "gles " { GpuProgramIndex 4 }
                SubProgram "gles3 " { GpuProgramIndex 5 }
                SubProgram "gles " { Keywords { "_EMISSION" } GpuProgramIndex 6 }
                SubProgram "gles3 " { Keywords { "_EMISSION" } GpuProgramIndex 7 }
            }
        }
        Pass {
            Tags { "LightMode"="ShadowCaster" }
            Cull Off
            Program "vp" {
                SubProgram "metal " { GpuProgramIndex 20 }
                SubProgram "metal " { Keywords { "SHADOWS_CUBE" } GpuProgramIndex 21 }
                SubProgram "gles " { GpuProgramIndex 8 }
                SubProgram "gles3 " { GpuProgramIndex 9 }
                SubProgram "gles " { Keywords { "SHADOWS_CUBE" } GpuProgramIndex 10 }
                SubProgram "gles3 " { Keywords { "SHADOWS_CUBE" } GpuProgramIndex 11 }
            }
            Program "fp" {
                SubProgram "metal " { GpuProgramIndex 22 }
                SubProgram "metal " { Keywords { "SHADOWS_CUBE" } GpuProgramIndex 23 }
                SubProgram "gles " { GpuProgramIndex 12 }
                SubProgram "gles3 " { GpuProgramIndex 13 }
                SubProgram "gles " { Keywords { "SHADOWS_CUBE" } GpuProgramIndex 14 }
                SubProgram "gles3 " { Keywords { "SHADOWS_CUBE" } GpuProgramIndex 15 }
            }
        }
    }
    Fallback Off
}
