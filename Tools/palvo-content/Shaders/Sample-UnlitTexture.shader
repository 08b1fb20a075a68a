// The sample's textured shader: the colour times the texture, placed through its scale and offset.
Shader "Sample/Unlit Texture" {
    Properties {
        _Color ("Color", Color) = (1, 1, 1, 1)
        _MainTex ("Texture", 2D) = "white" { }
    }
    SubShader {
        Tags { "Queue"="Geometry" "RenderType"="Opaque" }
        Pass {
            Cull Off
            Program "vp" {
                SubProgram "metal " { GpuProgramIndex 4 }
                SubProgram "gles " { GpuProgramIndex 0 }
                SubProgram "gles3 " { GpuProgramIndex 1 }
            }
            Program "fp" {
                SubProgram "metal " { GpuProgramIndex 5 }
                SubProgram "gles " { GpuProgramIndex 2 }
                SubProgram "gles3 " { GpuProgramIndex 3 }
            }
        }
    }
    Fallback Off
}
