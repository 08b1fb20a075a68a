/*
 * Runs the GL graphics device: brings it up on a master context, shadows the bound GL state and
 * tears everything down again. The factory registered at static initialisation leads to Init,
 * which needs a current context, then the API wrapper, then the first context record, before it
 * can create state objects. The set methods compare against the shadow in m_State to avoid
 * repeated GL calls, so code that changes GL behind it must be followed by InvalidateState.
 * SetActiveContext switches between per-context records, which hold a framebuffer manager and a
 * vertex array.
 */
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"

#include <algorithm>
#include <vector>

#include "Platform/GLContext/PlatformGLContext.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/GfxDeviceGLES/ContextGLES.h"
#include "Runtime/GfxDeviceGLES/FramebuffersGLES.h"
#include "Runtime/GfxDeviceGLES/ShadersGLES.h"
#include "Runtime/GfxDeviceGLES/SkinningGLES.h"
#include "Runtime/GfxDeviceGLES/StateGLES.h"
#include "Runtime/GfxDeviceGLES/TextureUploadGLES.h"
#include "Runtime/GfxDeviceGLES/TexturesGLES.h"
#include "Runtime/Graphics/GfxDeviceCreation.h"
#include "Runtime/Graphics/GfxTextureMap.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Hooks/ApplicationHooks.h"

namespace
{
// Set by Init and cleared by the destructor only while it still points at that device, so it is
// null before a context exists and after teardown.
DeviceStateGLES* s_ActiveDeviceState = nullptr;
}

DeviceStateGLES* GetActiveDeviceStateGLES() { return s_ActiveDeviceState; }

// --- Creation ---

GfxDeviceGLES::GfxDeviceGLES()
{
    m_State.worldMatrix.SetIdentity();
    m_State.viewMatrix.SetIdentity();
    m_State.projectionMatrix.SetIdentity();
    m_State.worldViewMatrix.SetIdentity();
}

// Only a request for kGfxLevelES31AEP is open to the application's choice. The hook's values 2 to
// 5 become levels 1 to 4, so 2 gives level 1, which Init treats as ES 2. A missing hook counts as
// 0 and leaves the request as it is.
int SelectedLevelGLES(int requested)
{
    if (requested != kGfxLevelES31AEP)
        return requested;
    const ApplicationHooks& hooks = GetApplicationHooks();
    const int api = hooks.selectedRenderingAPI != nullptr ? hooks.selectedRenderingAPI() : 0;
    return api >= 2 && api <= 5 ? api - 1 : kGfxLevelES31AEP;
}

GfxDevice* CreateGfxDeviceGLES(int level)
{
    GfxDeviceGLES* device = PalvoNewObject<GfxDeviceGLES>(kMemGfxDevice, 16, __FILE__, __LINE__);
    if (!device->Init(SelectedLevelGLES(level)))
    {
        PALVO_DELETE(device, kMemGfxDevice);
        return nullptr;
    }
    return device;
}

