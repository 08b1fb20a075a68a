/*
 * Holds the behaviour that graphics devices share: tracked state, lists of registered buffers,
 * helper buffers made on demand, statistics, render surface descriptions and id counters. Many
 * operations are empty or return null or zero, and a concrete device overrides the ones it
 * supports. The constructor sets everything up through OnCreate, and the destructor waits for
 * geometry jobs before it frees anything. A concrete device has to clean up its shared buffers
 * while its own DeleteBuffer can still be reached. Process-wide pointers name the device callers
 * talk to and the real device behind it, along with the thread that owns the latter.
 */
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GfxDeviceAsyncCommand.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Graphics/GeometryJobs.h"
#include "Runtime/Graphics/GfxResources.h"
#include "Runtime/Graphics/GfxTextureMap.h"
#include "Runtime/Graphics/GpuProgram.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Graphics/ImmediateMode.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Graphics/DynamicVBO.h"
#include "Runtime/Threads/ThreadSharedObject.h"

namespace
{
// The two pointers may name the same device. When s_RealDevice is null, the accessors for the real
// device fall back to s_Device.
GfxDevice* s_Device;
GfxDevice* s_RealDevice;
std::atomic<std::thread::id> s_RealDeviceOwner;
int s_ThreadingMode;

// Texture ids start after 10; compute-buffer ids at 1. Never reused.
std::atomic<int32_t> s_TextureIDCounter{10};
std::atomic<int32_t> s_ComputeBufferIDCounter{0};

// The node must be in a list. Lists are circular with a sentinel, so both neighbours exist and
// need no null test. The null links left behind are how RegisterBuffer and UnregisterBuffer
// recognise an unlisted buffer.
void Unlink(GfxBufferListNode& node)
{
    node.prev->next = node.next;
    node.next->prev = node.prev;
    node.prev = node.next = nullptr;
}
}

// Incomplete primitives are dropped and quads count as two triangles each: 10 quad vertices give
// (10 / 4) * 2 = 4, a strip of 5 gives 3 triangles, and a line strip of 5 gives 4 lines. The strip
// cases test count first because the unsigned subtraction would wrap for short input.
uint32_t GetPrimitiveCount(int32_t topology, uint32_t count)
{
    switch (topology)
    {
        case kPrimitiveTriangles: return count / 3;
        case kPrimitiveTriangleStrip: return count >= 2 ? count - 2 : 0;
        case kPrimitiveQuads: return (count / 4) * 2;
        case kPrimitiveLines: return count / 2;
        case kPrimitiveLineStrip: return count >= 1 ? count - 1 : 0;
        case kPrimitivePoints: return count;
        default: return 0;
    }
}

// Valid only for a buffer's own node. A sentinel is a bare GfxBufferListNode without an owner, so
// a walk must stop before passing it here.
GfxBuffer* GfxDeviceBufferOwner(const GfxBufferListNode* node)
{
    return static_cast<const GfxBufferLink*>(node)->owner;
}

// The list is circular: a walk is over when it returns to the sentinel, not when it meets null.
const GfxBufferListNode* GfxDeviceBufferNext(const GfxBufferListNode* node)
{
    return node->next;
}

GfxDevice::GfxDevice() : m_GeometryJobFences(kMemGfxDevice)
{
    // The slot-0 fence is never handed out.
    m_GeometryJobFences.Allocate();
    OnCreate();
}

// Overwrites the owning pointers without freeing them, so it is meant to run once per device. When
// the constructor calls it, the derived part does not exist yet, and virtual calls from here reach
// the versions of this class.
void GfxDevice::OnCreate()
{
    m_OwnMatrixBindings.Reset();
    m_BackBufferColor = nullptr;
    m_BackBufferDepth = nullptr;
    m_GeometryJobs = PALVO_NEW(GeometryJobTasks, kMemGfxDevice);
    m_DynamicBatch = DynamicBatchState{};
    m_DynamicBatch.bindings.Clear();
    m_Stats.ResetDrawStats();
    m_SavedStats.ResetDrawStats();
    m_GlobalDepthBias = 0.0f;
    m_GlobalSlopeDepthBias = 0.0f;
    m_StencilRefBits = 0;
    m_InvertProjectionMatrix = false;
    m_UserBackfaceMode = false;
    m_CurrentCubemapFace = -1;
    m_DeviceMode = 0;
    m_ForceCullMode = -1;
    m_RenderTargetValue = -1;
    m_InsideFrame = false;
    m_IsRecording = false;
    m_DeviceReady = false;
    m_Renderer = kRendererNull;
    m_DeviceSetting = 0;
    // Each stage starts out pointing at the device's own binding table, so the pointers can be
    // followed before any program is set.
    for (BuiltinMatrixBinding*& stage : m_StageMatrixBindings)
        stage = &m_OwnMatrixBindings;
    m_DefaultVertexBuffers[0] = m_DefaultVertexBuffers[1] = nullptr;
    m_DynamicVBO = nullptr;
    const GraphicsCapabilities& caps = GetGraphicsCaps();
    m_ImmediateMode = PALVO_NEW(ImmediateModeData, kMemGfxDevice, this, caps.immediateUsesDynamicVBO, caps.immediateAlternativeBindings);
    for (GfxBufferListNode*& sentinel : m_BufferLists)
    {
        sentinel = PALVO_NEW(GfxBufferListNode, kMemGfxDevice);
        // A sentinel linked to itself is the empty list.
        sentinel->prev = sentinel->next = sentinel;
    }
}

