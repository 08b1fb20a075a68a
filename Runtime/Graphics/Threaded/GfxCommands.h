/*
 * Defines the stream form of the graphics commands and the two templates that carry them across.
 * WriteGfxCommand puts down the 4-byte code and then the items listed for it; the reader takes the
 * code, picks the matching case and calls ReadGfxCommand with that same code to get the items back
 * as a tuple. Data behind the fixed items has to be consumed completely before the next code is
 * read, or the reader loses its place. Many records hold plain addresses, so what they point to
 * must stay alive until the worker has run the command.
 */
#pragma once

// The commands of the threaded graphics stream: their codes and, once per code, the fixed items
// that follow the code. The client's writer and the worker's reader are both instantiated from
// these descriptions, so the two sides reserve the same items in the same order. Arrays, texts
// and payloads that follow the fixed items are written and read by the named helpers below.

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <utility>

#include "Runtime/Graphics/GfxDeviceTypes.h"
#include "Runtime/Graphics/VertexChannelLayout.h"
#include "Runtime/Threads/CommandStreamBuffer.h"

// Forward declarations are enough here because the records carry these types by address and never
// look inside them.
class GfxBuffer;
class GPUSkinPoseBuffer;
class VertexDeclaration;
class GpuProgram;
class GpuProgramParameters;
class ShaderPropertySheet;
class ThreadSharedObject;
class VertexData;
class ImageReference;
class ThreadedDisplayList;
struct CreateGpuProgramOutput;
namespace VozoreVar
{
class SubProgram;
}

