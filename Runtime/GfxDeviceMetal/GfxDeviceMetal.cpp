/*
 * Implements the engine's graphics device on Metal: transforms, state objects, shader constants,
 * viewport and frame boundaries. State setters record values and raise dirty flags, while the
 * lookup methods turn keys into Metal objects once and keep them. SetShadersThreadable lays out a
 * block in the constant ring and ApplyShaderProperties later writes into that same block. The
 * platform layer is reached through hooks, and MetalFrameState shares the device, queue, command
 * buffer and targets with the free functions. MetalBeginSurfaceFrame raises the frame number,
 * BeginFrame does its once-per-frame work against it, and PresentFrame ends the pass and reports
 * statistics.
 */
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "Platform/System/PlatformSystem.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/InitCleanup.h"
#include "Runtime/GfxDeviceMetal/GpuProgramMetal.h"
#include "Runtime/GfxDeviceMetal/MetalConstantValues.h"
#include "Runtime/GfxDeviceMetal/MetalFormats.h"
#include "Runtime/Graphics/GfxDeviceCreation.h"
#include "Runtime/Graphics/GpuProgramParameters.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Graphics/ShaderPropertySheet.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Mesh/GenericDynamicVBO.h"
#include "Runtime/Graphics/VozoreVarSubProgram.h"
#include "Runtime/Graphics/TextureDecompression.h"

namespace mtl = plat::mtl;

namespace
{
// Supplied by the application layer through SetMetalApplicationHooks. A hook may be null, so each
// call here tests it first.
MetalApplicationHooks s_Hooks;

enum
{
    kBuiltinMatrixView = 0,
    kBuiltinMatrixViewProjection = 2,
};
// Bits of m_MatrixDirty. GetWorldViewMatrix consumes the world and view bits and leaves the
// projection bit standing.
enum
{
    kDirtyWorld = 1,
    kDirtyView = 2,
    kDirtyProjection = 4,
};

Matrix4x4f Product(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out = a;
    out *= b;
    return out;
}

// PVRTC has no GL support: the layer decodes it at replace through the engine's decoder.
bool DecodeForLayer(mtl::PixelFormat format, const void* data, uint32_t width, uint32_t height, uint8_t* rgba)
{
    int32_t engineFormat;
    // The linear and sRGB variants of a format hold the same compressed blocks, so both lead to
    // one engine format. Other formats answer false.
    switch (format)
    {
        case mtl::PixelFormatPVRTC_RGB_2BPP: case mtl::PixelFormatPVRTC_RGB_2BPP_sRGB: engineFormat = 30; break;
        case mtl::PixelFormatPVRTC_RGBA_2BPP: case mtl::PixelFormatPVRTC_RGBA_2BPP_sRGB: engineFormat = 31; break;
        case mtl::PixelFormatPVRTC_RGB_4BPP: case mtl::PixelFormatPVRTC_RGB_4BPP_sRGB: engineFormat = 32; break;
        case mtl::PixelFormatPVRTC_RGBA_4BPP: case mtl::PixelFormatPVRTC_RGBA_4BPP_sRGB: engineFormat = 33; break;
        default: return false;
    }
    return DecompressTextureImage(engineFormat, static_cast<int32_t>(width), static_cast<int32_t>(height), static_cast<const uint8_t*>(data),
                                  static_cast<int32_t>(width), static_cast<int32_t>(height), rgba);
}

// The texture references are dropped before the memory is zeroed; zeroing first would lose the
// pointers and leave the references held. Afterwards the surface is an empty single-sample 2D back
// buffer.
void ResetBackBufferSurface(RenderSurfaceMetal& surface, bool color)
{
    MetalSetSurfaceTextures(&surface, nullptr, nullptr);
    std::memset(static_cast<void*>(&surface), 0, sizeof(surface));
    surface.samples = 1;
    surface.dim = 2;
    surface.backBuffer = 1;
    surface.colorSurface = color ? 1 : 0;
}

// Registered to run at process exit, since the two surfaces live in the shared frame state and
// outlast a device object.
void ReleaseBackBufferSurfaces()
{
    MetalFrameState& state = GetMetalFrameState();
    MetalSetSurfaceTextures(&state.backBufferColor, nullptr, nullptr);
    MetalSetSurfaceTextures(&state.backBufferDepth, nullptr, nullptr);
}

// Copies a display's engine surface into a file-level back-buffer surface: the head byte for
// byte, the texture references retained.
void CopyIntoBackBuffer(RenderSurfaceMetal& destination, const RenderSurfaceBase* source)
{
    // A null source leaves the destination as it was, with the textures of the last surface
    // copied.
    if (source == nullptr)
        return;
    const auto* from = static_cast<const RenderSurfaceMetal*>(source);
    MetalSetSurfaceTextures(&destination, from->texture, from->secondTexture);
    // Only the base part is copied as bytes. The texture pointers were set through
    // MetalSetSurfaceTextures, which keeps their reference counts right; copying them raw would
    // not.
    std::memcpy(static_cast<void*>(static_cast<RenderSurfaceBase*>(&destination)), source, sizeof(RenderSurfaceBase));
}

bool TargetIsBackBuffer()
{
    const RenderSurfaceBase* color = GetMetalFrameState().renderTargets.color[0];
    return color != nullptr && color->backBuffer != 0;
}

// Engine rectangles on the back buffer have row 0 at the bottom; Metal's at the top.
RectInt FlipForBackBuffer(const RectInt& rect)
{
    // Off the back buffer the rectangle passes unchanged. On a target 1080 high, y 0 with height
    // 200 becomes y 880.
    if (!TargetIsBackBuffer())
        return rect;
    const int height = GetMetalFrameState().renderTargets.color[0]->height;
    RectInt flipped = rect;
    flipped.y = height - rect.y - rect.height;
    // A rectangle reaching above the target is cut there. For height 1080, y 1000 and height 200,
    // y comes out as -120, so the height shrinks to 80 and y becomes 0.
    if (flipped.y < 0)
    {
        flipped.height += flipped.y;  // the lower edge stays
        flipped.y = 0;
    }
    // A rectangle wholly above the target would end with a negative height: y 1100 and height 100
    // give -20, which becomes 0.
    if (flipped.height < 0)
        flipped.height = 0;
    return flipped;
}
}

