#pragma once

#include <cstdint>
#include <string>

#include "Runtime/GfxDeviceGLES/GLIncludesGLES.h"

// The GL context level of a device. Levels 1-4 are the ES levels (2-4 the ES 3 family), 6-13
// desktop core contexts; 5 is not used.
enum ContextLevelGLES : int32_t
{
    kGfxLevelES2 = 1,
    kGfxLevelES3 = 2,
    kGfxLevelES31 = 3,
    kGfxLevelES31AEP = 4,  // ES 3.1 with the extension-pack features
    kGfxLevelCore32 = 6,
    kGfxLevelCore33 = 7,
    kGfxLevelCore40 = 8,  // 8 + minor for 4.x
    kGfxLevelCore41 = 9,
    kGfxLevelCore42 = 10,
    kGfxLevelCore43 = 11,
    kGfxLevelCore44 = 12,
    kGfxLevelCore45 = 13,
};

inline bool IsLevelES(int level) { return level >= kGfxLevelES2 && level <= kGfxLevelES31AEP; }
inline bool IsLevelES2(int level) { return level == kGfxLevelES2; }
inline bool IsLevelES3(int level) { return level >= kGfxLevelES3 && level <= kGfxLevelES31AEP; }
inline bool IsLevelES31(int level) { return level >= kGfxLevelES31 && level <= kGfxLevelES31AEP; }
inline bool IsLevelCore(int level) { return level >= kGfxLevelCore32 && level <= kGfxLevelCore45; }

