#pragma once

// Small records that cross the graphics device interface. Plain data only: this header is
// included wherever GfxDevice.h is.

#include <cstddef>
#include <cstdint>

// The renderer kind of a device; plug-in and resource code branch on it.
enum GfxDeviceRenderer : int32_t
{
    kRendererNull = 4,
    kRendererOpenGLES2 = 8,
    kRendererOpenGLES3 = 11,
    kRendererMetal = 16,
    kRendererOpenGLCore = 17,
};

// Bits of the flags handed to device creation.
enum GfxCreateFlags : uint32_t
{
    kGfxCreateThreaded = 0x01,
    kGfxCreatePassThrough = 0x02,  // handed to CreateRealGfxDevice, which ignores it
    kGfxCreateDirect = 0x04,
    kGfxCreateNoRealDevice = 0x08,
    kGfxCreateNoWorkerThread = 0x10,
    kGfxCreateKeepCurrent = 0x20,
};

// The rendering API the application layer selected at launch.
enum GfxSelectedAPI : int32_t
{
    kSelectedAPINone = 0,
    kSelectedAPIOpenGLES2 = 2,
    kSelectedAPIOpenGLES3 = 3,
    kSelectedAPIMetal = 4,
};

enum GfxPrimitiveType : int32_t
{
    kPrimitiveTriangles = 0,
    kPrimitiveTriangleStrip = 1,
    kPrimitiveQuads = 2,
    kPrimitiveLines = 3,
    kPrimitiveLineStrip = 4,
    kPrimitivePoints = 5,
};

// Shader stages of a pass, by index: 1 vertex, 2 fragment, 3 geometry, 4 hull, 5 domain; no pass
// fills index 0.
constexpr int kShaderTypeCount = 6;
enum ShaderStageIndex : int
{
    kShaderStageVertex = 1,
    kShaderStageFragment = 2,
    kShaderStageGeometry = 3,
    kShaderStageHull = 4,
    kShaderStageDomain = 5,
};

// Texture dimensions as textures and shader properties store them.
enum TextureDimension : int32_t
{
    kTexDimNone = 0,
    kTexDim1D = 1,
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCube = 4,
    kTexDimAny = 5,
};

typedef int32_t TextureID;
typedef int32_t ComputeBufferID;

struct RectInt
{
    int32_t x, y, width, height;
    bool operator==(const RectInt& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
};

// Flag of a surface without a device object.
constexpr uint32_t kSurfaceNoDeviceObject = 0x40;

// Head of every render-surface description (one per colour or depth surface). A device's
// description continues after it; GfxDevice::GetRenderSurfaceDescSize gives the whole size.
struct RenderSurfaceBase
{
    TextureID textureID;
    int32_t width;
    int32_t height;
    int32_t depth;
    int32_t samples;
    uint32_t flags;
    int32_t dim;
    uint8_t loadAction;
    uint8_t storeAction;
    uint8_t colorSurface;
    uint8_t backBuffer;
};
static_assert(sizeof(RenderSurfaceBase) == 32);

// A render-target setup: up to eight colour surfaces and one depth surface made current together.
struct RenderSurfaceSetup
{
    static constexpr int kMaxColorSurfaces = 8;
    RenderSurfaceBase* color[kMaxColorSurfaces];
    RenderSurfaceBase* depth;
    int32_t colorCount;
    int32_t mipLevel;
    int32_t cubemapFace;  // -1 when none
    int32_t extra;
    uint32_t flags;
    uint8_t colorLoadAction[kMaxColorSurfaces];
    uint8_t colorStoreAction[kMaxColorSurfaces];
    uint8_t depthLoadAction;
    uint8_t depthStoreAction;
};
static_assert(sizeof(RenderSurfaceSetup) == 112);
static_assert(offsetof(RenderSurfaceSetup, cubemapFace) == 80);

// One element of the range list that DrawBuffers takes.
struct DrawBuffersRange
{
    int32_t topology;
    uint32_t firstIndexByte;
    uint32_t indexCount;
    uint32_t baseVertex;
    uint32_t firstVertex;
    uint32_t vertexCount;
    uint32_t extra;  // handed unchanged to the device's draw call
};
static_assert(sizeof(DrawBuffersRange) == 28);

// Primitives a range draws, for statistics.
uint32_t GetPrimitiveCount(int32_t topology, uint32_t count);

class GfxBuffer;

struct VertexStreamSource
{
    GfxBuffer* buffer;
    uint32_t stride;
};

// Which shader vertex inputs are fed from which source channels.
struct VertexChannelBindings
{
    static constexpr int kTargetCount = 28;
    uint32_t targetMask;
    uint32_t sourceMask;
    int8_t source[kTargetCount];  // per target input, -1 unbound

