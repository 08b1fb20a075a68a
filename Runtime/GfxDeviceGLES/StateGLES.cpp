/*
 * Drives GL context state through a shadow copy in api.state, so a setter whose value matches the
 * shadow returns without a driver call. ResetStateGLES has to run first on a context: it forces GL
 * and the shadow into agreement, then sets cacheValid, which lets the setters start skipping. It
 * must run again whenever other code may have changed GL state behind the shadow. The draw
 * functions do not set up state; they translate the topology, pick the GL entry point the
 * capabilities allow, and use whatever program, buffers and attributes are already bound.
 */
#include "Runtime/GfxDeviceGLES/StateGLES.h"

#include <algorithm>

#include "Runtime/GfxDeviceGLES/FramebuffersGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"

namespace
{
// While this is false, a setter that asks here sends its GL call even for an equal value and still
// updates the shadow.
bool Cached(const ApiWrapperGLES& api) { return api.state.cacheValid; }

// With a tessellation program bound, GL accepts only GL_PATCHES, so the topology argument is
// ignored and the kNoGLEnumGLES test in the callers cannot trigger.
GLenum Primitive(const ApiWrapperGLES& api, int topology)
{
    return api.state.programUsesTessellation ? GL_PATCHES : TopologyGLES(topology);
}
}

// The tessellation flag is stored only when the program name changes, so a given name must come
// with the same flag each time. Primitive reads the flag at draw time.
void UseProgramGLES(ApiWrapperGLES& api, GLuint program, bool usesTessellation)
{
    if (Cached(api) && api.state.program == program)
        return;
    api.state.program = program;
    api.state.programUsesTessellation = usesTessellation;
    api.glUseProgram(program);
}

void SetActiveTextureGLES(ApiWrapperGLES& api, int unit)
{
    if (Cached(api) && api.state.activeUnit == unit)
        return;
    api.state.activeUnit = unit;
    api.glActiveTexture(GL_TEXTURE0 + unit);
}

// Binds on whichever unit is active. A unit outside the shadow's range, such as the -1 set during
// a reset, still gets the GL bind but is neither compared nor recorded.
void BindTextureGLES(ApiWrapperGLES& api, GLuint texture, int dimension)
{
    const int unit = api.state.activeUnit;
    const bool known = unit >= 0 && unit < kMaxTextureUnitsGLES;
    if (Cached(api) && known && api.state.unitTexture[unit] == texture)
        return;
    api.glBindTexture(TextureTargetGLES(*api.enums, dimension), texture);
    if (known)
    {
        api.state.unitTexture[unit] = texture;
        api.state.unitDimension[unit] = dimension;
    }
}

void BindTextureToUnitGLES(ApiWrapperGLES& api, int unit, GLuint texture, int dimension)
{
    // The unit has to be selected first, because BindTextureGLES takes both the GL binding point
    // and the shadow slot from activeUnit.
    SetActiveTextureGLES(api, unit);
    BindTextureGLES(api, texture, dimension);
}

// glBindSampler takes the plain unit index, not GL_TEXTURE0 + unit, and leaves the active texture
// unit alone. The index is not range checked, so the caller must keep it inside unitSampler.
void BindSamplerGLES(ApiWrapperGLES& api, int unit, GLuint sampler)
{
    if (Cached(api) && api.state.unitSampler[unit] == sampler)
        return;
    api.state.unitSampler[unit] = sampler;
    api.glBindSampler(static_cast<GLuint>(unit), sampler);
}

void BindBufferGLES(ApiWrapperGLES& api, int target, GLuint buffer)
{
    if (Cached(api) && api.state.buffers[target] == buffer)
        return;
    api.state.buffers[target] = buffer;
    api.glBindBuffer(BufferTargetGLES(*api.enums, target), buffer);
}

void BindVertexArrayGLES(ApiWrapperGLES& api, GLuint name)
{
    if (Cached(api) && api.state.vertexArray == name)
        return;
    // The generation rises on a vertex array switch and on an attribute enable, disable or new
    // pointer that gets past the cache. A remembered number that still matches means none of these
    // has happened since.
    ++api.state.attribGeneration;
    api.state.vertexArray = name;
    api.glBindVertexArray(name);
}

