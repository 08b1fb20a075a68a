// The sample's lit shader: the colour under the scene's ambient sky colour, the main directional
// light and up to four vertex lights in the base pass; each additive pass adds one more light,
// a point light attenuated through the light texture.
Shader "Sample/Lit Color" {
    Properties {
        _Color ("Color", Color) = (1, 1, 1, 1)
    }
    SubShader {
        Tags { "Queue"="Geometry" "RenderType"="Opaque" }
        Pass {
            Tags { "LightMode"="ForwardBase" }
            Cull Off
            Program "vp" {
                SubProgram "metal " { GpuProgramIndex 16 }
                SubProgram "metal " { Keywords { "VERTEXLIGHT_ON" } GpuProgramIndex 17 }
                SubProgram "gles " { GpuProgramIndex 0 }
                SubProgram "gles3 " { GpuProgramIndex 1 }
                SubProgram "gles " { Keywords { "VERTEXLIGHT_ON" } GpuProgramIndex 2 }
                SubProgram "gles3 " { Keywords { "VERTEXLIGHT_ON" } GpuProgramIndex 3 }
            }
            Program "fp" {
                SubProgram "metal " { GpuProgramIndex 18 }
                SubProgram "metal " { Keywords { "VERTEXLIGHT_ON" } GpuProgramIndex 19 }
                SubProgram "gles " { GpuProgramIndex 4 }
                SubProgram "gles3 " { GpuProgramIndex 5 }
                SubProgram "gles " { Keywords { "VERTEXLIGHT_ON" } GpuProgramIndex 6 }
                SubProgram "gles3 " { Keywords { "VERTEXLIGHT_ON" } GpuProgramIndex 7 }
            }
        }
        Pass {
            Tags { "LightMode"="ForwardAdd" }
            Blend One One
            ZWrite Off
            Cull Off
            Program "vp" {
                SubProgram "metal " { GpuProgramIndex 20 }
                SubProgram "metal " { Keywords { "POINT" } GpuProgramIndex 21 }
                SubProgram "gles " { GpuProgramIndex 8 }
                SubProgram "gles3 " { GpuProgramIndex 9 }
                SubProgram "gles " { Keywords { "POINT" } GpuProgramIndex 10 }
                SubProgram "gles3 " { Keywords { "POINT" } GpuProgramIndex 11 }
            }
            Program "fp" {
                SubProgram "metal " { GpuProgramIndex 22 }
                SubProgram "metal " { Keywords { "POINT" } GpuProgramIndex 23 }
                SubProgram "gles " { GpuProgramIndex 12 }
                SubProgram "gles3 " { GpuProgramIndex 13 }
                SubProgram "gles " { Keywords { "POINT" } GpuProgramIndex 14 }
                SubProgram "gles3 " { Keywords { "POINT" } GpuProgramIndex 15 }
            }
        }
    }
    Fallback Off
}
