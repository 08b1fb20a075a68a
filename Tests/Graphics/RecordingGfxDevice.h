/*
 * Every device operation funnels into Log, which turns its arguments into GfxArg values and
 * appends one GfxCall to the device's list, so the list order is the order in which operations
 * were logged. A test drives code against the device, then reads the list back by operation number
 * and argument position. The contents of finished dynamic chunks are kept in a second list beside
 * it, and ClearCalls empties both. The dynamic vertex buffer and the declaration cache hold
 * references back to the device, so neither may outlive it. Object numbers come from one counter
 * in the device, which ClearCalls leaves running.
 */
#pragma once

// The recording graphics device shared by every graphics test and benchmark. It overrides every
// operation of the interface, logs {operation number, copied arguments}, then runs the shared
// implementation where there is one. Its objects are named by creation order; its buffers and
// its dynamic vertex buffer hold real memory and log the bytes written. The renderer kind and
// the ready flag are settable, so the same device stands in for each kind of real device.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/GfxDeviceOperations.h"
#include "Runtime/Graphics/GfxResources.h"
#include "Runtime/Graphics/GpuProgram.h"
#include "Runtime/Graphics/VertexDeclarationCache.h"
#include "Runtime/Math/ColorRGBA.h"
#include "Runtime/Graphics/DynamicVBO.h"
#include "Runtime/Graphics/VertexChannelLayout.h"

// One logged argument: integers (bools, enums), floats, addresses, texts and copied records.
typedef std::variant<int64_t, double, const void*, std::string, std::vector<uint8_t>> GfxArg;

// An argument's index is its position after the slot in the Log call, so the slot itself is not in
// args. The reader must ask for the kind that was stored: at() throws std::out_of_range for a
// missing index and std::get throws std::bad_variant_access for the wrong kind, so a mismatch
// fails loudly instead of giving a wrong value.
struct GfxCall
{
    int slot;
    std::vector<GfxArg> args;

    // Bools, enums and integers of any width all come back here. Widening follows the type that
    // was logged: an int of -1 reads as -1, but a uint32_t of 0xFFFFFFFF reads as 4294967295.
    // Compare flags and masks as unsigned values.
    int64_t Int(size_t i) const { return std::get<int64_t>(args.at(i)); }
    // A float is widened to double without rounding, so a logged 0.1f equals 0.1f here but not the
    // double 0.1. Write expected values with the f suffix.
    double Float(size_t i) const { return std::get<double>(args.at(i)); }
    // Good for identity checks. The log does not keep the target alive, so the address may point
    // at something already gone; do not read through it unless the test owns the object.
    const void* Address(size_t i) const { return std::get<const void*>(args.at(i)); }
    // The reference points into this call's args. CallsOf returns copies, so a reference taken
    // from its temporary result dangles once that statement ends; keep the returned vector in a
    // variable first.
    const std::string& Text(size_t i) const { return std::get<std::string>(args.at(i)); }
    // For a copied record these are the raw bytes of the object, sizeof(T) of them. To look at
    // fields, memcpy them into a variable of the same type.
    const std::vector<uint8_t>& Bytes(size_t i) const { return std::get<std::vector<uint8_t>>(args.at(i)); }
};

// Device objects carry their creation number (1 for the first object of the device).
struct RecordingBlendState : DeviceBlendState { int order; };
struct RecordingDepthState : DeviceDepthState { int order; };
struct RecordingStencilState : DeviceStencilState { int order; };
struct RecordingRasterState : DeviceRasterState { int order; };

// Ordinary memory takes the place of a GPU buffer, so a test can read what was written. Resize is
// what keeps the vector and the size held by the base class equal; changing memory directly would
// let them drift apart.
class RecordingBuffer : public GfxBuffer
{
public:
    RecordingBuffer(Kind kind, int creationOrder) : GfxBuffer(kind), order(creationOrder) {}
    // vector::resize keeps the common prefix and zero-fills what it adds: going from 64 to 16 and
    // back to 64 bytes leaves bytes 16 to 63 zero. It may also move the storage, so pointers taken
    // from memory before the call must not be used after it. writeOffset is not touched.
    void Resize(size_t size, int usage)
    {
        memory.resize(size);
        SetBufferSize(size);
        SetUsage(usage);
    }
    int order;
    std::vector<uint8_t> memory;
    // BeginBufferWrite is given an offset but EndBufferWrite only a byte count, so the start has
    // to be remembered between the two. There is room for one offset, hence for one open write per
    // buffer at a time.
    size_t writeOffset = 0;
};