bool GfxDeviceGLES::Init(int level)
{
    // The result tells who owns the context, not whether creation worked; success is judged by a
    // context being current.
    m_OwnsMasterContext = CreateMasterContextGLES(level);
    if (GetCurrentContextGLES() == nullptr)
        return false;
    s_ActiveDeviceState = &m_State;
    m_State.device = this;
    if (level == 1)
        m_Renderer = kRendererOpenGLES2;
    else if (level >= 2 && level <= 4)
        m_Renderer = kRendererOpenGLES3;
    else if (level >= 6 && level <= 13)
        m_Renderer = kRendererOpenGLCore;
    m_Registry = PALVO_NEW(ContextRegistryGLES, kMemGfxDevice);

    GraphicsCapabilities& caps = GetGraphicsCaps();
    // The wrapper has to be set up before SetActiveContext, which creates GL objects through
    // m_Api. From here on level is the value the wrapper returned, while m_Renderer was chosen
    // from the one passed in.
    level = InitApiWrapperGLES(m_Api, level, caps);
    caps.requestedAPILevel = level;
    m_State.api = &m_Api;
    SetActiveApiWrapperGLES(&m_Api);

    // The key 1 stands for the main context. No main record exists yet, so this call files the
    // current context as the main one.
    SetActiveContext(reinterpret_cast<const void*>(1));
    ConsolePrintf("OPENGL LOG: Creating OpenGL%s%d.%d graphics device\n", IsLevelES(level) ? " ES " : " ", caps.gles.glMajorVersion,
                  caps.gles.glMinorVersion);

    GfxDepthStateDesc noDepth{0, 0};
    m_State.noDepthState = static_cast<const DeviceDepthStateGLES*>(CreateDepthState(noDepth));
    GfxBlendStateDesc noColor{0, 1, 0, 1, 0, 0, 0, {0, 0}};
    m_State.noColorBlendState = static_cast<const DeviceBlendStateGLES*>(CreateBlendState(noColor));
    // SetActiveContext has just reset GL, so the full GL reset is skipped here.
    DeviceResetState(false);
    for (GLuint& sampler : m_State.builtinSamplers)
        sampler = 0;
    m_State.highestRandomWriteSlot = -1;
    for (uint64_t& serial : m_State.barrierSerials)
        serial = 0;
    m_State.barrierSerialCounter = 1;
    m_State.pendingBarriers = 0;
    m_State.relevantBarriers = kDrawBarriersGLES;

    // Without a window system the main context draws into an offscreen default target.
    if (GetFramebufferManager().GetDefaultFramebuffer() == 0)
        CreateHeadlessBackBufferGLES(*this);

    InvalidateState();
    m_GlobalDepthBias = 0.0f;
    m_GlobalSlopeDepthBias = 0.0f;
    for (DataBufferGLES*& buffer : m_CounterBuffers)
        buffer = nullptr;
    m_DeviceReady = true;
    return true;
}

GfxDeviceGLES::~GfxDeviceGLES()
{
    // No registry means Init stopped before it created any GL object, so only the context is left
    // to release.
    if (m_Registry == nullptr)
    {
        ReleaseMasterContextGLES(m_OwnsMasterContext);
        return;
    }
    // GL deletes act on the current context and some code reaches GL through the active wrapper,
    // so both are set before anything is released.
    MakeMasterContextCurrentGLES();
    SetActiveApiWrapperGLES(&m_Api);
    // The skinning programs are the context's: a later device must build its own.
    GetPendingSkinningJobsGLES().clear();
    ReleaseSkinningProgramsGLES(m_Api);
    CleanupSharedBuffers();
    DestroyComputeObjects();
    m_State.constantBuffers.Clear(&m_Api);
    ReleaseDynamicVBO();
    DestroyBufferPoolGLES();
    m_VertexDeclarations.Clear();
    for (GLuint& sampler : m_State.builtinSamplers)
    {
        if (sampler != 0)
            DeleteSamplerGLES(m_Api, sampler);
    }
    for (auto& entry : m_Registry->records)
    {
        entry.second->framebuffers.GetTextureBlitter().Destroy();
        // Vertex arrays are not shared between contexts, so a name from another record could mean
        // a different array here and is left alone.
        if (GetGraphicsCaps().gles.useVertexArrayObjects && entry.second->vertexArray != 0 && entry.second == m_Registry->current)
            DeleteVertexArrayGLES(m_Api, entry.second->vertexArray);
        PALVO_DELETE(entry.second, kMemGfxDevice);
    }
    PALVO_DELETE(m_Registry, kMemGfxDevice);
    m_Registry = nullptr;
    DestroyHeadlessBackBufferGLES();
    // The containers keep their stale pointers after these loops, so no state object may be looked
    // up or created from here on.
    for (DeviceBlendStateGLES* s : m_State.blendStates)
        PALVO_DELETE(s, kMemGfxDevice);
    for (DeviceDepthStateGLES* s : m_State.depthStates)
        PALVO_DELETE(s, kMemGfxDevice);
    for (DeviceStencilStateGLES* s : m_State.stencilStates)
        PALVO_DELETE(s, kMemGfxDevice);
    for (DeviceRasterStateGLES* s : m_State.rasterStates)
        PALVO_DELETE(s, kMemGfxDevice);
    if (s_ActiveDeviceState == &m_State)
        s_ActiveDeviceState = nullptr;
    if (GetActiveApiWrapperGLES() == &m_Api)
        SetActiveApiWrapperGLES(nullptr);
    ReleaseMasterContextGLES(m_OwnsMasterContext);
}