// Every GL function the layer calls, resolved by name at initialisation. X(name without "gl",
// pointer type). The first list is looked up under its own name whatever the level.
#define GLES_CORE_ENTRY_POINTS(X) \
    X(ActiveTexture, PFNGLACTIVETEXTUREPROC) \
    X(AttachShader, PFNGLATTACHSHADERPROC) \
    X(BindAttribLocation, PFNGLBINDATTRIBLOCATIONPROC) \
    X(BindBuffer, PFNGLBINDBUFFERPROC) \
    X(BindFramebuffer, PFNGLBINDFRAMEBUFFERPROC) \
    X(BindRenderbuffer, PFNGLBINDRENDERBUFFERPROC) \
    X(BindTexture, PFNGLBINDTEXTUREPROC) \
    X(BlendEquation, PFNGLBLENDEQUATIONPROC) \
    X(BlendEquationSeparate, PFNGLBLENDEQUATIONSEPARATEPROC) \
    X(BlendFuncSeparate, PFNGLBLENDFUNCSEPARATEPROC) \
    X(BufferData, PFNGLBUFFERDATAPROC) \
    X(BufferSubData, PFNGLBUFFERSUBDATAPROC) \
    X(CheckFramebufferStatus, PFNGLCHECKFRAMEBUFFERSTATUSPROC) \
    X(Clear, PFNGLCLEARPROC) \
    X(ClearColor, PFNGLCLEARCOLORPROC) \
    X(ClearDepthf, PFNGLCLEARDEPTHFPROC) \
    X(ClearStencil, PFNGLCLEARSTENCILPROC) \
    X(ColorMask, PFNGLCOLORMASKPROC) \
    X(CompileShader, PFNGLCOMPILESHADERPROC) \
    X(CompressedTexImage2D, PFNGLCOMPRESSEDTEXIMAGE2DPROC) \
    X(CompressedTexSubImage2D, PFNGLCOMPRESSEDTEXSUBIMAGE2DPROC) \
    X(CopyTexImage2D, PFNGLCOPYTEXIMAGE2DPROC) \
    X(CopyTexSubImage2D, PFNGLCOPYTEXSUBIMAGE2DPROC) \
    X(CreateProgram, PFNGLCREATEPROGRAMPROC) \
    X(CreateShader, PFNGLCREATESHADERPROC) \
    X(CullFace, PFNGLCULLFACEPROC) \
    X(DeleteBuffers, PFNGLDELETEBUFFERSPROC) \
    X(DeleteFramebuffers, PFNGLDELETEFRAMEBUFFERSPROC) \
    X(DeleteProgram, PFNGLDELETEPROGRAMPROC) \
    X(DeleteRenderbuffers, PFNGLDELETERENDERBUFFERSPROC) \
    X(DeleteShader, PFNGLDELETESHADERPROC) \
    X(DeleteTextures, PFNGLDELETETEXTURESPROC) \
    X(DepthFunc, PFNGLDEPTHFUNCPROC) \
    X(DepthMask, PFNGLDEPTHMASKPROC) \
    X(Disable, PFNGLDISABLEPROC) \
    X(DisableVertexAttribArray, PFNGLDISABLEVERTEXATTRIBARRAYPROC) \
    X(DrawArrays, PFNGLDRAWARRAYSPROC) \
    X(DrawElements, PFNGLDRAWELEMENTSPROC) \
    X(IsEnabled, PFNGLISENABLEDPROC) \
    X(Enable, PFNGLENABLEPROC) \
    X(EnableVertexAttribArray, PFNGLENABLEVERTEXATTRIBARRAYPROC) \
    X(Finish, PFNGLFINISHPROC) \
    X(Flush, PFNGLFLUSHPROC) \
    X(FramebufferRenderbuffer, PFNGLFRAMEBUFFERRENDERBUFFERPROC) \
    X(FramebufferTexture2D, PFNGLFRAMEBUFFERTEXTURE2DPROC) \
    X(FrontFace, PFNGLFRONTFACEPROC) \
    X(GenBuffers, PFNGLGENBUFFERSPROC) \
    X(GenerateMipmap, PFNGLGENERATEMIPMAPPROC) \
    X(GenFramebuffers, PFNGLGENFRAMEBUFFERSPROC) \
    X(GenRenderbuffers, PFNGLGENRENDERBUFFERSPROC) \
    X(GenTextures, PFNGLGENTEXTURESPROC) \
    X(GetActiveAttrib, PFNGLGETACTIVEATTRIBPROC) \
    X(GetActiveUniform, PFNGLGETACTIVEUNIFORMPROC) \
    X(GetAttribLocation, PFNGLGETATTRIBLOCATIONPROC) \
    X(GetError, PFNGLGETERRORPROC) \
    X(GetFramebufferAttachmentParameteriv, PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC) \
    X(GetIntegerv, PFNGLGETINTEGERVPROC) \
    X(GetProgramiv, PFNGLGETPROGRAMIVPROC) \
    X(GetProgramInfoLog, PFNGLGETPROGRAMINFOLOGPROC) \
    X(ValidateProgram, PFNGLVALIDATEPROGRAMPROC) \
    X(GetShaderiv, PFNGLGETSHADERIVPROC) \
    X(GetShaderSource, PFNGLGETSHADERSOURCEPROC) \
    X(GetShaderInfoLog, PFNGLGETSHADERINFOLOGPROC) \
    X(GetString, PFNGLGETSTRINGPROC) \
    X(GetTexParameteriv, PFNGLGETTEXPARAMETERIVPROC) \
    X(GetUniformiv, PFNGLGETUNIFORMIVPROC) \
    X(GetUniformLocation, PFNGLGETUNIFORMLOCATIONPROC) \
    X(GetVertexAttribfv, PFNGLGETVERTEXATTRIBFVPROC) \
    X(GetVertexAttribiv, PFNGLGETVERTEXATTRIBIVPROC) \
    X(GetVertexAttribPointerv, PFNGLGETVERTEXATTRIBPOINTERVPROC) \
    X(LinkProgram, PFNGLLINKPROGRAMPROC) \
    X(PixelStorei, PFNGLPIXELSTOREIPROC) \
    X(PolygonOffset, PFNGLPOLYGONOFFSETPROC) \
    X(ReadPixels, PFNGLREADPIXELSPROC) \
    X(RenderbufferStorage, PFNGLRENDERBUFFERSTORAGEPROC) \
    X(Scissor, PFNGLSCISSORPROC) \
    X(ShaderSource, PFNGLSHADERSOURCEPROC) \
    X(StencilFunc, PFNGLSTENCILFUNCPROC) \
    X(StencilFuncSeparate, PFNGLSTENCILFUNCSEPARATEPROC) \
    X(StencilMask, PFNGLSTENCILMASKPROC) \
    X(StencilOp, PFNGLSTENCILOPPROC) \
    X(StencilOpSeparate, PFNGLSTENCILOPSEPARATEPROC) \
    X(TexImage2D, PFNGLTEXIMAGE2DPROC) \
    X(TexParameterf, PFNGLTEXPARAMETERFPROC) \
    X(TexParameteri, PFNGLTEXPARAMETERIPROC) \
    X(TexParameteriv, PFNGLTEXPARAMETERIVPROC) \
    X(TexSubImage2D, PFNGLTEXSUBIMAGE2DPROC) \
    X(Uniform1fv, PFNGLUNIFORM1FVPROC) \
    X(Uniform1i, PFNGLUNIFORM1IPROC) \
    X(Uniform1iv, PFNGLUNIFORM1IVPROC) \
    X(Uniform2fv, PFNGLUNIFORM2FVPROC) \
    X(Uniform2iv, PFNGLUNIFORM2IVPROC) \
    X(Uniform3fv, PFNGLUNIFORM3FVPROC) \
    X(Uniform3iv, PFNGLUNIFORM3IVPROC) \
    X(Uniform4fv, PFNGLUNIFORM4FVPROC) \
    X(Uniform4iv, PFNGLUNIFORM4IVPROC) \
    X(UniformMatrix3fv, PFNGLUNIFORMMATRIX3FVPROC) \
    X(UniformMatrix4fv, PFNGLUNIFORMMATRIX4FVPROC) \
    X(UseProgram, PFNGLUSEPROGRAMPROC) \
    X(VertexAttrib4f, PFNGLVERTEXATTRIB4FPROC) \
    X(VertexAttribPointer, PFNGLVERTEXATTRIBPOINTERPROC) \
    X(Viewport, PFNGLVIEWPORTPROC) \
    X(GenQueries, PFNGLGENQUERIESPROC) \
    X(DeleteQueries, PFNGLDELETEQUERIESPROC) \
    X(BeginQuery, PFNGLBEGINQUERYPROC) \
    X(EndQuery, PFNGLENDQUERYPROC) \
    X(GetQueryObjectuiv, PFNGLGETQUERYOBJECTUIVPROC) \
    X(BindVertexArray, PFNGLBINDVERTEXARRAYPROC) \
    X(IsVertexArray, PFNGLISVERTEXARRAYPROC) \
    X(DeleteVertexArrays, PFNGLDELETEVERTEXARRAYSPROC) \
    X(GenVertexArrays, PFNGLGENVERTEXARRAYSPROC) \
    X(BeginTransformFeedback, PFNGLBEGINTRANSFORMFEEDBACKPROC) \
    X(EndTransformFeedback, PFNGLENDTRANSFORMFEEDBACKPROC) \
    X(TransformFeedbackVaryings, PFNGLTRANSFORMFEEDBACKVARYINGSPROC) \
    X(BindTransformFeedback, PFNGLBINDTRANSFORMFEEDBACKPROC) \
    X(DeleteTransformFeedbacks, PFNGLDELETETRANSFORMFEEDBACKSPROC) \
    X(GenTransformFeedbacks, PFNGLGENTRANSFORMFEEDBACKSPROC) \
    X(TexImage3D, PFNGLTEXIMAGE3DPROC) \
    X(TexSubImage3D, PFNGLTEXSUBIMAGE3DPROC) \
    X(TexStorage2D, PFNGLTEXSTORAGE2DPROC) \
    X(TexStorage3D, PFNGLTEXSTORAGE3DPROC) \
    X(BlitFramebuffer, PFNGLBLITFRAMEBUFFERPROC) \
    X(RenderbufferStorageMultisample, PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC) \
    X(GetStringi, PFNGLGETSTRINGIPROC) \
    X(GetIntegeri_v, PFNGLGETINTEGERI_VPROC) \
    X(MapBufferRange, PFNGLMAPBUFFERRANGEPROC) \
    X(UnmapBuffer, PFNGLUNMAPBUFFERPROC) \
    X(FlushMappedBufferRange, PFNGLFLUSHMAPPEDBUFFERRANGEPROC) \
    X(InvalidateFramebuffer, PFNGLINVALIDATEFRAMEBUFFERPROC) \
    X(DrawArraysInstanced, PFNGLDRAWARRAYSINSTANCEDPROC) \
    X(DrawElementsInstanced, PFNGLDRAWELEMENTSINSTANCEDPROC) \
    X(CopyBufferSubData, PFNGLCOPYBUFFERSUBDATAPROC) \
    X(DrawBuffers, PFNGLDRAWBUFFERSPROC) \
    X(ReadBuffer, PFNGLREADBUFFERPROC) \
    X(BindBufferBase, PFNGLBINDBUFFERBASEPROC) \
    X(GetActiveUniformsiv, PFNGLGETACTIVEUNIFORMSIVPROC) \
    X(GetUniformBlockIndex, PFNGLGETUNIFORMBLOCKINDEXPROC) \
    X(GetActiveUniformBlockiv, PFNGLGETACTIVEUNIFORMBLOCKIVPROC) \
    X(GetActiveUniformBlockName, PFNGLGETACTIVEUNIFORMBLOCKNAMEPROC) \
    X(UniformBlockBinding, PFNGLUNIFORMBLOCKBINDINGPROC) \
    X(VertexAttribIPointer, PFNGLVERTEXATTRIBIPOINTERPROC) \
    X(GetProgramBinary, PFNGLGETPROGRAMBINARYPROC) \
    X(ProgramBinary, PFNGLPROGRAMBINARYPROC) \
    X(ProgramParameteri, PFNGLPROGRAMPARAMETERIPROC) \
    X(GenSamplers, PFNGLGENSAMPLERSPROC) \
    X(DeleteSamplers, PFNGLDELETESAMPLERSPROC) \
    X(BindSampler, PFNGLBINDSAMPLERPROC) \
    X(SamplerParameteri, PFNGLSAMPLERPARAMETERIPROC) \
    X(GetInternalformativ, PFNGLGETINTERNALFORMATIVPROC) \
    X(ProgramUniform1fv, PFNGLPROGRAMUNIFORM1FVPROC) \
    X(ProgramUniform1iv, PFNGLPROGRAMUNIFORM1IVPROC) \
    X(ProgramUniform2fv, PFNGLPROGRAMUNIFORM2FVPROC) \
    X(ProgramUniform2iv, PFNGLPROGRAMUNIFORM2IVPROC) \
    X(ProgramUniform3fv, PFNGLPROGRAMUNIFORM3FVPROC) \
    X(ProgramUniform3iv, PFNGLPROGRAMUNIFORM3IVPROC) \
    X(ProgramUniform4fv, PFNGLPROGRAMUNIFORM4FVPROC) \
    X(ProgramUniform4iv, PFNGLPROGRAMUNIFORM4IVPROC) \
    X(ProgramUniformMatrix2fv, PFNGLPROGRAMUNIFORMMATRIX2FVPROC) \
    X(ProgramUniformMatrix3fv, PFNGLPROGRAMUNIFORMMATRIX3FVPROC) \
    X(ProgramUniformMatrix4fv, PFNGLPROGRAMUNIFORMMATRIX4FVPROC) \
    X(ProgramUniformMatrix2x3fv, PFNGLPROGRAMUNIFORMMATRIX2X3FVPROC) \
    X(ProgramUniformMatrix3x2fv, PFNGLPROGRAMUNIFORMMATRIX3X2FVPROC) \
    X(ProgramUniformMatrix2x4fv, PFNGLPROGRAMUNIFORMMATRIX2X4FVPROC) \
    X(ProgramUniformMatrix4x2fv, PFNGLPROGRAMUNIFORMMATRIX4X2FVPROC) \
    X(ProgramUniformMatrix3x4fv, PFNGLPROGRAMUNIFORMMATRIX3X4FVPROC) \
    X(ProgramUniformMatrix4x3fv, PFNGLPROGRAMUNIFORMMATRIX4X3FVPROC) \
    X(ProgramUniform1uiv, PFNGLPROGRAMUNIFORM1UIVPROC) \
    X(ProgramUniform2uiv, PFNGLPROGRAMUNIFORM2UIVPROC) \
    X(ProgramUniform3uiv, PFNGLPROGRAMUNIFORM3UIVPROC) \
    X(ProgramUniform4uiv, PFNGLPROGRAMUNIFORM4UIVPROC) \
    X(BindImageTexture, PFNGLBINDIMAGETEXTUREPROC) \
    X(DispatchCompute, PFNGLDISPATCHCOMPUTEPROC) \
    X(GetProgramInterfaceiv, PFNGLGETPROGRAMINTERFACEIVPROC) \
    X(GetProgramResourceName, PFNGLGETPROGRAMRESOURCENAMEPROC) \
    X(GetProgramResourceiv, PFNGLGETPROGRAMRESOURCEIVPROC) \
    X(DrawArraysIndirect, PFNGLDRAWARRAYSINDIRECTPROC) \
    X(MemoryBarrier, PFNGLMEMORYBARRIERPROC) \
    X(TexStorage2DMultisample, PFNGLTEXSTORAGE2DMULTISAMPLEPROC) \
    X(PatchParameteri, PFNGLPATCHPARAMETERIPROC) \
    X(PatchParameterfv, PFNGLPATCHPARAMETERFVPROC) \
    X(QueryCounter, PFNGLQUERYCOUNTEREXTPROC) \
    X(GetQueryObjectui64v, PFNGLGETQUERYOBJECTUI64VEXTPROC) \
    X(DrawBuffer, PFNGLDRAWBUFFERPROC) \
    X(PolygonMode, PFNGLPOLYGONMODEPROC) \
    X(ClearDepth, PFNGLCLEARDEPTHPROC) \
    X(DrawElementsBaseVertex, PFNGLDRAWELEMENTSBASEVERTEXPROC) \
    X(DrawElementsInstancedBaseVertex, PFNGLDRAWELEMENTSINSTANCEDBASEVERTEXPROC) \
    X(ClearBufferData, PFNGLCLEARBUFFERDATAPROC) \
    X(ClearBufferSubData, PFNGLCLEARBUFFERSUBDATAPROC) \
