/*
 * Declares the GL implementation of the threadable graphics device and the records it keeps beside
 * GL's own state. Requests arrive as virtual calls on the device, which notes what was set in one
 * DeviceStateGLES and reaches GL through one ApiWrapperGLES. Blend, depth, stencil and raster
 * states live in sets ordered by their description bytes. Shader writes are tracked by serials: a
 * resource's last write is compared with the last barrier of a kind, due kinds become pending
 * bits, and a draw or dispatch issues those relevant to it. Framebuffer and vertex-array objects
 * belong to a per-context record, so a context must be current before they are used.
 */
#pragma once

#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "Runtime/GfxDeviceGLES/ApiWrapperGLES.h"
#include "Runtime/GfxDeviceGLES/BuffersGLES.h"
#include "Runtime/GfxDeviceGLES/EnumTablesGLES.h"
#include "Runtime/GfxDeviceGLES/FramebufferManagerGLES.h"
#include "Runtime/GfxDeviceGLES/VertexDeclarationGLES.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Math/Matrix4x4.h"

// Cached state objects: one per distinct description for the device's life.
struct DeviceBlendStateGLES : DeviceBlendState
{
    BlendStateGLES gl;
    // Worked out once at creation for the per-call path.
    bool blendsNothing;  // ONE, ZERO for colour and alpha: blending stays off
    uint8_t equationCall;  // 0 none (the context lacks the equation), 1 glBlendEquation, 2 glBlendEquationSeparate
};
struct DeviceDepthStateGLES : DeviceDepthState
{
    GLenum depthFunc;
};
struct DeviceStencilStateGLES : DeviceStencilState
{
    StencilStateGLES gl;
};
// Adds nothing of its own: the inherited description is the whole state. The type still lets
// raster states use the same kind of set and comparison as the other three.
struct DeviceRasterStateGLES : DeviceRasterState
{
};

// Ordered by the bytes of the description.
template<class T>
struct StateBytesLess
{
    // The sets hold pointers, but this compares what they point to, so a temporary object with the
    // wanted description is enough to look up an existing one. memcmp also sees padding bytes: a
    // description has to be zero-filled before its fields are set, or two equal ones may count as
    // different. The order has no meaning beyond being consistent, and a description must not
    // change while its object is in a set.
    bool operator()(const T* a, const T* b) const { return std::memcmp(&a->sourceState, &b->sourceState, sizeof(a->sourceState)) < 0; }
};

// What the device believes is bound to one texture unit. The fields have no default values, so a
// record must be written before it is first compared with a request.
struct TextureUnitRecordGLES
{
    GLuint texture;  // kUnknownNameGLES: not known
    int32_t samplerKind;
    int32_t dimension;
};

// A compute buffer: shader-storage data with an optional hidden counter in the device's counter
// buffer of its counter binding. Flag bit 8 marks an indirect-argument buffer.
struct ComputeBufferGLES
{
    // Held by this record and released with it. SetComputeBufferData may swap it for another one,
    // so look it up through the record again instead of keeping the pointer or its GL name.
    DataBufferGLES* data;
    int32_t counterBinding;  // -1 none
    // In bytes within the counter buffer. BindStorageBuffer fills it together with counterBinding,
    // and CopyComputeBufferCount reads the 4-byte counter from there.
    int32_t counterOffset;
    // Elements, not bytes: the storage is created with count * stride bytes.
    uint64_t count;
    uint64_t stride;
    uint32_t flags;
    // On the scale of barrierSerialCounter. A shader write stores the counter + 1, because it
    // happens in the operation still to come; an upload stores the counter itself. 0 means not
    // written yet, and since barrier serials start at 0 too, no barrier is then due.
    uint64_t lastWriteSerial;
};
constexpr uint32_t kComputeBufferIndirectArgsGLES = 0x100;

struct ComputeProgramGLES
{
    // Compute program handles point to this record. Dispatching, setting uniforms and resolving
    // resources do nothing when the name is 0 or kUnknownNameGLES.
    GLuint name;
};

