// GUI text cut to the GUI clip: the vertex colour times "_Color", its alpha times the font
// texture's and the clip texture's at the position before projection, blended by that alpha.
Shader "Hidden/Internal-GUITextureClipText" {
    Properties {
        _MainTex ("Font Texture", 2D) = "white" { }
        _Color ("Text Color", Color) = (1, 1, 1, 1)
    }
    SubShader {
        Tags { "Queue"="Overlay" }
        Pass {
            ZWrite Off ZTest Always Cull Off
            Blend SrcAlpha OneMinusSrcAlpha
            Program "vp" { SubProgram "metal " { GpuProgramIndex 4 } SubProgram "gles " { GpuProgramIndex 0 } SubProgram "gles3 " { GpuProgramIndex 1 } }
            Program "fp" { SubProgram "metal " { GpuProgramIndex 5 } SubProgram "gles " { GpuProgramIndex 2 } SubProgram "gles3 " { GpuProgramIndex 3 } }
        }
    }
    Fallback Off
}
