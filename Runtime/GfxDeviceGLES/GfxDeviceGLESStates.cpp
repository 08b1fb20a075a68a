// State objects, winding, viewport and scissor of the GLES device.

#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"

#include <cmath>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDeviceGLES/StateGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"

namespace
{
// Looks the object up by its description bytes; inserts a new one when absent.
template<class T, class Set, class Fill>
T* LookupState(Set& set, const decltype(T::sourceState)& desc, Fill fill)
{
    // The set holds pointers, so the search key must be an object too. Only its description is
    // filled in; the derived fields stay unset because the lookup does not need them.
    T probe;
    probe.sourceState = desc;
    auto found = set.find(&probe);
    if (found != set.end())
        return *found;
    T* object = PALVO_NEW(T, kMemGfxDevice);
    // The description must be in place before the insert, since it is the key the set works with.
    // The fill step runs only on a miss, so derived values are computed once per distinct
    // description. Equal descriptions then share one pointer, which is what lets the Apply methods
    // detect an unchanged state by comparing addresses.
    object->sourceState = desc;
    fill(*object);
    set.insert(object);
    return object;
}

// With factors ONE and ZERO the add equation gives src * 1 + dst * 0, which is the plain source
// colour. ApplyBlend can then leave GL blending disabled for such a state.
bool BlendsNothing(const BlendStateGLES& gl)
{
    return gl.srcColor == GL_ONE && gl.dstColor == GL_ZERO && gl.srcAlpha == GL_ONE && gl.dstAlpha == GL_ZERO;
}

// Chooses how ApplyBlend sets the equation: 0 makes no call, 1 uses glBlendEquation, 2 uses
// glBlendEquationSeparate. Advanced equations need the single form because GL rejects them in the
// separate one, so that requirement bit is tested first. An equation the context lacks yields 0,
// which avoids a GL error.
uint8_t EquationCall(const BlendStateGLES& gl)
{
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    if ((gl.requirements & 2) != 0)
        return caps.hasAdvancedBlend ? 1 : 0;
    if ((gl.requirements & 1) != 0 && !caps.hasBlendMinMax)
        return 0;
    return 2;
}
}

const DeviceBlendState* GfxDeviceGLES::CreateBlendState(const GfxBlendStateDesc& state)
{
    return LookupState<DeviceBlendStateGLES>(m_State.blendStates, state, [&state](DeviceBlendStateGLES& o) {
        o.gl = TranslateBlendStateGLES(state);
        o.blendsNothing = BlendsNothing(o.gl);
        o.equationCall = EquationCall(o.gl);
    });
}

const DeviceDepthState* GfxDeviceGLES::CreateDepthState(const GfxDepthStateDesc& state)
{
    return LookupState<DeviceDepthStateGLES>(m_State.depthStates, state, [&state](DeviceDepthStateGLES& o) {
        // Functions 0 to 8 have a table entry; a larger value gets the no-enum marker instead of
        // an index past the range.
        o.depthFunc = state.depthFunc < 9 ? CompareFunctionGLES(state.depthFunc) : kNoGLEnumGLES;
    });
}

const DeviceStencilState* GfxDeviceGLES::CreateStencilState(const GfxStencilStateDesc& state)
{
    return LookupState<DeviceStencilStateGLES>(m_State.stencilStates, state,
                                               [&state](DeviceStencilStateGLES& o) { o.gl = TranslateStencilStateGLES(state); });
}

const DeviceRasterState* GfxDeviceGLES::CreateRasterState(const GfxRasterStateDesc& state)
{
    // Nothing is derived for raster states: ApplyRaster works straight from the description.
    return LookupState<DeviceRasterStateGLES>(m_State.rasterStates, state, [](DeviceRasterStateGLES&) {});
}

// Returns the state that differs from the given one only in its colour write mask. Null stands for
// the state applied last, so one must exist by then. The result comes from the shared set, so
// asking repeatedly for the same variant allocates nothing new.
const DeviceBlendStateGLES* GfxDeviceGLES::BlendVariant(const DeviceBlendStateGLES* state, uint32_t writeMask)
{
    if (state == nullptr)
        state = m_State.blend;
    if (state->sourceState.renderTargetWriteMask == writeMask)
        return state;
    GfxBlendStateDesc desc = state->sourceState;
    desc.renderTargetWriteMask = writeMask;
    return static_cast<const DeviceBlendStateGLES*>(CreateBlendState(desc));
}