    void Clear()
    {
        targetMask = 0;
        sourceMask = 0;
        for (int8_t& s : source)
            s = -1;
    }
    void Bind(int sourceChannel, int target)
    {
        if (target == -1)
            return;
        source[target] = static_cast<int8_t>(sourceChannel);
        targetMask |= 1u << target;
        sourceMask |= 1u << sourceChannel;
    }
};
static_assert(sizeof(VertexChannelBindings) == 36);

// A texture binding of a value block and of GfxDevice::SetTextures.
struct GfxTextureBinding
{
    int32_t unit;
    int32_t sampler;
    TextureID texture;
};
static_assert(sizeof(GfxTextureBinding) == 12);

// A compute buffer (or, in a random-write list with the top bit of bindPoint set, a texture id)
// bound for a dispatch, with the hidden counter the kernel declares for it.
struct ComputeBufferBinding
{
    int32_t id;
    uint32_t bindPoint;
    int32_t counterBinding;  // -1 none
    int32_t counterOffset;
};
static_assert(sizeof(ComputeBufferBinding) == 16);

// Fixed-function state descriptions, kept by their callers; the device turns each into a cached
// state object that derives from the matching Device*State record.
struct GfxBlendStateDesc
{
    uint32_t renderTargetWriteMask;  // bit 3 red, 2 green, 1 blue, 0 alpha
    uint8_t srcBlend, dstBlend, srcBlendAlpha, dstBlendAlpha;
    uint8_t blendOp, blendOpAlpha;
    uint8_t extra[2];
};
static_assert(sizeof(GfxBlendStateDesc) == 12);

struct GfxDepthStateDesc
{
    uint8_t depthWrite;
    uint8_t depthFunc;  // 0 no depth test
};
static_assert(sizeof(GfxDepthStateDesc) == 2);

struct GfxStencilStateDesc
{
    uint8_t stencilEnable, readMask, writeMask;
    uint8_t stencilFuncFront, stencilPassOpFront, stencilFailOpFront, stencilZFailOpFront;
    uint8_t stencilFuncBack, stencilPassOpBack, stencilFailOpBack, stencilZFailOpBack;
    uint8_t padding;
};
static_assert(sizeof(GfxStencilStateDesc) == 12);

struct GfxRasterStateDesc
{
    int32_t cullMode;  // 0 none, 1 front, 2 back
    int32_t depthBias;
    float slopeScaledDepthBias;
};
static_assert(sizeof(GfxRasterStateDesc) == 12);

struct DeviceBlendState
{
    GfxBlendStateDesc sourceState;
};
struct DeviceDepthState
{
    GfxDepthStateDesc sourceState;
};
struct DeviceStencilState
{
    GfxStencilStateDesc sourceState;
};
struct DeviceRasterState
{
    GfxRasterStateDesc sourceState;
};

// Handle of a dynamic vertex buffer chunk: two write addresses, the chunk number and a frame tag.
struct DynamicVBOChunkHandle
{
    void* vbPtr = nullptr;
    void* ibPtr = nullptr;
    int32_t id = -1;
    uint32_t frame = 0;
};
static_assert(sizeof(DynamicVBOChunkHandle) == 24);

// The device's dynamic-batching state: one batch being collected into a dynamic chunk.
struct DynamicBatchState
{
    bool active;
    int64_t startTime;
    VertexChannelBindings bindings;
    uint32_t channelMask;
    uint64_t vertexCapacity;
    uint64_t indexCapacity;
    uint32_t verticesWritten;
    uint32_t indicesWritten;
    uint32_t meshes;
    int32_t topology;
    uint32_t stride;
    DynamicVBOChunkHandle chunk;
    uint8_t* vertexCursor;
    uint16_t* indexCursor;
    class VertexDeclaration* vertexDeclaration;
};

// Tile size of a sparse texture.
struct SparseTextureInfo
{
    int32_t tileWidth;
    int32_t tileHeight;
};
