/*
 * Declares the abstract device that takes render state, resources, draws, compute work and frame
 * control, plus the free functions that give access to the current and the real device. Pure
 * virtual operations are left to each concrete device, while the others have a shared body that
 * can work on the protected fields at the end of GfxDevice. Resources are made first, as state
 * objects, buffers, surfaces or ids, and then named in the calls that bind, fill or draw them. The
 * getters only report stored fields, so a device that overrides a setter must keep the matching
 * field up to date. A threaded client can stand in as the current device and forward work to the
 * real one, which is why the two have separate accessors.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Graphics/BuiltinShaderParams.h"
#include "Runtime/Graphics/GfxDeviceStats.h"
#include "Runtime/Graphics/GfxDeviceTypes.h"
#include "Runtime/Utilities/HandleAllocator.h"

struct ColorRGBAf;
class GfxBuffer;
// Stays an incomplete type here, so the buffer list can only be walked through GfxDeviceBufferNext
// and GfxDeviceBufferOwner, whose bodies can see the link's layout.
struct GfxBufferListNode;
class VertexDeclaration;
class GPUSkinPoseBuffer;
class GpuProgram;
class GpuProgramParameters;
struct CreateGpuProgramOutput;
class ShaderPropertySheet;
namespace VozoreVar
{
class SubProgram;
}
struct VertexChannelLayout;
class VertexData;
class DynamicVBO;
class ThreadSharedObject;
class ImageReference;
struct ImmediateModeData;
class GeometryJobTasks;
struct GeometryJobInstruction;
struct DynamicVBOGeometryJobInstruction;
struct JobFence;
struct AsyncUploadCommand;
struct ComputeConstantBufferList;
struct ComputeUniformList;
struct ComputeResourceList;
struct ComputeUniformParam;

typedef void (*GeometryJobFunc)(void* jobData);
typedef void (*GfxPluginRenderEvent)(int eventID);
typedef void (*GfxExecuteAsyncFunc)(void* argument);
namespace GfxDeviceAsyncCommand
{
class Arg;
typedef void (*Func)(Arg* argument);
}
// Both compute handles are plain void pointers, so the compiler accepts one where the other is
// expected. Callers must keep program and constant buffer handles apart themselves.
typedef void* ComputeProgramHandle;
typedef void* ComputeConstantBufferHandle;

// The one interface through which rendering code reaches the GPU. The order of the virtual
// operations is binding: the threaded command stream names operations by their position
// (GfxDeviceOperation lists them). The base class carries the state every device shares and
// the shared implementation of about two thirds of the operations.
class GfxDevice
{
public:
    GfxDevice();
    // The destructor takes two positions because the Itanium C++ ABI gives a virtual destructor
    // two table entries, one that destroys the object and one that also frees it. The first
    // ordinary operation therefore has number 2. Being virtual, it also lets a concrete device be
    // deleted through a GfxDevice pointer.
    virtual ~GfxDevice();  // 0, 1
    // A copy would hold the same raw pointers to the dynamic VBO, default buffers and buffer lists
    // as its source, so two devices would work on one set of resources. Pass devices by reference
    // or pointer.
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    // Life cycle, state reset and miscellaneous.
    virtual void InvalidateState();  // 2
    virtual void BeforePluginRender();  // 3
    virtual void AfterPluginRender();  // 4
    virtual int GetCapabilityValue();  // 5: the GLES device answers its context level
    virtual void SetDeviceSetting(int value);  // 6
    virtual void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil) = 0;  // 7
    virtual void SetInvertProjectionMatrix(bool enable);  // 8
    virtual void BlendBarrier();  // 9
    // State objects come back as const pointers and are handed unchanged to the matching Set call.
    // A changed description needs another Create call, not a write through the pointer.
    virtual const DeviceBlendState* CreateBlendState(const GfxBlendStateDesc& state) = 0;  // 10
    virtual const DeviceDepthState* CreateDepthState(const GfxDepthStateDesc& state) = 0;  // 11
    virtual const DeviceStencilState* CreateStencilState(const GfxStencilStateDesc& state) = 0;  // 12
    virtual const DeviceRasterState* CreateRasterState(const GfxRasterStateDesc& state) = 0;  // 13
    virtual void SetBlendState(const DeviceBlendState* state) = 0;  // 14
    virtual void SetRasterState(const DeviceRasterState* state) = 0;  // 15
    virtual void SetDepthState(const DeviceDepthState* state) = 0;  // 16
    // The reference value travels beside the state object instead of inside it, so one stencil
    // state can serve draws that differ only in their reference.
    virtual void SetStencilState(const DeviceStencilState* state, int stencilRef) = 0;  // 17
    virtual void SetStencilRefBits(int bits);  // 18
    virtual void SetSRGBWrite(bool enable) = 0;  // 19
    virtual bool GetSRGBWrite() = 0;  // 20
    virtual void SetUserBackfaceMode(bool enable) = 0;  // 21
    virtual void SetForceCullMode(int mode) = 0;  // 22
    virtual void SetWireframe(bool wire) = 0;  // 23
    virtual bool GetWireframe() = 0;  // 24

    // Matrices and per-draw values.
    virtual void SetWorldMatrixAndType(const Matrix4x4f& matrix, int transformType);  // 25
    virtual void SetWorldMatrix(const Matrix4x4f& matrix) = 0;  // 26
    virtual void SetViewMatrix(const Matrix4x4f& matrix) = 0;  // 27
    virtual void SetProjectionMatrix(const Matrix4x4f& matrix) = 0;  // 28
    // The matrix getters return references and not copies. A caller that needs the old value after
    // setting another matrix, for example to restore it, must copy it into a Matrix4x4f first; a
    // kept reference may show the new contents.
    virtual const Matrix4x4f& GetWorldViewMatrix() = 0;  // 29
    virtual const Matrix4x4f& GetWorldMatrix() = 0;  // 30
    virtual const Matrix4x4f& GetViewMatrix() = 0;  // 31
    virtual const Matrix4x4f& GetProjectionMatrix() = 0;  // 32
    virtual const Matrix4x4f& GetDeviceProjectionMatrix() = 0;  // 33
    // Works in place: the argument is both the input projection and the result. Pass a copy if the
    // original is still needed, because converting the same matrix twice would apply the change
    // twice.
    virtual void CalculateDeviceProjectionMatrix(Matrix4x4f& matrix, bool keepDepthRange, bool invertY);  // 34
    virtual void SetLODFadeValue(float value);  // 35
    virtual void SetNegativeScaleWinding(bool negative) = 0;  // 36

    // Viewport and scissor.
    virtual void SetViewport(const RectInt& rect) = 0;  // 37
    virtual RectInt GetViewport() = 0;  // 38
    virtual void SetScissorRect(const RectInt& rect) = 0;  // 39
    virtual void DisableScissor() = 0;  // 40
    virtual bool IsScissorEnabled() = 0;  // 41
    virtual RectInt GetScissorRect() = 0;  // 42

    // Textures, GPU programs and parameters.
    virtual void SetTextures(int stage, int count, const GfxTextureBinding* bindings) = 0;  // 43
    virtual void SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisoLevel, float mipBias,
                                  bool hasMipMap, int colorSpace, int shadowSampling) = 0;  // 44
    virtual void ApplyShaderProperties(const ShaderPropertySheet& properties) = 0;  // 45
    virtual void ApplySharedShaderProperties(const ShaderPropertySheet& properties);  // 46
    virtual GpuProgram* CreateGpuProgram(int type, const char* source, size_t length, CreateGpuProgramOutput& output);  // 47
    // The sub-programs of the six stages (null for none), then the sheets their values are read from.
    virtual void SetShadersMainThread(VozoreVar::SubProgram* const subPrograms[kShaderTypeCount], const ShaderPropertySheet* firstSheet,
                                      const ShaderPropertySheet* secondSheet) = 0;  // 48
    // The stage is an index below kShaderTypeCount, the same order in which SetShadersMainThread
    // takes its sub-programs.
    virtual bool HasActiveShader(int stage) = 0;  // 49
    virtual void DestroySubProgram(VozoreVar::SubProgram* subProgram) = 0;  // 50
    virtual void DestroyGpuProgram(GpuProgram* program);  // 51
    virtual void AddConstantBuffer(int nameID, int size);  // 52

    // Buffers and draws.
    virtual GfxBuffer* CreateIndexBuffer();  // 53
    virtual GfxBuffer* CreateVertexBuffer();  // 54
    virtual void UpdateBuffer(GfxBuffer* buffer, int usage, int mode, size_t size, const void* data, uint32_t flags);  // 55
    // Opens a write of the given range and returns the memory to fill. Each call is matched by
    // EndBufferWrite on the same buffer, after which the returned pointer must no longer be used.
    virtual void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size);  // 56
    // The byte count is given here, separately from the size asked for in BeginBufferWrite, so a
    // writer can reserve an upper bound and report what it really filled. Reserving 4096 bytes and
    // writing 1000 means passing 1000.
    virtual void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten);  // 57
    virtual void DeleteBuffer(GfxBuffer* buffer);  // 58
    virtual VertexDeclaration* GetVertexDeclaration(const VertexChannelLayout& layout);  // 59
    // Draws rangeCount ranges with one set of streams, one declaration and one set of bindings.
    // Anything that needs another buffer or layout needs another call. The two counts are
    // independent: streamCount belongs to streams and rangeCount to ranges.
    virtual void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges,
                             int rangeCount, VertexDeclaration* declaration, const VertexChannelBindings& bindings);  // 60

    // Geometry jobs.
    virtual void ScheduleGeometryJobs(GeometryJobFunc function, const GeometryJobInstruction* jobs, uint32_t count);  // 61
    virtual void ScheduleDynamicVBOGeometryJobs(GeometryJobFunc function, const DynamicVBOGeometryJobInstruction* jobs, uint32_t count,
                                                int topology, DynamicVBOChunkHandle* chunk);  // 62
    // Waits for a single fence value, whereas WaitOnAllGeometryJobs takes none and covers all the
    // scheduled jobs. Data that a job still reads or writes must not be freed or reused before one
    // of these waits.
    virtual void WaitOnGeometryJobFence(uint32_t fence);  // 63
    virtual void WaitOnAllGeometryJobs();  // 64

    // Batching and statistics.
    virtual void AddBatchedDrawStats(int primitives, int vertices, int mergedDraws);  // 65
    // Opens a batch that DynamicBatchMesh then fills mesh by mesh and EndDynamicBatching closes.
    // The total vertex and index counts are asked for up front, so the caller must add up all
    // meshes first: three meshes of 24 vertices and 36 indices need 72 and 108. Layout, stride and
    // topology are fixed for the whole batch.
    virtual void BeginDynamicBatching(const VertexChannelBindings& bindings, uint32_t channelMask, uint32_t stride,
                                      VertexDeclaration* declaration, size_t vertexCount, size_t indexCount, int topology);  // 66
    // Takes its own matrix for each mesh, which lets meshes with different transforms share one
    // batch. The source indices are 16 bits wide, so an index can be at most 65535.
    virtual void DynamicBatchMesh(const Matrix4x4f& matrix, const VertexData& vertices, uint32_t firstVertex, uint32_t vertexCount,
                                  const uint16_t* indices, uint32_t indexCount, int transformFlags);  // 67
    virtual void EndDynamicBatching(int transformType);  // 68
    virtual void AddDrawCallStats(int primitives, int vertices, int mergedDraws);  // 69
    virtual void AddSetPassCall();  // 70

    // Release of data shared with the render thread.
    virtual void ReleaseSharedMeshData(ThreadSharedObject* data);  // 71
    virtual void ReleaseSharedTextureData(ThreadSharedObject* data);  // 72
    virtual void ReleaseSharedRenderNodeData(ThreadSharedObject* data);  // 73

    // GPU skinning.
    virtual GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer();  // 74
    virtual void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer);  // 75
    virtual void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer, const Matrix4x4f* boneMatrices, int boneCount);  // 76
    // channelMask: the skinned channels of the source (VERTEX, NORMAL, TANGENT bits); lastThisFrame
    // runs every pass queued since the last one.
    virtual void SkinOnGPU(const VertexStreamSource& source, GfxBuffer* secondBuffer, GPUSkinPoseBuffer* poseBuffer, GfxBuffer* destination,
                           int vertexCount, int bonesPerVertex, uint32_t channelMask, bool lastThisFrame);  // 77

    // Render surfaces and targets.
    virtual void SetRenderTargets(const RenderSurfaceSetup& setup) = 0;  // 78
    virtual RenderSurfaceBase* CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth, int dimension,
                                                        int colorFormat, uint32_t flags);  // 79
    virtual RenderSurfaceBase* CreateRenderDepthSurface(TextureID texture, int width, int height, int samples, int dimension,
                                                        int depthFormat, uint32_t flags);  // 80
    // Takes the pointer by reference, so the call can change the caller's variable. Other copies
    // of the pointer are not touched and must not be used after the surface is destroyed.
    virtual void DestroyRenderSurface(RenderSurfaceBase*& surface);  // 81
    virtual void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) = 0;  // 82
    virtual void ResolveDepthIntoTexture(RenderSurfaceBase* depth, RenderSurfaceBase* destination);  // 83
    virtual void DiscardContents(RenderSurfaceBase* surface) = 0;  // 84
    virtual void ResetActiveSurfaceFlags();  // 85
    virtual void ResetSurfaceFlag(RenderSurfaceBase* surface);  // 86
    virtual RenderSurfaceBase* GetActiveRenderColorSurface(int index) = 0;  // 87
    virtual RenderSurfaceBase* GetActiveRenderDepthSurface() = 0;  // 88
    virtual int GetActiveRenderTargetCount() = 0;  // 89
    virtual int GetActiveRenderTargetWidth();  // 90
    virtual int GetActiveRenderTargetHeight();  // 91
    virtual RenderSurfaceBase* GetBackBufferColorSurface();  // 92
    virtual RenderSurfaceBase* GetBackBufferDepthSurface();  // 93
    virtual void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth);  // 94
    // Pure because only the concrete device knows how large its own surface type is; it can be
    // larger than RenderSurfaceBase. Code that allocates or copies a surface must use this size
    // and not sizeof the base, or the device's own fields would be cut off.
    virtual size_t GetRenderSurfaceDescSize(bool color) = 0;  // 95
    virtual RenderSurfaceBase* AllocRenderSurface(bool color);  // 96
    virtual void DeallocRenderSurface(RenderSurfaceBase* surface);  // 97
    // The device-specific half of surface creation. CreateRenderColorSurface and
    // CreateRenderDepthSurface have a shared body in the base, while this hook and its depth
    // counterpart must be supplied by each device and report success or failure through the
    // result.
    virtual bool CreateColorSurfacePlatform(RenderSurfaceBase* surface, int format) = 0;  // 98
    virtual bool CreateDepthSurfacePlatform(RenderSurfaceBase* surface, int format) = 0;  // 99
    virtual void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) = 0;  // 100
    virtual void CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source);  // 101
    virtual bool CheckRenderTargetSize(int width, int height);  // 102
    virtual void SetSurfaceHint(RenderSurfaceBase* surface, int hintA, int hintB) = 0;  // 103

    // Texture ids and uploads.
    virtual TextureID CreateTextureID();  // 104
    // Gives back the id, which is a separate matter from the texture stored under it:
    // DeleteTexture is its own operation. Once an id has been freed it may be handed out again, so
    // no holder may keep using it.
    virtual void FreeTextureID(TextureID texture);  // 105
    virtual void RegisterNativeTexture(TextureID texture, void* nativeTexture, int extra);  // 106
    virtual void UnregisterNativeTexture(TextureID texture);  // 107
    virtual void UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, size_t dataSize, int width, int height, int format,
                                 int mipCount, uint32_t uploadFlags, int extraA, int extraB) = 0;  // 108
    virtual void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int mipLevel, int x, int y, int width,
                                        int height, int format, int colorSpace) = 0;  // 109
    // The size counts one face, not the whole cube, so the data must cover six times that amount.
    // A face of 64 by 64 pixels at 4 bytes and a single mip level is 16384 bytes, and the six
    // faces together are 98304.
    virtual void UploadTextureCube(TextureID texture, const uint8_t* data, size_t faceDataSize, int size, int format, int mipCount,
                                   uint32_t uploadFlags, int colorSpace) = 0;  // 110
    virtual void UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width, int height, int depth, int format,
                                 int mipCount, uint32_t uploadFlags) = 0;  // 111
    virtual void DeleteTexture(TextureID texture) = 0;  // 112
    virtual SparseTextureInfo CreateSparseTexture(TextureID texture, int width, int height, int format, int mipCount, int colorSpace);  // 113
    virtual void UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data, size_t dataSize,
                                         int rowPitch);  // 114

    // Frames, presentation and device loss.
    virtual bool IsReadyToBeginFrame() = 0;  // 115
    // A frame runs in the order IsReadyToBeginFrame, BeginFrame, the draws, EndFrame,
    // PresentFrame. Since this operation and EndFrame have no shared body, each device has to
    // update the inside-frame flag itself, or IsInsideFrame would answer wrongly.
    virtual void BeginFrame() = 0;  // 116: sets the inside-frame flag
    virtual void EndFrame() = 0;  // 117: clears it
    virtual void PresentFrame() = 0;  // 118
    virtual void PresentFrameToSurface(RenderSurfaceBase* surface);  // 119
    // The frame number has 16 bits, so after 65535 it continues at 0. Compare such values for
    // equality; a test for greater or smaller would fail at the wrap.
    virtual void SetDynamicVBOFrame(uint16_t frame);  // 120
    virtual bool IsValidState() = 0;  // 121: false while the context is lost
    virtual bool HandleInvalidState();  // 122
    virtual void Reserved123();  // 123: no meaning here; the client forwards it to the real device
    virtual void FinishRendering() = 0;  // 124

    // Threading and fences.
    virtual uint32_t InsertCPUFence();  // 125
    virtual uint32_t GetNextCPUFence();  // 126
    // Takes a fence value of the kind InsertCPUFence returns. The wait blocks the calling thread
    // until that point has been reached, so waiting on a fence that nobody inserts would never
    // end.
    virtual void WaitOnCPUFence(uint32_t fence);  // 127
    virtual void AcquireThreadOwnership();  // 128
    virtual void ReleaseThreadOwnership();  // 129

    // Immediate mode.
    virtual void ImmediateShape(float x, float y, float z, float size, int shape);  // 130
    virtual void ImmediateVertex(float x, float y, float z);  // 131
    virtual void ImmediateNormal(float x, float y, float z);  // 132
    virtual void ImmediateColor(float r, float g, float b, float a);  // 133
    virtual void ImmediateTexCoordAll(float x, float y, float z);  // 134
    virtual void ImmediateTexCoord(int unit, float x, float y, float z);  // 135
    virtual void ImmediateBegin(int primitiveKind, const VertexChannelBindings* bindings);  // 136
    virtual void ImmediateEnd();  // 137

    // Read-back.
    virtual bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32) = 0;  // 138
    // The x and y pair locates the rectangle in the source, and destX and destY its corner in the
    // image. The image must be large enough for the shifted rectangle: a width of 100 at destX 20
    // needs at least 120 columns.
    virtual bool ReadbackImage(ImageReference& image, int x, int y, int width, int height, int destX, int destY) = 0;  // 139
    virtual void GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int x, int y, int width, int height) = 0;  // 140
    virtual void BeforeDrawCall() = 0;  // 141
    virtual void Reserved142();  // 142: nothing calls it
    virtual void RefreshContextState();  // 143

    // Frame statistics.
    virtual void ResetFrameStats();  // 144
    virtual void BeginRenderTiming();  // 145
    virtual void EndRenderTiming();  // 146
    // Pairs with RestoreFrameStats over two full sets of counters, m_Stats and m_SavedStats. There
    // is one saved set, so saves do not nest: a second save replaces the first.
    virtual void SaveFrameStats();  // 147
    virtual void RestoreFrameStats();  // 148
    virtual void FetchFrameStats();  // 149
    virtual void SetGlobalDepthBias(float bias, float slopeBias);  // 150

    // Debug labels.
    virtual void SetTextureName(TextureID texture, const char* name);  // 151
    virtual void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name);  // 152
    virtual void SetBufferName(GfxBuffer* buffer, const char* name);  // 153
    virtual void SetGpuProgramName(GpuProgram* program, const char* name);  // 154

    virtual void ReloadContextResources() = 0;  // 155
    virtual void FlushPendingCommands();  // 156
    virtual int GetDefaultRTFormat();  // 157
    virtual int GetDefaultHDRRTFormat();  // 158
    virtual void* GetNativeGfxDevice();  // 159
    virtual void* GetNativeTexturePointer(TextureID texture);  // 160

    // Native plug-in events.
    virtual void IssuePluginEvent(int eventID);  // 161
    virtual void IssuePluginEventCallback(GfxPluginRenderEvent callback, int eventID);  // 162

    // Compute.
    virtual ComputeBufferID CreateComputeBufferID();  // 163
    virtual void FreeComputeBufferID(ComputeBufferID buffer);  // 164
    virtual void SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size);  // 165
    virtual void GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size);  // 166
    // The offset counts bytes, not elements. In a destination made of 32-bit values, the second
    // one is reached with offset 4.
    virtual void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t byteOffset);  // 167
    virtual void SetRandomWriteTargetTexture(int index, TextureID texture);  // 168
    virtual void SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer);  // 169
    virtual void ClearRandomWriteTargets();  // 170
    virtual bool HasRandomWriteTargets();  // 171
    virtual ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t length);  // 172
    virtual void DestroyComputeProgram(ComputeProgramHandle& program);  // 173
    virtual void ResolveComputeProgramResources(ComputeProgramHandle program, ComputeConstantBufferList& constantBuffers,
                                                ComputeUniformList& uniforms, ComputeResourceList& resources, bool flag);  // 174
    // The two arrays run in parallel: entry i of sizes describes the buffer whose handle goes into
    // entry i of outBuffers. Both must have at least count entries, since nothing else tells the
    // call how long they are.
    virtual void CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes, ComputeConstantBufferHandle* outBuffers);  // 175
    virtual void DestroyComputeConstantBuffers(unsigned count, ComputeConstantBufferHandle* buffers);  // 176
    // The buffer id is made beforehand by CreateComputeBufferID, and this call gives it storage of
    // count times stride bytes, so 100 elements of 16 bytes take 1600. DestroyComputeBuffer and
    // FreeComputeBufferID are likewise separate steps.
    virtual void CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride, uint32_t flags);  // 177
    virtual void DestroyComputeBuffer(ComputeBufferID buffer);  // 178
    virtual void SetComputeUniform(ComputeProgramHandle program, const ComputeUniformParam& param, size_t byteCount, const void* value);  // 179
    virtual void UpdateComputeConstantBuffers(unsigned count, ComputeConstantBufferHandle* buffers, const uint32_t* bindPoints,
                                              const uint32_t* sizes, const uint8_t* data, const uint32_t* dirtyMasks);  // 180
    // Four pairs of count and array, each read independently. A count must match its own array,
    // and the textures and samplers need not be equal in number.
    virtual void UpdateComputeResources(unsigned textureCount, const GfxTextureBinding* textures, unsigned samplerCount,
                                        const uint32_t* samplers, unsigned bufferCount, const ComputeBufferBinding* buffers,
                                        unsigned otherCount, const ComputeBufferBinding* others);  // 181
    virtual void BindComputeProgram(ComputeProgramHandle& program);  // 182
    // The arguments count thread groups, not threads. With a shader group size of 8 by 8 by 1, a
    // dispatch of 2, 3, 1 runs 6 groups and so 384 threads. Bind the program's constant buffers
    // and resources before this call, because the dispatch takes none of them.
    virtual void DispatchComputeProgram(ComputeProgramHandle& program, unsigned threadGroupsX, unsigned threadGroupsY,
                                        unsigned threadGroupsZ);  // 183
    // No vertex or index buffer is passed, so the vertex shader has to derive its output from the
    // vertex and instance numbers or from bound resources.
    virtual void DrawNullGeometry(int topology, int vertexCount, int instanceCount);  // 184
    virtual void DrawNullGeometryIndirect(int topology, ComputeBufferID buffer, uint32_t byteOffset);  // 185

    // Stereo and displays.
    virtual void SetStereoTarget(int eye);  // 186
    virtual void NotifyStereoDeviceA(int value);  // 187
    virtual void NotifyStereoDeviceB(int value);  // 188
    virtual void NotifyStereoDeviceC(int value);  // 189
    virtual bool Reserved190();  // 190: true; the client asks the real device
    virtual int GetFrameValue();  // 191: 0; read by the client at each frame begin
    virtual int Reserved192();  // 192: 0
    virtual int SelectDisplay(int displayIndex);  // 193

    // Asynchronous work.
    virtual void AsyncResourceUpload(int timeSliceMS, int bufferSizeMB);  // 194
    virtual void SyncAsyncResourceUpload(int ignored, AsyncUploadCommand* command, int completionValue, int bufferSizeMB);  // 195
    virtual void CopyBuiltinParams(GfxDevice& source);  // 196
    virtual void ExecuteAsync(GfxExecuteAsyncFunc function, void* argument, JobFence& dependency);  // 197
    virtual DynamicVBO* CreateDynamicVBO() = 0;  // 198

    // Non-virtual helpers over the base state.
    // Waits for the fence, runs the command with the argument on this thread, then drops the
    // caller's reference (a threaded client lets its worker drop it).
    void ExecuteAsyncCommand(GfxDeviceAsyncCommand::Func function, GfxDeviceAsyncCommand::Arg* argument, JobFence& fence);
    // Separate from the constructor, where virtual calls would stop at GfxDevice and not reach the
    // concrete device. Setup that relies on overridden operations belongs in a step like this one.
    void OnCreate();
    void CleanupSharedBuffers();
    void ReleaseDynamicVBO();
    // Returns a reference, so it cannot report that there is no dynamic VBO. Use HasDynamicVBO to
    // ask first, for instance before a release.
    DynamicVBO& GetDynamicVBO();
    // A buffer of `count` entries (at least 1) of two words; the stride is 8.
    GfxBuffer* GetDefaultVertexBuffer(int kind, int count);
    // Enters the buffer in the list that ForEachRegisteredBuffer walks. A buffer has to leave the
    // list through UnregisterBuffer before its memory goes away, or the next walk would visit a
    // dead object.
    void RegisterBuffer(GfxBuffer* buffer);
    void UnregisterBuffer(GfxBuffer* buffer);
    // Buffers of one kind (0 vertex, 1 index) in list order, front first.
    template<class Visit>
    void ForEachRegisteredBuffer(int kind, Visit visit) const;

    BuiltinShaderParamValues& GetBuiltinParamValues() { return m_BuiltinParamValues; }
    const BuiltinShaderParamValues& GetBuiltinParamValues() const { return m_BuiltinParamValues; }
    GfxDeviceStats& GetFrameStats() { return m_Stats; }
    GfxDeviceStats& GetSavedFrameStats() { return m_SavedStats; }
    // Meshes and vertices the skinning code has skinned on the GPU.
    void AddGPUSkinningStats(int meshes, int vertices)
    {
        // Plain additions to 64-bit totals, so calls must not overlap between threads. The width
        // matters: at one million vertices a frame, a 32-bit signed total would overflow after
        // 2147 frames.
        m_GPUSkinnedMeshes += meshes;
        m_GPUSkinnedVertices += vertices;
    }
    int64_t GetGPUSkinnedMeshes() const { return m_GPUSkinnedMeshes; }
    int64_t GetGPUSkinnedVertices() const { return m_GPUSkinnedVertices; }
    bool IsInsideFrame() const { return m_InsideFrame; }
    void SetInsideFrame(bool inside) { m_InsideFrame = inside; }
    bool IsRecording() const { return m_IsRecording; }
    bool IsDeviceReady() const { return m_DeviceReady; }
    int32_t GetRenderer() const { return m_Renderer; }
    int32_t GetDeviceSetting() const { return m_DeviceSetting; }
    int32_t GetDeviceMode() const { return m_DeviceMode; }
    int32_t GetRenderTargetValue() const { return m_RenderTargetValue; }
    int GetStencilRefBits() const { return m_StencilRefBits; }
    float GetGlobalDepthBias() const { return m_GlobalDepthBias; }
    float GetGlobalSlopeDepthBias() const { return m_GlobalSlopeDepthBias; }
    bool GetInvertProjectionMatrix() const { return m_InvertProjectionMatrix; }
    // The cube face of the render-target setup made current last (-1 none).
    int GetCurrentCubemapFace() const { return m_CurrentCubemapFace; }
    // The base only stores this value and the forced cull mode. SetUserBackfaceMode and
    // SetForceCullMode are pure virtual, so each device must write the fields for these getters to
    // be right.
    bool GetUserBackfaceMode() const { return m_UserBackfaceMode; }
    int GetForceCullMode() const { return m_ForceCullMode; }
    // The stage indexes an array of kShaderTypeCount pointers without a range check. The device's
    // own bindings are held by value instead, so GetOwnMatrixBindings has an object to return at
    // all times.
    BuiltinMatrixBinding* GetStageMatrixBindings(int stage) const { return m_StageMatrixBindings[stage]; }
    BuiltinMatrixBinding& GetOwnMatrixBindings() { return m_OwnMatrixBindings; }
    ImmediateModeData* GetImmediateModeData() const { return m_ImmediateMode; }
    DynamicBatchState& GetDynamicBatchState() { return m_DynamicBatch; }
    HandleAllocator& GetGeometryJobFences() { return m_GeometryJobFences; }
    GeometryJobTasks* GetGeometryJobTasks() const { return m_GeometryJobs; }
    bool HasDynamicVBO() const { return m_DynamicVBO != nullptr; }

protected:
    BuiltinShaderParamValues m_BuiltinParamValues;
    GfxDeviceStats m_Stats;
    GfxDeviceStats m_SavedStats;
    // The plain fields from here to m_BufferLists have no initializer, so the constructor has to
    // set them; a new flag or pointer left out there would start with an indeterminate value. Only
    // the two skinning totals at the end start at zero by themselves.
    bool m_InsideFrame;
    bool m_IsRecording;
    bool m_DeviceReady;
    int32_t m_RenderTargetValue;
    GfxBuffer* m_DefaultVertexBuffers[2];
    BuiltinMatrixBinding* m_StageMatrixBindings[kShaderTypeCount];
    BuiltinMatrixBinding m_OwnMatrixBindings;
    float m_GlobalDepthBias;
    float m_GlobalSlopeDepthBias;
    int m_StencilRefBits;
    bool m_InvertProjectionMatrix;
    bool m_UserBackfaceMode;
    int32_t m_CurrentCubemapFace;
    int32_t m_ForceCullMode;
    int32_t m_Renderer;
    int32_t m_DeviceSetting;
    int32_t m_DeviceMode;
    RenderSurfaceBase* m_BackBufferColor;
    RenderSurfaceBase* m_BackBufferDepth;
    ImmediateModeData* m_ImmediateMode;
    GeometryJobTasks* m_GeometryJobs;
    HandleAllocator m_GeometryJobFences;
    DynamicVBO* m_DynamicVBO;
    // One sentinel link per buffer kind, index 0 for vertex and 1 for index buffers. The sentinel
    // closes the ring and belongs to no buffer, so it must exist before the first walk and must
    // never be passed to GfxDeviceBufferOwner.
    GfxBufferListNode* m_BufferLists[2];
    DynamicBatchState m_DynamicBatch;
    int64_t m_GPUSkinnedMeshes = 0;
    int64_t m_GPUSkinnedVertices = 0;
};

// The threadable real devices: two operations after the shared 199.
class GfxThreadableDevice : public GfxDevice
{
public:
    // Threadable devices take their shader values through SetShadersThreadable.
    void SetShadersMainThread(VozoreVar::SubProgram* const subPrograms[kShaderTypeCount], const ShaderPropertySheet* firstSheet,
                              const ShaderPropertySheet* secondSheet) override;
    // The first operation after the shared ones. A virtual operation added to GfxDevice would
    // shift this number and the next, so the command stream's operation list would have to change
    // with it.
    virtual void SetRenderThreadActive(bool active);  // 199
    // Receives programs, parameters and value bytes already prepared, in place of sub-programs and
    // property sheets. Entry i of all three arrays belongs to stage i. The array bounds in the
    // signature are not enforced by C++, so a caller must really supply kShaderTypeCount entries
    // in each.
    virtual void SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount], const GpuProgramParameters* const parameters[kShaderTypeCount],
                                      const uint8_t* const values[kShaderTypeCount]) = 0;  // 200
};

// The owner of a list link (GfxResources.h defines the link).
GfxBuffer* GfxDeviceBufferOwner(const GfxBufferListNode* node);
const GfxBufferListNode* GfxDeviceBufferNext(const GfxBufferListNode* node);

// Defined in the header because it is a template: each caller's visitor type needs the body at
// compile time.
template<class Visit>
void GfxDevice::ForEachRegisteredBuffer(int kind, Visit visit) const
{
    const GfxBufferListNode* sentinel = m_BufferLists[kind];
    // Starts behind the sentinel and stops on returning to it, so an empty list, whose sentinel
    // links to itself, makes no visit. The next link is read only after the visitor returns; a
    // visitor must therefore not unregister or delete the buffer it is given, or the walk would
    // continue from a dead link.
    for (const GfxBufferListNode* node = GfxDeviceBufferNext(sentinel); node != sentinel; node = GfxDeviceBufferNext(node))
        visit(GfxDeviceBufferOwner(node));
}

// Accessors of the current device.
bool IsGfxDevice();
// Returns a reference, so it is for code that knows a device is set. Where that is uncertain, as
// during startup or shutdown, test with IsGfxDevice or use the pointer form.
GfxDevice& GetGfxDevice();
GfxDevice* GetGfxDevicePtr();
GfxDevice& GetGfxDeviceForResources();
void SetGfxDevice(GfxDevice* device);
// The device that does the work itself, as opposed to a client that may be set as the current one.
// Without such a client both accessors can lead to the same object.
GfxDevice& GetRealGfxDevice();
GfxDevice& GetRealGfxDeviceForResources();
GfxDevice* GetRealGfxDevicePtr();
void SetRealGfxDevice(GfxDevice* device);
void SetRealGfxDeviceThreadOwnership();
// Ownership is about the calling thread, so the answer can differ from thread to thread at the
// same moment. Ask on the thread that is about to use the real device.
bool IsRealGfxDeviceThreadOwner();
void DestroyRealGfxDevice();
void SetGfxThreadingMode(int mode);
int GetGfxThreadingMode();

// The renderer kind of the real device; kRendererNull without a device.
int32_t GetCurrentRendererKind();

// Integer rectangle flipped to a target of the given height (y grows the other way).
RectInt FlipRectVertically(const RectInt& rect, int targetHeight);

// Texture reloading after a lost context: bit 4 textures, bit 2 shaders (refused), bit 1 render textures.
void ReloadGfxResources(uint32_t flags);