// Barrier kinds (index into kMemoryBarrierGLES) and the relevant-kind masks of each operation.
enum BarrierKindGLES : int
{
    // A kind is an index into the 13 entries of barrierSerials, not a bit; MemoryBarrierGLES turns
    // it into the GL bit used in the pending and relevant masks. The numbers left out here still
    // have their entry in that array.
    kBarrierVertexAttribGLES = 0,
    kBarrierTextureFetchGLES = 3,
    kBarrierImageAccessGLES = 4,
    kBarrierCommandGLES = 5,
    kBarrierPixelBufferGLES = 6,
    kBarrierTextureUpdateGLES = 7,
    kBarrierBufferUpdateGLES = 8,
    kBarrierFramebufferGLES = 9,
    kBarrierAtomicCounterGLES = 11,
    kBarrierShaderStorageGLES = 12,
};
// These masks hold GL barrier bits and are compared directly with pendingBarriers. A bit missing
// from a mask is not lost: it stays pending until an operation that needs it comes along.
constexpr uint32_t kDrawBarriersGLES = 0x3C2F;
// The draw mask without 0x403, the vertex-attribute, element-array and framebuffer bits: a
// dispatch reads no vertices or indices and writes no render target.
constexpr uint32_t kDispatchBarriersGLES = 0x382C;
// The draw mask plus 0x40, the command bit, because the draw arguments themselves come from a
// buffer.
constexpr uint32_t kIndirectDrawBarriersGLES = 0x3C6F;

class GfxDeviceGLES;
class GlslGpuProgramGLES;
class GpuProgramParameters;

// The device's own picture of the GL state plus the barrier bookkeeping. It is only useful while
// it agrees with GL: code that changes GL state directly has to update the matching field or reset
// the picture.
struct DeviceStateGLES
{
    ApiWrapperGLES* api = nullptr;
    GfxDeviceGLES* device = nullptr;
    Matrix4x4f worldMatrix;
    Matrix4x4f projectionMatrix;
    Matrix4x4f worldViewMatrix;
    Matrix4x4f viewMatrix;
    uint32_t dirtyBits = 0;  // bit 0 world, bit 1 view, bit 2 projection
    ConstantBufferTableGLES constantBuffers;
    TextureUnitRecordGLES units[kMaxTextureUnitsGLES];
    // -1 matches no unit.
    int32_t activeUnit = -1;
    int32_t unitsInUse = 0;
    GLuint builtinSamplers[4] = {0, 0, 0, 0};
    // GL may hand out a deleted name again, so whoever deletes a program has to clear this field
    // if it holds that name, as DestroyComputeProgram does.
    GLuint activeProgram = 0;
    // The program of the last SetShadersThreadable, its layout and the reused value block.
    GlslGpuProgramGLES* activeGpuProgram = nullptr;
    // May be null. BindRandomWriteSlots searches its buffer parameters for the counter that goes
    // with a slot, so the pointer has to stay valid while the program is in use.
    const GpuProgramParameters* activeParameters = nullptr;
    std::vector<uint8_t> parameterValues;
    const DeviceBlendStateGLES* blend = nullptr;
    const DeviceDepthStateGLES* depth = nullptr;
    const DeviceStencilStateGLES* stencil = nullptr;
    const DeviceRasterStateGLES* raster = nullptr;
    // The sets store plain pointers and delete nothing themselves; erasing an entry does not free
    // its object.
    std::set<DeviceBlendStateGLES*, StateBytesLess<DeviceBlendStateGLES>> blendStates;
    std::set<DeviceDepthStateGLES*, StateBytesLess<DeviceDepthStateGLES>> depthStates;
    std::set<DeviceStencilStateGLES*, StateBytesLess<DeviceStencilStateGLES>> stencilStates;
    std::set<DeviceRasterStateGLES*, StateBytesLess<DeviceRasterStateGLES>> rasterStates;
    const DeviceDepthStateGLES* noDepthState = nullptr;
    const DeviceBlendStateGLES* noColorBlendState = nullptr;
    RectInt viewport{0, 0, 0, 0};
    RectInt scissor{0, 0, 0, 0};
    int32_t stencilRef = 0;
    bool negativeScaleWinding = false;
    bool scissorEnabled = false;
    bool sRGBWriteRequested = false;
    int32_t sRGBWriteApplied = 0;
    int32_t sRGBWriteAllowed = 0;
    // -1 when no slot is in use. Loops over the slots run from 0 up to and including this one, and
    // it must stay below 8, the size of the two arrays that follow.
    int32_t highestRandomWriteSlot = -1;
    // Slot by slot a pair with randomWriteBuffers: the setters write one and zero the other, so at
    // most one of the two is non-zero. 0 in both is an empty slot.
    int32_t randomWriteTextures[8] = {};
    int32_t randomWriteBuffers[8] = {};
    // The serial at which each kind's barrier was last issued. A resource needs a barrier of that
    // kind when its lastWriteSerial is greater than the entry.
    uint64_t barrierSerials[13] = {};
    // Starts at 1, above the zeros in barrierSerials, so that even the first write counts as newer
    // than a barrier that was never issued. It only moves up; lowering it would make old barriers
    // appear to cover new writes.
    uint64_t barrierSerialCounter = 1;
    // GL barrier bits already known to be needed but not issued yet. Gathering them lets one
    // glMemoryBarrier call serve all the resources of a draw or dispatch.
    uint32_t pendingBarriers = 0;
    // Applies to the next IssuePendingBarriers call only, which sets it back to the draw mask. An
    // operation with other needs has to set it right before.
    uint32_t relevantBarriers = kDrawBarriersGLES;
    // A resource was bound for writing since the serial counter last moved.
    bool writeBound = false;
};

