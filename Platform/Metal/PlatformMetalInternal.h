#pragma once

// Shared by the layer's sources only: the GL entries, the worker threads and the texture storage.
#include <GLES3/gl32.h>
#include <GLES2/gl2ext.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "Platform/Metal/PlatformMetal.h"

struct PlatformGLContext;

namespace plat::mtl
{
#define PALVO_MTL_GL_ENTRIES(X)                                                                                                     \
    X(GetString, PFNGLGETSTRINGPROC) X(GetStringi, PFNGLGETSTRINGIPROC) X(GetIntegerv, PFNGLGETINTEGERVPROC)                     \
    X(GetError, PFNGLGETERRORPROC) X(GenTextures, PFNGLGENTEXTURESPROC) X(DeleteTextures, PFNGLDELETETEXTURESPROC)               \
    X(BindTexture, PFNGLBINDTEXTUREPROC) X(TexStorage2D, PFNGLTEXSTORAGE2DPROC) X(TexStorage3D, PFNGLTEXSTORAGE3DPROC)          \
    X(TexStorage2DMultisample, PFNGLTEXSTORAGE2DMULTISAMPLEPROC) X(TexSubImage2D, PFNGLTEXSUBIMAGE2DPROC)                        \
    X(TexSubImage3D, PFNGLTEXSUBIMAGE3DPROC) X(CompressedTexSubImage2D, PFNGLCOMPRESSEDTEXSUBIMAGE2DPROC)                       \
    X(CompressedTexSubImage3D, PFNGLCOMPRESSEDTEXSUBIMAGE3DPROC) X(TexParameteri, PFNGLTEXPARAMETERIPROC)                       \
    X(PixelStorei, PFNGLPIXELSTOREIPROC) X(GenFramebuffers, PFNGLGENFRAMEBUFFERSPROC)                                             \
    X(DeleteFramebuffers, PFNGLDELETEFRAMEBUFFERSPROC) X(BindFramebuffer, PFNGLBINDFRAMEBUFFERPROC)                               \
    X(FramebufferTexture2D, PFNGLFRAMEBUFFERTEXTURE2DPROC) X(FramebufferTextureLayer, PFNGLFRAMEBUFFERTEXTURELAYERPROC)          \
    X(CheckFramebufferStatus, PFNGLCHECKFRAMEBUFFERSTATUSPROC) X(ReadPixels, PFNGLREADPIXELSPROC)                                \
    X(ReadBuffer, PFNGLREADBUFFERPROC) X(DrawBuffers, PFNGLDRAWBUFFERSPROC) X(ClearBufferfv, PFNGLCLEARBUFFERFVPROC)             \
    X(ClearBufferiv, PFNGLCLEARBUFFERIVPROC) X(ClearBufferuiv, PFNGLCLEARBUFFERUIVPROC)                                           \
    X(InvalidateFramebuffer, PFNGLINVALIDATEFRAMEBUFFERPROC) X(BlitFramebuffer, PFNGLBLITFRAMEBUFFERPROC)                        \
    X(Viewport, PFNGLVIEWPORTPROC) X(Scissor, PFNGLSCISSORPROC) X(Enable, PFNGLENABLEPROC) X(Disable, PFNGLDISABLEPROC)         \
    X(Flush, PFNGLFLUSHPROC) X(Finish, PFNGLFINISHPROC) X(GenBuffers, PFNGLGENBUFFERSPROC)                                      \
    X(DeleteBuffers, PFNGLDELETEBUFFERSPROC) X(BindBuffer, PFNGLBINDBUFFERPROC) X(MapBufferRange, PFNGLMAPBUFFERRANGEPROC)      \
    X(GenerateMipmap, PFNGLGENERATEMIPMAPPROC) X(CopyImageSubData, PFNGLCOPYIMAGESUBDATAPROC)                                    \
    X(ColorMask, PFNGLCOLORMASKPROC) X(DepthMask, PFNGLDEPTHMASKPROC) X(StencilMask, PFNGLSTENCILMASKPROC)                       \
    X(ClearBufferfi, PFNGLCLEARBUFFERFIPROC) X(GenSamplers, PFNGLGENSAMPLERSPROC) X(DeleteSamplers, PFNGLDELETESAMPLERSPROC)         \
    X(SamplerParameteri, PFNGLSAMPLERPARAMETERIPROC) X(SamplerParameterf, PFNGLSAMPLERPARAMETERFPROC)                         \
    X(GetSamplerParameteriv, PFNGLGETSAMPLERPARAMETERIVPROC) X(GetSamplerParameterfv, PFNGLGETSAMPLERPARAMETERFVPROC)             \
    X(CreateShader, PFNGLCREATESHADERPROC) X(ShaderSource, PFNGLSHADERSOURCEPROC) X(CompileShader, PFNGLCOMPILESHADERPROC)      \
    X(GetShaderiv, PFNGLGETSHADERIVPROC) X(GetShaderInfoLog, PFNGLGETSHADERINFOLOGPROC) X(DeleteShader, PFNGLDELETESHADERPROC)  \
    X(CreateProgram, PFNGLCREATEPROGRAMPROC) X(AttachShader, PFNGLATTACHSHADERPROC) X(LinkProgram, PFNGLLINKPROGRAMPROC)        \
    X(GetProgramiv, PFNGLGETPROGRAMIVPROC) X(GetProgramInfoLog, PFNGLGETPROGRAMINFOLOGPROC) X(DeleteProgram, PFNGLDELETEPROGRAMPROC) \
    X(UseProgram, PFNGLUSEPROGRAMPROC) X(GetActiveAttrib, PFNGLGETACTIVEATTRIBPROC) X(GetAttribLocation, PFNGLGETATTRIBLOCATIONPROC) \
    X(GenVertexArrays, PFNGLGENVERTEXARRAYSPROC) X(BindVertexArray, PFNGLBINDVERTEXARRAYPROC)                                    \
    X(VertexAttribFormat, PFNGLVERTEXATTRIBFORMATPROC) X(VertexAttribIFormat, PFNGLVERTEXATTRIBIFORMATPROC)                      \
    X(VertexAttribBinding, PFNGLVERTEXATTRIBBINDINGPROC) X(BindVertexBuffer, PFNGLBINDVERTEXBUFFERPROC)                          \
    X(VertexBindingDivisor, PFNGLVERTEXBINDINGDIVISORPROC) X(EnableVertexAttribArray, PFNGLENABLEVERTEXATTRIBARRAYPROC)          \
    X(DisableVertexAttribArray, PFNGLDISABLEVERTEXATTRIBARRAYPROC) X(VertexAttrib4fv, PFNGLVERTEXATTRIB4FVPROC)                  \
    X(DrawArrays, PFNGLDRAWARRAYSPROC) X(DrawElements, PFNGLDRAWELEMENTSPROC) X(BufferData, PFNGLBUFFERDATAPROC)                 \
    X(CullFace, PFNGLCULLFACEPROC) X(FrontFace, PFNGLFRONTFACEPROC) X(Enablei, PFNGLENABLEIPROC) X(Disablei, PFNGLDISABLEIPROC)  \
    X(BlendFuncSeparatei, PFNGLBLENDFUNCSEPARATEIPROC) X(BlendEquationSeparatei, PFNGLBLENDEQUATIONSEPARATEIPROC)               \
    X(ColorMaski, PFNGLCOLORMASKIPROC) X(DepthFunc, PFNGLDEPTHFUNCPROC) X(StencilFuncSeparate, PFNGLSTENCILFUNCSEPARATEPROC)     \
    X(StencilOpSeparate, PFNGLSTENCILOPSEPARATEPROC) X(StencilMaskSeparate, PFNGLSTENCILMASKSEPARATEPROC)                        \
    X(BindBufferRange, PFNGLBINDBUFFERRANGEPROC) X(ActiveTexture, PFNGLACTIVETEXTUREPROC) X(BindSampler, PFNGLBINDSAMPLERPROC)   \
    X(GetUniformLocation, PFNGLGETUNIFORMLOCATIONPROC) X(ProgramUniform1i, PFNGLPROGRAMUNIFORM1IPROC)                            \
    X(ProgramUniform1f, PFNGLPROGRAMUNIFORM1FPROC)                            \
    X(ProgramUniform1ui, PFNGLPROGRAMUNIFORM1UIPROC)                          \
    X(ProgramUniform4ui, PFNGLPROGRAMUNIFORM4UIPROC)                          \
    X(ProgramUniform4uiv, PFNGLPROGRAMUNIFORM4UIVPROC)                        \
    X(GetActiveUniformBlockName, PFNGLGETACTIVEUNIFORMBLOCKNAMEPROC)        \
    X(GetUniformBlockIndex, PFNGLGETUNIFORMBLOCKINDEXPROC) X(UniformBlockBinding, PFNGLUNIFORMBLOCKBINDINGPROC)                \
    X(DepthRangef, PFNGLDEPTHRANGEFPROC) X(PolygonOffset, PFNGLPOLYGONOFFSETPROC)                                               \
    X(GetProgramInterfaceiv, PFNGLGETPROGRAMINTERFACEIVPROC) X(GetProgramResourceiv, PFNGLGETPROGRAMRESOURCEIVPROC)               \
    X(GetActiveUniformBlockiv, PFNGLGETACTIVEUNIFORMBLOCKIVPROC)
#define PALVO_MTL_GL_EXT_ENTRIES(X) X(BufferStorageEXT, PFNGLBUFFERSTORAGEEXTPROC) X(ClipControlEXT, PFNGLCLIPCONTROLEXTPROC)

struct MetalGL
{
#define PALVO_MTL_GL_DECLARE(name, type) type name = nullptr;
    PALVO_MTL_GL_ENTRIES(PALVO_MTL_GL_DECLARE)
    PALVO_MTL_GL_EXT_ENTRIES(PALVO_MTL_GL_DECLARE)
#undef PALVO_MTL_GL_DECLARE
};
// Filled by the first device on its thread; the entries are the driver's, the same for every context.
const MetalGL& GetMetalGL();

// A thread that runs queued work in order; stopping drains the queue, then runs `onExit` there.
class MetalWorker
{
public:
    // `reserveHeap`: the thread keeps part of its heap for its life (see ReserveThreadHeap).
    MetalWorker(const char* name, std::function<void()> onExit, bool reserveHeap = false);
    ~MetalWorker();
    void Post(std::function<void()> work);
    bool IsCurrent() const { return std::this_thread::get_id() == m_Id; }

private:
    struct Queue
    {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::function<void()>> work;
        std::atomic<uint32_t> posted{0};  // read without the lock while the worker spins
        bool stop = false;
        bool detached = false;  // set on the worker itself, before it detaches
    };
    std::shared_ptr<Queue> m_Queue;
    std::thread m_Thread;
    std::thread::id m_Id;
};

// GL side of the format table: internal format and the way its bytes travel.
struct MetalGLFormat
{
    PixelFormat format;
    GLenum internalFormat;
    GLenum uploadFormat, uploadType;  // 0 for compressed formats
    uint32_t bytesPerBlock, blockWidth, blockHeight;
    uint8_t kind;  // MetalFormatKind
    bool srgb;
};
enum MetalFormatKind : uint8_t
{
    kMetalKindUnorm8,     // read back as RGBA bytes
    kMetalKindSwapRB8,    // BGRA bytes, stored RGBA
    kMetalKindAlpha8,     // stored as R8, swizzled to alpha
    kMetalKindPacked16,   // GL's packed 16-bit types, read back through RGBA bytes
    kMetalKindUnorm16,
    kMetalKindRGB10A2,
    kMetalKindHalf,       // read back through floats
    kMetalKindFloat,
    kMetalKindPackedFloat,
    kMetalKindUint,
    kMetalKindDepth,      // Depth32Float, stored with a stencil plane
    kMetalKindStencil,
    kMetalKindDepthStencil,
    kMetalKindCompressed,
    kMetalKindPVRTC,      // decoded to RGBA8 at replace
};
const MetalGLFormat* FindMetalGLFormat(PixelFormat format);

struct Texture::Storage
{
    Ref<Device> device;
    GLuint name = 0;
    GLenum target = 0;
    const MetalGLFormat* format = nullptr;
    ~Storage();
};

// What a pass's framebuffer is made of: per attachment point the GL texture, level, slice and
// depth plane (0 for none), then whether depth and stencil are one texture.
struct MetalFramebufferKey
{
    uint32_t parts[(RenderPassDescriptor::kMaxColorAttachments + 2) * 4 + 1] = {};
    bool operator<(const MetalFramebufferKey& o) const { return std::memcmp(parts, o.parts, sizeof(parts)) < 0; }
    bool Uses(GLuint texture) const
    {
        for (size_t i = 0; i + 1 < sizeof(parts) / sizeof(parts[0]); i += 4)
            if (parts[i] == texture)
                return true;
        return false;
    }
};

struct Device::Internals
{
    // Framebuffers of the passes replayed so far, by attachments; device thread only. A texture's
    // deletion deletes the framebuffers that name it first, as GL may hand its name out again.
    // Shared with the deletions queued on the thread, which may outlive this record.
    std::shared_ptr<std::map<MetalFramebufferKey, GLuint>> framebuffers = std::make_shared<std::map<MetalFramebufferKey, GLuint>>();
    std::unique_ptr<MetalWorker> gl;
    std::unique_ptr<MetalWorker> completion;
    PlatformGLContext* context = nullptr;
    void* eglDisplay = nullptr;
    void* (*createSync)(void*, unsigned, const int*) = nullptr;
    int (*clientWaitSync)(void*, void*, int, uint64_t) = nullptr;
    unsigned (*destroySync)(void*, void*) = nullptr;
    GLint maxSamples = 1;
    // The draws' vertex array and the scratch index buffer of line draws; device thread only.
    GLuint vertexArray = 0;
    GLuint lineIndices = 0;
    // Single-sampled textures a flipped multisample resolve passes through (see MetalRenderPassGL).
    struct ResolveScratch
    {
        GLenum internalFormat;
        GLsizei width, height;
        GLuint texture, framebuffer;
    };
    std::vector<ResolveScratch> resolveScratch;
};

// False with the error line for text outside the subset. `reflections`, when given, gets what each
// function takes, in the order of `functions`.
bool TranslateMetalShadingSource(const std::string& source, std::vector<GLSLFunctionSource>& functions, std::string& errors,
                                 std::vector<FunctionReflection>* reflections = nullptr);

void MetalMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Constant blocks of at most kMetalConstantWindowBlock bytes are read through a window (the
// block's declared size) bound at a multiple of the window less kMetalConstantWindowBlock, at a
// word offset given as a uniform: a draw whose constants follow the last draw's in the buffer binds
// nothing new. A fragment block's offset comes from the vertex stage as a flat input (fragment
// buffers 0-7), so moving it leaves the fragment stage's own state as it was. Each new binding of a
// fragment block costs the driver a copy of its whole state, so the window is as large as the
// driver's blocks allow (up to kMetalConstantWindowMax).
constexpr uint32_t kMetalConstantWindowMin = 16384, kMetalConstantWindowMax = 65536, kMetalConstantWindowBlock = 8192,
                   kMetalWindowedFragmentBuffers = 8;
// The window the translator declares: the minimum until a device has read its driver's limit.
uint32_t MetalConstantWindow();
void SetMetalConstantWindow(uint32_t bytes);
// Where a windowed block at `offset` starts its window of `window` bytes.
inline size_t MetalWindowStart(size_t offset, size_t window)
{
    const size_t step = window > kMetalConstantWindowBlock ? window - kMetalConstantWindowBlock : kMetalConstantWindowBlock;
    return offset / step * step;
}

// GL work of the command buffers, run on the device's thread.
// What a render encoder has set (the command buffer keeps the objects). A draw records only the
// slots set since the encoder's last draw, or the whole state when more changed (see RecordDraw);
// the replay keeps its own copy per pass and applies each draw's changes to it.
struct MetalDrawState
{
    static constexpr int kBuffers = VertexDescriptor::kMaxBuffers, kFragmentSlots = 16;
    RenderPipelineState* pipeline = nullptr;
    DepthStencilState* depthStencil = nullptr;
    uint32_t stencilReference = 0;
    CullMode cullMode = CullModeNone;
    Winding winding = WindingClockwise;
    TriangleFillMode fillMode = TriangleFillModeFill;
    float depthBias = 0, slopeScale = 0;
    Buffer* vertexBuffers[kBuffers] = {};
    size_t vertexOffsets[kBuffers] = {};
    Buffer* fragmentBuffers[kFragmentSlots] = {};
    size_t fragmentOffsets[kFragmentSlots] = {};
    Texture* textures[kFragmentSlots] = {};
    SamplerState* samplers[kFragmentSlots] = {};
    // Set since the last draw: the fixed state (pipeline, depth-stencil, raster) and slots by bit.
    struct Changes
    {
        bool fixed = true;  // an encoder's first draw records everything
        uint32_t vertex = 0, fragment = 0, textures = 0, samplers = 0;
    } changes;
};
// What the draws of a pass have left in GL, so a draw sends only what changed (reset with each pass,
// whose start changes masks and bindings of its own).
struct MetalReplayCache
{
    static constexpr int kBindings = 32, kUnits = 16;
    const RenderPipelineState* pipeline = nullptr;  // program, vertex formats, blending and masks
    GLuint vertexNames[VertexDescriptor::kMaxBuffers] = {};
    size_t vertexOffsets[VertexDescriptor::kMaxBuffers] = {};
    uint32_t vertexStrides[VertexDescriptor::kMaxBuffers] = {};
    GLuint uniformNames[kBindings] = {};
    size_t uniformOffsets[kBindings] = {};
    GLuint textureNames[kUnits] = {};
    GLuint samplerNames[kUnits] = {};
    bool fixedValid = false;  // the depth, stencil and raster state below
    const DepthStencilState* depthStencil = nullptr;
    uint32_t stencilReference = 0;
    CullMode cullMode = CullModeNone;
    Winding winding = WindingClockwise;
    float depthBias = 0, slopeScale = 0;
    GLuint elementBuffer = 0;
    uint32_t windowWords[RenderPipelineState::kWindowWordCount] = {};  // of the bound pipeline, as the draws' slots give them
};
// Multisampled passes render in GL's row order (picture row 0 at the bottom, clip origin lower
// left), so the driver's sample pattern lies over the picture as it does for the GLES device;
// viewports, scissors and fragment positions are mirrored, and the resolve flips the rows back.
struct MetalRenderPassGL
{
    GLuint fbo = 0;
    RenderPassDescriptor pass;
    MetalReplayCache cache;
    GLint flipHeight = 0;  // the attachments' height in a multisampled pass, else 0
    MetalDrawState current;  // the encoder's state at the draw being replayed
};
void ReplayDrawFlip(const RenderPipelineState& pipeline, int32_t flipHeight);
void ReplayRenderPassBegin(const RenderPassDescriptor& pass, MetalRenderPassGL*& state);
void ReplayRenderPassEnd(MetalRenderPassGL*& state);
// Deletes the cached framebuffers that name a GL texture (on the device's thread, before the texture goes).
void ForgetFramebuffersOf(std::map<MetalFramebufferKey, GLuint>& framebuffers, GLuint texture);
void ApplyViewportGL(const MetalRenderPassGL& pass, const Viewport& viewport);
void ApplyScissorGL(const MetalRenderPassGL& pass, const ScissorRect& rect);
bool ReadTextureGL(const Texture& texture, void* bytes, size_t bytesPerRow, size_t bytesPerImage, const Region& region,
                   uint32_t level, uint32_t slice);
}  // namespace plat::mtl