void SetMetalApplicationHooks(const MetalApplicationHooks& hooks) { s_Hooks = hooks; }
const MetalApplicationHooks& GetMetalApplicationHooks() { return s_Hooks; }

// ---- creation and capabilities

void InitMetalGraphicsCaps(GraphicsCapabilities& caps, mtl::Device& device)
{
    // Fills the capabilities with fixed values, apart from the renderer name, which the device
    // gives, and the video memory, which is calculated from the physical memory.
    ConsolePrintf("Initializing Metal device caps\n");
    caps.rendererString = device.name();
    caps.vendorString = "Apple";
    caps.versionString = "Metal";
    caps.fixedVersionString = "Metal";
    caps.driverVersionString = "Metal";
    caps.shaderLevel = 30;
    caps.requiredVertexChannels = 134;
    caps.videoMemoryMB = CalculateMetalVideoMemoryMB(static_cast<uint32_t>(PalvoGetPhysicalMemoryMB()));
    caps.maxAnisotropy = 16;
    caps.maxTextureUnits = 16;
    caps.maxTextureBindPoints = 16;
    caps.maxTexCoords = 16;
    caps.maxTextureSize = 4096;
    caps.maxCubeMapSize = 4096;
    caps.maxRenderTextureSize = 4096;
    caps.maxRenderTargets = 4;
    caps.hasAnisotropicFiltering = caps.hasMipBias = caps.hasTextureMaxLevel = caps.hasMultisampleRenderTargets = true;
    caps.hasBlendColorFactors = caps.hasSeparateAlphaBlend = caps.hasBlendSubtract = caps.hasBlendMinMax = true;
    caps.hasTimerQuery = false;
    caps.hasMipmappedRenderTextures = true;
    for (int format = 14; format <= 20; ++format)
        caps.supportsTextureFormat[format] = true;
    for (int format = 30; format <= 33; ++format)
        caps.supportsTextureFormat[format] = true;
    for (int format = 41; format <= 47; ++format)
        caps.supportsTextureFormat[format] = true;
    caps.supportsTextureFormat[9] = false;
    // Sets entries to true and clears none: formats 7, 9 and 10 keep whatever the capabilities
    // already held.
    for (int format = 0; format <= 19; ++format)
        if (format != 7 && format != 9 && format != 10)
            caps.supportsRenderTextureFormat[format] = true;
    caps.has3DTextures = true;
    caps.npotSupport = 2;
    caps.npotRenderTextureSupport = 2;
    caps.hasSRGBReadWrite = true;
    caps.clearWithDeviceForPartialViewport = false;
    caps.hasRenderToTexture = caps.hasRenderToCubemap = true;
    caps.hasStencil = caps.hasTwoSidedStencil = true;
    caps.hasStencilWithDepthTexture = caps.hasDepthRenderTextures = caps.hasDepthStencilTextures = caps.hasNativeShadowMaps = true;
    caps.clearNewRenderTargets = caps.skipDefaultOpaqueSorting = true;
    caps.isDesktopGL = false;
    caps.hasTransformFeedback = false;
    caps.hasVertexHalfFloat = true;
    caps.immediateUsesDynamicVBO = true;
    caps.immediateAlternativeBindings = true;
    caps.isES20 = false;
}