// --- Contexts ---

void GfxDeviceGLES::SetActiveContext(const void* context)
{
    // Switches records, not GL contexts: the matching context must already be current, since the
    // reset below goes to whichever one is. The reset runs even when the record stays the same.
    ContextRegistryGLES& registry = *m_Registry;
    // With no main record yet, key 1 is replaced by the real current context, so a later call with
    // that context finds the same record.
    const void* key = context == reinterpret_cast<const void*>(1) && registry.main == nullptr ? GetCurrentContextGLES() : context;
    if (context == reinterpret_cast<const void*>(1) && registry.main != nullptr)
    {
        registry.currentKey = registry.mainKey;
        registry.current = registry.main;
    }
    else if (key != registry.currentKey || registry.current == nullptr)
    {
        auto found = registry.records.find(key);
        ContextRecordGLES* record;
        if (found == registry.records.end())
        {
            record = PALVO_NEW(ContextRecordGLES, kMemGfxDevice, m_Api);
            if (GetGraphicsCaps().gles.useVertexArrayObjects)
                record->vertexArray = CreateVertexArrayGLES(m_Api);
            registry.records.emplace(key, record);
            if (registry.main == nullptr)
            {
                registry.main = record;
                registry.mainKey = key;
            }
        }
        else
        {
            record = found->second;
        }
        registry.currentKey = key;
        registry.current = record;
    }
    ContextRecordGLES& current = *registry.current;
    m_RequestedSetup = &current.framebuffers.GetRequestedSetup();
    // A name GL does not recognise as a vertex array in this context is replaced before the reset
    // is given it.
    if (GetGraphicsCaps().gles.useVertexArrayObjects && (current.vertexArray == 0 || !m_Api.glIsVertexArray(current.vertexArray)))
        current.vertexArray = CreateVertexArrayGLES(m_Api);
    FramebufferManagerGLES& manager = current.framebuffers;
    ResetStateGLES(m_Api, ResetContextGLES{manager.GetDefaultFramebuffer(), current.vertexArray});
    DeviceResetState(true);
    manager.SetupDefaultFramebuffer(manager.GetDefaultFramebuffer());
    manager.ForgetAppliedViewportAndScissor();
    manager.RunDeferredDeletions();
    m_BackBufferColor = &manager.GetDefaultColor();
    m_BackBufferDepth = &manager.GetDefaultDepth();
}

void GfxDeviceGLES::DeviceResetState(bool resetGL)
{
    // The unknown name matches no real texture, an active unit of -1 matches no unit, and zero
    // units in use count as none bound, so the next DeviceSetTexture on any valid unit reaches GL.
    for (TextureUnitRecordGLES& unit : m_State.units)
        unit = TextureUnitRecordGLES{kUnknownNameGLES, 4, 0};
    m_State.activeUnit = -1;
    m_State.unitsInUse = 0;
    m_State.activeProgram = 0;
    if (resetGL)
    {
        const ContextRecordGLES* current = m_Registry->current;
        ResetStateGLES(m_Api, ResetContextGLES{current->framebuffers.GetDefaultFramebuffer(), current->vertexArray});
    }
    // GL now holds the reset values; the objects that describe them become current.
    m_State.blend = nullptr;
    m_State.depth = nullptr;
    m_State.stencil = nullptr;
    m_State.raster = nullptr;
    m_RequestedRaster = nullptr;
    GfxBlendStateDesc blend{15, 1, 0, 1, 0, 0, 0, {0, 0}};
    GfxDepthStateDesc depth{0, 0};
    GfxStencilStateDesc stencil{0, 0xFF, 0xFF, 8, 0, 0, 0, 8, 0, 0, 0, 0};
    GfxRasterStateDesc raster{2, 0, 0.0f};
    m_State.blend = static_cast<const DeviceBlendStateGLES*>(CreateBlendState(blend));
    m_State.depth = static_cast<const DeviceDepthStateGLES*>(CreateDepthState(depth));
    m_State.stencil = static_cast<const DeviceStencilStateGLES*>(CreateStencilState(stencil));
    m_State.stencilRef = 0;
    m_State.raster = static_cast<const DeviceRasterStateGLES*>(CreateRasterState(raster));
    // The reset leaves the depth function at NEVER with the test off, and no stencil object
    // shadowed: make GL match the objects.
    SetStencilStateGLES(m_Api, &m_State.stencil->gl, 0);
    m_State.scissorEnabled = false;
}