GfxDevice::~GfxDevice()
{
    // Must come first: running jobs may still write into the dynamic chunk, and ending their slots
    // uses both m_GeometryJobs and m_DynamicVBO, which are deleted below. The derived part is
    // already destroyed here, so a device whose own EndBufferWrite matters has to wait for its
    // jobs in its own destructor.
    WaitOnAllGeometryJobs();
    if (m_DynamicVBO != nullptr)
        PALVO_DELETE(m_DynamicVBO, kMemGfxDevice);
    m_DynamicVBO = nullptr;
    // Devices clean up their shared buffers first; this catches a device that did not.
    if (m_ImmediateMode != nullptr)
        PALVO_DELETE(m_ImmediateMode, kMemGfxDevice);
    for (GfxBufferListNode*& sentinel : m_BufferLists)
    {
        // Buffers still listed are detached, not deleted. Their links become null, so a later
        // UnregisterBuffer does nothing instead of writing to a freed sentinel.
        while (sentinel->next != sentinel)
            Unlink(*sentinel->next);
        PALVO_DELETE(sentinel, kMemGfxDevice);
        sentinel = nullptr;
    }
    PALVO_DELETE(m_GeometryJobs, kMemGfxDevice);
}

// Call it while the concrete device is still whole, since DeleteBuffer is virtual and the version
// in this class is empty. The pointers are set to null, so a second call and the destructor both
// find nothing left to free.
void GfxDevice::CleanupSharedBuffers()
{
    if (m_ImmediateMode != nullptr)
    {
        PALVO_DELETE(m_ImmediateMode, kMemGfxDevice);
        m_ImmediateMode = nullptr;
    }
    for (GfxBuffer*& buffer : m_DefaultVertexBuffers)
    {
        if (buffer != nullptr)
        {
            DeleteBuffer(buffer);
            buffer = nullptr;
        }
    }
}

void GfxDevice::ReleaseDynamicVBO()
{
    if (m_DynamicVBO != nullptr)
    {
        PALVO_DELETE(m_DynamicVBO, kMemGfxDevice);
        m_DynamicVBO = nullptr;
    }
}

// Creates the object on first use, also after ReleaseDynamicVBO. The result is dereferenced, so
// the device must be able to create one at this point; SetDynamicVBOFrame is the path that accepts
// null.
DynamicVBO& GfxDevice::GetDynamicVBO()
{
    if (m_DynamicVBO == nullptr)
        m_DynamicVBO = CreateDynamicVBO();
    return *m_DynamicVBO;
}

// Returns a buffer of constant vertices, 8 bytes each, that grows on demand and does not shrink.
// kind must be 0 or 1, as it indexes the array unchecked. The result is null when the device
// creates no vertex buffers.
GfxBuffer* GfxDevice::GetDefaultVertexBuffer(int kind, int count)
{
    GfxBuffer*& buffer = m_DefaultVertexBuffers[kind];
    if (buffer == nullptr)
        buffer = CreateVertexBuffer();
    if (buffer == nullptr)
        return nullptr;
    // Zero and negative counts are treated as one vertex, so the buffer is not left empty.
    uint32_t n = count > 1 ? static_cast<uint32_t>(count) : 1u;
    if (buffer->GetBufferSize() < 8u * n)
    {
        // Rounding up to a power of two keeps slowly rising counts from uploading each time: a
        // count of 5 becomes 8 vertices, or 64 bytes, and counts up to 8 then fit.
        uint32_t rounded = 1;
        while (rounded < n)
            rounded <<= 1;
        n = rounded;
        uint32_t* data = static_cast<uint32_t*>(PALVO_MALLOC(kMemTempAlloc, 8u * n));
        for (uint32_t i = 0; i < n; ++i)
        {
            data[2 * i] = kind == 0 ? 0xFFFFFFFFu : 0x00FF0000u;
            data[2 * i + 1] = kind == 0 ? 0u : 0x000000FFu;
        }
        UpdateBuffer(buffer, GfxBuffer::kUsageStatic, 1, 8u * n, data, 0);
        PALVO_FREE(kMemTempAlloc, data);
    }
    return buffer;
}

