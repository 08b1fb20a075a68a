#pragma once

#include <cstring>
#include <map>
#include <vector>

#include "Runtime/GfxDeviceMetal/BuffersMetal.h"
#include "Runtime/GfxDeviceMetal/ConstantBufferRingMetal.h"
#include "Runtime/GfxDeviceMetal/MetalFrameState.h"
#include "Runtime/GfxDeviceMetal/MetalStates.h"
#include "Runtime/GfxDeviceMetal/MetalTextureEntryPool.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Math/Matrix4x4.h"

struct GraphicsCapabilities;

// What the device asks of the application layer, which owns the displays and the Metal device.
// Set by the application layer before the device is made; a null entry is a service it lacks.
struct MetalApplicationHooks
{
    void (*initMainDisplayRendering)();
    // The main display's size as the application layer holds it.
    void (*mainDisplaySize)(uint32_t* width, uint32_t* height);
    plat::mtl::Device* (*metalDevice)();
    plat::mtl::CommandQueue* (*metalCommandQueue)();
    // Frame start on every display (acquires the drawables).
    void (*startFrameRendering)();
    RenderSurfaceBase* (*mainDisplayEngineColorBuffer)();
    RenderSurfaceBase* (*mainDisplayEngineDepthBuffer)();
    void (*notifyPresent)(const void* frameStats);
};
void SetMetalApplicationHooks(const MetalApplicationHooks& hooks);
const MetalApplicationHooks& GetMetalApplicationHooks();

// The statistics handed to the application layer at present.
struct MetalFrameStats
{
    int32_t batches;
    int32_t drawCalls;
    int32_t primitives;
    int32_t vertices;
};

template<class T>
struct MetalStateLess
{
    bool operator()(const T& a, const T& b) const { return std::memcmp(&a, &b, sizeof(T)) < 0; }
};

class GfxDeviceMetal : public GfxThreadableDevice
{
public:
    explicit GfxDeviceMetal(plat::mtl::Device* device);
    ~GfxDeviceMetal() override;