void GfxDeviceGLES::DeviceSetProgram(GLuint program, bool usesTessellation, int patchVertices)
{
    UseProgramGLES(m_Api, program, usesTessellation);
    if (usesTessellation && GetGraphicsCaps().gles.hasTessellationShaders)
        SetPatchVerticesGLES(m_Api, patchVertices);
    m_State.activeProgram = program;
    m_State.dirtyBits |= 7;
}

void GfxDeviceGLES::DeviceSetTexture(GLuint texture, int dimension, int unit, int samplerKind)
{
    if (unit < 0 || unit >= kMaxTextureUnitsGLES)
        return;
    TextureUnitRecordGLES& record = m_State.units[unit];
    if (m_State.activeUnit != unit)
    {
        SetActiveTextureGLES(m_Api, unit);
        m_State.activeUnit = unit;
    }
    if (GetGraphicsCaps().hasComputeShaders && GetGraphicsCaps().gles.hasSamplerObjects && record.samplerKind != samplerKind)
    {
        GLuint sampler = 0;
        // Kinds 0 to 3 use a shared sampler made on demand: kind 1 passes 1, 1, 1 to
        // CreateSamplerGLES and kind 2 passes 0, 0, 1. Another kind, such as the 4 from
        // SetTextures, binds sampler 0, and the texture's own parameters apply.
        if (samplerKind >= 0 && samplerKind < 4)
        {
            GLuint& builtin = m_State.builtinSamplers[samplerKind];
            if (builtin == 0)
                builtin = CreateSamplerGLES(m_Api, samplerKind & 1, (samplerKind & 2) != 0 ? 0 : 1, 1);
            sampler = builtin;
        }
        BindSamplerGLES(m_Api, unit, sampler);
        record.samplerKind = samplerKind;
    }
    // A unit at or above unitsInUse binds without comparing: with unitsInUse 2, unit 5 raises it
    // to 6 and goes to GL. Units below the mark may skip a bind that changes nothing.
    if (unit >= m_State.unitsInUse)
        m_State.unitsInUse = unit + 1;
    else if (record.texture == texture && record.dimension == dimension)
        return;
    BindTextureGLES(m_Api, texture, dimension);
    record.texture = texture;
    record.dimension = dimension;
}

// Resets GL and the shadow together, then applies the front face again, since the reset may have
// overwritten it, and forgets the applied viewport and scissor so that they are sent anew.
void GfxDeviceGLES::InvalidateState()
{
    GfxDevice::InvalidateState();
    m_State.dirtyBits = 7;
    DeviceResetState(true);
    ApplyFrontFace();
    FramebufferManagerGLES& manager = GetFramebufferManager();
    manager.ForgetAppliedViewportAndScissor();
}

// A plugin draws into whatever GL has bound, so the requested target, which may still be pending,
// is applied first.
void GfxDeviceGLES::BeforePluginRender() { GetFramebufferManager().ApplyRenderTarget(*this); }
void GfxDeviceGLES::AfterPluginRender() { InvalidateState(); }
int GfxDeviceGLES::GetCapabilityValue() { return GetGraphicsCaps().gles.level; }

bool GfxDeviceGLES::HandleInvalidState()
{
    bool recreate = false;
    if (!ContextNeedsRecreationGLES(recreate))
        return false;
    InvalidateState();
    return true;
}