const DeviceDepthStateGLES* GfxDeviceGLES::DepthVariant(const DeviceDepthStateGLES* state, bool write)
{
    if (state == nullptr)
        state = m_State.depth;
    // The stored flag is a number, so it is reduced to a bool first; any nonzero value counts as
    // writing.
    if ((state->sourceState.depthWrite != 0) == write)
        return state;
    GfxDepthStateDesc desc = state->sourceState;
    desc.depthWrite = write ? 1 : 0;
    return static_cast<const DeviceDepthStateGLES*>(CreateDepthState(desc));
}

const DeviceStencilStateGLES* GfxDeviceGLES::StencilVariant(const DeviceStencilStateGLES* state, uint8_t writeMask)
{
    if (state == nullptr)
        state = m_State.stencil;
    if (state->sourceState.writeMask == writeMask)
        return state;
    GfxStencilStateDesc desc = state->sourceState;
    desc.writeMask = writeMask;
    return static_cast<const DeviceStencilStateGLES*>(CreateStencilState(desc));
}

// Builds a raster state from explicit cull and bias values and takes nothing else over from the
// old one. The slope is compared exactly, so even a tiny difference leads to a separate cached
// object.
const DeviceRasterStateGLES* GfxDeviceGLES::RasterVariant(const DeviceRasterStateGLES* state, int cullMode, int depthBias, float slopeBias)
{
    if (state == nullptr)
        state = m_State.raster;
    const GfxRasterStateDesc& old = state->sourceState;
    if (old.cullMode == cullMode && old.depthBias == depthBias && old.slopeScaledDepthBias == slopeBias)
        return state;
    GfxRasterStateDesc desc{cullMode, depthBias, slopeBias};
    return static_cast<const DeviceRasterStateGLES*>(CreateRasterState(desc));
}

// Sends GL only what differs from the state applied before. A null old state means nothing is
// known about the context, so mask, enable flag and, if blending is on, factors and equation are
// all issued.
void GfxDeviceGLES::ApplyBlend(const DeviceBlendStateGLES* state)
{
    const DeviceBlendStateGLES* old = m_State.blend;
    if (state == old)
        return;
    m_State.blend = state;
    const uint32_t mask = state->sourceState.renderTargetWriteMask;
    // Mask bits run from red at 8 down to alpha at 1: a mask of 9 writes red and alpha, 15 writes
    // all four channels.
    if (old == nullptr || old->sourceState.renderTargetWriteMask != mask)
        m_Api.glColorMask((mask & 8) != 0, (mask & 4) != 0, (mask & 2) != 0, (mask & 1) != 0);
    const bool oldNothing = old == nullptr || old->blendsNothing;
    if (state->blendsNothing)
    {
        // While blending is off, the factors and equation in GL are left as they were. That is why
        // the code below resends them in full when the old state blended nothing, rather than
        // trusting a comparison with it.
        if (!oldNothing || old == nullptr)
            DisableCapGLES(m_Api, kCapBlend);
        return;
    }
    const BlendStateGLES& g = state->gl;
    if (oldNothing)
    {
        EnableCapGLES(m_Api, kCapBlend);
        m_Api.glBlendFuncSeparate(g.srcColor, g.dstColor, g.srcAlpha, g.dstAlpha);
    }
    else if (old->gl.srcColor != g.srcColor || old->gl.dstColor != g.dstColor || old->gl.srcAlpha != g.srcAlpha ||
             old->gl.dstAlpha != g.dstAlpha)
    {
        m_Api.glBlendFuncSeparate(g.srcColor, g.dstColor, g.srcAlpha, g.dstAlpha);
    }
    // The equation can be skipped only if the old state really blended. Testing oldNothing first
    // also keeps a null old state from being dereferenced.
    if (!oldNothing && old->gl.colorEquation == g.colorEquation && old->gl.alphaEquation == g.alphaEquation)
        return;
    if (state->equationCall == 1)
        m_Api.glBlendEquation(g.colorEquation);
    else if (state->equationCall == 2)
        m_Api.glBlendEquationSeparate(g.colorEquation, g.alphaEquation);
}

