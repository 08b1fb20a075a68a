// The sample's projector shader: the renderers inside a projector's frustum are drawn again,
// multiplying what is there by the texture where the projection falls inside it, by white
// elsewhere and beyond the near and far planes.
Shader "Sample/Projector Multiply" {
    Properties {
        _MainTex ("Texture", 2D) = "white" { }
    }
    SubShader {
        Tags { "RenderType"="Transparent" }
        Pass {
            Cull Off
            ZWrite Off
            Offset -1, -1
            Blend DstColor Zero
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