// Entries that have no core name of their own: only the fallbacks fill them.
#define GLES_EXTRA_ENTRY_POINTS(X) \
    X(BufferStorage, PFNGLBUFFERSTORAGEEXTPROC) \
    X(FramebufferTexture2DMultisample, PFNGLFRAMEBUFFERTEXTURE2DMULTISAMPLEEXTPROC) \
    X(ResolveMultisampleFramebufferAPPLE, PFNGLRESOLVEMULTISAMPLEFRAMEBUFFERAPPLEPROC) \
    X(LabelObjectEXT, PFNGLLABELOBJECTEXTPROC) \
    X(GetObjectLabelEXT, PFNGLGETOBJECTLABELEXTPROC) \
    X(TexPageCommitment, PFNGLTEXPAGECOMMITMENTEXTPROC) \
    X(BlendBarrier, PFNGLBLENDBARRIERKHRPROC)

#define GLES_ALL_ENTRY_POINTS(X) GLES_CORE_ENTRY_POINTS(X) GLES_EXTRA_ENTRY_POINTS(X)

// Index of every entry in the table, in declaration order.
enum EntryPointGLES : int
{
#define GLES_ENTRY_INDEX(name, type) kEntry##name,
    GLES_ALL_ENTRY_POINTS(GLES_ENTRY_INDEX)
#undef GLES_ENTRY_INDEX
    kEntryPointCountGLES
};

