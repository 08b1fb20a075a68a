// Sprites: the texture times the vertex colour times the tint, blended over what is behind.
Shader "Sprites/Default" {
    Properties {
        _MainTex ("Sprite Texture", 2D) = "white" { }
        _Color ("Tint", Color) = (1, 1, 1, 1)
    }
    SubShader {
        Tags { "Queue"="Transparent" "RenderType"="Transparent" }
        Pass {
            Cull Off ZWrite Off
            Blend SrcAlpha OneMinusSrcAlpha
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
