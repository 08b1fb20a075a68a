// The sample's lightmapped shader: a white albedo times the renderer's lightmap, decoded by the
// lightmaps' decode values, placed through the renderer's lightmap scale and offset.
Shader "Sample/Lightmapped" {
    Properties {
        _Color ("Color", Color) = (1, 1, 1, 1)
    }
    SubShader {
        Tags { "Queue"="Geometry" "RenderType"="Opaque" }
        Pass {
            Tags { "LightMode"="ForwardBase" }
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
