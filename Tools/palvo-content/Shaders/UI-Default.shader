// UI/Default: canvas geometry, its vertex colour times the texture plus the alpha-only add, blended
// over what is behind; outside the clip rectangle (in canvas space) when clipping, nothing. The
// depth test is the canvas's: always over the screen, less-or-equal among a camera's renderers.
Shader "UI/Default" {
    Properties {
        _MainTex ("Sprite Texture", 2D) = "white" { }
    }
    SubShader {
        Tags { "Queue"="Transparent" "RenderType"="Transparent" }
        Pass {
            Cull Off ZWrite Off
            ZTest [palvo_GUIZTestMode]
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