DeviceStateGLES* GetActiveDeviceStateGLES();

// Per GL context: framebuffer objects and vertex-array objects are not shared between contexts.
struct ContextRecordGLES
{
    // The manager receives the record's address while the record is still being built, and
    // vertexArray is initialised after it, so the manager's constructor must not read the record
    // through that pointer. The address is also the reason a record must not be moved or copied.
    explicit ContextRecordGLES(ApiWrapperGLES& api) : framebuffers(api, this) {}
    FramebufferManagerGLES framebuffers;
    GLuint vertexArray = 0;
};

// Native contexts (compared as pointers) to their records; the value 1 stands for the main one.
struct ContextRegistryGLES
{
    // Holds pointers, so a record keeps its address while others are added. The keys are compared
    // and not dereferenced.
    std::map<const void*, ContextRecordGLES*> records;
    const void* currentKey = nullptr;
    ContextRecordGLES* current = nullptr;
    const void* mainKey = nullptr;
    ContextRecordGLES* main = nullptr;
};

class GfxDeviceGLES : public GfxThreadableDevice
{
public:
    GfxDeviceGLES();
    ~GfxDeviceGLES() override;

    bool Init(int level);
    // Makes a native GL context's record current (creating it on first use); the value 1
    // stands for the main context.
    void SetActiveContext(const void* context);

    // Life cycle.
    void InvalidateState() override;
    void BeforePluginRender() override;
    void AfterPluginRender() override;
    int GetCapabilityValue() override;
    int GetContextLevel() { return GetCapabilityValue(); }
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    // This and the other one-line answers in this group are fixed: no state is consulted.
    bool IsReadyToBeginFrame() override { return true; }
    bool IsValidState() override { return true; }
    bool HandleInvalidState() override;
    void FinishRendering() override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;
    void ReloadContextResources() override {}
    bool Reserved190() override { return true; }
    int GetFrameValue() override { return 0; }
    int Reserved192() override { return 0; }
    void SetSurfaceHint(RenderSurfaceBase*, int, int) override {}