// The codes are written out as numbers and have gaps, such as 10092 and 10107 to 10112, so a value
// between the first and the last is not necessarily a command. A new code also needs its own item
// line further down.
enum GfxCommand : uint32_t
{
    kGfxCmdInvalidateState = 10001,
    // This code has no item line, so instantiating WriteGfxCommand or ReadGfxCommand with it does
    // not compile.
    kGfxCmdUnused10002 = 10002,
    kGfxCmdSetDeviceSetting = 10003,
    kGfxCmdClear = 10004,
    kGfxCmdSetUserBackfaceMode = 10005,
    kGfxCmdSetForceCullMode = 10006,
    kGfxCmdSetInvertProjectionMatrix = 10007,
    kGfxCmdBlendBarrier = 10008,
    kGfxCmdCreateBlendState = 10009,
    kGfxCmdCreateDepthState = 10010,
    kGfxCmdCreateStencilState = 10011,
    kGfxCmdCreateRasterState = 10012,
    kGfxCmdSetBlendState = 10013,
    kGfxCmdSetDepthState = 10014,
    kGfxCmdSetStencilState = 10015,
    kGfxCmdSetRasterState = 10016,
    kGfxCmdSetSRGBWrite = 10017,
    kGfxCmdSetWorldMatrix = 10018,
    kGfxCmdSetViewMatrix = 10019,
    kGfxCmdSetProjectionMatrix = 10020,
    kGfxCmdSetLODFadeValue = 10021,
    kGfxCmdSetNegativeScaleWinding = 10022,
    kGfxCmdSetViewport = 10023,
    kGfxCmdSetScissorRect = 10024,
    kGfxCmdDisableScissor = 10025,
    kGfxCmdSetTextures = 10026,
    kGfxCmdSetTextureParams = 10027,
    kGfxCmdApplyShaderProperties = 10028,
    kGfxCmdApplySharedShaderProperties = 10029,
    kGfxCmdCreateGpuProgram = 10030,
    kGfxCmdSetShaders = 10031,
    kGfxCmdDestroySubProgram = 10032,
    kGfxCmdAddConstantBuffer = 10033,
    kGfxCmdWaitOnAllGeometryJobs = 10034,
    kGfxCmdWaitOnGeometryJobFence = 10035,
    kGfxCmdScheduleGeometryJobs = 10036,
    kGfxCmdScheduleDynamicVBOGeometryJobs = 10037,
    kGfxCmdBeginDynamicBatching = 10038,
    kGfxCmdAddBatchedDrawStats = 10039,
    kGfxCmdDynamicBatchMesh = 10040,
    kGfxCmdEndDynamicBatching = 10041,
    kGfxCmdAddDrawCallStats = 10042,
    kGfxCmdAddSetPassCall = 10043,
    kGfxCmdReleaseSharedMeshData = 10044,
    kGfxCmdReleaseSharedTextureData = 10045,
    kGfxCmdReleaseSharedRenderNodeData = 10046,
    kGfxCmdCreateGPUSkinPoseBuffer = 10047,
    kGfxCmdDeleteGPUSkinPoseBuffer = 10048,
    kGfxCmdUpdateSkinPoseBuffer = 10049,
    kGfxCmdSkinOnGPU = 10050,
    kGfxCmdCreateColorSurface = 10051,
    kGfxCmdCreateDepthSurface = 10052,
    kGfxCmdDestroyRenderSurface = 10053,
    kGfxCmdDiscardContents = 10054,
    kGfxCmdSetRenderTargets = 10055,
    kGfxCmdResolveColorSurface = 10056,
    kGfxCmdResolveDepthIntoTexture = 10057,
    kGfxCmdSetSurfaceHint = 10058,
    kGfxCmdRegisterNativeTexture = 10059,
    kGfxCmdUnregisterNativeTexture = 10060,
    kGfxCmdUploadTexture2D = 10061,
    kGfxCmdUploadTextureSubData2D = 10062,
    kGfxCmdUploadTextureCube = 10063,
    kGfxCmdUploadTexture3D = 10064,
    kGfxCmdDeleteTexture = 10065,
    kGfxCmdCreateSparseTexture = 10066,
    kGfxCmdUploadSparseTextureTile = 10067,
    kGfxCmdBeginFrame = 10068,
    kGfxCmdEndFrame = 10069,
    kGfxCmdPresentFrame = 10070,
    kGfxCmdHandleInvalidState = 10071,
    kGfxCmdFinishRendering = 10072,
    kGfxCmdInsertCPUFence = 10073,
    kGfxCmdImmediateVertex = 10074,
    kGfxCmdImmediateNormal = 10075,
    kGfxCmdImmediateColor = 10076,
    kGfxCmdImmediateTexCoordAll = 10077,
    kGfxCmdImmediateTexCoord = 10078,
    kGfxCmdImmediateBegin = 10079,
    kGfxCmdImmediateEnd = 10080,
    kGfxCmdCaptureScreenshot = 10081,
    kGfxCmdReadbackImage = 10082,
    kGfxCmdGrabIntoRenderTexture = 10083,
    kGfxCmdRefreshContextState = 10084,
    kGfxCmdResetFrameStats = 10085,
    kGfxCmdBeginRenderTiming = 10086,
    kGfxCmdEndRenderTiming = 10087,
    kGfxCmdSaveFrameStats = 10088,
    kGfxCmdRestoreFrameStats = 10089,
    kGfxCmdFetchFrameStats = 10090,
    kGfxCmdSetGlobalDepthBias = 10091,
    kGfxCmdSetWireframe = 10093,
    kGfxCmdQuit = 10094,
    kGfxCmdCreateIndexBuffer = 10095,
    kGfxCmdCreateVertexBuffer = 10096,
    kGfxCmdDeleteBuffer = 10097,
    kGfxCmdUpdateBuffer = 10098,
    kGfxCmdEndBufferWrite = 10099,
    kGfxCmdGetVertexDeclaration = 10100,
    kGfxCmdDrawBuffers = 10101,
    kGfxCmdDynVBOChunkData = 10102,
    kGfxCmdDynVBODrawChunk = 10103,
    kGfxCmdSetDynamicVBOFrame = 10104,
    kGfxCmdDisplayListCall = 10105,
    kGfxCmdDisplayListEnd = 10106,
    kGfxCmdAllocRenderSurface = 10113,
    kGfxCmdCopyRenderSurfaceDesc = 10114,
    kGfxCmdDeallocRenderSurface = 10115,
    kGfxCmdReleaseThreadOwnership = 10116,  // the device goes back to the worker
    kGfxCmdAcquireThreadOwnership = 10117,  // the device goes to the main thread
    kGfxCmdIssuePluginEvent = 10127,
    kGfxCmdIssuePluginEventCallback = 10128,
    kGfxCmdSetComputeBufferData = 10129,
    kGfxCmdGetComputeBufferData = 10130,
    kGfxCmdCopyComputeBufferCount = 10131,
    kGfxCmdSetRandomWriteTargetTexture = 10132,
    kGfxCmdSetRandomWriteTargetBuffer = 10133,
    kGfxCmdClearRandomWriteTargets = 10134,
    kGfxCmdCreateComputeProgram = 10135,
    kGfxCmdDestroyComputeProgram = 10136,
    kGfxCmdResolveComputeProgramResources = 10137,
    kGfxCmdCreateComputeConstantBuffers = 10138,
    kGfxCmdDestroyComputeConstantBuffers = 10139,
    kGfxCmdCreateComputeBuffer = 10140,
    kGfxCmdDestroyComputeBuffer = 10141,
    kGfxCmdUpdateComputeConstantBuffers = 10142,
    kGfxCmdBindComputeProgram = 10143,
    kGfxCmdUpdateComputeResources = 10144,
    kGfxCmdDispatchComputeProgram = 10145,
    kGfxCmdDrawNullGeometry = 10146,
    kGfxCmdDrawNullGeometryIndirect = 10147,
    kGfxCmdDestroyGpuProgram = 10149,
    kGfxCmdSetStereoTarget = 10150,
    kGfxCmdNotifyStereoDeviceA = 10151,
    kGfxCmdNotifyStereoDeviceB = 10152,
    kGfxCmdNotifyStereoDeviceC = 10153,
    kGfxCmdSwitchStream = 10154,
    kGfxCmdBackToLiveStream = 10155,
    kGfxCmdSetTextureName = 10156,
    kGfxCmdSetRenderSurfaceName = 10157,
    kGfxCmdSetBufferName = 10158,
    kGfxCmdSetGpuProgramName = 10159,
    kGfxCmdSelectDisplay = 10160,
    kGfxCmdAsyncResourceUpload = 10161,
    kGfxCmdSyncAsyncResourceUpload = 10162,
    kGfxCmdSetBackBufferColorDepthSurface = 10163,
    kGfxCmdSetComputeUniform = 10164,

    // Both bounds are inclusive and repeat the values of real commands: the first equals
    // kGfxCmdInvalidateState, the last kGfxCmdSetComputeUniform. A command added past the end must
    // move kGfxCmdLast with it.
    kGfxCmdFirst = 10001,
    kGfxCmdLast = 10164,
};

// A compute program or a constant buffer as the client answers it before the worker made it.
struct ComputeProgramCell
{
    void* program;
};
// Commands name a constant buffer by the address of its cell, so updates can be queued before the
// buffer itself exists. The cell therefore has to outlive the queued commands that refer to it.
struct ComputeConstantBufferCell
{
    void* buffer;
    uint32_t size;
};

// --- Records of the commands (byte layouts; 8-byte alignment follows from 8-byte fields) ---

struct GfxCmdMatrix
{
    float m[16];
};
// The size checks in this header fix the byte layout of the records: a field added or widened
// stops the build until the number is changed on purpose. Those on records with pointers also hold
// only where a pointer takes 8 bytes.
static_assert(sizeof(GfxCmdMatrix) == 64);