namespace
{
// The deletions a release posts run later on the device thread, and the driver frees through the
// engine's allocators there. Engine shutdown takes those allocators down last, after the device is
// gone: nothing may still be freeing on that thread when it does. Lowest order: the last shutdown
// callback to run.
InitCleanupRegistrar s_DrainAtShutdown(nullptr, [](void*) { DrainMetalDeviceThread(); }, INT32_MIN, nullptr);
}

// Does nothing when no device was ever set. It can still run after GfxDeviceMetal is destroyed,
// because the frame state keeps its own reference to the Metal device.
void DrainMetalDeviceThread()
{
    // Command buffers still completing release what they kept, whose deletion runs on the GL
    // thread through the engine's allocators: all of it is waited for.
    if (mtl::Device* device = GetMetalFrameState().device)
        device->waitUntilIdle();
}

// The display hook runs before the size and device are asked for. Without a device the result is
// null and the global capabilities stay untouched; with one they are filled before the device
// object is constructed.
GfxDevice* CreateGfxDeviceMetal()
{
    if (s_Hooks.initMainDisplayRendering != nullptr)
        s_Hooks.initMainDisplayRendering();
    uint32_t width = 0, height = 0;
    if (s_Hooks.mainDisplaySize != nullptr)
        s_Hooks.mainDisplaySize(&width, &height);
    ConsolePrintf("Init: screen size %ux%u\n", width, height);
    mtl::Device* device = s_Hooks.metalDevice != nullptr ? s_Hooks.metalDevice() : nullptr;
    if (device == nullptr)
        return nullptr;
    InitMetalGraphicsCaps(GetGraphicsCaps(), *device);
    return PALVO_NEW(GfxDeviceMetal, kMemGfxDevice, device);
}

GfxDeviceMetal::GfxDeviceMetal(mtl::Device* device)
{
    m_WorldMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_WorldViewMatrix.SetIdentity();
    mtl::SetDecompressTextureImage(&DecodeForLayer);
    MetalFrameState& state = GetMetalFrameState();
    // The same device coming back, for example when the graphics device is created again, takes no
    // second reference. For a different one the new reference is taken before the old one is given
    // up.
    if (state.device != device)
    {
        device->retain();  // kept for the life of the process (or until another device replaces it)
        if (state.device != nullptr)
            state.device->release();
        state.device = device;
    }
    // A function-local static runs its initializer once, so creating several devices in one
    // process registers the exit handler a single time.
    static bool s_ExitHandler = [] { return std::atexit(&ReleaseBackBufferSurfaces) == 0; }();
    (void)s_ExitHandler;
    ResetBackBufferSurface(state.backBufferColor, true);
    ResetBackBufferSurface(state.backBufferDepth, false);
    m_BackBufferColor = &state.backBufferColor;
    m_BackBufferDepth = &state.backBufferDepth;
    // A queue already held is kept here; MetalBeginSurfaceFrame asks the hook again at each
    // surface frame.
    if (state.queue == nullptr && s_Hooks.metalCommandQueue != nullptr)
        state.queue = s_Hooks.metalCommandQueue();
    // Needs state.device, set above, because the ring's first rotation allocates a buffer from it.
    m_ConstantRing.BeginFrame();
    InvalidateState();
    ResetFrameStats();
    m_GlobalSlopeDepthBias = 0.0f;
    m_Renderer = kRendererMetal;
    m_GlobalDepthBias = 0.0f;
    m_UserBackfaceMode = false;
    const float ones[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // Sixteen bytes holding one attribute value of four ones. Pipelines are given
    // m_DefaultChannel, which names stream 4, the next number after the four streams tracked in
    // m_BoundVertexBuffers.
    m_DefaultAttributes = device->newBufferWithBytes(ones, sizeof(ones)).detach();
    m_DefaultChannel = 4u | (4u << 24);  // stream 4, offset 0, float, dimension 4
    SetMetalGpuProgramFactory(&GpuProgramMetal::Create);
}

// The program factory is withdrawn first, so no new program is made through it during teardown.
// The pass is ended before its command buffer is released further down, as Metal requires an
// encoder to finish before it goes away. The shared Metal device itself is not released.
GfxDeviceMetal::~GfxDeviceMetal()
{
    SetMetalGpuProgramFactory(nullptr);
    MetalEndRenderPass();
    ReleaseDynamicVBO();
    m_VertexDeclarations.Clear();
    m_ConstantRing.Release();
    for (auto& entry : m_SamplerStates)
        if (entry.second != nullptr)
            entry.second->release();
    m_SamplerStates.clear();
    if (m_DefaultAttributes != nullptr)
        m_DefaultAttributes->release();
    ReleaseStateCaches();
    MetalFrameState& state = GetMetalFrameState();
    // The frame's command buffer goes unsubmitted; its pass was ended above.
    if (state.commandBuffer != nullptr)
    {
        state.commandBuffer->release();
        state.commandBuffer = nullptr;
    }
    // The targets point at surfaces, so they are reset and cannot be taken up by a later device.
    state.renderTargets = RenderSurfaceSetup{};
    state.passState = kMetalPassTargetsSet;
}

// Ends the life of the state objects handed out by the Create methods, so pointers to them must
// not be used afterwards. Entries for Metal objects can be null where creation failed, hence the
// tests before release.
void GfxDeviceMetal::ReleaseStateCaches()
{
    for (auto& entry : m_BlendStates)
        delete entry.second;
    for (auto& entry : m_DepthStates)
        delete entry.second;
    for (auto& entry : m_StencilStates)
        delete entry.second;
    for (auto& entry : m_RasterStates)
        delete entry.second;
    for (auto& entry : m_DepthStencilStates)
        if (entry.second != nullptr)
            entry.second->release();
    m_DepthStencilStates.clear();
    for (auto& entry : m_PipelineStates)
        if (entry.second != nullptr)
            entry.second->release();
    m_PipelineStates.clear();
    m_BlendStates.clear();
    m_DepthStates.clear();
    m_StencilStates.clear();
    m_RasterStates.clear();
}

// Makes the next draw set everything again. Null pointers and -1 stand for "nothing known to be
// bound", so a comparison with real values finds a difference.
void GfxDeviceMetal::InvalidateState()
{
    m_RasterDirty = true;
    m_DepthStencilDirty = true;
    m_TexturesDirty = true;
    for (int i = 0; i < 4; ++i)
    {
        m_BoundVertexBuffers[i] = nullptr;
        m_BoundVertexOffsets[i] = -1;
    }
    m_BoundPipeline = nullptr;
    m_StencilRef = -1;
}

void GfxDeviceMetal::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil) { MetalClear(clearFlags, color, depth, stencil); }