    // State objects.
    const DeviceBlendState* CreateBlendState(const GfxBlendStateDesc& state) override;
    const DeviceDepthState* CreateDepthState(const GfxDepthStateDesc& state) override;
    const DeviceStencilState* CreateStencilState(const GfxStencilStateDesc& state) override;
    const DeviceRasterState* CreateRasterState(const GfxRasterStateDesc& state) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void BlendBarrier() override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override;
    void SetUserBackfaceMode(bool enable) override;
    void SetForceCullMode(int mode) override;
    // The request is ignored and GetWireframe answers false, so callers cannot read back what they
    // asked for.
    void SetWireframe(bool) override {}
    bool GetWireframe() override { return false; }
    void SetNegativeScaleWinding(bool negative) override;
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() override;
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() override;
    RectInt GetScissorRect() override;
    // Variants with one field replaced, through the same caches.
    const DeviceBlendStateGLES* BlendVariant(const DeviceBlendStateGLES* state, uint32_t writeMask);
    const DeviceDepthStateGLES* DepthVariant(const DeviceDepthStateGLES* state, bool write);
    const DeviceStencilStateGLES* StencilVariant(const DeviceStencilStateGLES* state, uint8_t writeMask);
    const DeviceRasterStateGLES* RasterVariant(const DeviceRasterStateGLES* state, int cullMode, int depthBias, float slopeBias);

    // Matrices.
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    const Matrix4x4f& GetWorldViewMatrix() override;
    const Matrix4x4f& GetWorldMatrix() override { return m_State.worldMatrix; }
    const Matrix4x4f& GetViewMatrix() override { return m_State.viewMatrix; }
    const Matrix4x4f& GetProjectionMatrix() override { return m_State.projectionMatrix; }
    // The same matrix as GetProjectionMatrix: no separate device-side version is kept, and
    // SetInvertProjectionMatrix accordingly does nothing.
    const Matrix4x4f& GetDeviceProjectionMatrix() override { return m_State.projectionMatrix; }
    void SetInvertProjectionMatrix(bool) override {}