class RecordingVertexDeclaration : public VertexDeclaration
{
public:
    // The layout is copied, so the caller's layout may go away while the declaration lives on.
    RecordingVertexDeclaration(const VertexChannelLayout& l, int creationOrder) : layout(l), order(creationOrder) {}
    VertexChannelLayout layout;
    int order;
};

// The vertex buffer class below only stores a reference to the device, so this declaration is
// enough for it. Its methods that use the device cannot be written inline here, as the device type
// is still incomplete.
class RecordingGfxDevice;

// The device's dynamic vertex buffer: chunks live in two fixed blocks of real memory.
class RecordingDynamicVBO : public DynamicVBO
{
public:
    // 1 << 20 is 1,048,576.
    static constexpr size_t kCapacity = 1 << 20;

    // Stores the reference without owning the device, so the device has to be alive for as long as
    // this object is used.
    explicit RecordingDynamicVBO(RecordingGfxDevice& device);
    void EndFrame(uint32_t frame) override;
    DynamicVBOChunkState* GetChunkState(const DynamicVBOChunkHandle& handle, bool create) override;
    void* AllocateVertexSpace(uint32_t bytes, const DynamicVBOChunkHandle& handle) override;
    void* AllocateIndexSpace(uint32_t bytes, const DynamicVBOChunkHandle& handle) override;
    void DrawChunkBuffers(const DynamicVBOChunkHandle& handle, const VertexChannelBindings& bindings, uint32_t presentChannels,
                          VertexDeclaration* declaration, const DrawBuffersRange& range, uint32_t stride) override;
    // The counts are vertices and indices, while the space was requested in bytes. With a stride
    // of 24, a count of 4 vertices covers 96 bytes, which may be less than was allocated for the
    // chunk.
    void FinishChunkWrite(const DynamicVBOChunkHandle& handle, uint32_t vertexCount, uint32_t indexCount) override;

    // The buffer is a member, so its address is the same for the whole life of this object. It
    // must not be deleted on its own.
    RecordingBuffer& GetVertexBuffer() { return m_Vertices; }
    RecordingBuffer& GetIndexBuffer() { return m_Indices; }

private:
    RecordingGfxDevice& m_Device;
    // Write pointers handed out for a chunk point into these blocks, so resizing a block while a
    // chunk is open could leave the caller writing to freed memory.
    RecordingBuffer m_Vertices;
    RecordingBuffer m_Indices;
    // Map nodes do not move, so a pointer to one state stays valid while other chunks are added,
    // until its own entry is erased. operator[] adds a missing entry, so a lookup that must not
    // create one has to go through find.
    std::map<int64_t, DynamicVBOChunkState> m_States;
};

// What a finished dynamic chunk held.
struct RecordedChunkWrite
{
    int32_t chunk;
    // Both vectors own their bytes, so a record stays readable after the block it came from is
    // written again.
    std::vector<uint8_t> vertexBytes;
    std::vector<uint8_t> indexBytes;
};

// A GPU program of the recording program classes: which class made it and with what kind.
class RecordingGpuProgram : public GpuProgram
{
public:
    // programClass is copied into a std::string and so must not be null.
    RecordingGpuProgram(const char* programClass, int programKind) : className(programClass), kind(programKind) {}
    // Empty because there is no real program to receive the values.
    void ApplyValues(const uint8_t*) override {}
    std::string className;  // "GlslGpuProgramGLES" or "GpuProgramMetal"
    int kind;
};

class RecordingGfxDevice : public GfxThreadableDevice
{
public:
    explicit RecordingGfxDevice(int32_t renderer = kRendererNull);
    ~RecordingGfxDevice() override;

    // Grows until ClearCalls. Adding a call may move the storage, so do not hold a reference to an
    // element across another device operation; keep an index or a copy.
    std::vector<GfxCall> calls;
    std::vector<RecordedChunkWrite> chunkWrites;