void GfxDevice::RegisterBuffer(GfxBuffer* buffer)
{
    GfxBufferLink& link = buffer->m_Link;
    // A buffer that is already listed is taken out first, so registering again moves it and does
    // not corrupt the links. This also lets it change list when its kind has changed.
    if (link.next != nullptr)
        Unlink(link);
    // Index buffers go to list 1 and all other kinds to list 0; the new node is put right behind
    // the sentinel.
    GfxBufferListNode* sentinel = m_BufferLists[buffer->GetKind() == GfxBuffer::kIndexBuffer ? 1 : 0];
    link.prev = sentinel;
    link.next = sentinel->next;
    sentinel->next->prev = &link;
    sentinel->next = &link;
}

// Accepts null and buffers that are not listed, so it may be called more than once for the same
// buffer.
void GfxDevice::UnregisterBuffer(GfxBuffer* buffer)
{
    if (buffer != nullptr && buffer->m_Link.next != nullptr)
        Unlink(buffer->m_Link);
}

// --- Life cycle, state reset and miscellaneous ---

void GfxDevice::InvalidateState()
{
    // These return to the values OnCreate gives them, so no forced state from before the reset is
    // carried on.
    m_UserBackfaceMode = false;
    m_ForceCullMode = -1;
    if (m_ImmediateMode != nullptr)
    {
        ImmediateModeVertex& current = m_ImmediateMode->current;
        // Everything in the current immediate vertex becomes zero except the colour, which is set
        // to one in each component.
        std::memset(&current, 0, sizeof(current));
        for (float& c : current.color)
            c = 1.0f;
    }
}

void GfxDevice::BeforePluginRender() { InvalidateState(); }
void GfxDevice::AfterPluginRender() { InvalidateState(); }
int GfxDevice::GetCapabilityValue() { return 0; }
void GfxDevice::SetDeviceSetting(int value) { m_DeviceSetting = value; }

void GfxDevice::SetInvertProjectionMatrix(bool enable)
{
    // This test is needed for correctness, not just speed: the code below negates the matrix in
    // place, so a repeated call with the same value would undo the flip.
    if (enable == m_InvertProjectionMatrix)
        return;
    m_InvertProjectionMatrix = enable;
    m_BuiltinParamValues.GetVector(kBuiltinVectorProjectionParams).x = enable ? -1.0f : 1.0f;
    Matrix4x4f& projection = m_BuiltinParamValues.GetMatrix(kBuiltinMatrixProjection);
    // Elements are stored by column, so 5 and 13 are the y row in columns 1 and 3.
    projection[5] = -projection[5];
    projection[13] = -projection[13];
}

void GfxDevice::BlendBarrier() {}
void GfxDevice::SetStencilRefBits(int bits) { m_StencilRefBits = bits; }

// --- Matrices ---

void GfxDevice::SetWorldMatrixAndType(const Matrix4x4f& matrix, int transformType)
{
    SetWorldMatrix(matrix);
    // Only the bit of value 4 matters here: type 5 turns the negative-scale winding on, type 3
    // turns it off.
    SetNegativeScaleWinding((transformType & 4) != 0);
}

// Changes the matrix in place from a clip depth of -w..w to 0..w. keepDepthRange returns before
// either step, so invertY has no effect with it.
void GfxDevice::CalculateDeviceProjectionMatrix(Matrix4x4f& m, bool keepDepthRange, bool invertY)
{
    if (keepDepthRange)
        return;
    if (invertY)
    {
        m[1] = -m[1];
        m[5] = -m[5];
        m[9] = -m[9];
        m[13] = -m[13];
    }
    // The new z row is half of z plus half of w: a point at z = -w lands on 0 and one at z = w
    // stays at w. Row 2 is read and written within one column, so the order of columns does not
    // matter.
    for (int column = 0; column < 4; ++column)
        m[4 * column + 2] = 0.5f * m[4 * column + 2] + 0.5f * m[4 * column + 3];
}

