// The camera's depth-normals texture: opaque objects drawn as their view-space normal (two
// channels, stereographically projected) and linear depth (two channels, 16 bits over 0-1 of the
// far plane). Chosen by "RenderType"; other types are left out of the texture.
Shader "Hidden/Camera-DepthNormalTexture" {
    SubShader {
        Tags { "RenderType"="Opaque" }
        Pass {
            Program "vp" { SubProgram "metal " { GpuProgramIndex 4 } SubProgram "gles " { GpuProgramIndex 0 } SubProgram "gles3 " { GpuProgramIndex 1 } }
            Program "fp" { SubProgram "metal " { GpuProgramIndex 5 } SubProgram "gles " { GpuProgramIndex 2 } SubProgram "gles3 " { GpuProgramIndex 3 } }
        }
    }
    Fallback Off
}