void GfxDeviceMetal::SetInvertProjectionMatrix(bool enable)
{
    if (enable == m_InvertProjectionMatrix)
        return;
    GfxDevice::SetInvertProjectionMatrix(enable);
    m_MatrixDirty |= kDirtyProjection;
    m_RasterDirty = true;
    m_DepthStencilDirty = true;
}

// ---- state objects: one per distinct description for the device's life

const DeviceBlendState* GfxDeviceMetal::CreateBlendState(const GfxBlendStateDesc& desc)
{
    // The map inserts a null entry for a new description, which is then filled through the
    // reference. Equal descriptions therefore give the same pointer, and the setters below can
    // compare states by address alone.
    DeviceBlendState*& state = m_BlendStates[desc];
    if (state == nullptr)
        state = new DeviceBlendState{desc};
    return state;
}

const DeviceDepthState* GfxDeviceMetal::CreateDepthState(const GfxDepthStateDesc& desc)
{
    DeviceDepthState*& state = m_DepthStates[desc];
    if (state == nullptr)
        state = new DeviceDepthState{desc};
    return state;
}

const DeviceStencilState* GfxDeviceMetal::CreateStencilState(const GfxStencilStateDesc& desc)
{
    DeviceStencilState*& state = m_StencilStates[desc];
    if (state == nullptr)
        state = new DeviceStencilState{desc};
    return state;
}

const DeviceRasterState* GfxDeviceMetal::CreateRasterState(const GfxRasterStateDesc& desc)
{
    DeviceRasterState*& state = m_RasterStates[desc];
    if (state == nullptr)
        state = new DeviceRasterState{desc};
    return state;
}

void GfxDeviceMetal::SetBlendState(const DeviceBlendState* state) { m_CurrentBlend = state; }

void GfxDeviceMetal::SetRasterState(const DeviceRasterState* state)
{
    // Setting the same state again costs nothing later: the flag rises only on a change, and is
    // not lowered here, so an earlier pending change survives.
    if (state != m_CurrentRaster)
        m_RasterDirty = true;
    m_CurrentRaster = state;
}

void GfxDeviceMetal::SetDepthState(const DeviceDepthState* state)
{
    if (state != m_CurrentDepth)
        m_DepthStencilDirty = true;
    m_CurrentDepth = state;
}

void GfxDeviceMetal::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    // The reference value is not part of the state object, so the same state with another
    // reference is still a change.
    if (state != m_CurrentStencil || stencilRef != m_StencilRef)
        m_DepthStencilDirty = true;
    m_CurrentStencil = state;
    m_StencilRef = stencilRef;
}

void GfxDeviceMetal::SetUserBackfaceMode(bool enable)
{
    if (enable != m_UserBackfaceMode)
        m_RasterDirty = true;
    m_UserBackfaceMode = enable;
}

void GfxDeviceMetal::SetForceCullMode(int mode)
{
    if (mode != m_ForceCullMode)
        m_RasterDirty = true;
    m_ForceCullMode = mode;
}