    // Settable answers.
    bool readyToBeginFrame = true;
    bool validState = true;
    bool restoresInvalidState = true;
    bool platformSurfaceResult = true;
    // ApplyShaderProperties also logs the sheet's flat form (the sheet may not outlive the call).
    bool recordAppliedProperties = false;
    // CaptureScreenshot answers through this when set (it fills the pixels); false otherwise.
    std::function<bool(int x, int y, int width, int height, uint8_t* rgba32)> captureScreenshot;

    // Changes only the reported kind. The log, the creation counter and objects made earlier stay
    // as they are, so switching in the middle of a test does not give a fresh device.
    void SetRenderer(int32_t renderer) { m_Renderer = renderer; }
    // Separate from readyToBeginFrame: setting one does not change the other.
    void SetDeviceReady(bool ready) { m_DeviceReady = ready; }
    std::vector<int> Slots() const;
    // Calls of one operation.
    std::vector<GfxCall> CallsOf(int slot) const;
    // Forgets what was recorded but not the device's state: bound values and existing objects
    // remain, and numbering goes on. If three objects were made before the clear, the next one is
    // number 4.
    void ClearCalls()
    {
        calls.clear();
        chunkWrites.clear();
    }
    // The increment comes first, so 0 is never handed out as a creation number. All callers share
    // the one counter, so a buffer made right after the first blend state would be number 2, not
    // number 1 of its kind.
    int NextOrder() { return ++m_CreationCount; }
    // Refers to the device's own member, so a later change of render targets shows through it.
    // Copy the setup to compare before and after.
    const RenderSurfaceSetup& GetActiveSetup() const { return m_ActiveSetup; }

    // Devices destroyed so far in this process.
    static int DestroyedCount();

    // The comma fold evaluates left to right, which is what makes args[i] match the i-th argument.
    // Log(6, 3u, 1.5f, true) stores slot 6 with integer 3, double 1.5 and integer 1; with no
    // further arguments args stays empty. No lock is taken, so two threads must not log at once,
    // nor may one read calls while another logs.
    template<class... Args>
    void Log(int slot, const Args&... args)
    {
        GfxCall call{slot, {}};
        call.args.reserve(sizeof...(Args));
        (call.args.push_back(ToArg(args)), ...);
        // Moving hands over the argument vector instead of copying it, which matters when it holds
        // whole buffer contents.
        calls.push_back(std::move(call));
    }