void GfxDevice::SetLODFadeValue(float value)
{
    Vector4f& fade = m_BuiltinParamValues.GetVector(kBuiltinVectorLODFade);
    // x keeps the exact value and y holds it rounded down to sixteenths: 0.3 gives floor(4.8) = 4,
    // so 0.25. A value of 1 would give 16 / 16, so y is capped at 15 / 16 = 0.9375.
    const float q = std::floor(16.0f * value);
    fade.x = value;
    fade.y = q > 15.0f ? 0.9375f : q / 16.0f;
    fade.z = 0.0f;
    fade.w = 0.0f;
}

// --- Programs and parameters ---

void GfxDevice::ApplySharedShaderProperties(const ShaderPropertySheet& properties) { ApplyShaderProperties(properties); }

GpuProgram* GfxDevice::CreateGpuProgram(int type, const char* source, size_t length, CreateGpuProgramOutput& output)
{
    // The leading :: is required. Without it the name finds this method, which has the same
    // parameters, and the call would recurse without end.
    return ::CreateGpuProgram(type, source, length, output);
}

void GfxDevice::DestroyGpuProgram(GpuProgram* program)
{
    delete program;
}

void GfxDevice::AddConstantBuffer(int, int) {}

// --- Buffers and draws: devices with buffers override these ---

GfxBuffer* GfxDevice::CreateIndexBuffer() { return nullptr; }
GfxBuffer* GfxDevice::CreateVertexBuffer() { return nullptr; }
void GfxDevice::UpdateBuffer(GfxBuffer*, int, int, size_t, const void*, uint32_t) {}
// Null means that nothing was mapped; GeometryJobTasks then leaves the buffer out of the slot and
// makes no matching EndBufferWrite call.
void* GfxDevice::BeginBufferWrite(GfxBuffer*, size_t, size_t) { return nullptr; }
void GfxDevice::EndBufferWrite(GfxBuffer*, size_t) {}
void GfxDevice::DeleteBuffer(GfxBuffer*) {}
VertexDeclaration* GfxDevice::GetVertexDeclaration(const VertexChannelLayout&) { return nullptr; }
void GfxDevice::DrawBuffers(GfxBuffer*, const VertexStreamSource*, int, const DrawBuffersRange*, int, VertexDeclaration*, const VertexChannelBindings&) {}

void GfxDevice::IssuePluginEventCallback(GfxPluginRenderEvent callback, int eventID)
{
    // The callback can change graphics state that this class does not see, so the tracked state is
    // reset before and after it. Both resets happen even when callback is null.
    BeforePluginRender();
    if (callback != nullptr)
        callback(eventID);
    AfterPluginRender();
}

// --- Statistics ---

void GfxDevice::AddBatchedDrawStats(int primitives, int vertices, int mergedDraws)
{
    GfxDeviceStats::DrawStats& s = m_Stats.GetDrawStats();
    // One merged batch raises batchedCalls by 1 and batchedMerged by the draws it replaced:
    // merging 3 draws adds 1 and 3.
    s.batchedCalls += 1;
    s.batchedMerged += mergedDraws;
    s.batchedTriangles += primitives;
    s.batchedVertices += vertices;
}

void GfxDevice::AddDrawCallStats(int primitives, int vertices, int mergedDraws)
{
    GfxDeviceStats::DrawStats& s = m_Stats.GetDrawStats();
    s.directCalls += 1;
    s.directMerged += mergedDraws;
    s.directTriangles += primitives;
    s.directVertices += vertices;
}

void GfxDevice::AddSetPassCall() { m_Stats.GetDrawStats().setPassCalls += 1; }
void GfxDevice::ResetFrameStats() { m_Stats.ResetDrawStats(); }
void GfxDevice::BeginRenderTiming() { m_Stats.BeginRenderTiming(); }
void GfxDevice::EndRenderTiming() { m_Stats.EndRenderTiming(); }

void GfxDevice::SaveFrameStats()
{
    // There is a single saved copy, so save and restore pairs do not nest: a second save replaces
    // the first.
    GfxDeviceStats::CopyDrawStats(m_SavedStats, m_Stats);
    GfxDeviceStats::CopyClientStats(m_SavedStats, m_Stats);
}

void GfxDevice::RestoreFrameStats()
{
    GfxDeviceStats::CopyDrawStats(m_Stats, m_SavedStats);
    GfxDeviceStats::CopyClientStats(m_Stats, m_SavedStats);
}

void GfxDevice::FetchFrameStats() {}

void GfxDevice::SetGlobalDepthBias(float bias, float slopeBias)
{
    m_GlobalDepthBias = bias;
    m_GlobalSlopeDepthBias = slopeBias;
}

// --- Shared data ---

void GfxDevice::ReleaseSharedMeshData(ThreadSharedObject* data)
{
    if (data != nullptr)
        data->Release(kMemVertexData);
}

