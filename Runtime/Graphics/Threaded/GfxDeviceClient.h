/*
 * Puts a front end with the full GfxDevice interface before the real device, so callers need not
 * know which thread does the work. A call is packed by Write or WritePayload into the stream that
 * m_Stream points at and passed on with Submit, or goes to the linked real device, depending on
 * m_Serialize. State that callers ask back, such as viewport, scissor, matrices and active
 * surfaces, is mirrored in members here, so an answer need not wait for the worker. State objects
 * are looked up by the bytes of their descriptors in four maps. The real device must be linked
 * before the direct path can be used, and each recording that is begun has to be ended before
 * another can start.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/Threaded/ThreadedResources.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Threads/CommandStreamBuffer.h"

// Forward declarations are enough because this header handles these types just through pointers
// and references. An inline method that used a member of one of them would need the full
// definition here.
class GfxDeviceWorker;
class ThreadedDisplayList;
struct DisplayListContext;

// The device rendering code talks to when rendering runs on a render thread: every operation
// either goes into the command stream for the worker or, while the client is not serialising,
// straight to the real device. What callers need back at once comes from the client's own state
// and from proxies the worker fills later. Between BeginRecording and EndRecording the commands
// go into a display list instead.
class GfxDeviceClient : public GfxDevice
{
public:
    // This is 8,388,608 bytes, so the limit of half the ring that WritePayload works with is
    // 4,194,304 bytes. On the live stream a 5 MiB payload that is not handed over by address is
    // therefore split into chunks, while a 3 MiB one goes inline. Changing the size moves that
    // limit too.
    static constexpr uint32_t kRingSize = 8 * 1024 * 1024;
    static constexpr int kPlaybackLevels = 4;

    // Takes no device: m_RealDevice starts null and is supplied afterwards through LinkRealDevice.
    GfxDeviceClient(bool threaded, uint32_t flags);
    // The base destructor is virtual, so deleting the client through the GfxDevice pointer that
    // CreateThreadedClientGfxDevice returns runs this destructor as well.
    ~GfxDeviceClient() override;

    // Links the real device the worker made (null with kGfxCreateNoRealDevice).
    void LinkRealDevice(GfxDevice* realDevice);
    GfxDeviceWorker* GetWorker() const { return m_Worker; }
    // Null before LinkRealDevice, and still null after it when the client was made with
    // kGfxCreateNoRealDevice, so the result needs a check before use.
    GfxDevice* GetRealDevice() const { return m_RealDevice; }
    bool IsThreaded() const { return m_Threaded; }
    // Not the same as IsThreaded: a threaded client stops serialising while the main thread owns
    // the real device, and its ordinary calls then go straight to that device.
    bool IsSerializing() const { return m_Serialize; }
    // Refers to the stream that is current at the time of the call. A reference kept while
    // m_Stream is pointed elsewhere goes on naming the old stream, so fetch it again after a
    // recording begins or ends.
    CommandStreamBuffer& GetCommandStream() { return *m_Stream; }
    CommandStreamBuffer* GetLiveStream() const;
    // The index is not checked, so m_CurrentContext must stay 0 or 1 and that slot must hold a
    // context. The reference does not follow a later change of the index.
    DisplayListContext& GetCurrentContext() { return *m_Contexts[m_CurrentContext]; }

    // Display lists: a second BeginRecording while one is open is refused.
    bool BeginRecording();
    // The list (one reference is the caller's) and true when the recording can be replayed.
    bool EndRecording(ThreadedDisplayList** outList, const ShaderPropertySheet* patchValues);
    // The array bound in the parameter is not enforced by the language, since the argument arrives
    // as a plain pointer. The caller must supply kShaderTypeCount entries, one for each stage.
    void SetActiveShaderStages(const bool stages[kShaderTypeCount]);

    // Operations that wait for the worker cannot be answered while recording: they are refused.
    bool RefuseWhileRecording(const char* operation);

    void InvalidateState() override;
    void BeforePluginRender() override;
    void AfterPluginRender() override;
    int GetCapabilityValue() override;
    void SetDeviceSetting(int value) override;
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil) override;
    void SetInvertProjectionMatrix(bool enable) override;
    void BlendBarrier() override;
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
    // The result comes back through the matrix argument, which is overwritten. Pass a copy if the
    // original projection is still needed.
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
    void SetShadersMainThread(VozoreVar::SubProgram* const subPrograms[kShaderTypeCount], const ShaderPropertySheet* firstSheet,
                              const ShaderPropertySheet* secondSheet) override;
    bool HasActiveShader(int stage) override;
    void DestroySubProgram(VozoreVar::SubProgram* subProgram) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    void AddConstantBuffer(int nameID, int size) override;
    GfxBuffer* CreateIndexBuffer() override;
    GfxBuffer* CreateVertexBuffer() override;
    void UpdateBuffer(GfxBuffer* buffer, int usage, int mode, size_t size, const void* data, uint32_t flags) override;
    // Opens a write that EndBufferWrite closes. The caller fills the returned memory in between,
    // and the byte count given at the end is separate from the size asked for here, so the caller
    // can reserve an upper bound first and report the real amount later.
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
    // Opens a batch: the DynamicBatchMesh calls that follow add meshes to it and
    // EndDynamicBatching closes it. The counts given here are for the batch, while each mesh
    // passes its own vertex and index counts.
    void BeginDynamicBatching(const VertexChannelBindings& bindings, uint32_t channelMask, uint32_t stride, VertexDeclaration* declaration, size_t vertexCount, size_t indexCount, int topology) override;
    // Indices are 16 bits wide, so they can name at most 65,536 different vertices, 0 to 65,535.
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
    void SkinOnGPU(const VertexStreamSource& source, GfxBuffer* secondBuffer, GPUSkinPoseBuffer* poseBuffer, GfxBuffer* destination, int vertexCount, int bonesPerVertex,
                   uint32_t channelMask, bool lastThisFrame) override;
    void SetRenderTargets(const RenderSurfaceSetup& setup) override;
    RenderSurfaceBase* CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth, int dimension, int colorFormat, uint32_t flags) override;
    RenderSurfaceBase* CreateRenderDepthSurface(TextureID texture, int width, int height, int samples, int dimension, int depthFormat, uint32_t flags) override;
    // The pointer is taken by reference, so the call can change the caller's own variable. Other
    // copies of the same pointer are not updated through it and must not be used afterwards.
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
    // The ID comes before any contents: the upload calls, CreateSparseTexture and
    // RegisterNativeTexture take an existing ID as input.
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
    void SetDynamicVBOFrame(uint16_t frame) override;
    bool IsValidState() override;
    bool HandleInvalidState() override;
    void Reserved123() override;
    void FinishRendering() override;
    uint32_t InsertCPUFence() override;
    uint32_t GetNextCPUFence() override;
    // Takes a fence number of the kind InsertCPUFence returns, so the insertion and the wait can
    // be placed far apart in the caller's frame.
    void WaitOnCPUFence(uint32_t fence) override;
    // Pair each call with ReleaseThreadOwnership. Between the two the main thread may use the real
    // device directly, but commands covered by UsesStreamAlways still go to the stream.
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
    // The buffer comes without a size, so its length cannot be checked here. With four bytes for
    // each pixel the caller must provide width * height * 4 bytes, which is 8,294,400 for 1920 by
    // 1080.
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
    // While the client is serialising, the callback reaches the worker through the stream, so it
    // runs later than this call and on the render thread. The function, and whatever it reads,
    // must still be valid then and must not count on running on the calling thread.
    void IssuePluginEventCallback(GfxPluginRenderEvent callback, int eventID) override;
    ComputeBufferID CreateComputeBufferID() override;
    void FreeComputeBufferID(ComputeBufferID buffer) override;
    void SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size) override;
    // Needs contents that come from the device side, unlike the getters answered from members
    // here. The destination must have room for size bytes.
    void GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size) override;
    void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t byteOffset) override;
    void SetRandomWriteTargetTexture(int index, TextureID texture) override;
    void SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer) override;
    void ClearRandomWriteTargets() override;
    bool HasRandomWriteTargets() override;
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t length) override;
    void DestroyComputeProgram(ComputeProgramHandle& program) override;
    void ResolveComputeProgramResources(ComputeProgramHandle program, ComputeConstantBufferList& constantBuffers, ComputeUniformList& uniforms, ComputeResourceList& resources, bool flag) override;
    // The two arrays run in parallel: sizes supplies count entries and outBuffers must have room
    // for count handles, with entry i of one belonging to entry i of the other.
    void CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes, ComputeConstantBufferHandle* outBuffers) override;
    void DestroyComputeConstantBuffers(unsigned count, ComputeConstantBufferHandle* buffers) override;
    // The buffer ID must already exist, from CreateComputeBufferID. Size is given as elements and
    // bytes per element: 1,000 elements with a stride of 16 need 16,000 bytes.
    void CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride, uint32_t flags) override;
    void DestroyComputeBuffer(ComputeBufferID buffer) override;
    void SetComputeUniform(ComputeProgramHandle program, const ComputeUniformParam& param, size_t byteCount, const void* value) override;
    // One count covers the handles, bind points, sizes and dirty masks, which are matched by
    // index. The data pointer has no length of its own, so its extent has to follow from the
    // sizes.
    void UpdateComputeConstantBuffers(unsigned count, ComputeConstantBufferHandle* buffers, const uint32_t* bindPoints, const uint32_t* sizes, const uint8_t* data, const uint32_t* dirtyMasks) override;
    void UpdateComputeResources(unsigned textureCount, const GfxTextureBinding* textures, unsigned samplerCount, const uint32_t* samplers, unsigned bufferCount, const ComputeBufferBinding* buffers, unsigned otherCount, const ComputeBufferBinding* others) override;
    void BindComputeProgram(ComputeProgramHandle& program) override;
    void DispatchComputeProgram(ComputeProgramHandle& program, unsigned threadGroupsX, unsigned threadGroupsY, unsigned threadGroupsZ) override;
    void DrawNullGeometry(int topology, int vertexCount, int instanceCount) override;
    // The draw arguments are read from the buffer at byteOffset when the draw runs, so the vertex
    // and instance counts are not known to the caller's side at this point.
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
    DynamicVBO* CreateDynamicVBO() override;

private:
    // Both friends can reach the private stream, the recording state and the write helpers, so a
    // change to any of those has to be checked against these two classes as well.
    friend class ThreadedDynamicVBO;
    friend class ThreadedDisplayList;

    // The command code is fixed at compile time and the argument types are deduced from the call.
    // The exact types and their order are part of the command's layout, so passing an int where
    // the reader expects a narrower type would put the two sides out of step; cast at the call if
    // needed.
    template<uint32_t Code, class... Args>
    void Write(const Args&... args);
    // Acts on whatever stream m_Stream points at, the same one Write uses. WritePayload submits by
    // itself, so a command that ends with a payload needs no extra call.
    void Submit() { m_Stream->WriteSubmitData(); }
    // Commands that go to the stream even while the main thread owns the real device: written
    // whenever the client is threaded, and into a display list that is being recorded.
    bool UsesStreamAlways() const { return m_Threaded || m_IsRecording; }
    // Blocks on the worker, which makes it unusable during a recording: the commands are then
    // being collected in a list and not executed, so there is no result to wait for. Operations
    // built on this wait have to go through RefuseWhileRecording first.
    void WaitForWorker();
    // A byte payload: by address (hand-over), in chunks (above half the ring, live stream only)
    // or inline; always submitted.
    void WritePayload(const void* data, size_t size, bool handOver);
    void WriteText(const char* text);
    // Concerns the recording in progress: once it is marked, EndRecording reports false, telling
    // its caller not to replay the list.
    void MarkNotReplayable();
    void SetUsageOfActiveSurfaces(uint8_t colorUsage, uint8_t depthUsage, bool color, bool depth);

    // Has no initialiser here, and neither do m_Threaded, m_Serialize, m_Contexts and m_Stream.
    // The constructor must set them all before anything reads them; a new constructor would have
    // to do the same.
    uint32_t m_Flags;
    // The direct path goes through this pointer, so m_Serialize may be false for a device call
    // only when this is not null.
    GfxDevice* m_RealDevice = nullptr;
    GfxDeviceWorker* m_Worker = nullptr;
    bool m_Threaded;
    // Chooses the path for ordinary commands and can change during the client's life, whereas
    // m_Threaded describes how the client was set up. With m_Threaded true and this false,
    // ordinary commands go to the real device while UsesStreamAlways still returns true.
    bool m_Serialize;
    int m_RecordingDepth = 0;
    DisplayListContext* m_Contexts[2];
    int m_CurrentContext = 0;
    // Held as a pointer because the target changes: commands go to the worker's stream normally
    // and into a display list while one is being recorded. Write and Submit must both see the same
    // target, or data would be submitted on a stream it was not written to.
    CommandStreamBuffer* m_Stream;

    // These entries, like the depth and raster ones below, live inside the client and share its
    // lifetime. The maps hold plain pointers, so cleanup must never delete an address that lies in
    // one of these arrays.
    ClientBlendStateEntry m_PrebuiltBlend[16];
    ClientDepthStateEntry m_PrebuiltDepth[18];
    ClientRasterStateEntry m_PrebuiltRaster[3];
    // Orders descriptors by their raw bytes, which gives the maps a consistent order without a
    // comparison for each type. Padding counts too: two descriptors with equal fields but
    // different padding become two keys, so clear the whole struct before filling it. The order is
    // not numeric either: on a little-endian machine a 32-bit 256 (00 01 00 00) sorts before 1 (01
    // 00 00 00).
    struct BytesLess
    {
        // Both arguments have the same type T, so comparing sizeof(T) bytes stays inside each
        // object. The types must be plain data: a pointer member would be compared by address and
        // not by what it points to.
        template<class T>
        bool operator()(const T& a, const T& b) const { return std::memcmp(&a, &b, sizeof(T)) < 0; }
    };
    // The map copies the descriptor as its key, so the caller's own may go away after the call. It
    // does not own the entry behind the pointer: erasing an element or destroying the map frees
    // nothing but the node.
    std::map<GfxBlendStateDesc, ClientBlendStateEntry*, BytesLess> m_BlendMap;
    std::map<GfxDepthStateDesc, ClientDepthStateEntry*, BytesLess> m_DepthMap;
    std::map<GfxStencilStateDesc, ClientStencilStateEntry*, BytesLess> m_StencilMap;
    std::map<GfxRasterStateDesc, ClientRasterStateEntry*, BytesLess> m_RasterMap;
    ThreadedVertexDeclarationCache m_VertexDeclarations;

    // This and the members after it mirror what the caller last set, so getters can answer at
    // once. They run ahead of the worker, which may still be executing earlier commands, and a
    // path that changes the device state without updating them would leave the getters wrong.
    bool m_Wireframe = false;
    bool m_SRGBWrite = false;
    RectInt m_Viewport{0, 0, 0, 0};
    RectInt m_ScissorRect{0, 0, 0, 0};
    // An int and not a bool, because the initial -1 is distinct from both 0 and 1 and so marks a
    // state that has not been set yet. Compare it with a specific value: converted straight to
    // bool, -1 would count as true.
    int m_ScissorState = -1;
    Matrix4x4f m_WorldMatrix;
    Matrix4x4f m_ProjectionMatrix;
    // Derived from the world and view matrices, so it goes stale when either changes and has to be
    // recomputed before it is returned.
    Matrix4x4f m_WorldViewMatrix;
    // Starts non-zero so that the matrices count as changed before the first one is set.
    uint32_t m_MatrixDirty = 7;

    // All slots start null. An index is valid from 0 to kMaxColorSurfaces - 1, and the array
    // itself does no check.
    RenderSurfaceBase* m_ActiveColor[RenderSurfaceSetup::kMaxColorSurfaces] = {};
    RenderSurfaceBase* m_ActiveDepth = nullptr;
    // Starts at 1 although m_ActiveColor[0] is still null, so a count above zero does not prove
    // that there is a surface to dereference.
    int32_t m_ActiveCount = 1;
    ClientRenderSurface* m_ClientBackBufferColor = nullptr;
    ClientRenderSurface* m_ClientBackBufferDepth = nullptr;
    // One flag for all the slots: it can say that random write targets are in use, but not which
    // index holds one.
    bool m_RandomWriteTargets = false;
    bool m_PresentOutstanding = false;
    uint32_t m_PresentNumber = 0;
    // Unsigned, so after 4,294,967,295 it wraps to 0. Testing two fence numbers for order with a
    // plain less-than gives the wrong answer across that point.
    uint32_t m_FenceCounter = 0;
    // A depth and not a flag, so that acquire and release pairs can nest: after two acquires and
    // one release it is 1 and ownership is still held. It has to return to 0 before the worker can
    // have the device back.
    int m_OwnershipDepth = 0;
    int m_FrameValue = 0;
    uint32_t m_ClientJobFence = 0;
    // Kept as a member so that its capacity can be reused from one call to the next. Growing it
    // may move the bytes, so take pointers into it only after it has its final size.
    std::vector<uint8_t> m_ParameterValues;
};

// The device for the flags: the real device with kGfxCreateDirect, else a client (threaded with
// kGfxCreateThreaded); null when the real device cannot be made or the flags cannot work.
GfxDevice* CreateThreadedClientGfxDevice(int32_t renderer, uint32_t flags);