void GfxDeviceMetal::SetWireframe(bool wire)
{
    if (wire != m_Wireframe)
        m_RasterDirty = true;
    m_Wireframe = wire;
}

void GfxDeviceMetal::SetNegativeScaleWinding(bool negative)
{
    if (negative != m_NegativeScaleWinding)
        m_RasterDirty = true;
    m_NegativeScaleWinding = negative;
}

void GfxDeviceMetal::SetGlobalDepthBias(float bias, float slopeBias)
{
    // Marks the raster state dirty without comparing, even if both values are unchanged.
    m_GlobalDepthBias = bias;
    m_GlobalSlopeDepthBias = slopeBias;
    m_RasterDirty = true;
}

// Looks the key up and creates the sampler on the first request. The cache owns the reference and
// the caller gets a borrowed pointer, valid until the device is destroyed.
mtl::SamplerState* GfxDeviceMetal::GetMetalSamplerState(const MetalSamplerKey& key)
{
    auto found = m_SamplerStates.find(key);
    if (found != m_SamplerStates.end())
        return found->second;
    mtl::SamplerDescriptor desc;
    desc.minFilter = desc.magFilter = key.filter == 0 ? mtl::SamplerMinMagFilterNearest : mtl::SamplerMinMagFilterLinear;
    // Filter 0 samples the base level only, 1 takes the nearest mip level, and other values blend
    // between two levels.
    desc.mipFilter = key.filter == 0 ? mtl::SamplerMipFilterNotMipmapped : key.filter == 1 ? mtl::SamplerMipFilterNearest : mtl::SamplerMipFilterLinear;
    // Zero leaves the descriptor's own default in place. Larger requests are capped at 16, the
    // limit announced in the capabilities.
    if (key.anisotropy != 0)
        desc.maxAnisotropy = key.anisotropy < 16 ? key.anisotropy : 16;
    desc.sAddressMode = desc.tAddressMode = desc.rAddressMode =
        key.wrap == 0 ? mtl::SamplerAddressModeRepeat : mtl::SamplerAddressModeClampToEdge;
    // A texture sampled with comparison (a shadow map: flag clear) compares less-or-equal, as the
    // GLES device sets its shadow maps; sampled without it, the comparison is never used.
    if ((key.flags & 1) == 0)
        desc.compareFunction = mtl::CompareFunctionLessEqual;
    char label[48];
    std::snprintf(label, sizeof(label), "Sampler_flt%i_wrap%i", key.filter, key.wrap);
    desc.label = label;
    mtl::Device* device = GetMetalFrameState().device;
    mtl::SamplerState* state = device != nullptr ? device->newSamplerStateWithDescriptor(desc).detach() : nullptr;
    // A null result is stored too, so a failed creation is not tried again for this key.
    m_SamplerStates[key] = state;
    return state;
}

mtl::DepthStencilState* GfxDeviceMetal::GetMetalDepthStencilState(const MetalDepthStencilKey& key)
{
    auto found = m_DepthStencilStates.find(key);
    if (found != m_DepthStencilStates.end())
        return found->second;
    // The number of entries so far goes along as a running number, taken before the new one is
    // inserted.
    const mtl::DepthStencilDescriptor desc = MetalDepthStencilDescriptor(key, static_cast<int>(m_DepthStencilStates.size()));
    mtl::Device* device = GetMetalFrameState().device;
    mtl::DepthStencilState* state = device != nullptr ? device->newDepthStencilStateWithDescriptor(desc).detach() : nullptr;
    m_DepthStencilStates[key] = state;
    return state;
}

// Only the key is looked up, and colorCount is used just when the pipeline is first made. Calls
// with equal keys must therefore pass the same count.
mtl::RenderPipelineState* GfxDeviceMetal::GetMetalPipelineState(const MetalPipelineKey& key, int colorCount)
{
    auto found = m_PipelineStates.find(key);
    if (found != m_PipelineStates.end())
        return found->second;
    const mtl::RenderPipelineDescriptor desc = MetalPipelineDescriptor(key, colorCount, m_DefaultChannel);
    mtl::Device* device = GetMetalFrameState().device;
    mtl::RenderPipelineState* state = nullptr;
    if (device != nullptr)
    {
        mtl::Error error;
        state = device->newRenderPipelineStateWithDescriptor(desc, &error).detach();
        if (state == nullptr)
            ConsolePrintf("Metal: Error creating pipeline state: %s\n%s\n", error.localizedDescription.c_str(),
                          error.localizedFailureReason.c_str());
    }
    // Storing a failed pipeline as null means its error is printed once per key rather than at
    // each draw. DestroyGpuProgram removes the entries of a program that goes away.
    m_PipelineStates[key] = state;
    return state;
}

// ---- transforms

void GfxDeviceMetal::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_WorldMatrix = matrix;
    m_MatrixDirty |= kDirtyWorld;
}