// Seven 4-byte values, 4 + 16 + 4 + 4 = 28 bytes, so there is no padding to account for.
struct GfxCmdClear
{
    uint32_t flags;
    float color[4];
    float depth;
    int32_t stencil;
};
static_assert(sizeof(GfxCmdClear) == 28);

// The count tells the reader how many bindings to take from the stream after this record; a wrong
// count would make it read the next command's code as a binding.
struct GfxCmdSetTextures
{
    int32_t stage;
    int32_t count;
};

// Five integers and a float fill 24 bytes, the flag and its padding 4 more, and the last two
// integers bring it to 36. The explicit padding keeps colorSpace on a 4-byte boundary in plain
// sight.
struct GfxCmdTextureParams
{
    int32_t texture, dimension, filter, wrap, anisoLevel;
    float mipBias;
    uint8_t hasMipMap;
    uint8_t padding[3];
    int32_t colorSpace, shadowSampling;
};
static_assert(sizeof(GfxCmdTextureParams) == 36);

// The source text is not copied into the stream. The record holds its address and length, so the
// text must stay readable until the worker has created the program. The two padding fields put the
// pointers at offsets 8, 24 and 32.
struct GfxCmdCreateGpuProgram
{
    int32_t type;
    int32_t padding0;
    const char* source;
    int32_t length;
    int32_t padding1;
    // Both addresses lie on the caller's side and let results come back from the worker, so they
    // must stay valid until the command has run.
    CreateGpuProgramOutput* output;
    GpuProgram** result;
};
static_assert(sizeof(GfxCmdCreateGpuProgram) == 40);

// Two parallel arrays with one slot for each of six stages: the same index names a program and its
// parameters. Twelve pointers of 8 bytes make 96. The parameter values themselves follow in the
// stream, stage by stage.
struct GfxCmdSetShaders
{
    GpuProgram* programs[6];
    const GpuProgramParameters* parameters[6];
};
static_assert(sizeof(GfxCmdSetShaders) == 96);

// The fields from declaration to the end take 32 of the 80 bytes, so declaration starts at offset
// 48, a multiple of 8 as a pointer needs.
struct GfxCmdBeginDynamicBatching
{
    VertexChannelBindings bindings;
    uint32_t channelMask;
    uint32_t stride;
    uint32_t padding0;
    VertexDeclaration* declaration;
    uint64_t vertexCount;
    uint64_t indexCount;
    int32_t topology;
    int32_t padding1;
};
static_assert(sizeof(GfxCmdBeginDynamicBatching) == 80);

// Shared by the batched-draw and draw-call statistics commands, so the meaning of the three
// numbers comes from the command code and their order must match on both sides.
struct GfxCmdThreeInts
{
    int32_t a, b, c;
};

// The mesh travels by reference: its vertex data, like the index data, is read from the
// caller's memory by the worker.
struct GfxCmdDynamicBatchMesh
{
    // The matrix is copied into the stream, unlike the mesh data. With 64 bytes for it and 32 for
    // the rest, the fields come to 96 bytes without hidden padding.
    GfxCmdMatrix matrix;
    const VertexData* vertices;
    uint32_t firstVertex;
    uint32_t vertexCount;
    // Indices are 16 bits wide and borrowed like the vertices: the caller must neither free nor
    // change them before the worker has processed the mesh.
    const uint16_t* indices;
    uint32_t indexCount;
    int32_t transformFlags;
};

// Four pointers and two 4-byte fields fill the first 40 bytes, three more 4-byte fields reach 52,
// and the flag with its padding ends at 56.
struct GfxCmdSkinOnGPU
{
    GfxBuffer* sourceBuffer;
    uint32_t sourceStride;
    uint32_t padding0;
    GfxBuffer* secondBuffer;
    GPUSkinPoseBuffer* poseBuffer;
    GfxBuffer* destination;
    int32_t vertexCount;
    int32_t bonesPerVertex;
    uint32_t channelMask;
    uint8_t lastThisFrame;
    uint8_t padding1[3];
};
static_assert(sizeof(GfxCmdSkinOnGPU) == 56);

// Travels as a single 16-byte item for the depth resolve. The color resolve lists two separate
// GfxRef items instead, so the two commands are not read the same way although both name two
// surfaces.
struct GfxCmdTwoSurfaces
{
    RenderSurfaceBase* first;
    RenderSurfaceBase* second;
};

// The surface is passed by address and the two hints by value, so the hints may change on the
// caller's side once the command is written.
struct GfxCmdSurfaceHint
{
    RenderSurfaceBase* surface;
    int32_t hintA, hintB;
};

// The first padding field moves the 64-bit texture value to offset 8; the last five bytes of data
// and three of padding complete 24.
struct GfxCmdRegisterNativeTexture
{
    int32_t texture;
    int32_t padding0;
    // Held as a 64-bit integer, so the record's size does not depend on the graphics API's own
    // handle type.
    uint64_t nativeTexture;
    int32_t extra;
    uint8_t zero;
    uint8_t padding1[3];
};
static_assert(sizeof(GfxCmdRegisterNativeTexture) == 24);

// Ten 4-byte fields make 40 bytes. The payload comes behind them in the stream, so the caller's
// pixels need not be named by address here.
struct GfxCmdUploadTexture2D
{
    int32_t texture, dimension;
    // The size is 32 bits wide, while UploadTexture2DData takes a size_t, so one upload command
    // can describe less than 4 GiB.
    uint32_t dataSize;
    int32_t width, height, format, mipCount;
    uint32_t uploadFlags;
    int32_t extraA, extraB;
};
static_assert(sizeof(GfxCmdUploadTexture2D) == 40);