// One row of the texture format table.
struct FormatDescGLES
{
    GLenum internalFormat;
    GLenum externalFormat;
    GLenum type;
    uint32_t flags;  // FormatFlagsGLES
    uint32_t swizzle;
};

enum FormatFlagsGLES : uint32_t
{
    kFormatCompressed = 0x1,
    kFormatBlock4x4 = 0x2,  // smallest mip is 4 texels
    kFormatImmutable = 0x4,  // allocated with glTexStorage
    kFormatDepth = 0x8,
    kFormatStencil = 0x10,
    kFormatFloat = 0x20,
    kFormatHalf = 0x40,
    kFormatInteger = 0x80,
};

constexpr int kFormatRowCountGLES = 73;
constexpr uint32_t kNoGLEnumGLES = 0xBEEFBEEF;  // an engine value with no GL equivalent
constexpr GLuint kUnknownNameGLES = 0xFFFFFFFFu;  // a shadowed binding that must be re-sent

// What the wrapper's enum tables hold per wrapper; the tables shared by all wrappers are in
// EnumTablesGLES.h.
struct EnumTableGLES
{
    GLenum framebufferTargets[2];  // draw, read
    GLenum textureTargets[6];  // by engine texture dimension (2, 3, 4 used)
    FormatDescGLES formats[kFormatRowCountGLES];
    GLenum vertexTypes[5];  // by engine vertex format
    GLenum bufferTargets[14];
    GLenum labelNamespaces[11];
};