// Setting the view also resets the world matrix to identity, so an object's world matrix has to be
// set after it. The view-projection product uses the device projection in force at this call.
void GfxDeviceMetal::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_BuiltinParamValues.GetMatrix(kBuiltinMatrixView) = matrix;
    m_BuiltinParamValues.GetMatrix(kBuiltinMatrixViewProjection) = Product(m_BuiltinParamValues.GetMatrix(kBuiltinMatrixProjection), matrix);
    m_WorldMatrix.SetIdentity();
    m_MatrixDirty |= kDirtyWorld | kDirtyView;
}

void GfxDeviceMetal::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    // Two versions are kept: m_ProjectionMatrix holds the matrix as given, while the built-in
    // value is adjusted in place, through this reference, to the clip space and the inversion
    // flag.
    Matrix4x4f& device = m_BuiltinParamValues.GetMatrix(kBuiltinMatrixProjection);
    device = matrix;
    m_ProjectionMatrix = matrix;
    CalculateDeviceProjectionMatrix(device, GetGraphicsCaps().usesOpenGLClipSpace, m_InvertProjectionMatrix);
    m_MatrixDirty |= kDirtyProjection;
}

// The product is computed on demand, so several matrix changes between two reads cost one
// multiplication. The reference stays valid, but its contents change with a later read after a new
// world or view matrix.
const Matrix4x4f& GfxDeviceMetal::GetWorldViewMatrix()
{
    if (m_MatrixDirty & (kDirtyWorld | kDirtyView))
    {
        m_WorldViewMatrix = Product(m_BuiltinParamValues.GetMatrix(kBuiltinMatrixView), m_WorldMatrix);
        m_MatrixDirty &= ~static_cast<uint32_t>(kDirtyWorld | kDirtyView);
    }
    return m_WorldViewMatrix;
}

const Matrix4x4f& GfxDeviceMetal::GetViewMatrix() { return m_BuiltinParamValues.GetMatrix(kBuiltinMatrixView); }
const Matrix4x4f& GfxDeviceMetal::GetDeviceProjectionMatrix() { return m_BuiltinParamValues.GetMatrix(kBuiltinMatrixProjection); }

// ---- programs (no Metal programs are made yet: stages stay empty until one is set)

bool GfxDeviceMetal::HasActiveShader(int stage) { return stage >= 0 && stage < kShaderTypeCount && m_StagePrograms[stage] != nullptr; }

// Works in two passes over the stages. The first records the programs and reserves room for their
// constants; the second writes values. They cannot be merged, because FinishLayout may move the
// whole block to another buffer and addresses taken earlier would point into the old one.
void GfxDeviceMetal::SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                                          const GpuProgramParameters* const parameters[kShaderTypeCount], const uint8_t* const values[kShaderTypeCount])
{
    MetalEnsureRenderPass();
    // Steps past the previous block, so constants that earlier draws refer to are not overwritten.
    m_ConstantRing.CloseBlock();
    bool writes[kShaderTypeCount] = {};
    for (int stage = 1; stage < kShaderTypeCount; ++stage)
    {
        m_StagePrograms[stage] = programs[stage];
        m_StageParameters[stage] = parameters[stage];
        // The stage's slots were already stored, so a null here also clears what an earlier call
        // had set, and the stage reserves no room.
        if (programs[stage] == nullptr || parameters[stage] == nullptr)
            continue;
        const auto& buffers = parameters[stage]->GetConstantBuffers();
        if (!buffers.empty())
        {
            // A layout that would write past its block in the ring: the program cannot run here.
            std::string reason;
            auto* metal = static_cast<GpuProgramMetal*>(programs[stage]);
            // The program stays recorded for the stage, but gets no room and no values.
            // ApplyShaderProperties makes the same test and skips it as well.
            if (!metal->IsSupported())
                continue;
            if (!CheckMetalConstantBuffer(buffers[0], reason))
            {
                ConsolePrintf("Metal: program not supported: %s\n", reason.c_str());
                metal->MarkNotSupported();
                continue;
            }
            m_ConstantRing.AddStageBuffer(stage, buffers[0].size);
        }
        // Reached also by programs without constant buffers, since their values may still carry
        // texture bindings.
        writes[stage] = values[stage] != nullptr;
    }
    m_ConstantRing.FinishLayout();
    for (int stage = 1; stage < kShaderTypeCount; ++stage)
    {
        // The contents are null when the ring could not get a buffer; no constants are written
        // then.
        if (!writes[stage] || m_ConstantRing.contents == nullptr)
            continue;
        // The writer returns where the texture bindings begin in the value block, or null when
        // there are none to apply.
        const uint8_t* textures = WriteMetalConstantValues(m_ConstantRing.StageData(stage), *parameters[stage], values[stage]);
        if (textures != nullptr)
            ApplyTextureBindings(textures, *this, stage);
    }
}