// --- Frames and threads ---

void GfxDeviceGLES::BeginFrame()
{
    m_InsideFrame = true;
    GetFramebufferManager().RequestMainRenderTarget(true);
}

void GfxDeviceGLES::EndFrame()
{
    if (GetGraphicsCaps().gles.hasInvalidateFramebuffer)
        GetFramebufferManager().DiscardAttachments(0, true);
    if (HasBufferPoolGLES())
        GetBufferPoolGLES().Update();
    m_InsideFrame = false;
}

void GfxDeviceGLES::PresentFrame()
{
    // The application's display surfaces present where it has them; else the offscreen target.
    const ApplicationHooks& hooks = GetApplicationHooks();
    if (hooks.presentFrame == nullptr || !hooks.presentFrame())
        PresentContextGLES(*this);
}
void GfxDeviceGLES::FinishRendering() { m_Api.glFinish(); }
void GfxDeviceGLES::AcquireThreadOwnership() { MakeMasterContextCurrentGLES(); }

void GfxDeviceGLES::ReleaseThreadOwnership()
{
    // Commands are submitted while the context is still current; after the next line this thread
    // can issue none.
    SubmitGLES(m_Api, 0);
    ClearCurrentContextGLES();
}

// --- Textures ---

void GfxDeviceGLES::SetTextures(int, int count, const GfxTextureBinding* bindings)
{
    for (int i = 0; i < count; ++i)
    {
        const TextureRecordGLES* record = FindTextureRecordGLES(bindings[i].texture);
        if (record != nullptr)
        {
            // Raised before the texture is bound for sampling, so that earlier shader writes to it
            // become visible to the fetch.
            RaiseTextureFetchBarrier(record->lastWriteSerial);
            DeviceSetTexture(record->name, record->dimension, bindings[i].unit, 4);
        }
        else
            DeviceSetTexture(0, kTexDim2D, bindings[i].unit, 4);
    }
}

namespace
{
// Creates the GL name on first use. The dimension is recorded only then, so an existing texture
// keeps its own even if the caller passes another.
TextureRecordGLES* RecordForWriting(ApiWrapperGLES& api, TextureID id, int dimension)
{
    TextureRecordGLES* record = GetOrCreateTextureRecordGLES(id);
    if (record != nullptr && (record->name == 0 || record->name == kUnknownNameGLES))
    {
        record->name = GenTextureGLES(api);
        record->dimension = dimension;
    }
    return record;
}
}

void GfxDeviceGLES::SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisoLevel, float mipBias, bool hasMipMap,
                                     int, int shadowSampling)
{
    TextureRecordGLES* record = RecordForWriting(m_Api, texture, dimension);
    if (record == nullptr)
        return;
    // Parameters go to the bound texture, so it is bound on unit 0, which replaces what that unit
    // had.
    DeviceSetTexture(record->name, record->dimension, 0, 4);
    // Filter 2 without mipmaps becomes 1; 0 and 1 pass unchanged.
    if (filter == 2 && !hasMipMap)
        filter = 1;
    SetTextureParamsGLES(m_Api, record->dimension, filter, wrap, anisoLevel, hasMipMap, shadowSampling, mipBias, 2);
}

void GfxDeviceGLES::RegisterNativeTexture(TextureID texture, void* nativeTexture, int extra)
{
    TextureRecordGLES* record = GetOrCreateTextureRecordGLES(texture);
    if (record == nullptr)
        return;
    // The pointer carries a GL name as a number and is not dereferenced here. An extra of 0 means
    // a 2D texture.
    record->name = static_cast<GLuint>(reinterpret_cast<uintptr_t>(nativeTexture));
    record->dimension = extra != 0 ? extra : kTexDim2D;
}

void GfxDeviceGLES::UnregisterNativeTexture(TextureID texture)
{
    TextureRecordGLES* record = FindTextureRecordGLES(texture);
    if (record == nullptr)
        return;
    // Only the map entry and the record go; the GL texture stays alive and is left to whoever
    // registered it.
    GetGfxTextureMap()->Erase(texture);
    PALVO_FREE(kMemGfxDevice, record);
}

