#pragma once
// The script-level pass cache: what the last script call of a material's pass setter left for
// immediate-mode drawing. Header-only so the shader runtime can forget it without linking the
// script host.
#include <cstdint>

struct VertexChannelBindings;

struct ScriptingPassCache
{
    int32_t shaderInstanceID = 0;
    // Owned by that shader's runtime shader.
    const VertexChannelBindings* bindings = nullptr;

    void Set(int32_t shader, const VertexChannelBindings* passBindings)
    {
        shaderInstanceID = shader;
        bindings = passBindings;
    }
    // Called before the shader's runtime shader is deleted: its bindings go with it.
    void Forget(int32_t shader)
    {
        if (shader != 0 && shader == shaderInstanceID)
            Set(0, nullptr);
    }
};

inline ScriptingPassCache& GetScriptingPassCache()
{
    static ScriptingPassCache cache;
    return cache;
}
