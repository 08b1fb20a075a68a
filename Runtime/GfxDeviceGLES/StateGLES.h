#pragma once

#include "Runtime/GfxDeviceGLES/ApiWrapperGLES.h"
#include "Runtime/GfxDeviceGLES/EnumTablesGLES.h"

// Operations through the state shadow: each skips its GL call when the shadow may be trusted
// and already holds the requested value.

// The capability setters and the cull mode are inline: they run on every state change.
inline void EnableCapGLES(ApiWrapperGLES& api, CapGLES cap)
{
    const uint64_t bit = uint64_t(1) << cap;
    if (api.state.cacheValid && (api.state.enabledCaps & bit) != 0)
        return;
    api.state.enabledCaps |= bit;
    api.glEnable(CapabilityGLES(cap));
}
inline void DisableCapGLES(ApiWrapperGLES& api, CapGLES cap)
{
    const uint64_t bit = uint64_t(1) << cap;
    if (api.state.cacheValid && (api.state.enabledCaps & bit) == 0)
        return;
    api.state.enabledCaps &= ~bit;
    api.glDisable(CapabilityGLES(cap));
}
void UseProgramGLES(ApiWrapperGLES& api, GLuint program, bool usesTessellation);
void SetActiveTextureGLES(ApiWrapperGLES& api, int unit);
void BindTextureGLES(ApiWrapperGLES& api, GLuint texture, int dimension);
void BindTextureToUnitGLES(ApiWrapperGLES& api, int unit, GLuint texture, int dimension);
void BindSamplerGLES(ApiWrapperGLES& api, int unit, GLuint sampler);
// Single-binding buffer targets 0-9.
void BindBufferGLES(ApiWrapperGLES& api, int target, GLuint buffer);
void BindVertexArrayGLES(ApiWrapperGLES& api, GLuint name);
GLuint CreateVertexArrayGLES(ApiWrapperGLES& api);
void DeleteVertexArrayGLES(ApiWrapperGLES& api, GLuint& name);

// Attribute kinds: 0 float, 1 normalized, 2 integer, 3 a fourth kind that has no entry point
// here (its array is enabled and shadowed, no pointer is set).
void SetVertexAttribGLES(ApiWrapperGLES& api, int index, GLuint buffer, int kind, int components, int format, uint32_t stride,
                         uint64_t offset);
void DisableVertexAttribGLES(ApiWrapperGLES& api, int index);
uint8_t VertexAttribKeyGLES(int kind, int components, int format);

void SetPatchVerticesGLES(ApiWrapperGLES& api, int count);
// 0 none, 1 front, 2 back; other values change the shadow only.
inline void SetCullModeGLES(ApiWrapperGLES& api, int mode)
{
    if (api.state.cacheValid && api.state.cullMode == mode)
        return;
    api.state.cullMode = mode;
    if (mode == 0)
        DisableCapGLES(api, kCapCullFace);
    else if (mode == 1 || mode == 2)
    {
        api.glCullFace(mode == 1 ? GL_FRONT : GL_BACK);
        EnableCapGLES(api, kCapCullFace);
    }
}
void SetWireframeGLES(ApiWrapperGLES& api, bool on);
void SetStencilStateGLES(ApiWrapperGLES& api, const StencilStateGLES* state, int reference);

void DrawArraysGLES(ApiWrapperGLES& api, int topology, int first, int count, int instances);
void DrawElementsGLES(ApiWrapperGLES& api, int topology, uintptr_t indexOffset, int count, int baseVertex, int instances);
void DrawTransformFeedbackGLES(ApiWrapperGLES& api, int topology, int count);
void DrawArraysIndirectGLES(ApiWrapperGLES& api, int topology, uintptr_t offset);
// mask in GL bits
void ClearGLES(ApiWrapperGLES& api, GLbitfield mask, const float colour[4], float depth, int stencil);

// What the device hands the full reset.
struct ResetContextGLES
{
    GLuint defaultFramebuffer;
    GLuint defaultVertexArray;
};

// Puts GL into a known state through direct calls and makes the shadow match it. Runs when the
// device initialises and whenever its GL state must be considered lost.
void ResetStateGLES(ApiWrapperGLES& api, const ResetContextGLES& device);
