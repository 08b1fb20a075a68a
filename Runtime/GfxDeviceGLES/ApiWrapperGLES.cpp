/*
 * Resolves GL entry points into a wrapper's function pointers and answers extension, string and
 * label queries through them. Initialisation runs in a fixed order: load the entries, probe
 * capabilities through them, then fill the enum tables and format support from the probed record.
 * Loading takes the core names first, then tries suffixed names for entries still empty, so the
 * order of tries is the order of preference. The extension tests made during loading already call
 * through the wrapper, and they pick their query by the level in the shared graphics capabilities.
 */
#include "Runtime/GfxDeviceGLES/ApiWrapperGLES.h"

#include <dlfcn.h>

#include <cstring>
#include <mutex>

#include "Platform/GLContext/PlatformGLContext.h"
#include "Runtime/GfxDeviceGLES/CapsProbeGLES.h"
#include "Runtime/GfxDeviceGLES/EnumTablesGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
// Not owned: whoever creates the wrapper destroys it, and the destructor clears this pointer.
ApiWrapperGLES* s_ActiveWrapper;
GLProcAddressLookupGLES s_Lookup;
std::once_flag s_ProcessImageOnce;
void* s_ProcessImage;

// Fills the entry only while it is still empty.
template <typename T>
void TryName(T& entry, const char* name)
{
    if (entry == nullptr)
        entry = reinterpret_cast<T>(GetGLProcAddressGLES(name));
}

// As TryName, then from the context's driver: for entries of a listed extension that the
// process image does not export (a dispatch library exports core names only).
template <typename T>
void TryContextName(T& entry, const char* name)
{
    TryName(entry, name);
    if (entry == nullptr)
        entry = reinterpret_cast<T>(GetGLContextProcAddressGLES(name));
}
}

ApiWrapperGLES::ApiWrapperGLES()
{
// The list macro expands this once per entry point, so an entry added to the list is cleared here
// with no further change.
#define GLES_ENTRY_ZERO(name, type) gl##name = nullptr;
    GLES_ALL_ENTRY_POINTS(GLES_ENTRY_ZERO)
#undef GLES_ENTRY_ZERO
    enums = new EnumTableGLES();
    // Stays all zero until FillEnumTablesGLES runs, so code that translates through the table has
    // to come after InitApiWrapperGLES.
    std::memset(enums, 0, sizeof(*enums));
    InitStateShadowGLES(state);
}

ApiWrapperGLES::~ApiWrapperGLES()
{
    // Cleared only when it points here, so destroying an older wrapper leaves a newer active one
    // in place.
    if (s_ActiveWrapper == this)
        s_ActiveWrapper = nullptr;
    delete enums;
}

ApiWrapperGLES* GetActiveApiWrapperGLES() { return s_ActiveWrapper; }
void SetActiveApiWrapperGLES(ApiWrapperGLES* wrapper) { s_ActiveWrapper = wrapper; }

void SetGLProcAddressLookupGLES(GLProcAddressLookupGLES lookup) { s_Lookup = lookup; }

void* GetGLProcAddressGLES(const char* name)
{
    // An installed lookup has the last word: its null is returned as it is, with no second search
    // in the process image.
    if (s_Lookup != nullptr)
        return s_Lookup(name);
    // A null path opens the main program itself, so dlsym searches it and the libraries loaded
    // with it. The once flag lets several threads make the first call together, and the handle is
    // kept for the life of the process.
    std::call_once(s_ProcessImageOnce, [] { s_ProcessImage = dlopen(nullptr, RTLD_LAZY | RTLD_LOCAL); });
    return s_ProcessImage != nullptr ? dlsym(s_ProcessImage, name) : nullptr;
}

void* GetGLContextProcAddressGLES(const char* name)
{
    // A replaced lookup answers alone: it stands for the whole driver.
    return s_Lookup != nullptr ? nullptr : PlatformGetGLProcAddress(name);
}

int InitApiWrapperGLES(ApiWrapperGLES& api, int level, GraphicsCapabilities& caps)
{
    SetActiveApiWrapperGLES(&api);
    caps.gles.level = level;
    LoadEntryPointsGLES(api, level);
    ProbeCapabilitiesGLES(api, caps, level);
    // Set again after the probe, so the two steps below see the requested level whatever the probe
    // left in the record.
    caps.gles.level = level;
    FillEnumTablesGLES(api, caps);
    ProbeRenderTextureFormatsGLES(api, caps);
    return level;
}

