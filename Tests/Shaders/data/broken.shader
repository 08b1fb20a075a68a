// A subshader may not end with a state command: every subshader ends with a pass.
Shader "Sample/Unlit Color" {
    SubShader {
        Pass { }
        LOD 100
    }
}
