#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The GPU layer the Metal device is written against, over one OpenGL ES 3.2 context of the headless
// EGL platform. Objects are reference counted (new objects come with one reference, which a Ref
// adopts); command buffers keep what they use until they complete. All GL work runs on the
// device's own thread: encoders record, `commit` replays there, and a completion thread runs the
// completed handlers in commit order once the frame's fence has signalled. See docs/metal-layer.md.
namespace plat::mtl
{
class Object
{
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    void retain() const { m_Refs.fetch_add(1, std::memory_order_relaxed); }
    void release() const
    {
        if (m_Refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    int retainCount() const { return m_Refs.load(std::memory_order_relaxed); }
    void setLabel(const std::string& label) { m_Label = label; }
    const std::string& label() const { return m_Label; }

protected:
    virtual ~Object() = default;

private:
    mutable std::atomic<int> m_Refs{1};
    std::string m_Label;
};

// A strong reference. Constructed from a raw pointer it adopts the reference the pointer carries.
template <typename T>
class Ref
{
public:
    Ref() = default;
    explicit Ref(T* adopted) : m_Ptr(adopted) {}
    Ref(const Ref& o) : m_Ptr(o.m_Ptr) { if (m_Ptr) m_Ptr->retain(); }
    Ref(Ref&& o) noexcept : m_Ptr(o.m_Ptr) { o.m_Ptr = nullptr; }
    template <typename U>
    Ref(const Ref<U>& o) : m_Ptr(o.get()) { if (m_Ptr) m_Ptr->retain(); }
    ~Ref() { if (m_Ptr) m_Ptr->release(); }
    Ref& operator=(Ref o) noexcept { std::swap(m_Ptr, o.m_Ptr); return *this; }
    static Ref retained(T* p) { if (p) p->retain(); return Ref(p); }
    T* get() const { return m_Ptr; }
    T* operator->() const { return m_Ptr; }
    T& operator*() const { return *m_Ptr; }
    explicit operator bool() const { return m_Ptr != nullptr; }
    // Hands the reference to the caller.
    T* detach() { T* p = m_Ptr; m_Ptr = nullptr; return p; }

private:
    T* m_Ptr = nullptr;
};

// Pixel formats with the numbers the device stores.
enum PixelFormat : uint32_t
{
    PixelFormatInvalid = 0,
    PixelFormatA8Unorm = 1,
    PixelFormatR8Unorm = 10,
    PixelFormatR8Unorm_sRGB = 11,
    PixelFormatR16Unorm = 20,
    PixelFormatR16Float = 25,
    PixelFormatRG8Unorm = 30,
    PixelFormatB5G6R5Unorm = 40,
    PixelFormatA1BGR5Unorm = 41,
    PixelFormatABGR4Unorm = 42,
    PixelFormatR32Uint = 53,
    PixelFormatR32Float = 55,
    PixelFormatRG16Float = 65,
    PixelFormatRGBA8Unorm = 70,
    PixelFormatRGBA8Unorm_sRGB = 71,
    PixelFormatBGRA8Unorm = 80,
    PixelFormatBGRA8Unorm_sRGB = 81,
    PixelFormatRGB10A2Unorm = 90,
    PixelFormatRG11B10Float = 92,
    PixelFormatRG32Uint = 103,
    PixelFormatRG32Float = 105,
    PixelFormatRGBA16Float = 115,
    PixelFormatRGBA32Uint = 123,
    PixelFormatRGBA32Float = 125,
    PixelFormatPVRTC_RGB_2BPP = 160,
    PixelFormatPVRTC_RGB_2BPP_sRGB = 161,
    PixelFormatPVRTC_RGB_4BPP = 162,
    PixelFormatPVRTC_RGB_4BPP_sRGB = 163,
    PixelFormatPVRTC_RGBA_2BPP = 164,
    PixelFormatPVRTC_RGBA_2BPP_sRGB = 165,
    PixelFormatPVRTC_RGBA_4BPP = 166,
    PixelFormatPVRTC_RGBA_4BPP_sRGB = 167,
    PixelFormatEAC_R11Unorm = 170,
    PixelFormatEAC_R11Snorm = 172,
    PixelFormatEAC_RG11Unorm = 174,
    PixelFormatEAC_RG11Snorm = 176,
    PixelFormatEAC_RGBA8 = 178,
    PixelFormatEAC_RGBA8_sRGB = 179,
    PixelFormatETC2_RGB8 = 180,
    PixelFormatETC2_RGB8_sRGB = 181,
    PixelFormatETC2_RGB8A1 = 182,
    PixelFormatETC2_RGB8A1_sRGB = 183,
    PixelFormatASTC_4x4_sRGB = 186,
    PixelFormatASTC_5x5_sRGB = 188,
    PixelFormatASTC_6x6_sRGB = 190,
    PixelFormatASTC_8x8_sRGB = 194,
    PixelFormatASTC_10x10_sRGB = 198,
    PixelFormatASTC_12x12_sRGB = 200,
    PixelFormatASTC_4x4_LDR = 204,
    PixelFormatASTC_5x5_LDR = 206,
    PixelFormatASTC_6x6_LDR = 208,
    PixelFormatASTC_8x8_LDR = 212,
    PixelFormatASTC_10x10_LDR = 216,
    PixelFormatASTC_12x12_LDR = 218,
    PixelFormatDepth32Float = 252,
    PixelFormatStencil8 = 253,
    PixelFormatDepth32Float_Stencil8 = 260,
};

enum TextureType : uint32_t
{
    TextureType1D = 0,
    TextureType1DArray = 1,
    TextureType2D = 2,
    TextureType2DArray = 3,
    TextureType2DMultisample = 4,
    TextureTypeCube = 5,
    TextureTypeCubeArray = 6,
    TextureType3D = 7,
};

enum LoadAction : uint32_t { LoadActionDontCare = 0, LoadActionLoad = 1, LoadActionClear = 2 };
enum StoreAction : uint32_t
{
    StoreActionDontCare = 0,
    StoreActionStore = 1,
    StoreActionMultisampleResolve = 2,
    StoreActionStoreAndMultisampleResolve = 3,
};
enum CommandBufferStatus : uint32_t
{
    CommandBufferStatusNotEnqueued = 0,
    CommandBufferStatusEnqueued = 1,
    CommandBufferStatusCommitted = 2,
    CommandBufferStatusScheduled = 3,
    CommandBufferStatusCompleted = 4,
    CommandBufferStatusError = 5,
};
enum ResourceOptions : uint32_t { ResourceStorageModeShared = 0, ResourceStorageModePrivate = 2 << 4 };

struct Origin { uint32_t x = 0, y = 0, z = 0; };
struct Size { uint32_t width = 0, height = 0, depth = 1; };
struct Region
{
    Origin origin;
    Size size;
    static Region Make2D(uint32_t x, uint32_t y, uint32_t w, uint32_t h) { return {{x, y, 0}, {w, h, 1}}; }
    static Region Make3D(uint32_t x, uint32_t y, uint32_t z, uint32_t w, uint32_t h, uint32_t d) { return {{x, y, z}, {w, h, d}}; }
};
struct ClearColor { double red = 0, green = 0, blue = 0, alpha = 1; };
struct Viewport { double originX = 0, originY = 0, width = 0, height = 0, znear = 0, zfar = 1; };
struct ScissorRect { uint64_t x = 0, y = 0, width = 0, height = 0; };

// Facts of a pixel format: block size (1 x 1 for uncompressed), bytes per block, and its class.
struct PixelFormatInfo
{
    uint32_t blockWidth = 1, blockHeight = 1, bytesPerBlock = 0;
    bool compressed = false, depth = false, stencil = false, integer = false, srgb = false;
};
// False for formats the layer does not know.
bool GetPixelFormatInfo(PixelFormat format, PixelFormatInfo& info);

class Device;
class Texture;

enum SamplerMinMagFilter : uint32_t { SamplerMinMagFilterNearest = 0, SamplerMinMagFilterLinear = 1 };
enum SamplerMipFilter : uint32_t { SamplerMipFilterNotMipmapped = 0, SamplerMipFilterNearest = 1, SamplerMipFilterLinear = 2 };
enum SamplerAddressMode : uint32_t { SamplerAddressModeClampToEdge = 0, SamplerAddressModeRepeat = 2, SamplerAddressModeMirrorRepeat = 3 };
enum CompareFunction : uint32_t
{
    CompareFunctionNever = 0,
    CompareFunctionLess = 1,
    CompareFunctionEqual = 2,
    CompareFunctionLessEqual = 3,
    CompareFunctionGreater = 4,
    CompareFunctionNotEqual = 5,
    CompareFunctionGreaterEqual = 6,
    CompareFunctionAlways = 7,
};

struct SamplerDescriptor
{
    SamplerMinMagFilter minFilter = SamplerMinMagFilterNearest;
    SamplerMinMagFilter magFilter = SamplerMinMagFilterNearest;
    SamplerMipFilter mipFilter = SamplerMipFilterNotMipmapped;
    uint32_t maxAnisotropy = 1;
    SamplerAddressMode sAddressMode = SamplerAddressModeClampToEdge;
    SamplerAddressMode tAddressMode = SamplerAddressModeClampToEdge;
    SamplerAddressMode rAddressMode = SamplerAddressModeClampToEdge;
    // What sample_compare compares with; plain samples ignore it.
    CompareFunction compareFunction = CompareFunctionNever;
    std::string label;
};

struct TextureDescriptor
{
    TextureType textureType = TextureType2D;
    PixelFormat pixelFormat = PixelFormatRGBA8Unorm;
    uint32_t width = 1, height = 1, depth = 1;
    uint32_t mipmapLevelCount = 1, sampleCount = 1, arrayLength = 1;
    uint32_t resourceOptions = 0, usage = 0;
    static TextureDescriptor texture2DDescriptor(PixelFormat format, uint32_t width, uint32_t height, bool mipmapped);
};

class Resource : public Object
{
public:
    Device* device() const { return m_Device; }

protected:
    explicit Resource(Device* device);
    ~Resource() override;
    Device* m_Device;  // retained
};

class Texture : public Resource
{
public:
    TextureType textureType() const { return m_Desc.textureType; }
    PixelFormat pixelFormat() const { return m_Desc.pixelFormat; }
    uint32_t width() const { return m_Desc.width; }
    uint32_t height() const { return m_Desc.height; }
    uint32_t depth() const { return m_Desc.depth; }
    uint32_t mipmapLevelCount() const { return m_Desc.mipmapLevelCount; }
    uint32_t sampleCount() const { return m_Desc.sampleCount; }
    uint32_t arrayLength() const { return m_Desc.arrayLength; }
    const TextureDescriptor& descriptor() const { return m_Desc; }

    // Act at once. `slice` is the cube face for cube textures; 3D textures take the depth range of
    // the region. False, with a message and nothing written, for a region outside the level, a row
    // pitch shorter than a row, or a format that cannot be read.
    bool replaceRegion(const Region& region, uint32_t level, uint32_t slice, const void* bytes, size_t bytesPerRow,
                       size_t bytesPerImage);
    bool replaceRegion(const Region& region, uint32_t level, const void* bytes, size_t bytesPerRow)
    {
        return replaceRegion(region, level, 0, bytes, bytesPerRow, 0);
    }
    bool getBytes(void* bytes, size_t bytesPerRow, size_t bytesPerImage, const Region& region, uint32_t level,
                  uint32_t slice) const;
    bool getBytes(void* bytes, size_t bytesPerRow, const Region& region, uint32_t level) const
    {
        return getBytes(bytes, bytesPerRow, 0, region, level, 0);
    }

    struct Storage;
    const std::shared_ptr<Storage>& storage() const { return m_Storage; }
    // A stencil texture first attached beside a depth texture lives in that texture's stencil plane.
    void shareStorage(const std::shared_ptr<Storage>& storage) { m_Storage = storage; }

private:
    friend class Device;
    Texture(Device* device, const TextureDescriptor& desc);
    ~Texture() override;
    TextureDescriptor m_Desc;
    std::shared_ptr<Storage> m_Storage;
};

class Buffer : public Resource
{
public:
    void* contents() const { return m_Contents; }
    size_t length() const { return m_Length; }
    uint32_t glName() const { return m_Name; }

private:
    friend class Device;
    Buffer(Device* device, size_t length);
    ~Buffer() override;
    void* m_Contents = nullptr;
    size_t m_Length = 0;
    uint32_t m_Name = 0;
};

// An immutable sampler: one GL sampler object, deleted on the device's thread.
class SamplerState : public Object
{
public:
    const SamplerDescriptor& descriptor() const { return m_Desc; }
    Device* device() const { return m_Device; }
    uint32_t glName() const { return m_Name; }
    // The same sampler comparing with its compare function, for units read by sample_compare.
    uint32_t compareGlName() const { return m_CompareName; }

private:
    friend class Device;
    SamplerState(Device* device, const SamplerDescriptor& desc);
    ~SamplerState() override;
    Device* m_Device;  // retained
    SamplerDescriptor m_Desc;
    uint32_t m_Name = 0;
    uint32_t m_CompareName = 0;
};

struct RenderPassAttachmentDescriptor
{
    Ref<Texture> texture;
    uint32_t level = 0, slice = 0, depthPlane = 0;
    LoadAction loadAction = LoadActionDontCare;
    StoreAction storeAction = StoreActionStore;
    Ref<Texture> resolveTexture;
    uint32_t resolveLevel = 0, resolveSlice = 0, resolveDepthPlane = 0;
};
struct RenderPassColorAttachmentDescriptor : RenderPassAttachmentDescriptor { ClearColor clearColor; };
struct RenderPassDepthAttachmentDescriptor : RenderPassAttachmentDescriptor { double clearDepth = 1.0; };
struct RenderPassStencilAttachmentDescriptor : RenderPassAttachmentDescriptor { uint32_t clearStencil = 0; };

struct RenderPassDescriptor
{
    static constexpr int kMaxColorAttachments = 8;
    RenderPassColorAttachmentDescriptor colorAttachments[kMaxColorAttachments];
    RenderPassDepthAttachmentDescriptor depthAttachment;
    RenderPassStencilAttachmentDescriptor stencilAttachment;
};

class CommandBuffer;
struct CommandRecord;

class CommandEncoder : public Object
{
public:
    void endEncoding();
    bool ended() const { return m_Ended; }

protected:
    explicit CommandEncoder(CommandBuffer* buffer) : m_Buffer(buffer) {}
    virtual void onEnd() {}
    CommandBuffer* m_Buffer;  // not retained: an encoder lives within its buffer's recording
    bool m_Ended = false;
};
// ---- functions, pipeline and depth-stencil states

enum FunctionType : uint32_t { FunctionTypeVertex = 1, FunctionTypeFragment = 2 };

// A GL texture unit a fragment function samples through: the texture argument and the sampler
// argument it pairs (or, for sampler -1, the function's constant sampler), and whether it compares.
struct FunctionTextureUnit
{
    uint32_t texture = 0;
    int32_t sampler = 0;
    SamplerDescriptor constantSampler;
    bool compare = false;
};

struct GLSLFunctionSource
{
    GLSLFunctionSource() = default;
    GLSLFunctionSource(std::string n, FunctionType t, std::string x, std::vector<FunctionTextureUnit> u = {})
        : name(std::move(n)), type(t), text(std::move(x)), units(std::move(u))
    {
    }
    std::string name;
    FunctionType type = FunctionTypeVertex;
    std::string text;
    // Empty: unit n samples texture n with sampler n.
    std::vector<FunctionTextureUnit> units;
};

// A stage function: GLSL ES 3.10 text with its own `main`, as the shading-language translator
// writes it (stage outputs meet the next stage's inputs by name).
class Function : public Object
{
public:
    const std::string& name() const { return m_Name; }
    FunctionType functionType() const { return m_Source.type; }
    const std::string& glslText() const { return m_Source.text; }
    const std::vector<FunctionTextureUnit>& textureUnits() const { return m_Source.units; }

private:
    friend class Device;
    Function(std::string name, GLSLFunctionSource source) : m_Name(std::move(name)), m_Source(std::move(source)) {}
    std::string m_Name;
    GLSLFunctionSource m_Source;
};

// What the translator finds in a vertex or fragment function of the subset, for tools that
// describe a program's inputs: constant buffers with their members at Metal's offsets, textures,
// samplers and vertex inputs.
enum ShaderValueKind : uint32_t { ShaderValueFloat, ShaderValueHalf, ShaderValueInt, ShaderValueUint, ShaderValueBool, ShaderValueOther };
struct ShaderValueReflection
{
    std::string name;
    uint32_t offset = 0;
    ShaderValueKind kind = ShaderValueFloat;
    uint32_t rows = 1, columns = 1;  // a vector of `rows`; matrices have columns > 1
    uint32_t arraySize = 0;
};
struct ShaderBufferReflection
{
    std::string name;      // the argument's
    std::string typeName;  // its struct's, or the value type's
    uint32_t index = 0, size = 0;
    std::vector<ShaderValueReflection> members;
};
struct ShaderResourceReflection
{
    std::string name;
    uint32_t index = 0;
    std::string kind;  // "texture2d", "texturecube", "texture3d", "depth2d", "sampler", or a vertex input's type
};
struct FunctionReflection
{
    std::string name;
    FunctionType type = FunctionTypeVertex;
    std::vector<ShaderBufferReflection> buffers;
    std::vector<ShaderResourceReflection> textures, samplers, attributes;
    std::vector<FunctionTextureUnit> units;
};
// False with the error line ("<line>:<column>: error: <text>") for text outside the subset.
bool ReflectMetalShadingSource(const std::string& source, std::vector<FunctionReflection>& functions, std::string& errors);

class Library : public Object
{
public:
    // None when the library has no function of that name.
    Ref<Function> newFunctionWithName(const std::string& name) const;
    std::vector<std::string> functionNames() const;

private:
    friend class Device;
    Library() = default;
    std::vector<Ref<Function>> m_Functions;
};

struct Error
{
    std::string localizedDescription;
    std::string localizedFailureReason;
};

enum VertexFormat : uint32_t
{
    VertexFormatInvalid = 0,
    VertexFormatUChar2 = 1,
    VertexFormatUChar3 = 2,
    VertexFormatUChar4 = 3,
    VertexFormatUChar4Normalized = 9,
    VertexFormatHalf2 = 25,
    VertexFormatHalf3 = 26,
    VertexFormatHalf4 = 27,
    VertexFormatFloat = 28,
    VertexFormatFloat2 = 29,
    VertexFormatFloat3 = 30,
    VertexFormatFloat4 = 31,
};
enum VertexStepFunction : uint32_t { VertexStepFunctionConstant = 0, VertexStepFunctionPerVertex = 1, VertexStepFunctionPerInstance = 2 };

struct VertexAttributeDescriptor
{
    VertexFormat format = VertexFormatInvalid;
    uint32_t offset = 0, bufferIndex = 0;
};
struct VertexBufferLayoutDescriptor
{
    uint32_t stride = 0;
    VertexStepFunction stepFunction = VertexStepFunctionPerVertex;
    uint32_t stepRate = 1;
};
struct VertexDescriptor
{
    static constexpr int kMaxAttributes = 16, kMaxBuffers = 31;
    VertexAttributeDescriptor attributes[kMaxAttributes];
    VertexBufferLayoutDescriptor layouts[kMaxBuffers];
};

enum BlendFactor : uint32_t
{
    BlendFactorZero = 0,
    BlendFactorOne = 1,
    BlendFactorSourceColor = 2,
    BlendFactorOneMinusSourceColor = 3,
    BlendFactorSourceAlpha = 4,
    BlendFactorOneMinusSourceAlpha = 5,
    BlendFactorDestinationColor = 6,
    BlendFactorOneMinusDestinationColor = 7,
    BlendFactorDestinationAlpha = 8,
    BlendFactorOneMinusDestinationAlpha = 9,
    BlendFactorSourceAlphaSaturated = 10,
};
enum BlendOperation : uint32_t
{
    BlendOperationAdd = 0,
    BlendOperationSubtract = 1,
    BlendOperationReverseSubtract = 2,
    BlendOperationMin = 3,
    BlendOperationMax = 4,
};
enum ColorWriteMask : uint32_t
{
    ColorWriteMaskNone = 0,
    ColorWriteMaskAlpha = 1,
    ColorWriteMaskBlue = 2,
    ColorWriteMaskGreen = 4,
    ColorWriteMaskRed = 8,
    ColorWriteMaskAll = 15,
};

struct RenderPipelineColorAttachmentDescriptor
{
    PixelFormat pixelFormat = PixelFormatInvalid;
    bool blendingEnabled = false;
    BlendFactor sourceRGBBlendFactor = BlendFactorOne, destinationRGBBlendFactor = BlendFactorZero;
    BlendFactor sourceAlphaBlendFactor = BlendFactorOne, destinationAlphaBlendFactor = BlendFactorZero;
    BlendOperation rgbBlendOperation = BlendOperationAdd, alphaBlendOperation = BlendOperationAdd;
    uint32_t writeMask = ColorWriteMaskAll;
};

struct RenderPipelineDescriptor
{
    Ref<Function> vertexFunction, fragmentFunction;
    VertexDescriptor vertexDescriptor;
    RenderPipelineColorAttachmentDescriptor colorAttachments[8];
    PixelFormat depthAttachmentPixelFormat = PixelFormatInvalid;
    PixelFormat stencilAttachmentPixelFormat = PixelFormatInvalid;
    uint32_t sampleCount = 1;
    std::string label;
};

// A linked GL program and the fixed state the draws apply with it.
class RenderPipelineState : public Object
{
public:
    Device* device() const { return m_Device; }
    const RenderPipelineDescriptor& descriptor() const { return m_Desc; }
    uint32_t glProgram() const { return m_Program; }
    // Vertex attribute locations the program reads.
    const std::vector<uint32_t>& attributes() const { return m_Attributes; }
    // The fragment function's constant samplers, by texture unit (none where an argument samples).
    const std::vector<Ref<SamplerState>>& constantSamplers() const { return m_ConstantSamplers; }
    // Bytes the program reads at each uniform block binding (vertex buffer n, fragment 16 + n); 0 unused.
    uint32_t uniformBlockSize(uint32_t binding) const { return binding < 32 ? m_UniformBlockSizes[binding] : 0; }
    // Whether the block at a binding is read through a window (see kMetalConstantWindow).
    bool windowed(uint32_t binding) const { return binding < 32 && (m_WindowedBindings >> binding & 1u) != 0; }
    // Windowed blocks' word offsets: entries 0-15 the vertex blocks' own uniforms, then the fragment
    // blocks' packed vector (four words).
    // The windows' word offsets, two to a value: vertex blocks 0-15, then fragment blocks 0-7.
    static constexpr int kFragmentWordsEntry = 8, kWindowWordCount = 12;

private:
    friend class Device;
    friend void ReplayDrawFlip(const RenderPipelineState&, int32_t);
    friend void ReplayDrawWindows(const RenderPipelineState&, const uint32_t*);
    RenderPipelineState(Device* device, const RenderPipelineDescriptor& desc);
    ~RenderPipelineState() override;
    Device* m_Device;  // retained
    RenderPipelineDescriptor m_Desc;
    uint32_t m_Program = 0;
    std::vector<uint32_t> m_Attributes;
    std::vector<Ref<SamplerState>> m_ConstantSamplers;
    uint32_t m_UniformBlockSizes[32] = {};
    // The fragment position's mirror height (multisampled passes) and the value last set; device thread.
    int32_t m_FlipHeightLocation = -1;
    mutable int32_t m_FlipHeightSet = 0;
    uint32_t m_WindowedBindings = 0;
    // Where each windowed block's word offset is set, and the values last set.
    int32_t m_WordsLocation = -1;
    mutable uint32_t m_WindowWordsSet[kWindowWordCount];
};

enum StencilOperation : uint32_t
{
    StencilOperationKeep = 0,
    StencilOperationZero = 1,
    StencilOperationReplace = 2,
    StencilOperationIncrementClamp = 3,
    StencilOperationDecrementClamp = 4,
    StencilOperationInvert = 5,
    StencilOperationIncrementWrap = 6,
    StencilOperationDecrementWrap = 7,
};
struct StencilDescriptor
{
    CompareFunction stencilCompareFunction = CompareFunctionAlways;
    StencilOperation stencilFailureOperation = StencilOperationKeep;
    StencilOperation depthFailureOperation = StencilOperationKeep;
    StencilOperation depthStencilPassOperation = StencilOperationKeep;
    uint32_t readMask = 0xFF, writeMask = 0xFF;
};
struct DepthStencilDescriptor
{
    CompareFunction depthCompareFunction = CompareFunctionAlways;
    bool depthWriteEnabled = false;
    // A face without a descriptor leaves stencil alone.
    bool hasFrontFaceStencil = false, hasBackFaceStencil = false;
    StencilDescriptor frontFaceStencil, backFaceStencil;
    std::string label;
};
class DepthStencilState : public Object
{
public:
    const DepthStencilDescriptor& descriptor() const { return m_Desc; }

private:
    friend class Device;
    explicit DepthStencilState(const DepthStencilDescriptor& desc) : m_Desc(desc) {}
    DepthStencilDescriptor m_Desc;
};

enum PrimitiveType : uint32_t
{
    PrimitiveTypePoint = 0,
    PrimitiveTypeLine = 1,
    PrimitiveTypeLineStrip = 2,
    PrimitiveTypeTriangle = 3,
    PrimitiveTypeTriangleStrip = 4,
};
enum IndexType : uint32_t { IndexTypeUInt16 = 0, IndexTypeUInt32 = 1 };
enum CullMode : uint32_t { CullModeNone = 0, CullModeFront = 1, CullModeBack = 2 };
enum Winding : uint32_t { WindingClockwise = 0, WindingCounterClockwise = 1 };
enum TriangleFillMode : uint32_t { TriangleFillModeFill = 0, TriangleFillModeLines = 1 };

struct MetalRenderPassGL;
struct MetalDrawState;

class RenderCommandEncoder : public CommandEncoder
{
public:
    void setViewport(const Viewport& viewport);
    void setScissorRect(const ScissorRect& rect);
    void setRenderPipelineState(RenderPipelineState* state);
    void setDepthStencilState(DepthStencilState* state);
    void setStencilReferenceValue(uint32_t value);
    void setCullMode(CullMode mode);
    void setFrontFacingWinding(Winding winding);
    void setTriangleFillMode(TriangleFillMode mode);
    // GL has no bias clamp: a clamp other than 0 is ignored.
    void setDepthBias(float depthBias, float slopeScale, float clamp);
    void setVertexBuffer(Buffer* buffer, size_t offset, uint32_t index);
    void setFragmentBuffer(Buffer* buffer, size_t offset, uint32_t index);
    void setFragmentTexture(Texture* texture, uint32_t index);
    void setFragmentSamplerState(SamplerState* sampler, uint32_t index);
    // Refused with a message without a pipeline state, or when the range runs past a buffer.
    void drawPrimitives(PrimitiveType type, uint32_t vertexStart, uint32_t vertexCount);
    void drawIndexedPrimitives(PrimitiveType type, uint32_t indexCount, IndexType indexType, Buffer* indexBuffer, size_t indexBufferOffset);

private:
    friend class CommandBuffer;
    explicit RenderCommandEncoder(CommandBuffer* buffer);
    ~RenderCommandEncoder() override;
    void onEnd() override;
    std::shared_ptr<MetalRenderPassGL*> m_Pass;  // the pass's GL state, on the device's thread
    std::unique_ptr<MetalDrawState> m_State;
};

class BlitCommandEncoder : public CommandEncoder
{
public:
    void copyFromTexture(Texture* source, uint32_t sourceSlice, uint32_t sourceLevel, Origin sourceOrigin, Size size,
                         Texture* destination, uint32_t destinationSlice, uint32_t destinationLevel, Origin destinationOrigin);
    void copyFromTexture(Texture* source, uint32_t sourceSlice, uint32_t sourceLevel, Origin sourceOrigin, Size size,
                         Buffer* destination, size_t destinationOffset, size_t bytesPerRow, size_t bytesPerImage);
    void generateMipmapsForTexture(Texture* texture);

private:
    friend class CommandBuffer;
    explicit BlitCommandEncoder(CommandBuffer* buffer) : CommandEncoder(buffer) {}
};

class Drawable;
class CommandQueue;

class CommandBuffer : public Object
{
public:
    using Handler = std::function<void(CommandBuffer*)>;
    Ref<RenderCommandEncoder> renderCommandEncoderWithDescriptor(const RenderPassDescriptor& descriptor);
    Ref<BlitCommandEncoder> blitCommandEncoder();
    void presentDrawable(Drawable* drawable);
    void addCompletedHandler(Handler handler);
    void commit();
    void waitUntilCompleted();
    CommandBufferStatus status() const { return m_Status.load(std::memory_order_acquire); }
    Device* device() const { return m_Device; }
    // The render passes encoded so far, in order (what tests and tools inspect).
    const std::vector<RenderPassDescriptor>& encodedRenderPasses() const { return m_Passes; }

    // Recording, for the encoders.
    void record(std::function<void()> command);
    void keep(Object* object);
    // Storage for `bytes` of trivially destructible data (aligned for any scalar) that lives as
    // long as the recorded commands, so a command can capture a pointer to it rather than the
    // data itself; nullptr once the buffer is committed.
    void* allocateRecord(size_t bytes);

private:
    friend class CommandQueue;
    friend class Device;
    friend class CommandEncoder;
    explicit CommandBuffer(Device* device);
    ~CommandBuffer() override;
    void complete();
    bool beginEncoder();

    Ref<CommandEncoder> m_OpenEncoder;
    Device* m_Device;  // retained
    std::vector<std::function<void()>> m_Commands;
    std::vector<std::unique_ptr<unsigned char[]>> m_RecordChunks;  // allocateRecord's storage
    size_t m_RecordChunkUsed = 0, m_RecordChunkSize = 0;
    std::vector<Ref<Object>> m_Kept;
    Object* m_RecentlyKept[4] = {};  // kept already: draws name the same few objects again and again
    unsigned m_RecentlyKeptNext = 0;
    std::vector<Ref<Drawable>> m_Drawables;
    std::vector<Handler> m_Handlers;
    std::vector<RenderPassDescriptor> m_Passes;
    std::atomic<CommandBufferStatus> m_Status{CommandBufferStatusNotEnqueued};
    struct Waiter;
    std::unique_ptr<Waiter> m_Waiter;
};

class CommandQueue : public Object
{
public:
    Ref<CommandBuffer> commandBuffer();
    Device* device() const { return m_Device; }

private:
    friend class Device;
    explicit CommandQueue(Device* device);
    ~CommandQueue() override;
    Device* m_Device;  // retained
};

// Turns a compressed image the GL driver cannot sample into RGBA8 pixels (w x h x 4 bytes).
using DecompressTextureImageFn = bool (*)(PixelFormat format, const void* data, uint32_t width, uint32_t height,
                                          uint8_t* rgba);
void SetDecompressTextureImage(DecompressTextureImageFn fn);
DecompressTextureImageFn GetDecompressTextureImage();

// Where the layer's messages go (stderr when unset).
void SetMessageHandler(void (*handler)(const char* message));

class Device : public Object
{
public:
    // None when the GL context lacks ES 3.1, clip control, buffer storage or EGL fences.
    static Ref<Device> CreateSystemDefaultDevice();

    Ref<Texture> newTextureWithDescriptor(const TextureDescriptor& desc);
    Ref<Buffer> newBufferWithLength(size_t length, uint32_t options = 0);
    Ref<Buffer> newBufferWithBytes(const void* bytes, size_t length, uint32_t options = 0);
    Ref<CommandQueue> newCommandQueue();
    // None, with a message, for an anisotropy of 0 or above 16.
    Ref<SamplerState> newSamplerStateWithDescriptor(const SamplerDescriptor& desc);
    // The translator's output: one function per text. None for an empty list or a repeated name.
    Ref<Library> newLibraryWithGLSLFunctions(const std::vector<GLSLFunctionSource>& functions);
    // The shading-language subset of docs/metal-shading-subset.md, translated to one GLSL text per
    // vertex or fragment function. None with description "Compilation failed" and the error line
    // ("<line>:<column>: error: <text>") as failure reason for text outside the subset.
    Ref<Library> newLibraryWithSource(const std::string& source, Error* error);
    // None, with `error` filled, when a function is missing or does not compile, the programs do not
    // link, or a vertex input the program reads is not described.
    Ref<RenderPipelineState> newRenderPipelineStateWithDescriptor(const RenderPipelineDescriptor& desc, Error* error);
    Ref<DepthStencilState> newDepthStencilStateWithDescriptor(const DepthStencilDescriptor& desc);
    const std::string& name() const { return m_Name; }
    uint32_t maxSamples() const;

    // Runs `work` on the device's GL thread and waits for it (at once when called there).
    void runOnDevice(const std::function<void()>& work) const;
    // Queues `work` on the device's GL thread.
    void postToDevice(std::function<void()> work) const;
    // Waits until the GL thread and the completion thread are idle: every committed command buffer
    // has completed, and what its completion released has been deleted on the GL thread.
    void waitUntilIdle() const;
    bool isDeviceThread() const;
    // The GL error flag of the device's context (read and cleared), for checks that nothing was left.
    uint32_t takeGLError() const;

    struct Internals;
    Internals& internals() const { return *m_Internals; }

private:
    Device();
    ~Device() override;
    std::unique_ptr<Internals> m_Internals;
    std::string m_Name;
    friend class CommandBuffer;
};

// A drawable of a layer: one of the layer's three textures, free again when the last reference
// drops (after its command buffer completed when it was presented).
class MetalLayer;
class Drawable : public Object
{
public:
    Texture* texture() const { return m_Texture.get(); }
    MetalLayer* layer() const { return m_Layer; }
    bool presented() const { return m_Presented; }

private:
    friend class MetalLayer;
    friend class CommandBuffer;
    Drawable(MetalLayer* layer, int slot, Ref<Texture> texture);
    ~Drawable() override;
    MetalLayer* m_Layer;  // retained
    int m_Slot;
    Ref<Texture> m_Texture;
    bool m_Presented = false;
};

class MetalLayer : public Object
{
public:
    static constexpr int kDrawableCount = 3;
    static Ref<MetalLayer> layer();

    void setDevice(Device* device);
    Device* device() const { return m_Device.get(); }
    void setPixelFormat(PixelFormat format) { m_PixelFormat = format; }
    PixelFormat pixelFormat() const { return m_PixelFormat; }
    void setDrawableSize(uint32_t width, uint32_t height);
    uint32_t drawableWidth() const { return m_Width; }
    uint32_t drawableHeight() const { return m_Height; }
    // Recorded; they change nothing here.
    void setFramebufferOnly(bool value) { m_FramebufferOnly = value; }
    bool framebufferOnly() const { return m_FramebufferOnly; }
    void setPresentsWithTransaction(bool value) { m_PresentsWithTransaction = value; }
    bool presentsWithTransaction() const { return m_PresentsWithTransaction; }
    void setDrawsAsynchronously(bool value) { m_DrawsAsynchronously = value; }
    bool drawsAsynchronously() const { return m_DrawsAsynchronously; }
    void setBackgroundColor(const ClearColor& color) { m_Background = color; }
    ClearColor backgroundColor() const { return m_Background; }
    // How long nextDrawable waits for a free drawable (1 s unless changed).
    void setNextDrawableTimeoutMs(int milliseconds) { m_TimeoutMs = milliseconds; }

    // None when all three drawables stay held past the timeout, or without device or size.
    Ref<Drawable> nextDrawable();

    // Called on the completion thread with each presented drawable's texture, in present order.
    using PresentHandler = std::function<void(Texture* texture)>;
    void setPresentHandler(PresentHandler handler);
    // The texture last presented, or none.
    Ref<Texture> lastPresentedTexture() const;

private:
    friend class Drawable;
    friend class CommandBuffer;
    MetalLayer();
    ~MetalLayer() override;
    void freeSlot(int slot);
    void presented(Texture* texture);

    Ref<Device> m_Device;
    PixelFormat m_PixelFormat = PixelFormatBGRA8Unorm;
    uint32_t m_Width = 0, m_Height = 0;
    bool m_FramebufferOnly = true, m_PresentsWithTransaction = false, m_DrawsAsynchronously = false;
    ClearColor m_Background;
    int m_TimeoutMs = 1000;
    struct Slots;
    std::unique_ptr<Slots> m_Slots;
};
// A framework bundle: a record the layer registers by path ("/System/Library/Frameworks/Metal.framework"
// stands for this layer). Loading marks it loaded; the functions are found by name in the process.
class Bundle
{
public:
    // The registered bundle at `path`, or null.
    static Bundle* bundleWithPath(const char* path);
    const std::string& bundlePath() const { return m_Path; }
    bool load();
    bool unload();
    bool isLoaded() const { return m_Loaded.load(); }

private:
    explicit Bundle(std::string path) : m_Path(std::move(path)) {}
    std::string m_Path;
    std::atomic<bool> m_Loaded{false};
};
}  // namespace plat::mtl

// The device by its C name, found by dlsym: a new reference, or null.
extern "C" void* MTLCreateSystemDefaultDevice();
