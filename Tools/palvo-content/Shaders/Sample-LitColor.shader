// The sample's lit shader: the colour under the scene's ambient sky colour, the main directional
// light and up to four vertex lights in the base pass; each additive pass adds one more light,
// a point light attenuated through the light texture. Lights with shadows are attenuated by the
// shadow keywords' test; the shadow-caster pass writes depth, or the distance to a point light.
// The deferred paths get the same colours: the light pre-pass from its normals and light buffer,
// deferred shading from its G-buffer. The meta pass gives realtime GI the colour as albedo.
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
                SubProgram "metal " { GpuProgramIndex 100 }
                SubProgram "metal " { Keywords { "VERTEXLIGHT_ON" } GpuProgramIndex 101 }
                SubProgram "metal " { Keywords { "SHADOWS_DEPTH" } GpuProgramIndex 102 }
                SubProgram "metal " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 103 }
                SubProgram "metal " { Keywords { "SHADOWS_SCREEN" } GpuProgramIndex 104 }
                SubProgram "metal " { Keywords { "SHADOWS_SCREEN" "SHADOWS_NATIVE" } GpuProgramIndex 105 }
                SubProgram "metal " { Keywords { "VERTEXLIGHT_ON" "SHADOWS_DEPTH" } GpuProgramIndex 106 }
                SubProgram "metal " { Keywords { "VERTEXLIGHT_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 107 }
                SubProgram "metal " { Keywords { "VERTEXLIGHT_ON" "SHADOWS_SCREEN" } GpuProgramIndex 108 }
                SubProgram "metal " { Keywords { "VERTEXLIGHT_ON" "SHADOWS_SCREEN" "SHADOWS_NATIVE" } GpuProgramIndex 109 }
                SubProgram "gles " { GpuProgramIndex 0 }
                SubProgram "gles3 " { GpuProgramIndex 1 }
                SubProgram "gles " { Keywords { "VERTEXLIGHT_ON" } GpuProgramIndex 2 }
                SubProgram "gles3 " { Keywords { "VERTEXLIGHT_ON" } GpuProgramIndex 3 }
                SubProgram "gles " { Keywords { "SHADOWS_DEPTH" } GpuProgramIndex 4 }
                SubProgram "gles3 " { Keywords { "SHADOWS_DEPTH" } GpuProgramIndex 5 }
                SubProgram "gles " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 6 }
                SubProgram "gles3 " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 7 }
                SubProgram "gles " { Keywords { "SHADOWS_SCREEN" } GpuProgramIndex 8 }
                SubProgram "gles3 " { Keywords { "SHADOWS_SCREEN" } GpuProgramIndex 9 }
                SubProgram "gles " { Keywords { "SHADOWS_SCREEN" "SHADOWS_NATIVE" } GpuProgramIndex 10 }
                SubProgram "gles3 " { Keywords { "SHADOWS_SCREEN" "SHADOWS_NATIVE" } GpuProgramIndex 11 }
                SubProgram "gles " { Keywords { "VERTEXLIGHT_ON" "SHADOWS_DEPTH" } GpuProgramIndex 12 }
                SubProgram "gles3 " { Keywords { "VERTEXLIGHT_ON" "SHADOWS_DEPTH" } GpuProgramIndex 13 }
                SubProgram "gles " { Keywords { "VERTEXLIGHT_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 14 }
                SubProgram "gles3 " { Keywords { "VERTEXLIGHT_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 15 }
                SubProgram "gles " { Keywords { "VERTEXLIGHT_ON" "SHADOWS_SCREEN" } GpuProgramIndex 16 }
                SubProgram "gles3 " { Keywords { "VERTEXLIGHT_ON" "SHADOWS_SCREEN" } GpuProgramIndex 17 }
                SubProgram "gles " { Keywords { "VERTEXLIGHT_ON" "SHADOWS_SCREEN" "SHADOWS_NATIVE" } GpuProgramIndex 18 }
                SubProgram "gles3 " { Keywords { "VERTEXLIGHT_ON" "SHADOWS_SCREEN" "SHADOWS_NATIVE" } GpuProgramIndex 19 }
            }
            Program "fp" {
                SubProgram "metal " { GpuProgramIndex 110 }
                SubProgram "metal " { Keywords { "VERTEXLIGHT_ON" } GpuProgramIndex 111 }
                SubProgram "metal " { Keywords { "SHADOWS_DEPTH" } GpuProgramIndex 112 }
                SubProgram "metal " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 113 }
                SubProgram "metal " { Keywords { "SHADOWS_SCREEN" } GpuProgramIndex 114 }
                SubProgram "metal " { Keywords { "SHADOWS_SCREEN" "SHADOWS_NATIVE" } GpuProgramIndex 115 }
                SubProgram "metal " { Keywords { "VERTEXLIGHT_ON" "SHADOWS_DEPTH" } GpuProgramIndex 116 }
                SubProgram "metal " { Keywords { "VERTEXLIGHT_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 117 }
                SubProgram "metal " { Keywords { "VERTEXLIGHT_ON" "SHADOWS_SCREEN" } GpuProgramIndex 118 }
                SubProgram "metal " { Keywords { "VERTEXLIGHT_ON" "SHADOWS_SCREEN" "SHADOWS_NATIVE" } GpuProgramIndex 119 }
                SubProgram "gles " { GpuProgramIndex 20 }
                SubProgram "gles3 " { GpuProgramIndex 21 }
                SubProgram "gles " { Keywords { "VERTEXLIGHT_ON" } GpuProgramIndex 22 }
                SubProgram "gles3 " { Keywords { "VERTEXLIGHT_ON" } GpuProgramIndex 23 }
                SubProgram "gles " { Keywords { "SHADOWS_DEPTH" } GpuProgramIndex 24 }
                SubProgram "gles3 " { Keywords { "SHADOWS_DEPTH" } GpuProgramIndex 25 }
                SubProgram "gles " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 26 }
                SubProgram "gles3 " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 27 }
                SubProgram "gles " { Keywords { "SHADOWS_SCREEN" } GpuProgramIndex 28 }
                SubProgram "gles3 " { Keywords { "SHADOWS_SCREEN" } GpuProgramIndex 29 }
                SubProgram "gles " { Keywords { "SHADOWS_SCREEN" "SHADOWS_NATIVE" } GpuProgramIndex 30 }
                SubProgram "gles3 " { Keywords { "SHADOWS_SCREEN" "SHADOWS_NATIVE" } GpuProgramIndex 31 }
                SubProgram "gles " { Keywords { "VERTEXLIGHT_ON" "SHADOWS_DEPTH" } GpuProgramIndex 32 }
                SubProgram "gles3 " { Keywords { "VERTEXLIGHT_ON" "SHADOWS_DEPTH" } GpuProgramIndex 33 }
                SubProgram "gles " { Keywords { "VERTEXLIGHT_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 34 }
                SubProgram "gles3 " { Keywords { "VERTEXLIGHT_ON" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 35 }
                SubProgram "gles " { Keywords { "VERTEXLIGHT_ON" "SHADOWS_SCREEN" } GpuProgramIndex 36 }
                SubProgram "gles3 " { Keywords { "VERTEXLIGHT_ON" "SHADOWS_SCREEN" } GpuProgramIndex 37 }
                SubProgram "gles " { Keywords { "VERTEXLIGHT_ON" "SHADOWS_SCREEN" "SHADOWS_NATIVE" } GpuProgramIndex 38 }
                SubProgram "gles3 " { Keywords { "VERTEXLIGHT_ON" "SHADOWS_SCREEN" "SHADOWS_NATIVE" } GpuProgramIndex 39 }
            }
        }
        Pass {
            Tags { "LightMode"="ForwardAdd" }
            Blend One One
            ZWrite Off
            Cull Off
            Program "vp" {
                SubProgram "metal " { GpuProgramIndex 120 }
                SubProgram "metal " { Keywords { "POINT" } GpuProgramIndex 121 }
                SubProgram "metal " { Keywords { "SHADOWS_DEPTH" } GpuProgramIndex 122 }
                SubProgram "metal " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 123 }
                SubProgram "metal " { Keywords { "POINT" "SHADOWS_CUBE" } GpuProgramIndex 124 }
                SubProgram "metal " { Keywords { "SHADOWS_SCREEN" } GpuProgramIndex 125 }
                SubProgram "metal " { Keywords { "SHADOWS_SCREEN" "SHADOWS_NATIVE" } GpuProgramIndex 126 }
                SubProgram "gles " { GpuProgramIndex 40 }
                SubProgram "gles3 " { GpuProgramIndex 41 }
                SubProgram "gles " { Keywords { "POINT" } GpuProgramIndex 42 }
                SubProgram "gles3 " { Keywords { "POINT" } GpuProgramIndex 43 }
                SubProgram "gles " { Keywords { "SHADOWS_DEPTH" } GpuProgramIndex 44 }
                SubProgram "gles3 " { Keywords { "SHADOWS_DEPTH" } GpuProgramIndex 45 }
                SubProgram "gles " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 46 }
                SubProgram "gles3 " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 47 }
                SubProgram "gles " { Keywords { "POINT" "SHADOWS_CUBE" } GpuProgramIndex 48 }
                SubProgram "gles3 " { Keywords { "POINT" "SHADOWS_CUBE" } GpuProgramIndex 49 }
                SubProgram "gles " { Keywords { "SHADOWS_SCREEN" } GpuProgramIndex 50 }
                SubProgram "gles3 " { Keywords { "SHADOWS_SCREEN" } GpuProgramIndex 51 }
                SubProgram "gles " { Keywords { "SHADOWS_SCREEN" "SHADOWS_NATIVE" } GpuProgramIndex 52 }
                SubProgram "gles3 " { Keywords { "SHADOWS_SCREEN" "SHADOWS_NATIVE" } GpuProgramIndex 53 }
            }
            Program "fp" {
                SubProgram "metal " { GpuProgramIndex 127 }
                SubProgram "metal " { Keywords { "POINT" } GpuProgramIndex 128 }
                SubProgram "metal " { Keywords { "SHADOWS_DEPTH" } GpuProgramIndex 129 }
                SubProgram "metal " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 130 }
                SubProgram "metal " { Keywords { "POINT" "SHADOWS_CUBE" } GpuProgramIndex 131 }
                SubProgram "metal " { Keywords { "SHADOWS_SCREEN" } GpuProgramIndex 132 }
                SubProgram "metal " { Keywords { "SHADOWS_SCREEN" "SHADOWS_NATIVE" } GpuProgramIndex 133 }
                SubProgram "gles " { GpuProgramIndex 54 }
                SubProgram "gles3 " { GpuProgramIndex 55 }
                SubProgram "gles " { Keywords { "POINT" } GpuProgramIndex 56 }
                SubProgram "gles3 " { Keywords { "POINT" } GpuProgramIndex 57 }
                SubProgram "gles " { Keywords { "SHADOWS_DEPTH" } GpuProgramIndex 58 }
                SubProgram "gles3 " { Keywords { "SHADOWS_DEPTH" } GpuProgramIndex 59 }
                SubProgram "gles " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 60 }
                SubProgram "gles3 " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 61 }
                SubProgram "gles " { Keywords { "POINT" "SHADOWS_CUBE" } GpuProgramIndex 62 }
                SubProgram "gles3 " { Keywords { "POINT" "SHADOWS_CUBE" } GpuProgramIndex 63 }
                SubProgram "gles " { Keywords { "SHADOWS_SCREEN" } GpuProgramIndex 64 }
                SubProgram "gles3 " { Keywords { "SHADOWS_SCREEN" } GpuProgramIndex 65 }
                SubProgram "gles " { Keywords { "SHADOWS_SCREEN" "SHADOWS_NATIVE" } GpuProgramIndex 66 }
                SubProgram "gles3 " { Keywords { "SHADOWS_SCREEN" "SHADOWS_NATIVE" } GpuProgramIndex 67 }
            }
        }
        Pass {
            Tags { "LightMode"="ShadowCaster" }
            Cull Off
            Program "vp" {
                SubProgram "metal " { GpuProgramIndex 134 }
                SubProgram "metal " { Keywords { "SHADOWS_CUBE" } GpuProgramIndex 135 }
                SubProgram "gles " { GpuProgramIndex 68 }
                SubProgram "gles3 " { GpuProgramIndex 69 }
                SubProgram "gles " { Keywords { "SHADOWS_CUBE" } GpuProgramIndex 70 }
                SubProgram "gles3 " { Keywords { "SHADOWS_CUBE" } GpuProgramIndex 71 }
            }
            Program "fp" {
                SubProgram "metal " { GpuProgramIndex 136 }
                SubProgram "metal " { Keywords { "SHADOWS_CUBE" } GpuProgramIndex 137 }
                SubProgram "gles " { GpuProgramIndex 72 }
                SubProgram "gles3 " { GpuProgramIndex 73 }
                SubProgram "gles " { Keywords { "SHADOWS_CUBE" } GpuProgramIndex 74 }
                SubProgram "gles3 " { Keywords { "SHADOWS_CUBE" } GpuProgramIndex 75 }
            }
        }
        Pass {
            Tags { "LightMode"="PrePassBase" }
            Cull Off
            Program "vp" { SubProgram "metal " { GpuProgramIndex 138 } SubProgram "gles " { GpuProgramIndex 76 } SubProgram "gles3 " { GpuProgramIndex 77 } }
            Program "fp" { SubProgram "metal " { GpuProgramIndex 139 } SubProgram "gles " { GpuProgramIndex 78 } SubProgram "gles3 " { GpuProgramIndex 79 } }
        }
        Pass {
            Tags { "LightMode"="PrePassFinal" }
            Cull Off
            ZWrite Off
            ZTest LEqual
            Program "vp" { SubProgram "metal " { GpuProgramIndex 140 } SubProgram "gles " { GpuProgramIndex 80 } SubProgram "gles3 " { GpuProgramIndex 81 }
                SubProgram "metal " { Keywords { "PALVO_HDR_ON" } GpuProgramIndex 144 } SubProgram "gles " { Keywords { "PALVO_HDR_ON" } GpuProgramIndex 88 } SubProgram "gles3 " { Keywords { "PALVO_HDR_ON" } GpuProgramIndex 89 } }
            Program "fp" { SubProgram "metal " { GpuProgramIndex 141 } SubProgram "gles " { GpuProgramIndex 82 } SubProgram "gles3 " { GpuProgramIndex 83 }
                SubProgram "metal " { Keywords { "PALVO_HDR_ON" } GpuProgramIndex 145 } SubProgram "gles " { Keywords { "PALVO_HDR_ON" } GpuProgramIndex 90 } SubProgram "gles3 " { Keywords { "PALVO_HDR_ON" } GpuProgramIndex 91 } }
        }
        Pass {
            Tags { "LightMode"="Deferred" }
            Cull Off
            Program "vp" { SubProgram "metal " { GpuProgramIndex 142 } SubProgram "gles " { GpuProgramIndex 84 } SubProgram "gles3 " { GpuProgramIndex 85 }
                SubProgram "metal " { Keywords { "PALVO_HDR_ON" } GpuProgramIndex 146 } SubProgram "gles " { Keywords { "PALVO_HDR_ON" } GpuProgramIndex 92 } SubProgram "gles3 " { Keywords { "PALVO_HDR_ON" } GpuProgramIndex 93 } }
            Program "fp" { SubProgram "metal " { GpuProgramIndex 143 } SubProgram "gles " { GpuProgramIndex 86 } SubProgram "gles3 " { GpuProgramIndex 87 }
                SubProgram "metal " { Keywords { "PALVO_HDR_ON" } GpuProgramIndex 147 } SubProgram "gles " { Keywords { "PALVO_HDR_ON" } GpuProgramIndex 94 } SubProgram "gles3 " { Keywords { "PALVO_HDR_ON" } GpuProgramIndex 95 } }
        }
        // Realtime GI's albedo or emission (black: the shader has none) by "palvo_MetaFragmentControl", over the system's UVs.
        Pass {
            Tags { "LightMode"="Meta" }
            Cull Off ZWrite Off
            Program "vp" { SubProgram "metal " { GpuProgramIndex 148 } SubProgram "gles " { GpuProgramIndex 96 } SubProgram "gles3 " { GpuProgramIndex 97 } }
            Program "fp" { SubProgram "metal " { GpuProgramIndex 149 } SubProgram "gles " { GpuProgramIndex 98 } SubProgram "gles3 " { GpuProgramIndex 99 } }
        }
    }
    Fallback Off
}