// Describes a rectangle inside one mip level. Width and height are those of the rectangle, not of
// the texture, and dataSize covers the bytes for that rectangle.
struct GfxCmdUploadTextureSubData2D
{
    int32_t texture;
    uint32_t dataSize;
    int32_t mipLevel, x, y, width, height, format, colorSpace;
};
static_assert(sizeof(GfxCmdUploadTextureSubData2D) == 36);

// Cube uploads carry six faces of faceDataSize bytes.
struct GfxCmdUploadTextureCube
{
    int32_t texture;
    // Size of one face, not of the whole payload: a 256x256 RGBA32 cube with one level has faces
    // of 262144 bytes, so 1572864 bytes follow.
    uint32_t faceDataSize;
    // One edge length is enough because the faces of a cube map are square.
    int32_t size, format, mipCount;
    uint32_t uploadFlags;
    int32_t colorSpace;
    int32_t unused;
};
static_assert(sizeof(GfxCmdUploadTextureCube) == 32);

// Adds a depth to the values of a 2D upload; here dataSize covers the whole volume rather than one
// slice.
struct GfxCmdUploadTexture3D
{
    int32_t texture;
    uint32_t dataSize;
    int32_t width, height, depth, format, mipCount;
    uint32_t uploadFlags;
};
static_assert(sizeof(GfxCmdUploadTexture3D) == 32);

// Six 4-byte fields take 24 bytes, which puts the pointer on an 8-byte boundary without padding.
struct GfxCmdCreateSparseTexture
{
    int32_t texture, width, height, format, mipCount, colorSpace;
    // The answer goes to this address, so the caller must keep the target alive and must not rely
    // on its content before the worker has handled the command.
    SparseTextureInfo* result;
};
static_assert(sizeof(GfxCmdCreateSparseTexture) == 32);

// The tile is addressed by its column and row within a mip level. The row pitch travels along
// because rows in the data may be spaced wider than the tile's pixels.
struct GfxCmdUploadSparseTile
{
    int32_t texture, tileX, tileY, mip;
    uint32_t dataSize;
    int32_t rowPitch;
};
static_assert(sizeof(GfxCmdUploadSparseTile) == 24);

struct GfxCmdPresent
{
    uint8_t signalPresent;  // 1 when no present was outstanding
    uint8_t hasSurface;
    uint8_t padding[2];
    uint32_t presentNumber;
};
static_assert(sizeof(GfxCmdPresent) == 8);

// A raw byte copy of the start of a surface. Its content makes sense only while both sides agree
// on the layout of those first 36 bytes.
struct GfxCmdPresentSurface
{
    uint8_t bytes[36];
};

// Serves positions, normals and the texture coordinate set for all units, so the command code
// alone tells the three apart.
struct GfxCmdFloat3
{
    float x, y, z;
};
struct GfxCmdFloat4
{
    float x, y, z, w;
};
// The form for a single texture unit; the variant for all units sends a GfxCmdFloat3 and has no
// unit.
struct GfxCmdTexCoord
{
    int32_t unit;
    float x, y, z;
};
struct GfxCmdImmediateBegin
{
    int32_t primitiveKind;
    // The reader must test this before it goes on: the bindings are in the stream only when they
    // were given, and reading them regardless would swallow the next command.
    int32_t bindingsGiven;
};

// Both pointers refer to memory of the requesting side, which the worker fills. The caller has to
// wait for the worker before it reads the pixels or the result byte, and must not free either
// earlier.
struct GfxCmdCaptureScreenshot
{
    int32_t x, y, width, height;
    uint8_t* destination;
    uint8_t* result;
};
static_assert(sizeof(GfxCmdCaptureScreenshot) == 32);

// Six 4-byte values between two pointers: 8 + 24 + 8 = 40 bytes. Image and result must stay alive
// until the readback has run.
struct GfxCmdReadbackImage
{
    ImageReference* image;
    // The rectangle is taken from the source at x, y and placed in the image at destX, destY, so
    // the two positions can differ while the size is shared.
    int32_t x, y, width, height, destX, destY;
    uint8_t* result;
};
static_assert(sizeof(GfxCmdReadbackImage) == 40);

// Two surface addresses and a rectangle of four integers: 16 + 16 = 32 bytes.
struct GfxCmdGrab
{
    RenderSurfaceBase* color;
    RenderSurfaceBase* depth;
    int32_t x, y, width, height;
};
static_assert(sizeof(GfxCmdGrab) == 32);

struct GfxCmdDepthBias
{
    float bias, slopeBias;
};

struct GfxCmdUpdateBuffer
{
    GfxBuffer* buffer;
    int32_t usage;
    int32_t mode;
    uint64_t size;
    uint32_t flags;
    // Tells the reader whether a payload follows. The size alone cannot tell, since a buffer can
    // be given a size without any content.
    int32_t dataGiven;
};
static_assert(sizeof(GfxCmdUpdateBuffer) == 32);

// Describes a written range by its start and length in bytes. Only the payload for this range
// follows, not the content of the whole buffer.
struct GfxCmdBufferWrite
{
    GfxBuffer* buffer;
    uint64_t offset;
    uint64_t size;
};
static_assert(sizeof(GfxCmdBufferWrite) == 24);

// The two counts govern the arrays behind the record: first the streams, then the ranges. Reading
// them in the other order would misinterpret both.
struct GfxCmdDrawBuffers
{
    GfxBuffer* indexBuffer;
    int32_t streamCount;
    int32_t rangeCount;
    VertexDeclaration* declaration;
    VertexChannelBindings bindings;
    uint32_t padding;
};
static_assert(sizeof(GfxCmdDrawBuffers) == 64);