GLuint CreateVertexArrayGLES(ApiWrapperGLES& api)
{
    GLuint name = 0;
    api.glGenVertexArrays(1, &name);
    return name;
}

// Zero and kUnknownNameGLES never reach GL. The caller's name is cleared through the reference, so
// a second call does nothing.
void DeleteVertexArrayGLES(ApiWrapperGLES& api, GLuint& name)
{
    if (name != 0 && name != kUnknownNameGLES)
    {
        if (api.state.vertexArray == name)
            api.state.vertexArray = 0;  // GL falls back to vertex array 0
        api.glDeleteVertexArrays(1, &name);
    }
    name = 0;
}

// Packs the format into one byte: kind in bits 0-1, components minus one in bits 2-3, format in
// bits 4-6. Kind 1, 3 components and format 2 give 1 | 8 | 32 = 41. Components must be 1 to 4 and
// format 0 to 7, or different layouts would share a key.
uint8_t VertexAttribKeyGLES(int kind, int components, int format)
{
    return static_cast<uint8_t>((kind & 3) | (((components - 1) & 3) << 2) | ((format & 7) << 4));
}

// The enable bit and the pointer are cached separately, so an attribute that was disabled and
// comes back with the same layout costs one enable call and no new pointer.
void SetVertexAttribGLES(ApiWrapperGLES& api, int index, GLuint buffer, int kind, int components, int format, uint32_t stride,
                         uint64_t offset)
{
    const uint32_t bit = 1u << index;
    if (!Cached(api) || (api.state.enabledAttribs & bit) == 0)
    {
        ++api.state.attribGeneration;
        api.glEnableVertexAttribArray(static_cast<GLuint>(index));
    }
    api.state.enabledAttribs |= bit;

    const VertexAttribShadowGLES entry = {offset, stride, buffer, VertexAttribKeyGLES(kind, components, format)};
    if (Cached(api) && api.state.attribs[index] == entry)
        return;
    ++api.state.attribGeneration;
    api.state.attribs[index] = entry;
    // GL records the buffer bound to the array target when the pointer is set, so this bind must
    // come before the pointer calls below. That is also why the buffer is part of the compared
    // entry.
    BindBufferGLES(api, kBufferTargetArray, buffer);
    const GLenum type = VertexTypeGLES(*api.enums, format);
    if (type == kNoGLEnumGLES)
        return;
    // With a buffer bound, GL reads this pointer as a byte offset into it, not as an address.
    const void* pointer = reinterpret_cast<const void*>(static_cast<uintptr_t>(offset));
    // The kind decides what the shader sees. An unsigned byte of 255 arrives as the integer 255
    // for kind 2, as 1.0 for kind 1 (normalised) and as 255.0 for kind 0.
    if (kind == 2)
        api.glVertexAttribIPointer(static_cast<GLuint>(index), components, type, static_cast<GLsizei>(stride), pointer);
    else if (kind == 0 || kind == 1)
        api.glVertexAttribPointer(static_cast<GLuint>(index), components, type, kind == 1 ? GL_TRUE : GL_FALSE,
                                  static_cast<GLsizei>(stride), pointer);
}

void DisableVertexAttribGLES(ApiWrapperGLES& api, int index)
{
    const uint32_t bit = 1u << index;
    if (Cached(api) && (api.state.enabledAttribs & bit) == 0)
        return;
    ++api.state.attribGeneration;
    // Only the enable bit is dropped. GL keeps the pointer of a disabled attribute, so its shadow
    // entry stays valid.
    api.state.enabledAttribs &= ~bit;
    api.glDisableVertexAttribArray(static_cast<GLuint>(index));
}

void SetPatchVerticesGLES(ApiWrapperGLES& api, int count)
{
    if (Cached(api) && api.state.patchVertices == count)
        return;
    api.state.patchVertices = count;
    api.glPatchParameteri(GL_PATCH_VERTICES, count);
}

