// The sample's lit shader: the colour under the scene's ambient sky colour, the main directional
// light and up to four vertex lights in the base pass; each additive pass adds one more light,
// a point light attenuated through the light texture. The deferred paths get the same colours:
// the light pre-pass from its normals and light buffer, deferred shading from its G-buffer.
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
                SubProgram "metal " { GpuProgramIndex 28 }
                SubProgram "metal " { Keywords { "VERTEXLIGHT_ON" } GpuProgramIndex 29 }
                SubProgram "gles " { GpuProgramIndex 0 }
                SubProgram "gles3 " { GpuProgramIndex 1 }
                SubProgram "gles " { Keywords { "VERTEXLIGHT_ON" } GpuProgramIndex 2 }
                SubProgram "gles3 " { Keywords { "VERTEXLIGHT_ON" } GpuProgramIndex 3 }
            }
            Program "fp" {
                SubProgram "metal " { GpuProgramIndex 30 }
                SubProgram "metal " { Keywords { "VERTEXLIGHT_ON" } GpuProgramIndex 31 }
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
                SubProgram "metal " { GpuProgramIndex 32 }
                SubProgram "metal " { Keywords { "POINT" } GpuProgramIndex 33 }
                SubProgram "gles " { GpuProgramIndex 8 }
                SubProgram "gles3 " { GpuProgramIndex 9 }
                SubProgram "gles " { Keywords { "POINT" } GpuProgramIndex 10 }
                SubProgram "gles3 " { Keywords { "POINT" } GpuProgramIndex 11 }
            }
            Program "fp" {
                SubProgram "metal " { GpuProgramIndex 34 }
                SubProgram "metal " { Keywords { "POINT" } GpuProgramIndex 35 }
                SubProgram "gles " { GpuProgramIndex 12 }
                SubProgram "gles3 " { GpuProgramIndex 13 }
                SubProgram "gles " { Keywords { "POINT" } GpuProgramIndex 14 }
                SubProgram "gles3 " { Keywords { "POINT" } GpuProgramIndex 15 }
            }
        }
        Pass {
            Tags { "LightMode"="PrePassBase" }
            Cull Off
            Program "vp" { SubProgram "metal " { GpuProgramIndex 36 } SubProgram "gles " { GpuProgramIndex 16 } SubProgram "gles3 " { GpuProgramIndex 17 } }
            Program "fp" { SubProgram "metal " { GpuProgramIndex 37 } SubProgram "gles " { GpuProgramIndex 18 } SubProgram "gles3 " { GpuProgramIndex 19 } }
        }
        Pass {
            Tags { "LightMode"="PrePassFinal" }
            Cull Off
            ZWrite Off
            ZTest LEqual
            Program "vp" { SubProgram "metal " { GpuProgramIndex 38 } SubProgram "gles " { GpuProgramIndex 20 } SubProgram "gles3 " { GpuProgramIndex 21 } }
            Program "fp" { SubProgram "metal " { GpuProgramIndex 39 } SubProgram "gles " { GpuProgramIndex 22 } SubProgram "gles3 " { GpuProgramIndex 23 } }
        }
        Pass {
            Tags { "LightMode"="Deferred" }
            Cull Off
            Program "vp" { SubProgram "metal " { GpuProgramIndex 40 } SubProgram "gles " { GpuProgramIndex 24 } SubProgram "gles3 " { GpuProgramIndex 25 } }
            Program "fp" { SubProgram "metal " { GpuProgramIndex 41 } SubProgram "gles " { GpuProgramIndex 26 } SubProgram "gles3 " { GpuProgramIndex 27 } }
        }
    }
    Fallback Off
}