// Adjusts the requested state to the requested target before applying it. If colour slot 0 holds a
// surface without storage, colour writes are masked off. Otherwise, states that write no colour
// all collapse into one shared object, so switching between two of them with different factors
// costs no GL calls.
void GfxDeviceGLES::SetBlendState(const DeviceBlendState* state)
{
    const DeviceBlendStateGLES* blend = static_cast<const DeviceBlendStateGLES*>(state);
    const RenderSurfaceBase* color = m_RequestedSetup->color[0];
    if (color != nullptr && !HasStorageGLES(color))
        blend = BlendVariant(blend, 0);
    else if (blend->sourceState.renderTargetWriteMask == 0)
        blend = m_State.noColorBlendState;
    ApplyBlend(blend);
}

void GfxDeviceGLES::ApplyDepth(const DeviceDepthStateGLES* state)
{
    const DeviceDepthStateGLES* old = m_State.depth;
    if (state == old)
        return;
    m_State.depth = state;
    // 0xFF lies outside the valid functions 0 to 8, so the first state applied differs from it and
    // gets sent.
    const uint8_t oldFunc = old != nullptr ? old->sourceState.depthFunc : 0xFF;
    if (oldFunc != state->sourceState.depthFunc)
    {
        // Function 0 means the depth test is off. Going from 0 to 4 enables the test and sets the
        // function, 4 to 2 only sets the function, and 4 to 0 only disables the test.
        if (state->sourceState.depthFunc != 0)
        {
            if (oldFunc == 0 || old == nullptr)
                EnableCapGLES(m_Api, kCapDepthTest);
            m_Api.glDepthFunc(state->depthFunc);
        }
        else
        {
            DisableCapGLES(m_Api, kCapDepthTest);
        }
    }
    if (old == nullptr || old->sourceState.depthWrite != state->sourceState.depthWrite)
        m_Api.glDepthMask(state->sourceState.depthWrite != 0 ? GL_TRUE : GL_FALSE);
}

void GfxDeviceGLES::SetDepthState(const DeviceDepthState* state)
{
    const DeviceDepthStateGLES* depth = static_cast<const DeviceDepthStateGLES*>(state);
    const RenderSurfaceBase* surface = m_RequestedSetup->depth;
    // A depth surface without storage cannot be tested or written, so the shared no-depth state
    // replaces whatever was asked for.
    if (surface != nullptr && !HasStorageGLES(surface))
        depth = m_State.noDepthState;
    ApplyDepth(depth);
}

void GfxDeviceGLES::ApplyStencil(const DeviceStencilStateGLES* state, int reference)
{
    // The reference value is not part of the state object, so the same object with a new reference
    // must still reach GL.
    if (state == m_State.stencil && reference == m_State.stencilRef)
        return;
    m_State.stencil = state;
    m_State.stencilRef = reference;
    SetStencilStateGLES(m_Api, &state->gl, reference);
}

void GfxDeviceGLES::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    ApplyStencil(static_cast<const DeviceStencilStateGLES*>(state), stencilRef);
}

inline void GfxDeviceGLES::ApplyRaster(const DeviceRasterStateGLES* state)
{
    const DeviceRasterStateGLES* old = m_State.raster;
    if (state == old)
        return;
    m_State.raster = state;
    const GfxRasterStateDesc& n = state->sourceState;
    if (old == nullptr || old->sourceState.cullMode != n.cullMode)
        SetCullModeGLES(m_Api, n.cullMode);
    // The integer bias is compared as a float because glPolygonOffset takes floats. 16777216 and
    // 16777217 convert to the same float, so changing between them needs no call.
    if (old == nullptr || static_cast<float>(old->sourceState.depthBias) != static_cast<float>(n.depthBias) ||
        old->sourceState.slopeScaledDepthBias != n.slopeScaledDepthBias)
    {
        m_Api.glPolygonOffset(n.slopeScaledDepthBias, static_cast<float>(n.depthBias));
        if (n.depthBias != 0 || n.slopeScaledDepthBias != 0.0f)
            EnableCapGLES(m_Api, kCapPolygonOffsetFill);
        else
            DisableCapGLES(m_Api, kCapPolygonOffsetFill);
    }
}

