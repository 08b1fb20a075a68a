// A directional light's cascaded shadow map collected into a screen-space mask: each pixel's
// world position comes back from the camera's depth along the quad's view rays, its cascade from
// the split spheres or distances, and red holds the light's share that reaches it. The second
// subshader filters the map with 5 x 5 samples.
Shader "Hidden/Internal-PrePassCollectShadows" {
    Properties {
        _ShadowMapTexture ("Shadow map", 2D) = "white" { }
    }
    SubShader {
        Pass {
            ZTest Always Cull Off ZWrite Off
            Program "vp" {
                SubProgram "metal " { GpuProgramIndex 32 }
                SubProgram "metal " { Keywords { "SHADOWS_NATIVE" } GpuProgramIndex 33 }
                SubProgram "metal " { Keywords { "SHADOWS_SPLIT_SPHERES" } GpuProgramIndex 34 }
                SubProgram "metal " { Keywords { "SHADOWS_NATIVE" "SHADOWS_SPLIT_SPHERES" } GpuProgramIndex 35 }
                SubProgram "gles " { GpuProgramIndex 0 }
                SubProgram "gles3 " { GpuProgramIndex 1 }
                SubProgram "gles " { Keywords { "SHADOWS_NATIVE" } GpuProgramIndex 2 }
                SubProgram "gles3 " { Keywords { "SHADOWS_NATIVE" } GpuProgramIndex 3 }
                SubProgram "gles " { Keywords { "SHADOWS_SPLIT_SPHERES" } GpuProgramIndex 4 }
                SubProgram "gles3 " { Keywords { "SHADOWS_SPLIT_SPHERES" } GpuProgramIndex 5 }
                SubProgram "gles " { Keywords { "SHADOWS_NATIVE" "SHADOWS_SPLIT_SPHERES" } GpuProgramIndex 6 }
                SubProgram "gles3 " { Keywords { "SHADOWS_NATIVE" "SHADOWS_SPLIT_SPHERES" } GpuProgramIndex 7 }
            }
            Program "fp" {
                SubProgram "metal " { GpuProgramIndex 36 }
                SubProgram "metal " { Keywords { "SHADOWS_NATIVE" } GpuProgramIndex 37 }
                SubProgram "metal " { Keywords { "SHADOWS_SPLIT_SPHERES" } GpuProgramIndex 38 }
                SubProgram "metal " { Keywords { "SHADOWS_NATIVE" "SHADOWS_SPLIT_SPHERES" } GpuProgramIndex 39 }
                SubProgram "gles " { GpuProgramIndex 8 }
                SubProgram "gles3 " { GpuProgramIndex 9 }
                SubProgram "gles " { Keywords { "SHADOWS_NATIVE" } GpuProgramIndex 10 }
                SubProgram "gles3 " { Keywords { "SHADOWS_NATIVE" } GpuProgramIndex 11 }
                SubProgram "gles " { Keywords { "SHADOWS_SPLIT_SPHERES" } GpuProgramIndex 12 }
                SubProgram "gles3 " { Keywords { "SHADOWS_SPLIT_SPHERES" } GpuProgramIndex 13 }
                SubProgram "gles " { Keywords { "SHADOWS_NATIVE" "SHADOWS_SPLIT_SPHERES" } GpuProgramIndex 14 }
                SubProgram "gles3 " { Keywords { "SHADOWS_NATIVE" "SHADOWS_SPLIT_SPHERES" } GpuProgramIndex 15 }
            }
        }
    }
    SubShader {
        Tags { "ShadowmapFilter"="PCF_5x5" }
        Pass {
            ZTest Always Cull Off ZWrite Off
            Program "vp" {
                SubProgram "metal " { GpuProgramIndex 40 }
                SubProgram "metal " { Keywords { "SHADOWS_NATIVE" } GpuProgramIndex 41 }
                SubProgram "metal " { Keywords { "SHADOWS_SPLIT_SPHERES" } GpuProgramIndex 42 }
                SubProgram "metal " { Keywords { "SHADOWS_NATIVE" "SHADOWS_SPLIT_SPHERES" } GpuProgramIndex 43 }
                SubProgram "gles " { GpuProgramIndex 16 }
                SubProgram "gles3 " { GpuProgramIndex 17 }
                SubProgram "gles " { Keywords { "SHADOWS_NATIVE" } GpuProgramIndex 18 }
                SubProgram "gles3 " { Keywords { "SHADOWS_NATIVE" } GpuProgramIndex 19 }
                SubProgram "gles " { Keywords { "SHADOWS_SPLIT_SPHERES" } GpuProgramIndex 20 }
                SubProgram "gles3 " { Keywords { "SHADOWS_SPLIT_SPHERES" } GpuProgramIndex 21 }
                SubProgram "gles " { Keywords { "SHADOWS_NATIVE" "SHADOWS_SPLIT_SPHERES" } GpuProgramIndex 22 }
                SubProgram "gles3 " { Keywords { "SHADOWS_NATIVE" "SHADOWS_SPLIT_SPHERES" } GpuProgramIndex 23 }
            }
            Program "fp" {
                SubProgram "metal " { GpuProgramIndex 44 }
                SubProgram "metal " { Keywords { "SHADOWS_NATIVE" } GpuProgramIndex 45 }
                SubProgram "metal " { Keywords { "SHADOWS_SPLIT_SPHERES" } GpuProgramIndex 46 }
                SubProgram "metal " { Keywords { "SHADOWS_NATIVE" "SHADOWS_SPLIT_SPHERES" } GpuProgramIndex 47 }
                SubProgram "gles " { GpuProgramIndex 24 }
                SubProgram "gles3 " { GpuProgramIndex 25 }
                SubProgram "gles " { Keywords { "SHADOWS_NATIVE" } GpuProgramIndex 26 }
                SubProgram "gles3 " { Keywords { "SHADOWS_NATIVE" } GpuProgramIndex 27 }
                SubProgram "gles " { Keywords { "SHADOWS_SPLIT_SPHERES" } GpuProgramIndex 28 }
                SubProgram "gles3 " { Keywords { "SHADOWS_SPLIT_SPHERES" } GpuProgramIndex 29 }
                SubProgram "gles " { Keywords { "SHADOWS_NATIVE" "SHADOWS_SPLIT_SPHERES" } GpuProgramIndex 30 }
                SubProgram "gles3 " { Keywords { "SHADOWS_NATIVE" "SHADOWS_SPLIT_SPHERES" } GpuProgramIndex 31 }
            }
        }
    }
    Fallback Off
}