    void InvalidateState() override;
    void BeforePluginRender() override;
    void AfterPluginRender() override;
    int GetCapabilityValue() override;
    void SetDeviceSetting(int value) override;
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil) override;
    void SetInvertProjectionMatrix(bool enable) override;
    void BlendBarrier() override;
    // The result is a plain pointer to an object the device keeps; callers compare it or pass it
    // to the matching Set call and do not delete it.
    const DeviceBlendState* CreateBlendState(const GfxBlendStateDesc& state) override;
    const DeviceDepthState* CreateDepthState(const GfxDepthStateDesc& state) override;
    const DeviceStencilState* CreateStencilState(const GfxStencilStateDesc& state) override;
    const DeviceRasterState* CreateRasterState(const GfxRasterStateDesc& state) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetStencilRefBits(int bits) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override;
    void SetUserBackfaceMode(bool enable) override;
    void SetForceCullMode(int mode) override;
    void SetWireframe(bool wire) override;
    bool GetWireframe() override;
    void SetWorldMatrixAndType(const Matrix4x4f& matrix, int transformType) override;
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    const Matrix4x4f& GetWorldViewMatrix() override;
    const Matrix4x4f& GetWorldMatrix() override;
    const Matrix4x4f& GetViewMatrix() override;
    const Matrix4x4f& GetProjectionMatrix() override;
    const Matrix4x4f& GetDeviceProjectionMatrix() override;
    void CalculateDeviceProjectionMatrix(Matrix4x4f& matrix, bool keepDepthRange, bool invertY) override;
    void SetLODFadeValue(float value) override;
    void SetNegativeScaleWinding(bool negative) override;
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() override;
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() override;
    RectInt GetScissorRect() override;
    void SetTextures(int stage, int count, const GfxTextureBinding* bindings) override;
    void SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisoLevel, float mipBias, bool hasMipMap, int colorSpace, int shadowSampling) override;
    void ApplyShaderProperties(const ShaderPropertySheet& properties) override;
    void ApplySharedShaderProperties(const ShaderPropertySheet& properties) override;
    GpuProgram* CreateGpuProgram(int type, const char* source, size_t length, CreateGpuProgramOutput& output) override;
    // An array parameter is really a pointer, so the compiler does not check the length. The
    // caller has to pass kShaderTypeCount entries.
    void SetShadersMainThread(VozoreVar::SubProgram* const subPrograms[kShaderTypeCount], const ShaderPropertySheet* firstSheet,
                              const ShaderPropertySheet* secondSheet) override;
    bool HasActiveShader(int stage) override;
    void DestroySubProgram(VozoreVar::SubProgram* subProgram) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    void AddConstantBuffer(int nameID, int size) override;
    GfxBuffer* CreateIndexBuffer() override;
    GfxBuffer* CreateVertexBuffer() override;
    void UpdateBuffer(GfxBuffer* buffer, int usage, int mode, size_t size, const void* data, uint32_t flags) override;
    // The caller fills the returned memory after this call has ended, so the written content is
    // known only when EndBufferWrite is reached. Pair the two calls and do not resize the buffer
    // between them.
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelLayout& layout) override;
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration, const VertexChannelBindings& bindings) override;
    void ScheduleGeometryJobs(GeometryJobFunc function, const GeometryJobInstruction* jobs, uint32_t count) override;
    void ScheduleDynamicVBOGeometryJobs(GeometryJobFunc function, const DynamicVBOGeometryJobInstruction* jobs, uint32_t count, int topology, DynamicVBOChunkHandle* chunk) override;
    void WaitOnGeometryJobFence(uint32_t fence) override;
    void WaitOnAllGeometryJobs() override;
    void AddBatchedDrawStats(int primitives, int vertices, int mergedDraws) override;
    void BeginDynamicBatching(const VertexChannelBindings& bindings, uint32_t channelMask, uint32_t stride, VertexDeclaration* declaration, size_t vertexCount, size_t indexCount, int topology) override;
    void DynamicBatchMesh(const Matrix4x4f& matrix, const VertexData& vertices, uint32_t firstVertex, uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount, int transformFlags) override;
    void EndDynamicBatching(int transformType) override;
    void AddDrawCallStats(int primitives, int vertices, int mergedDraws) override;
    void AddSetPassCall() override;
    void ReleaseSharedMeshData(ThreadSharedObject* data) override;
    void ReleaseSharedTextureData(ThreadSharedObject* data) override;
    void ReleaseSharedRenderNodeData(ThreadSharedObject* data) override;
    GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer() override;
    void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer) override;
    void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer, const Matrix4x4f* boneMatrices, int boneCount) override;
    void SkinOnGPU(const VertexStreamSource& source, GfxBuffer* secondBuffer, GPUSkinPoseBuffer* poseBuffer, GfxBuffer* destination, int vertexCount, int bonesPerVertex, uint32_t channelMask, bool lastThisFrame) override;
    void SetRenderTargets(const RenderSurfaceSetup& setup) override;
    RenderSurfaceBase* CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth, int dimension, int colorFormat, uint32_t flags) override;
    RenderSurfaceBase* CreateRenderDepthSurface(TextureID texture, int width, int height, int samples, int dimension, int depthFormat, uint32_t flags) override;
    // Takes the pointer itself by reference, so an implementation can change the caller's
    // variable. Other copies of the pointer are not updated.
    void DestroyRenderSurface(RenderSurfaceBase*& surface) override;
    void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    void ResolveDepthIntoTexture(RenderSurfaceBase* depth, RenderSurfaceBase* destination) override;
    void DiscardContents(RenderSurfaceBase* surface) override;
    void ResetActiveSurfaceFlags() override;
    void ResetSurfaceFlag(RenderSurfaceBase* surface) override;
    RenderSurfaceBase* GetActiveRenderColorSurface(int index) override;
    RenderSurfaceBase* GetActiveRenderDepthSurface() override;
    int GetActiveRenderTargetCount() override;
    int GetActiveRenderTargetWidth() override;
    int GetActiveRenderTargetHeight() override;
    RenderSurfaceBase* GetBackBufferColorSurface() override;
    RenderSurfaceBase* GetBackBufferDepthSurface() override;
    void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    size_t GetRenderSurfaceDescSize(bool color) override;
    RenderSurfaceBase* AllocRenderSurface(bool color) override;
    void DeallocRenderSurface(RenderSurfaceBase* surface) override;
    bool CreateColorSurfacePlatform(RenderSurfaceBase* surface, int format) override;
    bool CreateDepthSurfacePlatform(RenderSurfaceBase* surface, int format) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;
    void CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source) override;
    bool CheckRenderTargetSize(int width, int height) override;
    void SetSurfaceHint(RenderSurfaceBase* surface, int hintA, int hintB) override;
    TextureID CreateTextureID() override;
    void FreeTextureID(TextureID texture) override;
    void RegisterNativeTexture(TextureID texture, void* nativeTexture, int extra) override;
    void UnregisterNativeTexture(TextureID texture) override;
    void UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, size_t dataSize, int width, int height, int format, int mipCount, uint32_t uploadFlags, int extraA, int extraB) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int mipLevel, int x, int y, int width, int height, int format, int colorSpace) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, size_t faceDataSize, int size, int format, int mipCount, uint32_t uploadFlags, int colorSpace) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width, int height, int depth, int format, int mipCount, uint32_t uploadFlags) override;
    void DeleteTexture(TextureID texture) override;
    SparseTextureInfo CreateSparseTexture(TextureID texture, int width, int height, int format, int mipCount, int colorSpace) override;
    void UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data, size_t dataSize, int rowPitch) override;
    bool IsReadyToBeginFrame() override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    void PresentFrameToSurface(RenderSurfaceBase* surface) override;
    // The frame number has 16 bits here although the vertex buffer's EndFrame takes 32, so frame
    // 65536 arrives as 0. Code that compares frames must allow for the wrap.
    void SetDynamicVBOFrame(uint16_t frame) override;
    bool IsValidState() override;
    bool HandleInvalidState() override;
    void Reserved123() override;
    void FinishRendering() override;
    uint32_t InsertCPUFence() override;
    uint32_t GetNextCPUFence() override;
    void WaitOnCPUFence(uint32_t fence) override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;
    void ImmediateShape(float x, float y, float z, float size, int shape) override;
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(int primitiveKind, const VertexChannelBindings* bindings) override;
    void ImmediateEnd() override;
    // Calling an empty std::function throws std::bad_function_call, so captureScreenshot has to be
    // tested before it is called. No buffer size is passed: at four bytes a pixel, a 4 by 2
    // capture has 32 bytes, and the callback must stay within that.
    bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageReference& image, int x, int y, int width, int height, int destX, int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int x, int y, int width, int height) override;
    void BeforeDrawCall() override;
    void Reserved142() override;
    void RefreshContextState() override;
    void ResetFrameStats() override;
    void BeginRenderTiming() override;
    void EndRenderTiming() override;
    void SaveFrameStats() override;
    void RestoreFrameStats() override;
    void FetchFrameStats() override;
    void SetGlobalDepthBias(float bias, float slopeBias) override;
    void SetTextureName(TextureID texture, const char* name) override;
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;
    void ReloadContextResources() override;
    void FlushPendingCommands() override;
    int GetDefaultRTFormat() override;
    int GetDefaultHDRRTFormat() override;
    void* GetNativeGfxDevice() override;
    void* GetNativeTexturePointer(TextureID texture) override;
    void IssuePluginEvent(int eventID) override;
    void IssuePluginEventCallback(GfxPluginRenderEvent callback, int eventID) override;
    ComputeBufferID CreateComputeBufferID() override;
    void FreeComputeBufferID(ComputeBufferID buffer) override;
    void SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size) override;
    void GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size) override;
    void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t byteOffset) override;
    void SetRandomWriteTargetTexture(int index, TextureID texture) override;
    void SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer) override;
    void ClearRandomWriteTargets() override;
    bool HasRandomWriteTargets() override;
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t length) override;
    void DestroyComputeProgram(ComputeProgramHandle& program) override;
    void ResolveComputeProgramResources(ComputeProgramHandle program, ComputeConstantBufferList& constantBuffers, ComputeUniformList& uniforms, ComputeResourceList& resources, bool flag) override;
    void CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes, ComputeConstantBufferHandle* outBuffers) override;
    void DestroyComputeConstantBuffers(unsigned count, ComputeConstantBufferHandle* buffers) override;
    void CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride, uint32_t flags) override;
    void DestroyComputeBuffer(ComputeBufferID buffer) override;
    void SetComputeUniform(ComputeProgramHandle program, const ComputeUniformParam& param, size_t byteCount, const void* value) override;
    void UpdateComputeConstantBuffers(unsigned count, ComputeConstantBufferHandle* buffers, const uint32_t* bindPoints, const uint32_t* sizes, const uint8_t* data, const uint32_t* dirtyMasks) override;
    void UpdateComputeResources(unsigned textureCount, const GfxTextureBinding* textures, unsigned samplerCount, const uint32_t* samplers, unsigned bufferCount, const ComputeBufferBinding* buffers, unsigned otherCount, const ComputeBufferBinding* others) override;
    void BindComputeProgram(ComputeProgramHandle& program) override;
    void DispatchComputeProgram(ComputeProgramHandle& program, unsigned threadGroupsX, unsigned threadGroupsY, unsigned threadGroupsZ) override;
    void DrawNullGeometry(int topology, int vertexCount, int instanceCount) override;
    void DrawNullGeometryIndirect(int topology, ComputeBufferID buffer, uint32_t byteOffset) override;
    void SetStereoTarget(int eye) override;
    void NotifyStereoDeviceA(int value) override;
    void NotifyStereoDeviceB(int value) override;
    void NotifyStereoDeviceC(int value) override;
    bool Reserved190() override;
    int GetFrameValue() override;
    int Reserved192() override;
    int SelectDisplay(int displayIndex) override;
    void AsyncResourceUpload(int timeSliceMS, int bufferSizeMB) override;
    void SyncAsyncResourceUpload(int ignored, AsyncUploadCommand* command, int completionValue, int bufferSizeMB) override;
    void CopyBuiltinParams(GfxDevice& source) override;
    void ExecuteAsync(GfxExecuteAsyncFunc function, void* argument, JobFence& dependency) override;
    // The recording vertex buffer refers back to its device, so it has to be destroyed before the
    // device is.
    DynamicVBO* CreateDynamicVBO() override;
    void SetRenderThreadActive(bool active) override;
    void SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount], const GpuProgramParameters* const parameters[kShaderTypeCount], const uint8_t* const values[kShaderTypeCount]) override;