void LoadEntryPointsGLES(ApiWrapperGLES& api, int level)
{
    // HasExtensionGLES takes no level and reads this shared record, while the caps given to
    // InitApiWrapperGLES may be another object. Without this line the tests below could use the
    // query of the wrong ES version.
    GetGraphicsCaps().gles.level = level;  // the extension test reads it

// The literals join, so an entry listed as Flush sets api.glFlush from "glFlush". The assignment
// is unconditional: loading again overwrites earlier fallbacks in the core entries, even with
// null.
#define GLES_ENTRY_LOAD(name, type) api.gl##name = reinterpret_cast<type>(GetGLProcAddressGLES("gl" #name));
    GLES_CORE_ENTRY_POINTS(GLES_ENTRY_LOAD)
#undef GLES_ENTRY_LOAD

    // Fallbacks that need no extension.
    TryName(api.glPatchParameteri, "glPatchParameteriOES");
    // Does nothing when the core or OES name was found; the EXT name is the last choice.
    TryName(api.glPatchParameteri, "glPatchParameteriEXT");
    TryName(api.glPatchParameterfv, "glPatchParameterfvOES");
    TryName(api.glPatchParameterfv, "glPatchParameterfvEXT");
    TryName(api.glBufferStorage, "glBufferStorage");
    TryName(api.glBufferStorage, "glBufferStorageEXT");
    // The EXT multisampled storage wins over the core one when the process has it.
    if (void* ext = GetGLProcAddressGLES("glRenderbufferStorageMultisampleEXT"))
        api.glRenderbufferStorageMultisample = reinterpret_cast<PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC>(ext);
    TryName(api.glFramebufferTexture2DMultisample, "glFramebufferTexture2DMultisampleEXT");
    // From here on the names matter only when neither the core nor the EXT storage function was
    // found.
    TryName(api.glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleIMG");
    TryName(api.glFramebufferTexture2DMultisample, "glFramebufferTexture2DMultisampleIMG");
    TryName(api.glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleAPPLE");
    TryName(api.glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleNV");
    TryName(api.glResolveMultisampleFramebufferAPPLE, "glResolveMultisampleFramebufferAPPLE");
    TryName(api.glLabelObjectEXT, "glLabelObjectEXT");
    TryName(api.glGetObjectLabelEXT, "glGetObjectLabelEXT");
    TryName(api.glGenQueries, "glGenQueriesEXT");
    TryName(api.glDeleteQueries, "glDeleteQueriesEXT");
    TryName(api.glBeginQuery, "glBeginQueryEXT");
    TryName(api.glEndQuery, "glEndQueryEXT");
    TryName(api.glGetQueryObjectuiv, "glGetQueryObjectuivEXT");
    TryName(api.glQueryCounter, "glQueryCounterEXT");
    TryName(api.glGetQueryObjectui64v, "glGetQueryObjectui64vEXT");
    // The NV timer names come after the EXT ones, so they are used only where both the core and
    // EXT lookups gave null.
    TryName(api.glQueryCounter, "glQueryCounterNV");
    TryName(api.glGetQueryObjectui64v, "glGetQueryObjectui64vNV");

    // Fallbacks behind an extension.
    if (HasExtensionGLES(api, "GL_OES_texture_3D"))
    {
        // The clearing must come before the tries, because TryName skips an entry that is already
        // filled and the OES functions would never be taken.
        if (IsLevelES2(level))  // as with discards below: the core names fail on ES 2.0
        {
            api.glTexImage3D = nullptr;
            api.glTexSubImage3D = nullptr;
        }
        TryName(api.glTexImage3D, "glTexImage3DOES");
        TryName(api.glTexSubImage3D, "glTexSubImage3DOES");
    }
    if (HasExtensionGLES(api, "GL_OES_vertex_array_object"))
    {
        TryName(api.glBindVertexArray, "glBindVertexArrayOES");
        TryName(api.glDeleteVertexArrays, "glDeleteVertexArraysOES");
        TryName(api.glGenVertexArrays, "glGenVertexArraysOES");
    }
    if (HasExtensionGLES(api, "GL_EXT_disjoint_timer_query"))
        TryName(api.glGenQueries, "glGenQueriesEXT");
    // The NV extension is considered only when the EXT one is not listed; a listed EXT extension
    // whose function fails to resolve does not fall through to NV. The other if/else pairs below
    // work the same way.
    if (HasExtensionGLES(api, "GL_EXT_draw_buffers"))
        TryName(api.glDrawBuffers, "glDrawBuffersEXT");
    else if (HasExtensionGLES(api, "GL_NV_draw_buffers"))
        TryName(api.glDrawBuffers, "glDrawBuffersNV");
    if (HasExtensionGLES(api, "GL_NV_read_buffer"))
        TryName(api.glReadBuffer, "glReadBufferNV");
    if (HasExtensionGLES(api, "GL_NV_framebuffer_blit"))
        TryName(api.glBlitFramebuffer, "glBlitFramebufferNV");
    if (HasExtensionGLES(api, "GL_EXT_discard_framebuffer"))
    {
        // A dispatch library exports the core name even for an ES 2.0 context, where calling it
        // fails: there only the extension's entry may stand in.
        if (IsLevelES2(level))
            api.glInvalidateFramebuffer = nullptr;
        TryName(api.glInvalidateFramebuffer, "glDiscardFramebufferEXT");  // same arguments
    }
    if (HasExtensionGLES(api, "GL_EXT_map_buffer_range"))
    {
        // All three are cleared together, so that on ES 2.0 mapping, flushing and unmapping do not
        // mix core and extension functions. On higher levels the core entries stay, and the tries
        // below fill only gaps.
        if (IsLevelES2(level))
        {
            api.glMapBufferRange = nullptr;
            api.glFlushMappedBufferRange = nullptr;
            api.glUnmapBuffer = nullptr;
        }
        TryName(api.glMapBufferRange, "glMapBufferRangeEXT");
        TryName(api.glFlushMappedBufferRange, "glFlushMappedBufferRangeEXT");
        // The unmap function carries the OES suffix because it belongs to GL_OES_mapbuffer, on
        // which the EXT range extension builds. The EXT spelling is just a further try.
        TryName(api.glUnmapBuffer, "glUnmapBufferOES");
        TryName(api.glUnmapBuffer, "glUnmapBufferEXT");
    }
    if (HasExtensionGLES(api, "GL_OES_get_program_binary"))
    {
        TryName(api.glGetProgramBinary, "glGetProgramBinaryOES");
        TryName(api.glProgramBinary, "glProgramBinaryOES");
    }
    if (HasExtensionGLES(api, "GL_OES_draw_elements_base_vertex"))
    {
        TryName(api.glDrawElementsBaseVertex, "glDrawElementsBaseVertexOES");
        TryName(api.glDrawElementsInstancedBaseVertex, "glDrawElementsInstancedBaseVertexOES");
    }
    else if (HasExtensionGLES(api, "GL_EXT_draw_elements_base_vertex"))
    {
        TryName(api.glDrawElementsBaseVertex, "glDrawElementsBaseVertexEXT");
        TryName(api.glDrawElementsInstancedBaseVertex, "glDrawElementsInstancedBaseVertexEXT");
    }
    if (HasExtensionGLES(api, "GL_ARB_sparse_texture"))
        TryName(api.glTexPageCommitment, "glTexPageCommitmentARB");
    else if (HasExtensionGLES(api, "GL_EXT_sparse_texture"))
        TryName(api.glTexPageCommitment, "glTexPageCommitmentEXT");
    if (HasExtensionGLES(api, "GL_EXT_texture_storage"))
    {
        TryName(api.glTexStorage2D, "glTexStorage2DEXT");
        TryName(api.glTexStorage3D, "glTexStorage3DEXT");
    }
    if (HasExtensionGLES(api, "GL_EXT_debug_label"))
    {
        // The same names were tried earlier without a condition, but only through
        // GetGLProcAddressGLES. Once the extension is listed, the context's driver may be asked
        // too.
        TryContextName(api.glLabelObjectEXT, "glLabelObjectEXT");
        TryContextName(api.glGetObjectLabelEXT, "glGetObjectLabelEXT");
    }
    if (HasExtensionGLES(api, "GL_KHR_blend_equation_advanced"))
        TryName(api.glBlendBarrier, "glBlendBarrierKHR");
    else if (HasExtensionGLES(api, "GL_NV_blend_equation_advanced"))
        TryName(api.glBlendBarrier, "glBlendBarrierNV");
}

namespace
{
// A whole blank-separated word of the list.
bool HasWord(const char* list, const char* word)
{
    const size_t length = std::strlen(word);
    // strstr finds an empty word at any position, so without this test an empty name could pass as
    // present.
    if (length == 0)
        return false;
    // Goes on after a partial hit. Looking for GL_EXT_draw_buffers in "GL_EXT_draw_buffers_indexed
    // GL_EXT_draw_buffers", the hit at 0 is followed by '_' and rejected; the one at 28 ends the
    // list and is accepted.
    for (const char* p = std::strstr(list, word); p != nullptr; p = std::strstr(p + 1, word))
    {
        // The test for the list's start comes first, so p[-1] is not read in front of the string.
        const bool startOk = p == list || p[-1] == ' ';
        const bool endOk = p[length] == ' ' || p[length] == '\0';
        if (startOk && endOk)
            return true;
    }
    return false;
}
}

bool HasExtensionGLES(ApiWrapperGLES& api, const char* name)
{
    // This switch makes every extension look absent, which also turns off the extension-guarded
    // fallbacks in LoadEntryPointsGLES. GetExtensionStringGLES does not look at it and still
    // reports the full list.
    if (HasCommandLineArgument("no-extensions"))
        return false;
    // ES 2.0 returns all names in one blank-separated string; later versions give them one by one
    // through glGetStringi, which ES 2.0 does not have.
    if (IsLevelES2(GetGraphicsCaps().gles.level))
    {
        if (api.glGetString == nullptr)
            return false;
        const char* list = reinterpret_cast<const char*>(api.glGetString(GL_EXTENSIONS));
        return list != nullptr && HasWord(list, name);
    }
    if (api.glGetIntegerv == nullptr || api.glGetStringi == nullptr)
        return false;
    // Starts at 0 so that a failed query, which writes nothing, leaves the loop with no passes.
    GLint count = 0;
    api.glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i)
    {
        const char* extension = reinterpret_cast<const char*>(api.glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (extension != nullptr && std::strcmp(extension, name) == 0)
            return true;
    }
    return false;
}

std::string GetExtensionStringGLES(ApiWrapperGLES& api)
{
    std::string result;
    if (IsLevelES2(GetGraphicsCaps().gles.level))
    {
        const char* list = api.glGetString != nullptr ? reinterpret_cast<const char*>(api.glGetString(GL_EXTENSIONS)) : nullptr;
        if (list != nullptr)
            result = list;
        return result;
    }
    if (api.glGetIntegerv == nullptr || api.glGetStringi == nullptr)
        return result;
    GLint count = 0;
    api.glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i)
    {
        const char* extension = reinterpret_cast<const char*>(api.glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        // Each name gets a blank in front, so this form starts with one: two extensions A and B
        // give " A B". The ES 2.0 string above is returned just as the driver gave it.
        result += ' ';
        if (extension != nullptr)
            result += extension;
    }
    return result;
}

std::string GetStringGLES(ApiWrapperGLES& api, int kind)
{
    // The GL constants are consecutive, so kind 0 asks for the vendor, 1 for the renderer and 2
    // for the version. A kind GL does not know yields null and thus an empty string.
    const GLubyte* text = api.glGetString(GL_VENDOR + kind);
    return text != nullptr ? reinterpret_cast<const char*>(text) : std::string();
}

GLint GetIntegerGLES(ApiWrapperGLES& api, GLenum name)
{
    // GL leaves the variable alone when it rejects the name, so the caller then gets 0.
    GLint value = 0;
    api.glGetIntegerv(name, &value);
    return value;
}

void SubmitGLES(ApiWrapperGLES& api, int kind)
{
    // 0 only pushes the pending commands to the driver, while 1 blocks until the GPU has finished
    // them. Other kinds do nothing.
    if (kind == 0)
        api.glFlush();
    else if (kind == 1)
        api.glFinish();
}

// The probe reports labels only with both entries resolved; the entry tests guard wrappers
// whose capability record was filled by another probe.
void SetObjectLabelGLES(ApiWrapperGLES& api, int objectKind, GLuint name, GLsizei length, const char* label)
{
    if (!GetGraphicsCaps().gles.hasDebugLabel || api.glLabelObjectEXT == nullptr)
        return;
    // The namespace comes from the enum table, so the tables must be filled before the first label
    // is set.
    api.glLabelObjectEXT(LabelNamespaceGLES(*api.enums, objectKind), name, length, label);
}

void GetObjectLabelGLES(ApiWrapperGLES& api, int objectKind, GLuint name, GLsizei bufferSize, GLsizei* lengthOut, char* labelOut)
{
    // On this early return neither lengthOut nor labelOut is written, so a caller that reads them
    // must set them beforehand.
    if (!GetGraphicsCaps().gles.hasDebugLabel || api.glGetObjectLabelEXT == nullptr)
        return;
    api.glGetObjectLabelEXT(LabelNamespaceGLES(*api.enums, objectKind), name, bufferSize, lengthOut, labelOut);
}
