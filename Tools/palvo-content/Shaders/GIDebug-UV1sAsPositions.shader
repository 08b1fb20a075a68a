// A renderer's realtime-lightmap coordinates as positions, in one colour blended by its alpha: its UV layout over a GI debug texture.
Shader "Hidden/GIDebug/UV1sAsPositions" {
    Properties {
        _Color ("Color", Color) = (1, 1, 1, 1)
        _StaticUV1 ("Static UV set", Float) = 0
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