// The release methods accept null and differ in the memory label they hand to Release, so they are
// not interchangeable.
void GfxDevice::ReleaseSharedTextureData(ThreadSharedObject* data)
{
    if (data != nullptr)
        data->Release(kMemTexture);
}

void GfxDevice::ReleaseSharedRenderNodeData(ThreadSharedObject* data)
{
    if (data != nullptr)
        data->Release(kMemTempJobAlloc);
}

// --- GPU skinning: devices that skin override these ---

GPUSkinPoseBuffer* GfxDevice::CreateGPUSkinPoseBuffer() { return nullptr; }
void GfxDevice::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer*) {}
void GfxDevice::UpdateSkinPoseBuffer(GPUSkinPoseBuffer*, const Matrix4x4f*, int) {}
void GfxDevice::SkinOnGPU(const VertexStreamSource&, GfxBuffer*, GPUSkinPoseBuffer*, GfxBuffer*, int, int, uint32_t, bool) {}

// --- Render surfaces ---

RenderSurfaceBase* GfxDevice::AllocRenderSurface(bool color)
{
    // The size comes from the device, because its surface description may be larger than
    // RenderSurfaceBase. The memory is zeroed and no constructor runs, so a surface type must be
    // valid when filled with zeros, apart from the fields set below.
    const size_t size = GetRenderSurfaceDescSize(color);
    RenderSurfaceBase* surface = static_cast<RenderSurfaceBase*>(PALVO_MALLOC_ALIGNED(kMemGfxDevice, size, 16));
    std::memset(static_cast<void*>(surface), 0, size);
    surface->samples = 1;
    surface->colorSurface = color ? 1 : 0;
    return surface;
}

// Frees the memory without running a destructor; what the platform part holds must be let go
// before, as DestroyRenderSurface does.
void GfxDevice::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    PALVO_FREE(kMemGfxDevice, surface);
}

RenderSurfaceBase* GfxDevice::CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth, int dimension,
                                                       int colorFormat, uint32_t flags)
{
    RenderSurfaceBase* surface = AllocRenderSurface(true);
    surface->textureID = texture;
    surface->width = width;
    surface->height = height;
    surface->samples = samples;
    surface->depth = depth;
    surface->dim = dimension;
    surface->flags = flags;
    surface->backBuffer = 0;
    // A platform failure still returns a surface. Its description is filled in and
    // kSurfaceNoDeviceObject marks it, so callers should look at the flag and not only at the
    // pointer.
    if (!CreateColorSurfacePlatform(surface, colorFormat))
        surface->flags |= kSurfaceNoDeviceObject;
    return surface;
}

RenderSurfaceBase* GfxDevice::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples, int dimension,
                                                       int depthFormat, uint32_t flags)
{
    RenderSurfaceBase* surface = AllocRenderSurface(false);
    surface->textureID = texture;
    surface->width = width;
    surface->height = height;
    surface->samples = samples;
    surface->depth = 1;
    surface->dim = dimension;
    surface->flags = flags;
    surface->backBuffer = 0;
    if (!CreateDepthSurfacePlatform(surface, depthFormat))
        surface->flags |= kSurfaceNoDeviceObject;
    return surface;
}

void GfxDevice::DestroyRenderSurface(RenderSurfaceBase*& surface)
{
    // Back buffer surfaces are left alone and the caller's pointer stays as it is. Otherwise the
    // pointer comes back null, so destroying twice through the same variable is harmless.
    if (surface == nullptr || surface->backBuffer)
        return;
    // The platform part goes first because it still needs the description that the next line
    // frees.
    DestroyRenderSurfacePlatform(surface);
    DeallocRenderSurface(surface);
    surface = nullptr;
}

void GfxDevice::ResolveDepthIntoTexture(RenderSurfaceBase*, RenderSurfaceBase*) {}
void GfxDevice::ResetActiveSurfaceFlags() {}
void GfxDevice::ResetSurfaceFlag(RenderSurfaceBase*) {}

int GfxDevice::GetActiveRenderTargetWidth()
{
    // Reads colour target 0 only, and answers 0 when none is active.
    RenderSurfaceBase* surface = GetActiveRenderColorSurface(0);
    return surface != nullptr ? surface->width : 0;
}

int GfxDevice::GetActiveRenderTargetHeight()
{
    RenderSurfaceBase* surface = GetActiveRenderColorSurface(0);
    return surface != nullptr ? surface->height : 0;
}