constexpr int kMaxTextureUnitsGLES = 32;
constexpr int kMaxVertexAttribsGLES = 11;

struct VertexAttribShadowGLES
{
    uint64_t offset;
    uint32_t stride;
    GLuint buffer;
    uint8_t key;
    bool operator==(const VertexAttribShadowGLES& o) const
    {
        return offset == o.offset && stride == o.stride && buffer == o.buffer && key == o.key;
    }
};

// The bound GL state as the wrapper last set it.
struct StateShadowGLES
{
    bool cacheValid;
    GLuint framebuffers[2];
    GLuint buffers[10];
    GLuint uniformBuffers[64];
    GLuint feedbackBuffers[4];
    GLuint storageBuffers[24];
    GLuint counterBuffers[8];
    GLuint vertexArray;
    GLuint defaultVertexArray;
    GLuint program;
    bool programUsesTessellation;
    uint64_t enabledCaps;
    uint32_t enabledAttribs;
    VertexAttribShadowGLES attribs[kMaxVertexAttribsGLES];
    int32_t cullMode;
    int32_t patchVertices;
    const void* stencilState;
    int32_t stencilRef;
    bool wireframe;
    int32_t activeUnit;  // -1 unknown
    GLuint unitTexture[kMaxTextureUnitsGLES];
    int32_t unitDimension[kMaxTextureUnitsGLES];
    GLuint unitSampler[kMaxTextureUnitsGLES];
    // Moves on whenever the attribute state may have changed: a device that set the same
    // attributes since sees it unchanged.
    uint32_t attribGeneration;
};