void GfxDeviceGLES::SetRasterState(const DeviceRasterState* state)
{
    const DeviceRasterStateGLES* raster = static_cast<const DeviceRasterStateGLES*>(state);
    // The caller's object is remembered before bias and cull overrides replace it, so that
    // SetForceCullMode can start again from the unmodified request.
    m_RequestedRaster = raster;
    if (m_GlobalDepthBias != 0.0f || m_GlobalSlopeDepthBias != 0.0f)
    {
        const GfxRasterStateDesc& d = raster->sourceState;
        // The sum is truncated toward zero: a bias of 2 with a global bias of 0.75 gives 2, and -2
        // with -0.75 gives -2. The slope keeps its fraction.
        const int bias = static_cast<int>(std::trunc(static_cast<float>(d.depthBias) + m_GlobalDepthBias));
        raster = RasterVariant(raster, d.cullMode, bias, d.slopeScaledDepthBias + m_GlobalSlopeDepthBias);
    }
    // -1 means no override. This step follows the bias step and copies its result, so a forced
    // cull mode keeps the global bias.
    if (m_ForceCullMode != -1)
    {
        if (raster == nullptr)
            raster = m_State.raster;
        const GfxRasterStateDesc& d = raster->sourceState;
        raster = RasterVariant(raster, m_ForceCullMode, d.depthBias, d.slopeScaledDepthBias);
    }
    ApplyRaster(raster);
}

void GfxDeviceGLES::SetForceCullMode(int mode)
{
    if (mode == m_ForceCullMode)
        return;
    // The new mode must be stored first, because SetRasterState reads it. The change takes effect
    // at once instead of waiting for the next raster state.
    m_ForceCullMode = mode;
    // From the object the caller asked for: re-applying the replaced one would add the global
    // bias a second time.
    SetRasterState(m_RequestedRaster != nullptr ? m_RequestedRaster : m_State.raster);
}

void GfxDeviceGLES::BlendBarrier()
{
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    // Without coherent support, overlapping draws with advanced equations have undefined results
    // unless a barrier separates them. Coherent hardware orders them itself, so the call is
    // skipped there.
    if (caps.hasAdvancedBlend && !caps.hasCoherentAdvancedBlend && m_Api.glBlendBarrier != nullptr)
        m_Api.glBlendBarrier();
}

void GfxDeviceGLES::SetSRGBWrite(bool enable) { m_State.sRGBWriteRequested = enable; }
bool GfxDeviceGLES::GetSRGBWrite() { return false; }

// The two flags cancel each other: both false or both true gives clockwise front faces, exactly
// one true gives counter-clockwise. Either setter must therefore recompute the winding from both.
void GfxDeviceGLES::ApplyFrontFace() { m_Api.glFrontFace(m_State.negativeScaleWinding == m_UserBackfaceMode ? GL_CW : GL_CCW); }

void GfxDeviceGLES::SetUserBackfaceMode(bool enable)
{
    if (enable == m_UserBackfaceMode)
        return;
    m_UserBackfaceMode = enable;
    ApplyFrontFace();
}

void GfxDeviceGLES::SetNegativeScaleWinding(bool negative)
{
    if (negative == m_State.negativeScaleWinding)
        return;
    m_State.negativeScaleWinding = negative;
    ApplyFrontFace();
}

// No GL viewport call is made here. The rectangle is kept for GetViewport and handed to the
// framebuffer manager as a request.
void GfxDeviceGLES::SetViewport(const RectInt& rect)
{
    m_State.viewport = rect;
    GetFramebufferManager().SetRequestedViewport(rect);
}

RectInt GfxDeviceGLES::GetViewport() { return m_State.viewport; }

void GfxDeviceGLES::SetScissorRect(const RectInt& rect)
{
    // The test is enabled directly, and only on the first rectangle after it was off; the
    // rectangle itself goes through the framebuffer manager like the viewport.
    if (!m_State.scissorEnabled)
    {
        EnableCapGLES(m_Api, kCapScissorTest);
        m_State.scissorEnabled = true;
    }
    m_State.scissor = rect;
    GetFramebufferManager().SetRequestedScissor(rect);
}

void GfxDeviceGLES::DisableScissor()
{
    if (!m_State.scissorEnabled)
        return;
    DisableCapGLES(m_Api, kCapScissorTest);
    // The rectangle is kept, so GetScissorRect still reports the last one set while the test is
    // off.
    m_State.scissorEnabled = false;
}

bool GfxDeviceGLES::IsScissorEnabled() { return m_State.scissorEnabled; }
RectInt GfxDeviceGLES::GetScissorRect() { return m_State.scissor; }