RenderSurfaceBase* GfxDevice::GetBackBufferColorSurface() { return m_BackBufferColor; }
RenderSurfaceBase* GfxDevice::GetBackBufferDepthSurface() { return m_BackBufferDepth; }

// Copies the descriptions into the existing back buffer surfaces instead of swapping pointers, so
// pointers handed out earlier stay valid. Colour and depth are handled separately, and a null on
// either side skips that half.
void GfxDevice::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (color != nullptr && m_BackBufferColor != nullptr)
    {
        CopyRenderSurfaceDesc(m_BackBufferColor, color);
        // The copy has overwritten this mark with the source's value. It must be set again, or
        // DestroyRenderSurface would accept the back buffer.
        m_BackBufferColor->backBuffer = 1;
    }
    if (depth != nullptr && m_BackBufferDepth != nullptr)
    {
        CopyRenderSurfaceDesc(m_BackBufferDepth, depth);
        m_BackBufferDepth->backBuffer = 1;
    }
}

void GfxDevice::CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source)
{
    // The size follows the source's kind, so the destination must be a surface of the same kind; a
    // smaller one would be written past its end.
    std::memcpy(static_cast<void*>(destination), source, GetRenderSurfaceDescSize(source->colorSurface != 0));
}

bool GfxDevice::CheckRenderTargetSize(int width, int height)
{
    const int maxSize = GetGraphicsCaps().maxRenderTextureSize;
    return width <= maxSize && height <= maxSize;
}

// --- Texture ids ---

TextureID GfxDevice::CreateTextureID()
{
    // fetch_add returns the old value, so the first id is 11. Relaxed order is enough, since only
    // uniqueness across threads matters and no other data is published with the id.
    return s_TextureIDCounter.fetch_add(1, std::memory_order_relaxed) + 1;
}

void GfxDevice::FreeTextureID(TextureID) {}

void GfxDevice::RegisterNativeTexture(TextureID texture, void* nativeTexture, int)
{
    if (GfxTextureMap* map = GetGfxTextureMap())
        map->InsertOrAssign(texture, nativeTexture);
}

void GfxDevice::UnregisterNativeTexture(TextureID texture)
{
    // Without a texture map the request is dropped, here as in RegisterNativeTexture.
    if (GfxTextureMap* map = GetGfxTextureMap())
        map->Erase(texture);
}

SparseTextureInfo GfxDevice::CreateSparseTexture(TextureID, int, int, int, int, int) { return SparseTextureInfo{1, 1}; }
void GfxDevice::UploadSparseTextureTile(TextureID, int, int, int, const uint8_t*, size_t, int) {}

// --- Frames ---

void GfxDevice::PresentFrameToSurface(RenderSurfaceBase*) { PresentFrame(); }

void GfxDevice::SetDynamicVBOFrame(uint16_t frame)
{
    // A device whose drawing side has no dynamic buffer yet answers null.
    if (m_DynamicVBO == nullptr)
        m_DynamicVBO = CreateDynamicVBO();
    // EndFrame is skipped when there is still no object; creation is tried again on the next call.
    if (m_DynamicVBO != nullptr)
        m_DynamicVBO->EndFrame(frame);
}

bool GfxDevice::HandleInvalidState() { return true; }
void GfxDevice::Reserved123() {}
uint32_t GfxDevice::InsertCPUFence() { return 0; }
uint32_t GfxDevice::GetNextCPUFence() { return 0; }
void GfxDevice::WaitOnCPUFence(uint32_t) {}
void GfxDevice::AcquireThreadOwnership() {}
void GfxDevice::ReleaseThreadOwnership() {}
void GfxDevice::Reserved142() {}
void GfxDevice::RefreshContextState() {}
void GfxDevice::SetTextureName(TextureID, const char*) {}
void GfxDevice::SetRenderSurfaceName(RenderSurfaceBase*, const char*) {}
void GfxDevice::SetBufferName(GfxBuffer*, const char*) {}
void GfxDevice::SetGpuProgramName(GpuProgram*, const char*) {}
void GfxDevice::FlushPendingCommands() {}
int GfxDevice::GetDefaultRTFormat() { return 0; }
int GfxDevice::GetDefaultHDRRTFormat() { return 2; }
void* GfxDevice::GetNativeGfxDevice() { return nullptr; }
void* GfxDevice::GetNativeTexturePointer(TextureID) { return nullptr; }

// --- Compute: devices with compute override these ---

ComputeBufferID GfxDevice::CreateComputeBufferID()
{
    return s_ComputeBufferIDCounter.fetch_add(1, std::memory_order_relaxed) + 1;
}