private:
    // The two hooks make and free the declarations the cache holds, and the device reference gives
    // them the log and the creation counter. Virtual calls no longer reach these overrides once
    // the base destructor is running, so declarations that must be freed through
    // DestroyVertexDeclaration have to be released before that point.
    class DeclarationCache : public VertexDeclarationCache
    {
    public:
        explicit DeclarationCache(RecordingGfxDevice& device) : m_Device(device) {}

    protected:
        VertexDeclaration* CreateVertexDeclaration(const VertexChannelLayout& layout) override;
        void DestroyVertexDeclaration(VertexDeclaration* declaration) override;

    private:
        RecordingGfxDevice& m_Device;
    };

    // Copies the object representation, padding included, so two records with equal fields can
    // still differ in their padding bytes; compare fields when that matters. Pointers inside a
    // record are copied as addresses, not what they point to. Only meaningful for plain, trivially
    // copyable types.
    template<class T>
    static std::vector<uint8_t> Copy(const T& value)
    {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&value);
        return std::vector<uint8_t>(bytes, bytes + sizeof(T));
    }
    // Null is stored as an empty text, so the log cannot tell the two apart. Only const char*
    // arguments come here: a char* or a uint8_t pointer matches the template better and is logged
    // as an address.
    static GfxArg ToArg(const char* text) { return std::string(text != nullptr ? text : ""); }
    // Each record type that is to be logged by value needs an overload like this one. At an equal
    // match a non-template function wins over the template below; without one, the record falls to
    // the template's last branch and only its address is kept.
    static GfxArg ToArg(const ColorRGBAf& v) { return Copy(v); }
    static GfxArg ToArg(const Matrix4x4f& v) { return Copy(v); }
    static GfxArg ToArg(const RectInt& v) { return Copy(v); }
    static GfxArg ToArg(const GfxBlendStateDesc& v) { return Copy(v); }
    static GfxArg ToArg(const GfxDepthStateDesc& v) { return Copy(v); }
    static GfxArg ToArg(const GfxStencilStateDesc& v) { return Copy(v); }
    static GfxArg ToArg(const GfxRasterStateDesc& v) { return Copy(v); }
    static GfxArg ToArg(const RenderSurfaceSetup& v) { return Copy(v); }
    static GfxArg ToArg(const VertexChannelBindings& v) { return Copy(v); }
    static GfxArg ToArg(const VertexChannelLayout& v) { return Copy(v); }
    static GfxArg ToArg(const VertexStreamSource& v) { return Copy(v); }
    // The way to log buffer contents: put the bytes in a vector first. A bare data pointer would
    // record only where the bytes were.
    static GfxArg ToArg(const std::vector<uint8_t>& v) { return v; }
    // Handles whatever has no overload of its own, choosing the branch at compile time; branches
    // not chosen are discarded, so each needs to compile only for its own types. Log passes
    // arguments on by reference, so the last branch stores the address of the caller's object and
    // not of a temporary copy.
    template<class T>
    static GfxArg ToArg(const T& value)
    {
        // Must come before the general pointer branch: a function pointer cannot be turned into
        // const void* with static_cast, so a callback argument would not compile there.
        if constexpr (std::is_pointer_v<T> && std::is_function_v<std::remove_pointer_t<T>>)
            return reinterpret_cast<const void*>(value);
        else if constexpr (std::is_pointer_v<T> || std::is_null_pointer_v<T>)
            return static_cast<const void*>(value);
        else if constexpr (std::is_floating_point_v<T>)
            return static_cast<double>(value);
        else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
            return static_cast<int64_t>(value);
        else
            return static_cast<const void*>(&value);  // records the device does not copy
    }

    int m_CreationCount = 0;
    // The vectors hold pointers, so growing one moves only the pointers and the state objects stay
    // where they are. States already handed out therefore remain valid until the device is
    // destroyed.
    std::vector<std::unique_ptr<RecordingBlendState>> m_BlendStates;
    std::vector<std::unique_ptr<RecordingDepthState>> m_DepthStates;
    std::vector<std::unique_ptr<RecordingStencilState>> m_StencilStates;
    std::vector<std::unique_ptr<RecordingRasterState>> m_RasterStates;
    // Kept apart from the log because the interface can ask for current state; ClearCalls does not
    // reset these flags.
    bool m_SRGBWrite = false;
    bool m_Wireframe = false;
    bool m_NegativeScale = false;
    bool m_ScissorEnabled = false;
    // The matrix getters return references, so their results need storage that outlives the call;
    // a combined matrix computed into a local could not be returned that way.
    Matrix4x4f m_World, m_View, m_Projection, m_DeviceProjection, m_WorldView;
    RectInt m_Viewport = {0, 0, 0, 0};
    RectInt m_Scissor = {0, 0, 0, 0};
    RenderSurfaceSetup m_ActiveSetup;
    // Declared last, so it is destroyed first, while the log, the counter and the other members
    // still exist.
    DeclarationCache m_Declarations;
};

// Program classes and device slots: the recording program class for both program slots, and
// recording devices for the GLES and Metal device slots (renderer kind from the level: 1 -> 8,
// 2-4 -> 11, 6-13 -> 17; Metal 16). InstallRecordingGraphics fills them, RemoveRecordingGraphics
// empties them.
void InstallRecordingGraphics();
// The slots are not tied to any object, so what was installed stays in place for later tests until
// this is called.
void RemoveRecordingGraphics();
// The level argument the GLES slot got last (-1 before any call).
int GetLastGLESDeviceLevel();
// The render-surface description size of the recording device: the common head and a tail.
constexpr size_t kRecordingSurfaceSize = 48;

// Collects console output for the life of the object.
class ConsoleCapture
{
public:
    // The object has no fields, so the collected text is held outside it.
    ConsoleCapture();
    // Ends the capture on every way out of the scope, including an early return or an exception
    // from a failed check.
    ~ConsoleCapture();
    // A copy would have a destructor of its own and end the same capture twice, so copying is
    // ruled out.
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;
    // Returns a reference, not a snapshot: read it while the capture is alive, and copy it if the
    // text is needed afterwards.
    const std::string& Text() const;
};