    // Textures.
    void SetTextures(int stage, int count, const GfxTextureBinding* bindings) override;
    void SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisoLevel, float mipBias, bool hasMipMap,
                          int colorSpace, int shadowSampling) override;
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
    SparseTextureInfo CreateSparseTexture(TextureID texture, int width, int height, int format, int mipCount, int colorSpace) override;
    void UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data, size_t dataSize, int rowPitch) override;
    void SetTextureName(TextureID texture, const char* name) override;
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;
    int GetDefaultRTFormat() override;
    int GetDefaultHDRRTFormat() override;
    GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer() override;
    void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer) override;
    void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer, const Matrix4x4f* boneMatrices, int boneCount) override;
    // The channels come from the source stride (position, then normal, then tangent, as floats);
    // every call runs its pass at once.
    void SkinOnGPU(const VertexStreamSource& source, GfxBuffer* secondBuffer, GPUSkinPoseBuffer* poseBuffer, GfxBuffer* destination,
                   int vertexCount, int bonesPerVertex, uint32_t channelMask, bool lastThisFrame) override;
    // Adds a barrier kind to the pending ones when a shader wrote the resource after that kind's last barrier.
    void RaiseBarrierIfWritten(uint64_t lastWriteSerial, int kind);
    void RaiseTextureFetchBarrier(uint64_t lastWriteSerial);

    // Programs.
    void ApplyShaderProperties(const ShaderPropertySheet& properties) override;
    bool HasActiveShader(int stage) override;
    void DestroySubProgram(VozoreVar::SubProgram* subProgram) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    void SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount], const GpuProgramParameters* const parameters[kShaderTypeCount],
                              const uint8_t* const values[kShaderTypeCount]) override;
    void AddConstantBuffer(int nameID, int size) override;

    // Buffers and vertex declarations.
    GfxBuffer* CreateIndexBuffer() override;
    GfxBuffer* CreateVertexBuffer() override;
    void UpdateBuffer(GfxBuffer* buffer, int usage, int mode, size_t size, const void* data, uint32_t flags) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelLayout& layout) override;
    void BeforeDrawCall() override;
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges,
                     int rangeCount, VertexDeclaration* declaration, const VertexChannelBindings& bindings) override;
    void DrawNullGeometry(int topology, int vertexCount, int instanceCount) override;
    DynamicVBO* CreateDynamicVBO() override;

    // Render surfaces and targets.
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil) override;
    void SetRenderTargets(const RenderSurfaceSetup& setup) override;
    void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    void ResolveDepthIntoTexture(RenderSurfaceBase* depth, RenderSurfaceBase* destination) override;
    void DiscardContents(RenderSurfaceBase* surface) override;
    RenderSurfaceBase* GetActiveRenderColorSurface(int index) override;
    RenderSurfaceBase* GetActiveRenderDepthSurface() override;
    int GetActiveRenderTargetCount() override;
    void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    size_t GetRenderSurfaceDescSize(bool color) override;
    bool CreateColorSurfacePlatform(RenderSurfaceBase* surface, int format) override;
    bool CreateDepthSurfacePlatform(RenderSurfaceBase* surface, int format) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;
    bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageReference& image, int x, int y, int width, int height, int destX, int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int x, int y, int width, int height) override;
    void SetStereoTarget(int eye) override;

    // Compute.
    void SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size) override;
    void GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size) override;
    void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t byteOffset) override;
    void SetRandomWriteTargetTexture(int index, TextureID texture) override;
    void SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer) override;
    void ClearRandomWriteTargets() override;
    bool HasRandomWriteTargets() override;
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t length) override;
    void DestroyComputeProgram(ComputeProgramHandle& program) override;
    // With keep false the kernel's lists are rebuilt from the program; with keep true its entries
    // stay and only take over the program's binding numbers. Reflection makes the program current
    // on the device.
    void ResolveComputeProgramResources(ComputeProgramHandle program, ComputeConstantBufferList& constantBuffers, ComputeUniformList& uniforms,
                                        ComputeResourceList& resources, bool keep) override;
    void CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes, ComputeConstantBufferHandle* outBuffers) override;
    void DestroyComputeConstantBuffers(unsigned count, ComputeConstantBufferHandle* buffers) override;
    void CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride, uint32_t flags) override;
    void DestroyComputeBuffer(ComputeBufferID buffer) override;
    void SetComputeUniform(ComputeProgramHandle program, const ComputeUniformParam& param, size_t byteCount, const void* value) override;
    // May replace entries of buffers with new handles, so callers must go on with the array as it
    // is after the call.
    void UpdateComputeConstantBuffers(unsigned count, ComputeConstantBufferHandle* buffers, const uint32_t* bindPoints, const uint32_t* sizes,
                                      const uint8_t* data, const uint32_t* dirtyMasks) override;
    void UpdateComputeResources(unsigned textureCount, const GfxTextureBinding* textures, unsigned samplerCount, const uint32_t* samplers,
                                unsigned bufferCount, const ComputeBufferBinding* buffers, unsigned randomWriteCount,
                                const ComputeBufferBinding* randomWrites) override;
    void BindComputeProgram(ComputeProgramHandle& program) override;
    // Resources, constant buffers and uniforms have to be set before this call. Binding the
    // resources is also what raises the barriers that the dispatch then issues.
    void DispatchComputeProgram(ComputeProgramHandle& program, unsigned threadGroupsX, unsigned threadGroupsY, unsigned threadGroupsZ) override;
    void DrawNullGeometryIndirect(int topology, ComputeBufferID buffer, uint32_t byteOffset) override;
    // The barrier of `kind` when a shader wrote the resource after that kind's last barrier.
    void BarrierIfWritten(uint64_t lastWriteSerial, int kind);
    // The pending kinds relevant to the next operation, then the draw mask again.
    void IssuePendingBarriers();
    void BindRandomWriteTexture(TextureID texture, int unit);
    // A counterBinding of -1 binds the storage without a counter. written must be true when the
    // shader may write the buffer, otherwise later readers get no barrier; resetCounter sets the
    // hidden counter to 0 first.
    void BindStorageBuffer(ComputeBufferID buffer, int bindingPoint, int counterBinding, int counterOffset, bool resetCounter, bool read,
                           bool written);
    // Null for an unknown id. The pointer is valid until that buffer is created again or
    // destroyed.
    const ComputeBufferGLES* FindComputeBuffer(ComputeBufferID buffer) const;
    // Null for a binding outside 0 to 7, and also for a valid one that no storage buffer with a
    // counter has used yet.
    DataBufferGLES* GetCounterBuffer(int binding) const { return binding >= 0 && binding < 8 ? m_CounterBuffers[binding] : nullptr; }

    // Device-level helpers of the GLES code.
    void DeviceSetProgram(GLuint program, bool usesTessellation, int patchVertices);
    void DeviceSetTexture(GLuint texture, int dimension, int unit, int samplerKind);
    void DeviceResetState(bool resetGL);
    ApiWrapperGLES& GetApi() { return m_Api; }
    DeviceStateGLES& GetState() { return m_State; }
    ContextRegistryGLES& GetRegistry() { return *m_Registry; }
    // Reads the current record without a check, so SetActiveContext must have made one current
    // first.
    FramebufferManagerGLES& GetFramebufferManager() { return m_Registry->current->framebuffers; }
    VertexDeclarationCacheGLES& GetVertexDeclarationCache() { return m_VertexDeclarations; }