void GfxDevice::FreeComputeBufferID(ComputeBufferID) {}
void GfxDevice::SetComputeBufferData(ComputeBufferID, const void*, size_t) {}
void GfxDevice::GetComputeBufferData(ComputeBufferID, void*, size_t) {}
void GfxDevice::CopyComputeBufferCount(ComputeBufferID, ComputeBufferID, uint32_t) {}
void GfxDevice::SetRandomWriteTargetTexture(int, TextureID) {}
void GfxDevice::SetRandomWriteTargetBuffer(int, ComputeBufferID) {}
void GfxDevice::ClearRandomWriteTargets() {}
bool GfxDevice::HasRandomWriteTargets() { return false; }
ComputeProgramHandle GfxDevice::CreateComputeProgram(const uint8_t*, size_t) { return nullptr; }
void GfxDevice::DestroyComputeProgram(ComputeProgramHandle&) {}
void GfxDevice::ResolveComputeProgramResources(ComputeProgramHandle, ComputeConstantBufferList&, ComputeUniformList&, ComputeResourceList&, bool) {}
void GfxDevice::CreateComputeConstantBuffers(unsigned, const uint32_t*, ComputeConstantBufferHandle*) {}
void GfxDevice::DestroyComputeConstantBuffers(unsigned, ComputeConstantBufferHandle*) {}
void GfxDevice::CreateComputeBuffer(ComputeBufferID, size_t, size_t, uint32_t) {}
void GfxDevice::DestroyComputeBuffer(ComputeBufferID) {}
void GfxDevice::SetComputeUniform(ComputeProgramHandle, const ComputeUniformParam&, size_t, const void*) {}
void GfxDevice::UpdateComputeConstantBuffers(unsigned, ComputeConstantBufferHandle*, const uint32_t*, const uint32_t*, const uint8_t*, const uint32_t*) {}
void GfxDevice::UpdateComputeResources(unsigned, const GfxTextureBinding*, unsigned, const uint32_t*, unsigned, const ComputeBufferBinding*, unsigned, const ComputeBufferBinding*) {}
void GfxDevice::BindComputeProgram(ComputeProgramHandle&) {}
void GfxDevice::DispatchComputeProgram(ComputeProgramHandle&, unsigned, unsigned, unsigned) {}
void GfxDevice::DrawNullGeometry(int, int, int) {}
void GfxDevice::DrawNullGeometryIndirect(int, ComputeBufferID, uint32_t) {}

// --- Stereo and displays: no stereo device exists in this system ---

void GfxDevice::SetStereoTarget(int) {}
void GfxDevice::NotifyStereoDeviceA(int) {}
void GfxDevice::NotifyStereoDeviceB(int) {}
void GfxDevice::NotifyStereoDeviceC(int) {}
bool GfxDevice::Reserved190() { return true; }
int GfxDevice::GetFrameValue() { return 0; }
int GfxDevice::Reserved192() { return 0; }
int GfxDevice::SelectDisplay(int) { return 0; }

void GfxDevice::CopyBuiltinParams(GfxDevice& source)
{
    // A raw byte copy, so BuiltinShaderParamValues must not gain members that own memory or point
    // into themselves.
    std::memcpy(static_cast<void*>(&m_BuiltinParamValues), &source.m_BuiltinParamValues, sizeof(BuiltinShaderParamValues));
}

// Runs the function at once on the calling thread, after waiting for the dependency, so it is
// complete on return.
void GfxDevice::ExecuteAsync(GfxExecuteAsyncFunc function, void* argument, JobFence& dependency)
{
    if (!dependency.IsEmpty())
        SyncJobFence(dependency);
    function(argument);
}

namespace
{
// ExecuteAsync passes a single pointer, so the function and its argument travel together in this
// record and RunAsyncCommand unpacks them.
struct AsyncCommandCall
{
    GfxDeviceAsyncCommand::Func function;
    GfxDeviceAsyncCommand::Arg* argument;
};

void RunAsyncCommand(void* call)
{
    const AsyncCommandCall& c = *static_cast<const AsyncCommandCall*>(call);
    c.function(c.argument);
}
}

void GfxDevice::ExecuteAsyncCommand(GfxDeviceAsyncCommand::Func function, GfxDeviceAsyncCommand::Arg* argument, JobFence& fence)
{
    // The record lives on this stack frame. That holds only while ExecuteAsync finishes the call
    // before it returns; a device that defers it must override this method too or keep a copy.
    AsyncCommandCall call{function, argument};
    ExecuteAsync(&RunAsyncCommand, &call, fence);
    // The argument is released once the function has used it, so the caller gives up its reference
    // with the call.
    ReleaseSharedRenderNodeData(argument);
}