    void InvalidateState() override;
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil) override;
    void SetInvertProjectionMatrix(bool enable) override;
    const DeviceBlendState* CreateBlendState(const GfxBlendStateDesc& state) override;
    const DeviceDepthState* CreateDepthState(const GfxDepthStateDesc& state) override;
    const DeviceStencilState* CreateStencilState(const GfxStencilStateDesc& state) override;
    const DeviceRasterState* CreateRasterState(const GfxRasterStateDesc& state) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetSRGBWrite(bool enable) override { m_SRGBWrite = enable; }
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetUserBackfaceMode(bool enable) override;
    void SetForceCullMode(int mode) override;
    void SetWireframe(bool wire) override;
    bool GetWireframe() override { return m_Wireframe; }
    void SetNegativeScaleWinding(bool negative) override;

    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    const Matrix4x4f& GetWorldViewMatrix() override;
    const Matrix4x4f& GetWorldMatrix() override { return m_WorldMatrix; }
    const Matrix4x4f& GetViewMatrix() override;
    const Matrix4x4f& GetProjectionMatrix() override { return m_ProjectionMatrix; }
    const Matrix4x4f& GetDeviceProjectionMatrix() override;

    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() override { return m_Viewport; }
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() override { return false; }
    RectInt GetScissorRect() override { return m_Scissor; }

    void SetTextures(int stage, int count, const GfxTextureBinding* bindings) override;
    void SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisoLevel, float mipBias, bool hasMipMap,
                          int colorSpace, int shadowSampling) override;
    void ApplyShaderProperties(const ShaderPropertySheet& properties) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;
    bool HasActiveShader(int stage) override;
    void DestroySubProgram(VozoreVar::SubProgram* subProgram) override;
    void SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount], const GpuProgramParameters* const parameters[kShaderTypeCount],
                              const uint8_t* const values[kShaderTypeCount]) override;
    void AddConstantBuffer(int, int) override {}
    DynamicVBO* CreateDynamicVBO() override;
    GfxBuffer* CreateIndexBuffer() override;
    GfxBuffer* CreateVertexBuffer() override;
    void UpdateBuffer(GfxBuffer* buffer, int usage, int mode, size_t size, const void* data, uint32_t flags) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelLayout& layout) override;
    size_t GetVertexDeclarationCount() const { return m_VertexDeclarations.GetSize(); }

    void SetRenderTargets(const RenderSurfaceSetup& setup) override;
    void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    void ResolveDepthIntoTexture(RenderSurfaceBase*, RenderSurfaceBase*) override {}
    void DiscardContents(RenderSurfaceBase* surface) override;
    RenderSurfaceBase* GetActiveRenderColorSurface(int index) override;
    RenderSurfaceBase* GetActiveRenderDepthSurface() override;
    int GetActiveRenderTargetCount() override;
    size_t GetRenderSurfaceDescSize(bool) override { return sizeof(RenderSurfaceMetal); }
    bool CreateColorSurfacePlatform(RenderSurfaceBase* surface, int format) override;
    bool CreateDepthSurfacePlatform(RenderSurfaceBase* surface, int format) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;
    void CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source) override;
    void SetSurfaceHint(RenderSurfaceBase*, int, int) override {}

    void RegisterNativeTexture(TextureID texture, void* nativeTexture, int extra) override;
    void UnregisterNativeTexture(TextureID texture) override;
    void UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, size_t dataSize, int width, int height, int format,
                         int mipCount, uint32_t uploadFlags, int extraA, int extraB) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int mipLevel, int x, int y, int width, int height,
                                int format, int colorSpace) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, size_t faceDataSize, int size, int format, int mipCount, uint32_t uploadFlags,
                           int colorSpace) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width, int height, int depth, int format, int mipCount,
                         uint32_t uploadFlags) override;
    void DeleteTexture(TextureID texture) override;
    void* GetNativeTexturePointer(TextureID texture) override;
    void SetTextureName(TextureID texture, const char* name) override;
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override;

    bool IsReadyToBeginFrame() override { return true; }
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    bool IsValidState() override { return true; }
    void FinishRendering() override {}
    void ReloadContextResources() override {}

    bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageReference& image, int x, int y, int width, int height, int destX, int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int x, int y, int width, int height) override;
    void BeforeDrawCall() override;
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                     VertexDeclaration* declaration, const VertexChannelBindings& bindings) override;
    void SetGlobalDepthBias(float bias, float slopeBias) override;
    void* GetNativeGfxDevice() override;
    int GetFrameValue() override { return 1; }

    // The texture-binding cache of a stage and unit (0 at construction).
    int32_t GetCachedTexture(int stage, int unit) const { return m_TextureBindings[stage][unit]; }
    bool IsRasterDirty() const { return m_RasterDirty; }
    uint32_t GetMatrixDirtyBits() const { return m_MatrixDirty; }
    bool IsDepthStencilDirty() const { return m_DepthStencilDirty; }
    plat::mtl::RenderPipelineState* GetBoundPipeline() const { return m_BoundPipeline; }
    // Binds an id's texture and the sampler of its entry on the open pass (fragment stage only);
    // false when the id has no entry.
    bool BindMetalTextureAndSampler(int stage, int unit, int samplerUnit, TextureID id);
    int32_t GetLastStartedFrame() const { return m_LastStartedFrame; }
    plat::mtl::Buffer* GetDefaultAttributeBuffer() const { return m_DefaultAttributes; }
    uint32_t GetDefaultChannel() const { return m_DefaultChannel; }
    ConstantBufferRingMetal& GetConstantRing() { return m_ConstantRing; }
    // The cached sampler state of a key, made on first use (none when the layer refuses it).
    plat::mtl::SamplerState* GetMetalSamplerState(const MetalSamplerKey& key);
    size_t GetSamplerStateCount() const { return m_SamplerStates.size(); }
    // The cached depth-stencil state of a key, made on first use.
    plat::mtl::DepthStencilState* GetMetalDepthStencilState(const MetalDepthStencilKey& key);
    size_t GetDepthStencilStateCount() const { return m_DepthStencilStates.size(); }
    // The cached pipeline state of a key over the current targets' colour count, made on first use;
    // none when the layer refused it (said once, never tried again).
    plat::mtl::RenderPipelineState* GetMetalPipelineState(const MetalPipelineKey& key, int colorCount);
    size_t GetPipelineStateCount() const { return m_PipelineStates.size(); }

    static constexpr int kStageCount = 6;
    static constexpr int kUnitCount = 32;

