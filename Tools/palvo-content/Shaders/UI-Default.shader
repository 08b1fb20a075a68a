// UI/Default: canvas geometry, its vertex colour times the texture plus the alpha-only add, blended
// over what is behind; outside the clip rectangle (in canvas space) when clipping, nothing. The
// depth test is the canvas's: always over the screen, less-or-equal among a camera's renderers.
// Stencil state and colour mask come from the material, so masks can write and test the stencil;
// "PALVO_UI_ALPHACLIP" drops nearly transparent fragments, which then write no stencil either.
Shader "UI/Default" {
    Properties {
        _MainTex ("Sprite Texture", 2D) = "white" { }
        _StencilCompare ("Stencil Comparison", Float) = 8
        _StencilRef ("Stencil ID", Float) = 0
        _StencilPass ("Stencil Operation", Float) = 0
        _StencilWriteMask ("Stencil Write Mask", Float) = 255
        _StencilReadMask ("Stencil Read Mask", Float) = 255
        _ColorWriteMask ("Color Mask", Float) = 15
        _UseAlphaClip ("Use Alpha Clip", Float) = 0
    }
    SubShader {
        Tags { "Queue"="Transparent" "RenderType"="Transparent" }
        Pass {
            Cull Off ZWrite Off
            ZTest [palvo_GUIZTestMode]
            Blend SrcAlpha OneMinusSrcAlpha
            ColorMask [_ColorWriteMask]
            Stencil {
                Ref [_StencilRef]
                Comp [_StencilCompare]
                Pass [_StencilPass]
                ReadMask [_StencilReadMask]
                WriteMask [_StencilWriteMask]
            }
            Program "vp" {
                SubProgram "metal " { GpuProgramIndex 8 }
                SubProgram "metal " { Keywords { "PALVO_UI_ALPHACLIP" } GpuProgramIndex 10 }
                SubProgram "gles " { GpuProgramIndex 0 }
                SubProgram "gles3 " { GpuProgramIndex 1 }
                SubProgram "gles " { Keywords { "PALVO_UI_ALPHACLIP" } GpuProgramIndex 4 }
                SubProgram "gles3 " { Keywords { "PALVO_UI_ALPHACLIP" } GpuProgramIndex 5 }
            }
            Program "fp" {
                SubProgram "metal " { GpuProgramIndex 9 }
                SubProgram "metal " { Keywords { "PALVO_UI_ALPHACLIP" } GpuProgramIndex 11 }
                SubProgram "gles " { GpuProgramIndex 2 }
                SubProgram "gles3 " { GpuProgramIndex 3 }
                SubProgram "gles " { Keywords { "PALVO_UI_ALPHACLIP" } GpuProgramIndex 6 }
                SubProgram "gles3 " { Keywords { "PALVO_UI_ALPHACLIP" } GpuProgramIndex 7 }
            }
        }
    }
    Fallback Off
}