// The spare field fills the record to 16 bytes, so an array of streams has no hidden gaps: three
// streams take 48 bytes.
struct GfxCmdVertexStream
{
    GfxBuffer* buffer;
    uint32_t stride;
    uint32_t spare;
};
static_assert(sizeof(GfxCmdVertexStream) == 16);

// The one-byte flag is padded to 8, which gives 8 + 24 + 8 = 40 bytes and leaves no unnamed bytes
// at the end.
struct GfxCmdResolveCompute
{
    ComputeProgramCell* cell;
    uint64_t constantBuffers, uniforms, resources;
    uint8_t flag;
    uint8_t padding[7];
};
static_assert(sizeof(GfxCmdResolveCompute) == 40);

// One such record is sent for each buffer of an update, followed by a size and the data. The
// command's leading count says how often that group repeats.
struct GfxCmdConstantBufferUpdate
{
    ComputeConstantBufferCell* cell;
    uint32_t bindPoint, size, dirtyMask;
    uint32_t padding;
};

struct GfxCmdTextHead
{
    uint32_t texture;
    // For the text "sky" this is 4 and the text fills 4 bytes; for "grass" it is 6, and the text
    // is padded to 8.
    uint32_t length;  // text length plus 1
};
// Used for surfaces, buffers and GPU programs alike. The address has lost its type, so the reader
// must derive it from the command code before using it.
struct GfxCmdNamedObject
{
    const void* object;
    int32_t length;  // text length plus 1
    int32_t padding;
};
static_assert(sizeof(GfxCmdNamedObject) == 16);

// Sent as one item between two integers of the sync command, so the reader finds it at index 1 of
// the tuple.
struct GfxCmdAsyncUpload
{
    uint64_t command;
    uint64_t completionValue;
};

// Four 4-byte values fill 16 bytes and leave 24 of the 40 for the handle. The vertex payload
// follows before the index payload.
struct GfxCmdDynVBOChunk
{
    uint32_t stride, vertexCount, indexCount, renderMode;
    DynamicVBOChunkHandle handle;
};
static_assert(sizeof(GfxCmdDynVBOChunk) == 40);

struct GfxCmdDynVBODraw
{
    VertexChannelBindings bindings;
    uint32_t channelMask;
    VertexDeclaration* declaration;
    // Names the chunk by handle, so the draw itself carries no vertices. The chunk's data travels
    // in its own command, kGfxCmdDynVBOChunkData.
    DynamicVBOChunkHandle handle;
    uint32_t stride, firstVertex, vertexCount, firstIndex, indexCount;
    // A one-byte flag padded to 4, so the record ends on its full 96 bytes.
    uint8_t paramsGiven;
    uint8_t padding[3];
};
static_assert(sizeof(GfxCmdDynVBODraw) == 96);

// --- The items of every command, once ---

template<uint32_t Code>
struct GfxCommandItems;

// Each use specializes GfxCommandItems for one code. The general template is declared but not
// defined, so a code without a line fails to compile when used, and a second line for the same
// code is a redefinition. A line with no types gives an empty tuple: such a command is its code
// alone.
#define PALVO_GFX_COMMAND(code, ...)             \
    template<>                                   \
    struct GfxCommandItems<code>                 \
    {                                            \
        typedef std::tuple<__VA_ARGS__> Type;    \
    };

// Object addresses cross the stream without their type and as const. The reader has to cast back
// to the type the command implies, because the compiler can no longer check it.
typedef const void* GfxRef;