private:
    void ReleaseStateCaches();
    // Built-in per-draw matrix `entry` (model-view-projection, model-view, model, inverse model,
    // transposed and inverse-transposed model-view).
    Matrix4x4f BuiltinMatrix(int entry, const Matrix4x4f& worldView) const;

    Matrix4x4f m_WorldMatrix;
    Matrix4x4f m_ProjectionMatrix;
    Matrix4x4f m_WorldViewMatrix;
    uint32_t m_MatrixDirty = 0;
    ConstantBufferRingMetal m_ConstantRing;
    GpuProgram* m_StagePrograms[kShaderTypeCount] = {};
    const GpuProgramParameters* m_StageParameters[kShaderTypeCount] = {};
    const DeviceBlendState* m_CurrentBlend = nullptr;
    const DeviceRasterState* m_CurrentRaster = nullptr;
    const DeviceDepthState* m_CurrentDepth = nullptr;
    const DeviceStencilState* m_CurrentStencil = nullptr;
    bool m_RasterDirty = true;
    bool m_DepthStencilDirty = true;
    int32_t m_StencilRef = -1;
    plat::mtl::Buffer* m_BoundVertexBuffers[4] = {};
    plat::mtl::RenderPipelineState* m_BoundPipeline = nullptr;
    int32_t m_TextureBindings[kStageCount][kUnitCount] = {};
    int32_t m_TextureSamplerUnits[kStageCount][kUnitCount] = {};
    bool m_TexturesDirty = true;
    bool m_StrideWarned = false;
    int64_t m_BoundVertexOffsets[4] = {-1, -1, -1, -1};
    std::map<GfxBlendStateDesc, DeviceBlendState*, MetalStateLess<GfxBlendStateDesc>> m_BlendStates;
    std::map<GfxDepthStateDesc, DeviceDepthState*, MetalStateLess<GfxDepthStateDesc>> m_DepthStates;
    std::map<GfxStencilStateDesc, DeviceStencilState*, MetalStateLess<GfxStencilStateDesc>> m_StencilStates;
    std::map<GfxRasterStateDesc, DeviceRasterState*, MetalStateLess<GfxRasterStateDesc>> m_RasterStates;
    VertexDeclarationCacheMetal m_VertexDeclarations;
    std::map<MetalSamplerKey, plat::mtl::SamplerState*, MetalStateLess<MetalSamplerKey>> m_SamplerStates;
    std::map<MetalDepthStencilKey, plat::mtl::DepthStencilState*, MetalStateLess<MetalDepthStencilKey>> m_DepthStencilStates;
    std::map<MetalPipelineKey, plat::mtl::RenderPipelineState*, MetalStateLess<MetalPipelineKey>> m_PipelineStates;
    RectInt m_Viewport{0, 0, 0, 0};
    RectInt m_Scissor{0, 0, 0, 0};
    plat::mtl::Buffer* m_DefaultAttributes = nullptr;
    uint32_t m_DefaultChannel = 0;
    int32_t m_LastStartedFrame = -1;
    bool m_NegativeScaleWinding = false;
    bool m_Wireframe = false;
    bool m_SRGBWrite = false;
    bool m_TextureBindingWarned = false;
    std::vector<uint8_t> m_SheetValues;  // reused by ApplyShaderProperties
};

// Creation: null (capabilities untouched) without a Metal device from the application layer.
GfxDevice* CreateGfxDeviceMetal();
// Returns once the device's threads are idle: every committed command buffer completed and what it
// released deleted (engine shutdown waits so, before the engine's allocators go).
void DrainMetalDeviceThread();
void InitMetalGraphicsCaps(GraphicsCapabilities& caps, plat::mtl::Device& device);

// The frame bridge of the application layer.
void MetalBeginSurfaceFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth);
void MetalSetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth);

// Render passes.
void MetalApplyRenderTargets(const RenderSurfaceSetup& setup);
void MetalEndRenderPass();
void MetalBeginRenderPass(uint32_t clearFlags, const ColorRGBAf& color, int stencil, float depth);
void MetalEnsureRenderPass();
void MetalClear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil);
void MetalSetViewportRect(const RectInt& rect);
void MetalApplyViewport();
void MetalSetScissorRect(const RectInt& rect);
void MetalResetScissorRect();
// Ends the pass, commits the frame so far and waits for it; the surface's resolved texture (or its
// texture) read at the engine rectangle (row 0 at the bottom) clipped to the texture (the rectangle
// becomes the part read), rows top first, in `format` (4, 17, 20, or 14 for BGRA and the rest).
// Empty on failure or when nothing is left.
std::vector<uint8_t> MetalReadbackSurface(RenderSurfaceBase* surface, int& x, int& y, int& width, int& height, int& format);

// Textures and render surfaces.
MetalTextureEntry* FindMetalTextureEntry(TextureID id);
plat::mtl::Texture* GetMetalTexture(TextureID id);
void RegisterMetalTexture(TextureID id, plat::mtl::Texture* texture);
void RemoveMetalTextureEntry(TextureID id);
// `available`: the bytes the caller handed over (0: not known); shorter data uploads nothing.
void UploadMetalTexture(TextureID id, int dimension, int format, const uint8_t* data, size_t faceStride, int width, int height, int depth,
                        int mipCount, int colorSpace, size_t available = 0);
void SetMetalTextureSamplerParams(TextureID id, int filter, int wrap, int anisotropy, bool flag);
// Registers the process's 4 x 4 placeholder under `id` (bilinear, clamp), for textures without pixels yet.
void BindMetalPlaceholderTexture(TextureID id);
RenderSurfaceBase* MetalNewDummySurface(bool color, int width, int height, bool backBuffer);
TextureID MetalRegisterSurfaceTexture(RenderSurfaceBase* surface, plat::mtl::Texture* texture);
// Points a surface at textures (the references are retained; the previous ones released).
void MetalSetSurfaceTextures(RenderSurfaceBase* surface, plat::mtl::Texture* texture, plat::mtl::Texture* secondTexture);
plat::mtl::PixelFormat GetMetalSurfacePixelFormat(const RenderSurfaceBase* surface);
plat::mtl::PixelFormat GetMetalSurfaceStencilPixelFormat(const RenderSurfaceBase* surface);