private:
    void ApplyStencil(const DeviceStencilStateGLES* state, int reference);
    void ApplyRaster(const DeviceRasterStateGLES* state);
    void ApplyBlend(const DeviceBlendStateGLES* state);
    void ApplyDepth(const DeviceDepthStateGLES* state);
    void ApplyFrontFace();
    void UploadBuiltinMatrix(int entry, const Matrix4x4f& matrix);

    // What the last draw set its vertex attributes from, and the attribute state's generation
    // right after: the next draw from the same inputs with the state untouched sets none.
    struct AttributeInputs
    {
        // The arrays for names and strides have this many entries, so inputs with more streams
        // cannot be remembered in them.
        static constexpr int kMaxStreams = 4;
        uint8_t layout[32] = {};  // the declaration's channels (a declaration may be made again where one was freed)
        uint32_t generation = 0;
        uint32_t vertexOffset = 0;
        // No real stream count equals -1, so a fresh record cannot match and the first draw sets
        // its attributes.
        int streamCount = -1;  // -1: nothing to compare with
        int maxAttributes = 0;
        uint32_t targetMask = 0;
        int8_t source[VertexChannelBindings::kTargetCount] = {};
        // GL buffer names per stream. They are compared along with the strides because the same
        // layout read from another buffer still needs its attributes set again.
        GLuint names[kMaxStreams] = {};
        uint32_t strides[kMaxStreams] = {};
    };
    // Whether a draw from these inputs would set the attributes the last one left.
    bool AttributesUnchanged(const VertexChannelBindings& bindings, const VertexDeclarationGLES& declaration, const VertexStreamSource* streams,
                             int streamCount, uint32_t vertexOffset) const;
    void RememberAttributes(const VertexChannelBindings& bindings, const VertexDeclarationGLES& declaration, const VertexStreamSource* streams,
                            int streamCount, uint32_t vertexOffset);
    AttributeInputs m_LastAttributes;

    ContextRegistryGLES* m_Registry = nullptr;
    ApiWrapperGLES m_Api;
    DeviceStateGLES m_State;
    VertexDeclarationCacheGLES m_VertexDeclarations;
    void BindRandomWriteSlots();
    void DestroyComputeObjects();
    std::map<ComputeBufferID, ComputeBufferGLES*> m_ComputeBuffers;
    // Render-texture formats of the colour surfaces made with a texture id, for image binding.
    std::map<TextureID, int> m_RenderTextureFormats;
    // Indexed by counter binding and shared by the storage buffers that use that binding, each at
    // its own offset. Filled on first use by BindStorageBuffer, emptied by DestroyComputeObjects.
    DataBufferGLES* m_CounterBuffers[8] = {};
    // -1 until the first CreateComputeBuffer asks GL for the limit.
    int64_t m_MaxStorageBlockSize = -1;
    const DeviceRasterStateGLES* m_RequestedRaster = nullptr;
    // The current context's requested targets, read by every blend and depth state request.
    const RenderSurfaceSetup* m_RequestedSetup = nullptr;
    bool m_OwnsMasterContext = false;
};

// The GL-side clearing step shared with the framebuffer manager.
void ClearCurrentTargetGLES(GfxDeviceGLES& device, uint32_t clearFlags, const float color[4], float depth, int stencil);

// Creation for a requested level (4: from the selected rendering API); null on failure.
GfxDevice* CreateGfxDeviceGLES(int level);
