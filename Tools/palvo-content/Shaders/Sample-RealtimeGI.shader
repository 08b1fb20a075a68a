// The realtime GI sample's shader: the colour times the renderer's realtime lightmap, decoded by
// the realtime lightmaps' decode values, plus the emission; no other lighting. Its meta pass gives
// realtime GI the albedo and emission.
Shader "Sample/Realtime GI" {
    Properties {
        _Color ("Color", Color) = (1, 1, 1, 1)
        _EmissionColor ("Emission Color", Color) = (0, 0, 0, 1)
    }
    SubShader {
        Tags { "Queue"="Geometry" "RenderType"="Opaque" }
        Pass {
            Tags { "LightMode"="ForwardBase" }
            Cull Off
            Program "vp" {
                SubProgram "metal " { GpuProgramIndex 8 }
                SubProgram "gles " { GpuProgramIndex 0 }
                SubProgram "gles3 " { GpuProgramIndex 1 }
            }
            Program "fp" {
                SubProgram "metal " { GpuProgramIndex 9 }
                SubProgram "gles " { GpuProgramIndex 2 }
                SubProgram "gles3 " { GpuProgramIndex 3 }
            }
        }
        // Realtime GI's albedo or emission by "palvo_MetaFragmentControl", over the system's UVs.
        Pass {
            Tags { "LightMode"="Meta" }
            Cull Off ZWrite Off
            Program "vp" {
                SubProgram "metal " { GpuProgramIndex 10 }
                SubProgram "gles " { GpuProgramIndex 4 }
                SubProgram "gles3 " { GpuProgramIndex 5 }
            }
            Program "fp" {
                SubProgram "metal " { GpuProgramIndex 11 }
                SubProgram "gles " { GpuProgramIndex 6 }
                SubProgram "gles3 " { GpuProgramIndex 7 }
            }
        }
    }
    Fallback Off
}