// --- Threadable devices ---

void GfxThreadableDevice::SetShadersMainThread(VozoreVar::SubProgram* const*, const ShaderPropertySheet*, const ShaderPropertySheet*)
{
    LogDebugMessage("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead", 0, __FILE__, __LINE__, kLogError, 0, 0);
}

void GfxThreadableDevice::SetRenderThreadActive(bool) {}

// --- Process-wide accessors ---

bool IsGfxDevice() { return s_Device != nullptr; }
// A device must have been set. Code that may run earlier should ask IsGfxDevice or use
// GetGfxDevicePtr, which can return null.
GfxDevice& GetGfxDevice() { return *s_Device; }
GfxDevice* GetGfxDevicePtr() { return s_Device; }
GfxDevice& GetGfxDeviceForResources() { return *s_Device; }
void SetGfxDevice(GfxDevice* device) { s_Device = device; }

GfxDevice* GetRealGfxDevicePtr()
{
    return s_RealDevice != nullptr ? s_RealDevice : s_Device;
}

GfxDevice& GetRealGfxDevice() { return *GetRealGfxDevicePtr(); }
GfxDevice& GetRealGfxDeviceForResources() { return *GetRealGfxDevicePtr(); }

// The calling thread also becomes the owner, so call it on the thread that will drive the device,
// or have that thread call SetRealGfxDeviceThreadOwnership later.
void SetRealGfxDevice(GfxDevice* device)
{
    s_RealDevice = device;
    s_RealDeviceOwner.store(std::this_thread::get_id());
}

void SetRealGfxDeviceThreadOwnership()
{
    s_RealDeviceOwner.store(std::this_thread::get_id());
}

// While no real device is set, every thread counts as the owner.
bool IsRealGfxDeviceThreadOwner()
{
    return s_RealDevice == nullptr || s_RealDeviceOwner.load() == std::this_thread::get_id();
}

void DestroyRealGfxDevice()
{
    if (s_RealDevice == nullptr)
        return;
    // When both pointers name the same device, s_Device is cleared before the delete, so it is not
    // left dangling. A different device in s_Device is left in place. During destruction
    // s_RealDevice is still set.
    if (s_Device == s_RealDevice)
        s_Device = nullptr;
    PALVO_DELETE(s_RealDevice, kMemGfxDevice);
    s_RealDevice = nullptr;
}

void SetGfxThreadingMode(int mode) { s_ThreadingMode = mode; }
int GetGfxThreadingMode() { return s_ThreadingMode; }

int32_t GetCurrentRendererKind()
{
    GfxDevice* device = GetRealGfxDevicePtr();
    // Answers kRendererNull before any device exists, so it can be asked early in start-up.
    return device != nullptr ? device->GetRenderer() : kRendererNull;
}

// Converts between top-left and bottom-left origins. With a target height of 100, y 10 and height
// 20 become top 90 and bottom 70, so y 70 and height 20. A negative height is normalised by the
// min and max.
RectInt FlipRectVertically(const RectInt& rect, int targetHeight)
{
    const int top = targetHeight - rect.y;
    const int bottom = top - rect.height;
    RectInt result = rect;
    result.y = std::max(std::min(top, bottom), 0);
    // The part below 0 is cut off, not moved: y 90 with height 20 in a target of 100 gives top 10
    // and bottom -10, so y 0 and height 10.
    result.height = std::max(std::max(top, bottom) - result.y, 0);
    return result;
}

// Only the bit of value 2 is acted on, and it merely logs an error: flags 3 logs, flags 1 does
// nothing.
void ReloadGfxResources(uint32_t flags)
{
    // Textures and render textures come back with the texture module; shaders cannot reload here.
    if (flags & 2)
        LogDebugMessage("Cannot reload shaders on this platform", 0, __FILE__, __LINE__, kLogError, 0, 0);
}

namespace
{
bool PlayerSettingsHasSRGBReadWrite()
{
    return GetGraphicsCaps().hasSRGBReadWrite;
}

// The player settings sit below the device and ask it through these.
struct PlayerSettingsDeviceRegistrar
{
    // Runs while static objects are being initialised, before any device is set, so it only stores
    // function addresses. The device and its capabilities are first read when the queries are
    // called.
    PlayerSettingsDeviceRegistrar()
    {
        PlayerSettingsDeviceQueries& queries = GetPlayerSettingsDeviceQueries();
        queries.isGfxDevice = &IsGfxDevice;
        queries.hasSRGBReadWrite = &PlayerSettingsHasSRGBReadWrite;
    }
} s_PlayerSettingsDeviceRegistrar;
}