// The types on a line are separate stream items in exactly that order: kGfxCmdSetStencilState is
// the code 10015, then a pointer, then an int32_t. Where a remark says "then", that data is
// outside the tuple, and the writing and reading code must handle it right after the fixed items.
// Changing a line changes both sides at once, but their trailing data has to be adapted by hand.
PALVO_GFX_COMMAND(kGfxCmdInvalidateState)
PALVO_GFX_COMMAND(kGfxCmdSetDeviceSetting, int32_t)
PALVO_GFX_COMMAND(kGfxCmdClear, GfxCmdClear)
PALVO_GFX_COMMAND(kGfxCmdSetUserBackfaceMode, int32_t)
PALVO_GFX_COMMAND(kGfxCmdSetForceCullMode, int32_t)
PALVO_GFX_COMMAND(kGfxCmdSetInvertProjectionMatrix, int32_t)
PALVO_GFX_COMMAND(kGfxCmdBlendBarrier)
PALVO_GFX_COMMAND(kGfxCmdCreateBlendState, GfxRef)
PALVO_GFX_COMMAND(kGfxCmdCreateDepthState, GfxRef)
PALVO_GFX_COMMAND(kGfxCmdCreateStencilState, GfxRef)
PALVO_GFX_COMMAND(kGfxCmdCreateRasterState, GfxRef)
PALVO_GFX_COMMAND(kGfxCmdSetBlendState, GfxRef)
PALVO_GFX_COMMAND(kGfxCmdSetDepthState, GfxRef)
PALVO_GFX_COMMAND(kGfxCmdSetStencilState, GfxRef, int32_t)
PALVO_GFX_COMMAND(kGfxCmdSetRasterState, GfxRef)
PALVO_GFX_COMMAND(kGfxCmdSetSRGBWrite, int32_t)
PALVO_GFX_COMMAND(kGfxCmdSetWorldMatrix, GfxCmdMatrix)
PALVO_GFX_COMMAND(kGfxCmdSetViewMatrix, GfxCmdMatrix)
PALVO_GFX_COMMAND(kGfxCmdSetProjectionMatrix, GfxCmdMatrix)
PALVO_GFX_COMMAND(kGfxCmdSetLODFadeValue, float)
PALVO_GFX_COMMAND(kGfxCmdSetNegativeScaleWinding, uint32_t)
PALVO_GFX_COMMAND(kGfxCmdSetViewport, RectInt)
PALVO_GFX_COMMAND(kGfxCmdSetScissorRect, RectInt)
PALVO_GFX_COMMAND(kGfxCmdDisableScissor)
PALVO_GFX_COMMAND(kGfxCmdSetTextures, GfxCmdSetTextures)  // then count bindings
PALVO_GFX_COMMAND(kGfxCmdSetTextureParams, GfxCmdTextureParams)
PALVO_GFX_COMMAND(kGfxCmdApplyShaderProperties, uint64_t)  // then the flat form
PALVO_GFX_COMMAND(kGfxCmdApplySharedShaderProperties, GfxRef)
PALVO_GFX_COMMAND(kGfxCmdCreateGpuProgram, GfxCmdCreateGpuProgram)
PALVO_GFX_COMMAND(kGfxCmdSetShaders, GfxCmdSetShaders)  // then per stage: count, values
PALVO_GFX_COMMAND(kGfxCmdDestroySubProgram, GfxRef)
PALVO_GFX_COMMAND(kGfxCmdAddConstantBuffer, int32_t, int32_t)
PALVO_GFX_COMMAND(kGfxCmdWaitOnAllGeometryJobs)
PALVO_GFX_COMMAND(kGfxCmdWaitOnGeometryJobFence, uint32_t)
PALVO_GFX_COMMAND(kGfxCmdScheduleGeometryJobs, GfxRef, uint32_t)  // then the job records
PALVO_GFX_COMMAND(kGfxCmdScheduleDynamicVBOGeometryJobs, GfxRef, uint32_t)  // then records, topology, chunk
PALVO_GFX_COMMAND(kGfxCmdBeginDynamicBatching, GfxCmdBeginDynamicBatching)
PALVO_GFX_COMMAND(kGfxCmdAddBatchedDrawStats, GfxCmdThreeInts)
PALVO_GFX_COMMAND(kGfxCmdDynamicBatchMesh, GfxCmdDynamicBatchMesh)
PALVO_GFX_COMMAND(kGfxCmdEndDynamicBatching, int32_t)
PALVO_GFX_COMMAND(kGfxCmdAddDrawCallStats, GfxCmdThreeInts)
PALVO_GFX_COMMAND(kGfxCmdAddSetPassCall)
PALVO_GFX_COMMAND(kGfxCmdReleaseSharedMeshData, GfxRef)
PALVO_GFX_COMMAND(kGfxCmdReleaseSharedTextureData, GfxRef)
PALVO_GFX_COMMAND(kGfxCmdReleaseSharedRenderNodeData, GfxRef)
PALVO_GFX_COMMAND(kGfxCmdCreateGPUSkinPoseBuffer, GfxRef)
PALVO_GFX_COMMAND(kGfxCmdDeleteGPUSkinPoseBuffer, GfxRef)
PALVO_GFX_COMMAND(kGfxCmdUpdateSkinPoseBuffer, GfxRef, int32_t)  // then the bone matrices
PALVO_GFX_COMMAND(kGfxCmdSkinOnGPU, GfxCmdSkinOnGPU)
PALVO_GFX_COMMAND(kGfxCmdCreateColorSurface, GfxRef, int32_t)
PALVO_GFX_COMMAND(kGfxCmdCreateDepthSurface, GfxRef, int32_t)
PALVO_GFX_COMMAND(kGfxCmdDestroyRenderSurface, GfxRef)
PALVO_GFX_COMMAND(kGfxCmdDiscardContents, GfxRef)
PALVO_GFX_COMMAND(kGfxCmdSetRenderTargets, RenderSurfaceSetup)
PALVO_GFX_COMMAND(kGfxCmdResolveColorSurface, GfxRef, GfxRef)
PALVO_GFX_COMMAND(kGfxCmdResolveDepthIntoTexture, GfxCmdTwoSurfaces)
PALVO_GFX_COMMAND(kGfxCmdSetSurfaceHint, GfxCmdSurfaceHint)
PALVO_GFX_COMMAND(kGfxCmdRegisterNativeTexture, GfxCmdRegisterNativeTexture)
PALVO_GFX_COMMAND(kGfxCmdUnregisterNativeTexture, int32_t)
PALVO_GFX_COMMAND(kGfxCmdUploadTexture2D, GfxCmdUploadTexture2D)  // then the payload
PALVO_GFX_COMMAND(kGfxCmdUploadTextureSubData2D, GfxCmdUploadTextureSubData2D)
PALVO_GFX_COMMAND(kGfxCmdUploadTextureCube, GfxCmdUploadTextureCube)
PALVO_GFX_COMMAND(kGfxCmdUploadTexture3D, GfxCmdUploadTexture3D)
PALVO_GFX_COMMAND(kGfxCmdDeleteTexture, int32_t)
PALVO_GFX_COMMAND(kGfxCmdCreateSparseTexture, GfxCmdCreateSparseTexture)
PALVO_GFX_COMMAND(kGfxCmdUploadSparseTextureTile, GfxCmdUploadSparseTile)
PALVO_GFX_COMMAND(kGfxCmdBeginFrame)
PALVO_GFX_COMMAND(kGfxCmdEndFrame)
PALVO_GFX_COMMAND(kGfxCmdPresentFrame, GfxCmdPresent)  // then the surface's first 36 bytes
PALVO_GFX_COMMAND(kGfxCmdHandleInvalidState, GfxRef)
PALVO_GFX_COMMAND(kGfxCmdFinishRendering)
PALVO_GFX_COMMAND(kGfxCmdInsertCPUFence)
PALVO_GFX_COMMAND(kGfxCmdImmediateVertex, GfxCmdFloat3)
PALVO_GFX_COMMAND(kGfxCmdImmediateNormal, GfxCmdFloat3)
PALVO_GFX_COMMAND(kGfxCmdImmediateColor, GfxCmdFloat4)
PALVO_GFX_COMMAND(kGfxCmdImmediateTexCoordAll, GfxCmdFloat3)
PALVO_GFX_COMMAND(kGfxCmdImmediateTexCoord, GfxCmdTexCoord)
PALVO_GFX_COMMAND(kGfxCmdImmediateBegin, GfxCmdImmediateBegin)  // then the bindings when given
PALVO_GFX_COMMAND(kGfxCmdImmediateEnd)
PALVO_GFX_COMMAND(kGfxCmdCaptureScreenshot, GfxCmdCaptureScreenshot)
PALVO_GFX_COMMAND(kGfxCmdReadbackImage, GfxCmdReadbackImage)
PALVO_GFX_COMMAND(kGfxCmdGrabIntoRenderTexture, GfxCmdGrab)
PALVO_GFX_COMMAND(kGfxCmdRefreshContextState, uint64_t)
PALVO_GFX_COMMAND(kGfxCmdResetFrameStats)
PALVO_GFX_COMMAND(kGfxCmdBeginRenderTiming)
PALVO_GFX_COMMAND(kGfxCmdEndRenderTiming)
PALVO_GFX_COMMAND(kGfxCmdSaveFrameStats)
PALVO_GFX_COMMAND(kGfxCmdRestoreFrameStats)
PALVO_GFX_COMMAND(kGfxCmdFetchFrameStats)
PALVO_GFX_COMMAND(kGfxCmdSetGlobalDepthBias, float, float)
PALVO_GFX_COMMAND(kGfxCmdSetWireframe, int32_t)
PALVO_GFX_COMMAND(kGfxCmdQuit)
PALVO_GFX_COMMAND(kGfxCmdCreateIndexBuffer, GfxRef)
PALVO_GFX_COMMAND(kGfxCmdCreateVertexBuffer, GfxRef)
PALVO_GFX_COMMAND(kGfxCmdDeleteBuffer, GfxRef)
PALVO_GFX_COMMAND(kGfxCmdUpdateBuffer, GfxCmdUpdateBuffer)  // then the payload when given
PALVO_GFX_COMMAND(kGfxCmdEndBufferWrite, GfxCmdBufferWrite)  // then the payload
PALVO_GFX_COMMAND(kGfxCmdGetVertexDeclaration, GfxRef, VertexChannelLayout)
PALVO_GFX_COMMAND(kGfxCmdDrawBuffers, GfxCmdDrawBuffers)  // then streams, ranges
PALVO_GFX_COMMAND(kGfxCmdDynVBOChunkData, GfxCmdDynVBOChunk)  // then vertex and index payloads
PALVO_GFX_COMMAND(kGfxCmdDynVBODrawChunk, GfxCmdDynVBODraw)
PALVO_GFX_COMMAND(kGfxCmdSetDynamicVBOFrame, int32_t)
PALVO_GFX_COMMAND(kGfxCmdDisplayListCall, GfxRef)  // then the patch values
PALVO_GFX_COMMAND(kGfxCmdDisplayListEnd)
PALVO_GFX_COMMAND(kGfxCmdAllocRenderSurface, GfxRef, uint32_t)
PALVO_GFX_COMMAND(kGfxCmdCopyRenderSurfaceDesc, GfxRef, GfxRef)
PALVO_GFX_COMMAND(kGfxCmdDeallocRenderSurface, GfxRef)
PALVO_GFX_COMMAND(kGfxCmdReleaseThreadOwnership)
PALVO_GFX_COMMAND(kGfxCmdAcquireThreadOwnership)
PALVO_GFX_COMMAND(kGfxCmdIssuePluginEvent, int32_t)
PALVO_GFX_COMMAND(kGfxCmdIssuePluginEventCallback, GfxRef, int32_t)
PALVO_GFX_COMMAND(kGfxCmdSetComputeBufferData, int32_t, uint64_t)  // then the chunked data
PALVO_GFX_COMMAND(kGfxCmdGetComputeBufferData, int32_t, uint64_t, GfxRef)
PALVO_GFX_COMMAND(kGfxCmdCopyComputeBufferCount, int32_t, int32_t, uint32_t)
PALVO_GFX_COMMAND(kGfxCmdSetRandomWriteTargetTexture, int32_t, int32_t)
PALVO_GFX_COMMAND(kGfxCmdSetRandomWriteTargetBuffer, int32_t, int32_t)
PALVO_GFX_COMMAND(kGfxCmdClearRandomWriteTargets)
PALVO_GFX_COMMAND(kGfxCmdCreateComputeProgram, GfxRef, uint64_t)  // then the chunked source
PALVO_GFX_COMMAND(kGfxCmdDestroyComputeProgram, GfxRef)
PALVO_GFX_COMMAND(kGfxCmdResolveComputeProgramResources, GfxCmdResolveCompute)
PALVO_GFX_COMMAND(kGfxCmdCreateComputeConstantBuffers, uint32_t)  // then count cells
PALVO_GFX_COMMAND(kGfxCmdDestroyComputeConstantBuffers, uint32_t)  // then count cells
PALVO_GFX_COMMAND(kGfxCmdCreateComputeBuffer, int32_t, uint64_t, uint64_t, uint32_t)
PALVO_GFX_COMMAND(kGfxCmdDestroyComputeBuffer, int32_t)
PALVO_GFX_COMMAND(kGfxCmdUpdateComputeConstantBuffers, uint32_t)  // then per buffer a record, size, data
PALVO_GFX_COMMAND(kGfxCmdBindComputeProgram, GfxRef)
PALVO_GFX_COMMAND(kGfxCmdUpdateComputeResources)  // then the four counted lists
PALVO_GFX_COMMAND(kGfxCmdDispatchComputeProgram, GfxRef, uint32_t, uint32_t, uint32_t)
PALVO_GFX_COMMAND(kGfxCmdDrawNullGeometry, int32_t, int32_t, int32_t)
PALVO_GFX_COMMAND(kGfxCmdDrawNullGeometryIndirect, int32_t, int32_t, uint32_t)
PALVO_GFX_COMMAND(kGfxCmdDestroyGpuProgram, GfxRef)
PALVO_GFX_COMMAND(kGfxCmdSetStereoTarget, int32_t)
PALVO_GFX_COMMAND(kGfxCmdNotifyStereoDeviceA, int32_t)
PALVO_GFX_COMMAND(kGfxCmdNotifyStereoDeviceB, int32_t)
PALVO_GFX_COMMAND(kGfxCmdNotifyStereoDeviceC, int32_t)
PALVO_GFX_COMMAND(kGfxCmdSwitchStream, GfxRef)
PALVO_GFX_COMMAND(kGfxCmdBackToLiveStream, GfxRef)
PALVO_GFX_COMMAND(kGfxCmdSetTextureName, GfxCmdTextHead)  // then the text
PALVO_GFX_COMMAND(kGfxCmdSetRenderSurfaceName, GfxCmdNamedObject)
PALVO_GFX_COMMAND(kGfxCmdSetBufferName, GfxCmdNamedObject)
PALVO_GFX_COMMAND(kGfxCmdSetGpuProgramName, GfxCmdNamedObject)
PALVO_GFX_COMMAND(kGfxCmdSelectDisplay, int32_t)
PALVO_GFX_COMMAND(kGfxCmdAsyncResourceUpload, int32_t, int32_t)
PALVO_GFX_COMMAND(kGfxCmdSyncAsyncResourceUpload, int32_t, GfxCmdAsyncUpload, int32_t)
PALVO_GFX_COMMAND(kGfxCmdSetBackBufferColorDepthSurface, GfxRef, GfxRef)
// program cell, name id, array size, location, rows, kind, columns, byte count; then the chunked values
PALVO_GFX_COMMAND(kGfxCmdSetComputeUniform, GfxRef, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, uint64_t)

