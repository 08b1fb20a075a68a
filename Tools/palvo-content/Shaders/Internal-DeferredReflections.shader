// The deferred shading loop's reflections: pass 0 draws one reflection probe (or the default
// reflection) into the reflection buffer, the probe's cube seen along each pixel's reflected view
// ray times the G-buffer's specular colour, its alpha fading out over the blend distance beyond
// the probe's box; pass 1 multiplies exp2(-reflection) into the light buffer, or adds the
// reflection with "PALVO_HDR_ON". The loop sets the blend factors of both.
Shader "Hidden/Internal-DeferredReflections" {
    Properties {
        _SrcBlend ("", Float) = 1
        _DstBlend ("", Float) = 0
    }
    SubShader {
        Pass {
            ZWrite Off
            Blend [_SrcBlend] [_DstBlend]
            Program "vp" { SubProgram "metal " { GpuProgramIndex 12 } SubProgram "gles " { GpuProgramIndex 0 } SubProgram "gles3 " { GpuProgramIndex 1 } }
            Program "fp" { SubProgram "metal " { GpuProgramIndex 13 } SubProgram "gles " { GpuProgramIndex 2 } SubProgram "gles3 " { GpuProgramIndex 3 } }
        }
        Pass {
            ZTest Always Cull Off ZWrite Off
            Blend [_SrcBlend] [_DstBlend]
            Program "vp" { SubProgram "metal " { GpuProgramIndex 14 } SubProgram "gles " { GpuProgramIndex 4 } SubProgram "gles3 " { GpuProgramIndex 5 }
                SubProgram "metal " { Keywords { "PALVO_HDR_ON" } GpuProgramIndex 16 } SubProgram "gles " { Keywords { "PALVO_HDR_ON" } GpuProgramIndex 8 } SubProgram "gles3 " { Keywords { "PALVO_HDR_ON" } GpuProgramIndex 9 } }
            Program "fp" { SubProgram "metal " { GpuProgramIndex 15 } SubProgram "gles " { GpuProgramIndex 6 } SubProgram "gles3 " { GpuProgramIndex 7 }
                SubProgram "metal " { Keywords { "PALVO_HDR_ON" } GpuProgramIndex 17 } SubProgram "gles " { Keywords { "PALVO_HDR_ON" } GpuProgramIndex 10 } SubProgram "gles3 " { Keywords { "PALVO_HDR_ON" } GpuProgramIndex 11 } }
        }
    }
    Fallback Off
}