void GfxDeviceGLES::DeleteTexture(TextureID texture)
{
    TextureRecordGLES* record = FindTextureRecordGLES(texture);
    if (record == nullptr)
        return;
    ForgetSparseTextureGLES(texture);
    const int units = std::min(GetGraphicsCaps().maxTextureBindPoints > 0 ? GetGraphicsCaps().maxTextureBindPoints : kMaxTextureUnitsGLES,
                               kMaxTextureUnitsGLES);
    for (int unit = 0; unit < units; ++unit)
    {
        // GL may hand out a deleted name again. A unit still recording it would then match the new
        // texture and skip a bind that is needed.
        if (m_State.units[unit].texture == record->name)
            m_State.units[unit] = TextureUnitRecordGLES{kUnknownNameGLES, 4, 0};
    }
    // Unmapped before the record is freed, so no lookup through the map can return freed memory.
    GetGfxTextureMap()->Erase(texture);
    if (record->name != 0 && record->name != kUnknownNameGLES)
        DeleteTextureGLES(m_Api, record->name);
    PALVO_FREE(kMemGfxDevice, record);
}

void* GfxDeviceGLES::GetNativeTexturePointer(TextureID texture)
{
    const TextureRecordGLES* record = FindTextureRecordGLES(texture);
    // The reverse of RegisterNativeTexture: the name as a pointer value, null for an unknown
    // texture and also for a name of 0.
    return record != nullptr ? reinterpret_cast<void*>(static_cast<uintptr_t>(record->name)) : nullptr;
}

// --- Buffers and vertex declarations ---

void GfxDeviceGLES::AddConstantBuffer(int nameID, int size) { m_State.constantBuffers.AddBuffer(m_Api, nameID, size); }

GfxBuffer* GfxDeviceGLES::CreateIndexBuffer()
{
    DrawBufferGLES* buffer = PALVO_NEW(DrawBufferGLES, kMemGfxDevice, GfxBuffer::kIndexBuffer);
    RegisterBuffer(buffer);
    return buffer;
}

GfxBuffer* GfxDeviceGLES::CreateVertexBuffer()
{
    DrawBufferGLES* buffer = PALVO_NEW(DrawBufferGLES, kMemGfxDevice, GfxBuffer::kVertexBuffer);
    RegisterBuffer(buffer);
    return buffer;
}

void GfxDeviceGLES::UpdateBuffer(GfxBuffer* buffer, int usage, int mode, size_t size, const void* data, uint32_t)
{
    // The cast checks nothing, so the buffer must come from CreateIndexBuffer or
    // CreateVertexBuffer.
    if (buffer != nullptr)
        static_cast<DrawBufferGLES*>(buffer)->Update(usage, mode, size, data);
}

void* GfxDeviceGLES::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    return buffer != nullptr ? static_cast<DrawBufferGLES*>(buffer)->BeginWrite(offset, size) : nullptr;
}

void GfxDeviceGLES::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    if (buffer != nullptr)
        static_cast<DrawBufferGLES*>(buffer)->EndWrite(bytesWritten);
}

void GfxDeviceGLES::DeleteBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    // Unregistered before it is deleted, so the device does not hold on to a freed pointer.
    UnregisterBuffer(buffer);
    PALVO_DELETE(static_cast<DrawBufferGLES*>(buffer), kMemGfxDevice);
}

VertexDeclaration* GfxDeviceGLES::GetVertexDeclaration(const VertexChannelLayout& layout)
{
    // The destructor clears this cache, so a declaration must not be used after the device is
    // gone.
    return m_VertexDeclarations.GetVertexDeclaration(layout);
}

// --- Registration ---

namespace
{
struct RegisterGLESDevice
{
    // Runs during static initialisation, when other static objects may not exist yet, so it only
    // hands over a function pointer; no device is created here.
    RegisterGLESDevice() { SetGLESGfxDeviceFactory(&CreateGfxDeviceGLES); }
} s_RegisterGLESDevice;
}