namespace
{
// The sheet's values written straight into a stage's constants, for tables of one constant buffer
// with vectors and 4 x 4 matrices only, and no textures: what PrepareSheetValues and
// WriteMetalConstantValues do for them, without the value block between. False for other tables.
bool WriteSheetValuesDirectly(uint8_t* base, GpuProgramParameters& parameters, const ShaderPropertySheet& sheet)
{
    const std::vector<GpuProgramParameters::ConstantBuffer>& buffers = parameters.GetConstantBuffers();
    if (buffers.size() != 1 || !parameters.GetValueParams().empty() || !parameters.GetTextureParams().empty())
        return false;
    // An array, or an entry whose matrix flag disagrees with its row count, sends the whole table
    // to the general path. This is checked before anything is written, so a false answer leaves
    // the block unchanged.
    for (const GpuProgramParameters::ValueParameter& p : buffers[0].valueParams)
        if (p.arraySize > 1 || (p.isMatrix != 0) != (p.rowCount > 1))
            return false;
    parameters.MakeReady();
    for (const GpuProgramParameters::ValueParameter& p : buffers[0].valueParams)
    {
        if (p.isMatrix != 0)
        {
            const int offset = sheet.FindMatrixOffset(p.nameIndex);
            // A property the sheet lacks keeps the bytes already in the block, the values
            // SetShadersThreadable or an earlier sheet wrote.
            if (offset >= 0)
                WriteMetalMatrixValue(base, p.type, p.index, sheet.GetMatrixAt(offset).GetPtr());
            continue;
        }
        // One-column parameters are looked up among the floats, wider ones among the vectors.
        const int offset = p.colCount == 1 ? sheet.FindFloatOffset(p.nameIndex) : sheet.FindVectorOffset(p.nameIndex);
        if (offset < 0)
            continue;
        // A float is padded to four components so both kinds share one writer, which is given the
        // real column count.
        const Vector4f value = p.colCount == 1 ? Vector4f(sheet.GetFloatAt(offset), 0.0f, 0.0f, 0.0f) : sheet.GetVectorAt(offset);
        const float floats[4] = {value.x, value.y, value.z, value.w};
        WriteMetalVectorValue(base, p.type, p.index, floats, p.colCount);
    }
    return true;
}
}

// The sheet's values land in the current block, the one the next draw uses: no new layout.
void GfxDeviceMetal::ApplyShaderProperties(const ShaderPropertySheet& properties)
{
    for (int stage = 1; stage < kShaderTypeCount; ++stage)
    {
        GpuProgram* program = m_StagePrograms[stage];
        const GpuProgramParameters* parameters = m_StageParameters[stage];
        // Skips stages with no room in the block: empty ones, and programs marked unsupported when
        // their layout was checked.
        if (program == nullptr || parameters == nullptr || !program->IsSupported() || m_ConstantRing.contents == nullptr)
            continue;
        if (WriteSheetValuesDirectly(m_ConstantRing.StageData(stage), *const_cast<GpuProgramParameters*>(parameters), properties))
            continue;
        // The vector is a member so its storage serves again from stage to stage; clearing it
        // keeps one stage's values out of the next.
        m_SheetValues.clear();
        const_cast<GpuProgramParameters*>(parameters)->PrepareSheetValues(properties, m_SheetValues);
        if (m_SheetValues.empty())
            continue;
        const uint8_t* textures = WriteMetalConstantValues(m_ConstantRing.StageData(stage), *parameters, m_SheetValues.data());
        if (textures != nullptr)
            ApplyTextureBindings(textures, *this, stage);
    }
}

// The GPU program is taken out and goes through DestroyGpuProgram, which also drops the pipelines
// built from it; then the emptied wrapper is deleted.
void GfxDeviceMetal::DestroySubProgram(VozoreVar::SubProgram* subProgram)
{
    if (subProgram == nullptr)
        return;
    DestroyGpuProgram(subProgram->TakeGpuProgram());
    delete subProgram;
}

void GfxDeviceMetal::DestroyGpuProgram(GpuProgram* program)
{
    if (program == nullptr)
        return;
    // A later program may be given the same address: pipelines keyed by this one must not answer for it.
    for (auto it = m_PipelineStates.begin(); it != m_PipelineStates.end();)
    {
        // A pipeline goes when either of its programs matches. Erasing returns the next iterator,
        // so only the branch that keeps the entry advances by hand.
        if (it->first.vertexProgram != program && it->first.fragmentProgram != program)
        {
            ++it;
            continue;
        }
        // Forgotten before the release, so a new pipeline at the same address is not mistaken for
        // the one already bound.
        if (it->second == m_BoundPipeline)
            m_BoundPipeline = nullptr;
        if (it->second != nullptr)
            it->second->release();
        it = m_PipelineStates.erase(it);
    }
    delete program;
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
        if (m_StagePrograms[stage] == program)
        {
            m_StagePrograms[stage] = nullptr;
            m_StageParameters[stage] = nullptr;
        }
}