// The one way into GL: the entry points, the enum tables and the shadow of the bound state.
// Owned by the GLES device; the active wrapper is what GLES code uses when not given one.
struct ApiWrapperGLES
{
    ApiWrapperGLES();
    ~ApiWrapperGLES();
    ApiWrapperGLES(const ApiWrapperGLES&) = delete;
    ApiWrapperGLES& operator=(const ApiWrapperGLES&) = delete;

#define GLES_ENTRY_MEMBER(name, type) type gl##name;
    GLES_ALL_ENTRY_POINTS(GLES_ENTRY_MEMBER)
#undef GLES_ENTRY_MEMBER

    EnumTableGLES* enums;
    StateShadowGLES state;
};

ApiWrapperGLES* GetActiveApiWrapperGLES();
void SetActiveApiWrapperGLES(ApiWrapperGLES* wrapper);

struct GraphicsCapabilities;

// Makes the wrapper active, resolves its entry points, probes the context into `caps` (a
// desktop level may be lowered to what the context provides) and fills the enum tables.
// Answers the final level.
int InitApiWrapperGLES(ApiWrapperGLES& api, int level, GraphicsCapabilities& caps);
void LoadEntryPointsGLES(ApiWrapperGLES& api, int level);

// The address of a GL function in the running process, or null.
void* GetGLProcAddressGLES(const char* name);
// The address as the current context's driver hands it out (the platform layer asks EGL), for
// entries of a listed extension that the process image lacks; null while a replaced lookup is
// in force.
void* GetGLContextProcAddressGLES(const char* name);
// Replaces the process-image lookup (tests, and backends whose GL library is not global);
// null restores it.
typedef void* (*GLProcAddressLookupGLES)(const char* name);
void SetGLProcAddressLookupGLES(GLProcAddressLookupGLES lookup);

bool HasExtensionGLES(ApiWrapperGLES& api, const char* name);
std::string GetExtensionStringGLES(ApiWrapperGLES& api);
// Driver string: kind 0 vendor, 1 renderer, 2 version.
std::string GetStringGLES(ApiWrapperGLES& api, int kind);
GLint GetIntegerGLES(ApiWrapperGLES& api, GLenum name);
// Kind 0 flushes, 1 waits for completion; other kinds do nothing.
void SubmitGLES(ApiWrapperGLES& api, int kind);

// Debug labels by object kind (0 buffer, 1 shader, 2 program, 3 vertex array, 4 query,
// 5 program pipeline, 6 transform feedback, 7 sampler, 8 texture, 9 renderbuffer, 10 framebuffer).
void SetObjectLabelGLES(ApiWrapperGLES& api, int objectKind, GLuint name, GLsizei length, const char* label);
void GetObjectLabelGLES(ApiWrapperGLES& api, int objectKind, GLuint name, GLsizei bufferSize, GLsizei* lengthOut, char* labelOut);
