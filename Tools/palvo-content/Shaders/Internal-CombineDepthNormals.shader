// The deferred paths' depth-normals texture, combined in one full-screen pass from the depth
// texture and the world normals of the G-buffer or normals buffer: the view-space normal
// (stereographically projected) and linear depth over the far plane, as the depth-normals pass
// writes them; pixels at the far plane keep the cleared (0.5, 0.5, 1, 1).
Shader "Hidden/Internal-CombineDepthNormals" {
    SubShader {
        Pass {
            ZTest Always Cull Off ZWrite Off
            Program "vp" { SubProgram "metal " { GpuProgramIndex 4 } SubProgram "gles " { GpuProgramIndex 0 } SubProgram "gles3 " { GpuProgramIndex 1 } }
            Program "fp" { SubProgram "metal " { GpuProgramIndex 5 } SubProgram "gles " { GpuProgramIndex 2 } SubProgram "gles3 " { GpuProgramIndex 3 } }
        }
    }
    Fallback Off
}
