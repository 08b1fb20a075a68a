// Only properties and a fallback: the shader draws with the fallback's subshaders.
Shader "Sample/Unlit Texture" {
    Properties {
        _MainTex ("Texture", 2D) = "white" {}
        _Color ("Color", Color) = (1, 1, 1, 1)
    }
    Fallback "Sample/Unlit Color"
}
