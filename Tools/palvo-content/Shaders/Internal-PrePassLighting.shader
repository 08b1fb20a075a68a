// The light pre-pass's lights: each light's diffuse term from the normals buffer (point and spot
// lights at the world position rebuilt from the depth texture, shadowed lights through their map
// or collected mask), multiplied into the light buffer as exp2(-light) (pass 0, the buffer
// starting white) or added (pass 1, HDR).
Shader "Hidden/Internal-PrePassLighting" {
    Properties {
        _LightTexture0 ("", 2D) = "" { }
        _LightTextureB0 ("", 2D) = "" { }
        _ShadowMapTexture ("", any) = "" { }
    }
    SubShader {
        Pass {
            ZWrite Off
            Blend DstColor Zero
            Program "vp" {
                SubProgram "metal " { GpuProgramIndex 72 }
                SubProgram "metal " { Keywords { "POINT" } GpuProgramIndex 73 }
                SubProgram "metal " { Keywords { "SPOT" } GpuProgramIndex 74 }
                SubProgram "metal " { Keywords { "SHADOWS_SCREEN" } GpuProgramIndex 75 }
                SubProgram "metal " { Keywords { "SHADOWS_DEPTH" } GpuProgramIndex 76 }
                SubProgram "metal " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 77 }
                SubProgram "metal " { Keywords { "SPOT" "SHADOWS_DEPTH" } GpuProgramIndex 78 }
                SubProgram "metal " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 79 }
                SubProgram "metal " { Keywords { "POINT" "SHADOWS_CUBE" } GpuProgramIndex 80 }
                SubProgram "gles " { GpuProgramIndex 0 }
                SubProgram "gles3 " { GpuProgramIndex 1 }
                SubProgram "gles " { Keywords { "POINT" } GpuProgramIndex 2 }
                SubProgram "gles3 " { Keywords { "POINT" } GpuProgramIndex 3 }
                SubProgram "gles " { Keywords { "SPOT" } GpuProgramIndex 4 }
                SubProgram "gles3 " { Keywords { "SPOT" } GpuProgramIndex 5 }
                SubProgram "gles " { Keywords { "SHADOWS_SCREEN" } GpuProgramIndex 6 }
                SubProgram "gles3 " { Keywords { "SHADOWS_SCREEN" } GpuProgramIndex 7 }
                SubProgram "gles " { Keywords { "SHADOWS_DEPTH" } GpuProgramIndex 8 }
                SubProgram "gles3 " { Keywords { "SHADOWS_DEPTH" } GpuProgramIndex 9 }
                SubProgram "gles " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 10 }
                SubProgram "gles3 " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 11 }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" } GpuProgramIndex 12 }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" } GpuProgramIndex 13 }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 14 }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 15 }
                SubProgram "gles " { Keywords { "POINT" "SHADOWS_CUBE" } GpuProgramIndex 16 }
                SubProgram "gles3 " { Keywords { "POINT" "SHADOWS_CUBE" } GpuProgramIndex 17 }
            }
            Program "fp" {
                SubProgram "metal " { GpuProgramIndex 81 }
                SubProgram "metal " { Keywords { "POINT" } GpuProgramIndex 82 }
                SubProgram "metal " { Keywords { "SPOT" } GpuProgramIndex 83 }
                SubProgram "metal " { Keywords { "SHADOWS_SCREEN" } GpuProgramIndex 84 }
                SubProgram "metal " { Keywords { "SHADOWS_DEPTH" } GpuProgramIndex 85 }
                SubProgram "metal " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 86 }
                SubProgram "metal " { Keywords { "SPOT" "SHADOWS_DEPTH" } GpuProgramIndex 87 }
                SubProgram "metal " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 88 }
                SubProgram "metal " { Keywords { "POINT" "SHADOWS_CUBE" } GpuProgramIndex 89 }
                SubProgram "gles " { GpuProgramIndex 18 }
                SubProgram "gles3 " { GpuProgramIndex 19 }
                SubProgram "gles " { Keywords { "POINT" } GpuProgramIndex 20 }
                SubProgram "gles3 " { Keywords { "POINT" } GpuProgramIndex 21 }
                SubProgram "gles " { Keywords { "SPOT" } GpuProgramIndex 22 }
                SubProgram "gles3 " { Keywords { "SPOT" } GpuProgramIndex 23 }
                SubProgram "gles " { Keywords { "SHADOWS_SCREEN" } GpuProgramIndex 24 }
                SubProgram "gles3 " { Keywords { "SHADOWS_SCREEN" } GpuProgramIndex 25 }
                SubProgram "gles " { Keywords { "SHADOWS_DEPTH" } GpuProgramIndex 26 }
                SubProgram "gles3 " { Keywords { "SHADOWS_DEPTH" } GpuProgramIndex 27 }
                SubProgram "gles " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 28 }
                SubProgram "gles3 " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 29 }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" } GpuProgramIndex 30 }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" } GpuProgramIndex 31 }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 32 }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 33 }
                SubProgram "gles " { Keywords { "POINT" "SHADOWS_CUBE" } GpuProgramIndex 34 }
                SubProgram "gles3 " { Keywords { "POINT" "SHADOWS_CUBE" } GpuProgramIndex 35 }
            }
        }
        Pass {
            ZWrite Off
            Blend One One
            Program "vp" {
                SubProgram "metal " { GpuProgramIndex 90 }
                SubProgram "metal " { Keywords { "POINT" } GpuProgramIndex 91 }
                SubProgram "metal " { Keywords { "SPOT" } GpuProgramIndex 92 }
                SubProgram "metal " { Keywords { "SHADOWS_SCREEN" } GpuProgramIndex 93 }
                SubProgram "metal " { Keywords { "SHADOWS_DEPTH" } GpuProgramIndex 94 }
                SubProgram "metal " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 95 }
                SubProgram "metal " { Keywords { "SPOT" "SHADOWS_DEPTH" } GpuProgramIndex 96 }
                SubProgram "metal " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 97 }
                SubProgram "metal " { Keywords { "POINT" "SHADOWS_CUBE" } GpuProgramIndex 98 }
                SubProgram "gles " { GpuProgramIndex 36 }
                SubProgram "gles3 " { GpuProgramIndex 37 }
                SubProgram "gles " { Keywords { "POINT" } GpuProgramIndex 38 }
                SubProgram "gles3 " { Keywords { "POINT" } GpuProgramIndex 39 }
                SubProgram "gles " { Keywords { "SPOT" } GpuProgramIndex 40 }
                SubProgram "gles3 " { Keywords { "SPOT" } GpuProgramIndex 41 }
                SubProgram "gles " { Keywords { "SHADOWS_SCREEN" } GpuProgramIndex 42 }
                SubProgram "gles3 " { Keywords { "SHADOWS_SCREEN" } GpuProgramIndex 43 }
                SubProgram "gles " { Keywords { "SHADOWS_DEPTH" } GpuProgramIndex 44 }
                SubProgram "gles3 " { Keywords { "SHADOWS_DEPTH" } GpuProgramIndex 45 }
                SubProgram "gles " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 46 }
                SubProgram "gles3 " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 47 }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" } GpuProgramIndex 48 }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" } GpuProgramIndex 49 }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 50 }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 51 }
                SubProgram "gles " { Keywords { "POINT" "SHADOWS_CUBE" } GpuProgramIndex 52 }
                SubProgram "gles3 " { Keywords { "POINT" "SHADOWS_CUBE" } GpuProgramIndex 53 }
            }
            Program "fp" {
                SubProgram "metal " { GpuProgramIndex 99 }
                SubProgram "metal " { Keywords { "POINT" } GpuProgramIndex 100 }
                SubProgram "metal " { Keywords { "SPOT" } GpuProgramIndex 101 }
                SubProgram "metal " { Keywords { "SHADOWS_SCREEN" } GpuProgramIndex 102 }
                SubProgram "metal " { Keywords { "SHADOWS_DEPTH" } GpuProgramIndex 103 }
                SubProgram "metal " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 104 }
                SubProgram "metal " { Keywords { "SPOT" "SHADOWS_DEPTH" } GpuProgramIndex 105 }
                SubProgram "metal " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 106 }
                SubProgram "metal " { Keywords { "POINT" "SHADOWS_CUBE" } GpuProgramIndex 107 }
                SubProgram "gles " { GpuProgramIndex 54 }
                SubProgram "gles3 " { GpuProgramIndex 55 }
                SubProgram "gles " { Keywords { "POINT" } GpuProgramIndex 56 }
                SubProgram "gles3 " { Keywords { "POINT" } GpuProgramIndex 57 }
                SubProgram "gles " { Keywords { "SPOT" } GpuProgramIndex 58 }
                SubProgram "gles3 " { Keywords { "SPOT" } GpuProgramIndex 59 }
                SubProgram "gles " { Keywords { "SHADOWS_SCREEN" } GpuProgramIndex 60 }
                SubProgram "gles3 " { Keywords { "SHADOWS_SCREEN" } GpuProgramIndex 61 }
                SubProgram "gles " { Keywords { "SHADOWS_DEPTH" } GpuProgramIndex 62 }
                SubProgram "gles3 " { Keywords { "SHADOWS_DEPTH" } GpuProgramIndex 63 }
                SubProgram "gles " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 64 }
                SubProgram "gles3 " { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 65 }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" } GpuProgramIndex 66 }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" } GpuProgramIndex 67 }
                SubProgram "gles " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 68 }
                SubProgram "gles3 " { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } GpuProgramIndex 69 }
                SubProgram "gles " { Keywords { "POINT" "SHADOWS_CUBE" } GpuProgramIndex 70 }
                SubProgram "gles3 " { Keywords { "POINT" "SHADOWS_CUBE" } GpuProgramIndex 71 }
            }
        }
    }
    Fallback Off
}