void GfxDeviceMetal::SetGpuProgramName(GpuProgram* program, const char* name)
{
    if (program != nullptr)
        static_cast<GpuProgramMetal*>(program)->SetName(name);
}

DynamicVBO* GfxDeviceMetal::CreateDynamicVBO() { return PALVO_NEW(GenericDynamicVBO, kMemGfxDevice, *this, 2, 4194304, 65536); }

void* GfxDeviceMetal::GetNativeGfxDevice() { return GetMetalFrameState().device; }

// ---- viewport and scissor

void GfxDeviceMetal::SetViewport(const RectInt& rect)
{
    // The engine's rectangle is kept unflipped. The flip depends on the target set at the moment
    // of the call, so a target must be set before its viewport; the scissor follows the same rule.
    m_Viewport = rect;
    MetalSetViewportRect(FlipForBackBuffer(rect));
}

void GfxDeviceMetal::SetScissorRect(const RectInt& rect)
{
    m_Scissor = rect;
    MetalSetScissorRect(FlipForBackBuffer(rect));
}

void GfxDeviceMetal::DisableScissor() { MetalResetScissorRect(); }

// ---- frames

void MetalSetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    GetRealGfxDevice().SetBackBufferColorDepthSurface(color, depth);
}

// Starts a frame on the surfaces the platform hands over. The frame number rises first because
// what follows relies on it: the constant ring stamps its next buffer with it, and
// GfxDeviceMetal::BeginFrame compares against it.
void MetalBeginSurfaceFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    MetalFrameState& state = GetMetalFrameState();
    state.frameNumber.fetch_add(1, std::memory_order_seq_cst);
    // The hook's queue replaces the stored one before a command buffer is acquired, so that buffer
    // is made with the current queue in place.
    if (s_Hooks.metalCommandQueue != nullptr)
        state.queue = s_Hooks.metalCommandQueue();
    MetalAcquireCommandBuffer();
    GfxDevice& device = GetRealGfxDevice();
    device.SetBackBufferColorDepthSurface(color, depth);
    state.backBufferColor.loadAction = 1;
    state.backBufferDepth.loadAction = 1;
    RenderSurfaceSetup setup{};
    setup.color[0] = &state.backBufferColor;
    setup.depth = &state.backBufferDepth;
    setup.colorCount = 1;
    setup.cubemapFace = -1;
    device.SetRenderTargets(setup);
    // The real device may be of another renderer, so the type is checked before the cast that
    // reaches the constant ring.
    if (device.GetRenderer() == kRendererMetal)
        static_cast<GfxDeviceMetal&>(device).GetConstantRing().BeginFrame();
}

void GfxDeviceMetal::BeginFrame()
{
    MetalFrameState& state = GetMetalFrameState();
    const int32_t frame = state.frameNumber.load(std::memory_order_acquire);
    // Several calls within one frame number run the hooks once. Each call still marks the device
    // as inside a frame and makes sure of a command buffer.
    if (m_LastStartedFrame != frame)
    {
        if (s_Hooks.startFrameRendering != nullptr)
            s_Hooks.startFrameRendering();
        if (s_Hooks.mainDisplayEngineColorBuffer != nullptr)
            CopyIntoBackBuffer(state.backBufferColor, s_Hooks.mainDisplayEngineColorBuffer());
        if (s_Hooks.mainDisplayEngineDepthBuffer != nullptr)
            CopyIntoBackBuffer(state.backBufferDepth, s_Hooks.mainDisplayEngineDepthBuffer());
        m_LastStartedFrame = frame;
    }
    m_InsideFrame = true;
    MetalAcquireCommandBuffer();
}

void GfxDeviceMetal::EndFrame() { m_InsideFrame = false; }

void GfxDeviceMetal::PresentFrame()
{
    // Metal needs the encoder ended before its command buffer is committed, so the pass is closed
    // before the platform is notified.
    MetalEndRenderPass();
    const GfxDeviceStats::DrawStats& draw = m_Stats.GetDrawStats();
    MetalFrameStats stats{draw.directCalls + draw.batchedCalls, draw.calls, draw.triangles, draw.vertices};
    if (s_Hooks.notifyPresent != nullptr)
        s_Hooks.notifyPresent(&stats);
    // A new Metal encoder starts without the state of the last one, so nothing remembered as bound
    // may carry over into the next frame.
    InvalidateState();
}

// ---- registration

namespace
{
// The constructor of the static object below registers the factory during static initialization,
// so the engine can create this device without naming its class.
struct RegisterMetalDevice
{
    RegisterMetalDevice() { SetMetalGfxDeviceFactory(&CreateGfxDeviceMetal); }
} s_RegisterMetalDevice;
}