void SetWireframeGLES(ApiWrapperGLES& api, bool on)
{
    if (!GetGraphicsCaps().gles.hasPolygonMode)
        return;
    if (Cached(api) && api.state.wireframe == on)
        return;
    api.state.wireframe = on;
    if (on)
    {
        // GL has separate polygon offset switches for filled and line polygons. Without this one,
        // a depth offset would stop applying once the mode changes to lines.
        EnableCapGLES(api, kCapPolygonOffsetLine);
        api.glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    }
    else
    {
        DisableCapGLES(api, kCapPolygonOffsetLine);
        api.glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
}

// States are compared by address, so a state's contents must not change while it is current. This
// check does not look at cacheValid; a reset clears stencilState to null instead. The state passed
// in must not be null, as it is dereferenced below.
void SetStencilStateGLES(ApiWrapperGLES& api, const StencilStateGLES* state, int reference)
{
    if (api.state.stencilState == state && api.state.stencilRef == reference)
        return;
    api.state.stencilState = state;
    api.state.stencilRef = reference;
    const GfxStencilStateDesc& d = state->source;
    if (d.stencilEnable)
        EnableCapGLES(api, kCapStencilTest);
    else
        DisableCapGLES(api, kCapStencilTest);
    if (GetGraphicsCaps().hasTwoSidedStencil)
    {
        api.glStencilFuncSeparate(GL_FRONT, state->funcFront, reference, d.readMask);
        api.glStencilOpSeparate(GL_FRONT, state->failFront, state->depthFailFront, state->passFront);
        api.glStencilFuncSeparate(GL_BACK, state->funcBack, reference, d.readMask);
        api.glStencilOpSeparate(GL_BACK, state->failBack, state->depthFailBack, state->passBack);
    }
    else
    {
        // The calls without a face set both sides, so the front values also apply to back faces
        // here.
        api.glStencilFunc(state->funcFront, reference, d.readMask);
        api.glStencilOp(state->failFront, state->depthFailFront, state->passFront);
    }
    api.glStencilMask(d.writeMask);
}

void DrawArraysGLES(ApiWrapperGLES& api, int topology, int first, int count, int instances)
{
    const GLenum primitive = Primitive(api, topology);
    if (primitive == kNoGLEnumGLES)
        return;  // a topology GL cannot draw
    // One instance or fewer, or a device without instancing, ends in a single plain draw.
    if (instances > 1 && GetGraphicsCaps().hasInstancing)
        api.glDrawArraysInstanced(primitive, first, count, instances);
    else
        api.glDrawArrays(primitive, first, count);
}

// Indices are 16-bit and indexOffset counts bytes into the bound element buffer, so starting at
// index 6 means an offset of 12.
void DrawElementsGLES(ApiWrapperGLES& api, int topology, uintptr_t indexOffset, int count, int baseVertex, int instances)
{
    const GLenum primitive = Primitive(api, topology);
    if (primitive == kNoGLEnumGLES)
        return;
    const void* indices = reinterpret_cast<const void*>(indexOffset);
    const bool instanced = instances > 1 && GetGraphicsCaps().hasInstancing;
    // A base vertex of zero takes the plain calls further down, which do not need the base vertex
    // capability.
    if (baseVertex != 0 && GetGraphicsCaps().gles.hasBaseVertex)
    {
        if (instanced)
            api.glDrawElementsInstancedBaseVertex(primitive, count, GL_UNSIGNED_SHORT, indices, instances, baseVertex);
        else
            api.glDrawElementsBaseVertex(primitive, count, GL_UNSIGNED_SHORT, indices, baseVertex);
        return;
    }
    if (instanced)
        api.glDrawElementsInstanced(primitive, count, GL_UNSIGNED_SHORT, indices, instances);
    else
        api.glDrawElements(primitive, count, GL_UNSIGNED_SHORT, indices);
}

// The program and its feedback buffers must be bound beforehand. The topology is checked before
// the begin call, so an undrawable one cannot leave feedback open without a draw. GL captures only
// points, lines or triangles, not strips.
void DrawTransformFeedbackGLES(ApiWrapperGLES& api, int topology, int count)
{
    if (TopologyGLES(topology) == kNoGLEnumGLES)
        return;
    api.glBeginTransformFeedback(TopologyGLES(topology));
    DrawArraysGLES(api, topology, 0, count, 1);
    api.glEndTransformFeedback();
}

void DrawArraysIndirectGLES(ApiWrapperGLES& api, int topology, uintptr_t offset)
{
    // The vertex and instance counts come from the bound indirect buffer; offset is the byte
    // position of that record.
    if (TopologyGLES(topology) != kNoGLEnumGLES)
        api.glDrawArraysIndirect(TopologyGLES(topology), reinterpret_cast<const void*>(offset));
}

void ClearGLES(ApiWrapperGLES& api, GLbitfield mask, const float colour[4], float depth, int stencil)
{
    if (mask & GL_COLOR_BUFFER_BIT)
        api.glClearColor(colour[0], colour[1], colour[2], colour[3]);
    if (mask & GL_DEPTH_BUFFER_BIT)
    {
        // The float version comes from GL ES and reaches desktop GL through ES2 compatibility;
        // without that, the double version is used.
        if (GetGraphicsCaps().gles.hasES2Compatibility)
            api.glClearDepthf(depth);
        else
            api.glClearDepth(depth);
    }
    if (mask & GL_STENCIL_BUFFER_BIT)
        api.glClearStencil(stencil);
    // GL applies the scissor test and the colour, depth and stencil write masks to clears, so
    // these must be set as wanted before the call.
    api.glClear(mask);
}

void ResetStateGLES(ApiWrapperGLES& api, const ResetContextGLES& device)
{
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    const GraphicsCapabilitiesGLES& gles = caps.gles;
    StateShadowGLES& s = api.state;
    // Must come before the setter calls below, or they could match stale shadow values and skip
    // the GL call.
    s.cacheValid = false;
    ++s.attribGeneration;

    s.enabledCaps = 0;
    DisableCapGLES(api, kCapDepthTest);
    DisableCapGLES(api, kCapBlend);
    DisableCapGLES(api, kCapStencilTest);
    DisableCapGLES(api, kCapPolygonOffsetFill);
    DisableCapGLES(api, kCapScissorTest);
    if (gles.hasSRGBWriteControl)
        DisableCapGLES(api, kCapFramebufferSRGB);
    EnableCapGLES(api, kCapDither);
    if (IsLevelCore(gles.level) && caps.hasMultisampleRenderTargets)
        EnableCapGLES(api, kCapMultisample);
    if (gles.hasSeamlessCubemap)
        EnableCapGLES(api, kCapTextureCubeMapSeamless);

    api.glDepthFunc(GL_NEVER);
    // Depth clears have no effect either until depth writes are turned on again.
    api.glDepthMask(GL_FALSE);
    api.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    api.glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    api.glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    for (GLenum face : {GL_FRONT, GL_BACK})
    {
        api.glStencilFuncSeparate(face, GL_ALWAYS, 0, 0xFF);
        api.glStencilOpSeparate(face, GL_KEEP, GL_KEEP, GL_KEEP);
    }
    api.glStencilMask(0xFF);
    // Null matches no real state, so the next SetStencilStateGLES call with one sends everything.
    s.stencilState = nullptr;

    SetCullModeGLES(api, 2);
    api.glFrontFace(GL_CW);
    SetWireframeGLES(api, false);

    const int units = std::min<int>(caps.maxTextureUnits, kMaxTextureUnitsGLES);
    for (GLuint& sampler : s.unitSampler)
        sampler = kUnknownNameGLES;
    if (gles.hasSamplerObjects)
    {
        for (int unit = 0; unit < units; ++unit)
            BindSamplerGLES(api, unit, 0);
    }

    // Targets that the capability checks below leave out keep the unknown name, so their first
    // real bind still reaches GL.
    for (GLuint& buffer : s.buffers)
        buffer = kUnknownNameGLES;
    BindBufferGLES(api, kBufferTargetArray, 0);
    BindBufferGLES(api, kBufferTargetElementArray, 0);
    if (gles.hasQueryBufferObject)
        BindBufferGLES(api, kBufferTargetQuery, 0);
    if (gles.hasIndirectParameters)
        BindBufferGLES(api, kBufferTargetParameter, 0);
    if (gles.hasDrawIndirect)
        BindBufferGLES(api, kBufferTargetDrawIndirect, 0);
    if (gles.hasCopyBuffer)
    {
        BindBufferGLES(api, kBufferTargetCopyRead, 0);
        BindBufferGLES(api, kBufferTargetCopyWrite, 0);
    }
    auto clearIndexed = [&api](GLuint* shadow, int count, int target) {
        for (int i = 0; i < count; ++i)
        {
            shadow[i] = kUnknownNameGLES;
            // This call also replaces the target's general binding. That shadow still holds the
            // unknown name, so a later BindBufferGLES on the target is not skipped.
            api.glBindBufferBase(BufferTargetGLES(*api.enums, target), static_cast<GLuint>(i), 0);
            shadow[i] = 0;
        }
    };
    if (gles.hasUniformBuffers)
        clearIndexed(s.uniformBuffers, std::min(gles.maxUniformBufferBindings, 64), kBufferTargetUniform);
    // No real patch size is -1, so the first SetPatchVerticesGLES call after a reset goes through.
    s.patchVertices = -1;
    clearIndexed(s.feedbackBuffers, std::min(gles.maxTransformFeedbackBuffers, 4), kBufferTargetTransformFeedback);
    if (caps.gles.contextHasCompute)
    {
        clearIndexed(s.storageBuffers, std::min(gles.maxShaderStorageBufferBindings, 24), kBufferTargetShaderStorage);
        clearIndexed(s.counterBuffers, std::min(gles.maxAtomicCounterBufferBindings, 8), kBufferTargetAtomicCounter);
        BindBufferGLES(api, kBufferTargetDispatchIndirect, 0);
    }

    s.program = 0;
    s.programUsesTessellation = false;
    api.glUseProgram(0);

    s.activeUnit = -1;
    // Counting down leaves unit 0 active at the end.
    for (int unit = units - 1; unit >= 0; --unit)
    {
        s.unitTexture[unit] = 0;
        SetActiveTextureGLES(api, unit);
        api.glBindTexture(GL_TEXTURE_2D, 0);
        s.unitDimension[unit] = kTexDim2D;
    }

    // ES 2 has no row length setting in its core and would raise a GL error.
    if (!IsLevelES2(gles.level))
        api.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Rows are tightly packed: three RGB8 pixels take 9 bytes, where GL's default alignment of 4
    // would make it 12.
    api.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    api.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    s.framebuffers[0] = s.framebuffers[1] = kUnknownNameGLES;
    BindFramebufferGLES(api, 0, device.defaultFramebuffer);
    BindFramebufferGLES(api, 1, 0);

    s.defaultVertexArray = device.defaultVertexArray;
    if (gles.useVertexArrayObjects)
    {
        s.vertexArray = kUnknownNameGLES;
        BindVertexArrayGLES(api, device.defaultVertexArray);
    }

    // Attribute enables belong to the bound vertex array, so the default one has to be bound
    // before this loop.
    for (int i = 0; i < std::min(gles.maxVertexAttributes, kMaxVertexAttribsGLES); ++i)
        api.glDisableVertexAttribArray(static_cast<GLuint>(i));
    s.enabledAttribs = 0;
    for (VertexAttribShadowGLES& a : s.attribs)
        a = VertexAttribShadowGLES{};

    // Set last, once the shadow describes what GL really holds; from here on equal values are
    // skipped.
    s.cacheValid = true;
}
