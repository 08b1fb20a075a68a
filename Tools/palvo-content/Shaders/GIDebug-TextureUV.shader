// A GI debug texture over the quad, RGBM-decoded by "_Decode_HDR" when its first value is positive and made linear when asked.
Shader "Hidden/GIDebug/TextureUV" {
    Properties {
        _MainTex ("Texture", 2D) = "white" { }
        _StaticUV1 ("Static UV set", Float) = 0
        _Decode_HDR ("Decode", Vector) = (-1, 1, 0, 0)
        _ConvertToLinearSpace ("To linear", Float) = 0
    }
    SubShader {
        Tags { "Queue"="Overlay" }
        Pass {
            ZWrite Off ZTest Always Cull Off

            Program "vp" { SubProgram "metal " { GpuProgramIndex 4 } SubProgram "gles " { GpuProgramIndex 0 } SubProgram "gles3 " { GpuProgramIndex 1 } }
            Program "fp" { SubProgram "metal " { GpuProgramIndex 5 } SubProgram "gles " { GpuProgramIndex 2 } SubProgram "gles3 " { GpuProgramIndex 3 } }
        }
    }
    Fallback Off
}