#undef PALVO_GFX_COMMAND

template<uint32_t Code>
using GfxCommandItemTuple = typename GfxCommandItems<Code>::Type;

namespace GfxCommandDetail
{
// Casts each argument to its listed type before writing, so the item's width comes from the table
// and not from the caller: a plain 5 for a uint64_t item takes 8 bytes. The cast also narrows
// silently, so values must fit. The fold over the comma operator runs left to right, which fixes
// the item order.
template<class Items, size_t... I, class... Args>
inline void WriteItems(CommandStreamBuffer& stream, std::index_sequence<I...>, const Args&... args)
{
    (stream.WriteItem(static_cast<std::tuple_element_t<I, Items>>(args)), ...);
}
// Mirrors WriteItems: the comma fold assigns index 0 first, then 1 and so on. Passing the reads as
// function arguments instead would leave their order unspecified and could mix up the items.
template<class Items, size_t... I>
inline void ReadItems(CommandStreamBuffer& stream, Items& items, std::index_sequence<I...>)
{
    ((std::get<I>(items) = stream.ReadItem<std::tuple_element_t<I, Items>>()), ...);
}
}

// Writes the code and the command's fixed items, converted to their stream types.
template<uint32_t Code, class... Args>
inline void WriteGfxCommand(CommandStreamBuffer& stream, const Args&... args)
{
    typedef GfxCommandItemTuple<Code> Items;
    // Catches a missing or surplus argument at build time. It does not catch two swapped arguments
    // whose types convert to each other.
    static_assert(sizeof...(Args) == std::tuple_size_v<Items>, "a command's items as described");
    // The code goes first and as exactly 4 bytes, since the reader needs it to know which items
    // come next.
    stream.WriteItem<uint32_t>(Code);
    // For a command without items the index sequence is empty, and the call writes nothing more.
    GfxCommandDetail::WriteItems<Items>(stream, std::index_sequence_for<Args...>{}, args...);
}

// Reads the fixed items of a command whose code was read.
template<uint32_t Code>
inline GfxCommandItemTuple<Code> ReadGfxCommand(CommandStreamBuffer& stream)
{
    typedef GfxCommandItemTuple<Code> Items;
    // Every element starts at zero or null before the reads assign it; this also requires the
    // listed types to be default-constructible.
    Items items{};
    // The indices come from the tuple's own size, so the reader takes as many items as the
    // writer's static_assert enforced.
    GfxCommandDetail::ReadItems(stream, items, std::make_index_sequence<std::tuple_size_v<Items>>{});
    // The items are returned by value, so the caller can keep using counts and flags from them
    // while it reads the data that follows.
    return items;
}

// A text item: the text and its terminating zero, padded to 4 bytes (the head carries length + 1).
void WriteGfxText(CommandStreamBuffer& stream, const char* text, uint32_t lengthPlusOne);
// A length of 0 gives an empty text and takes nothing from the stream. Otherwise the pointer comes
// straight from the stream's ReadData with no copy made, so a caller that wants to keep the text
// should copy it.
const char* ReadGfxText(CommandStreamBuffer& stream, uint32_t lengthPlusOne);
