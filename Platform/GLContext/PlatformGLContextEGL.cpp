#include "Platform/GLContext/PlatformGLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <dlfcn.h>
#include <link.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Library/PlatformLibrary.h"

struct PlatformGLContext
{
    EGLDisplay display;
    EGLContext context;
};

namespace
{
// libEGL (and the dispatch library under it) is opened with the first context: a player that
// makes none, as the headless one without a device, never loads it.
#define PALVO_EGL_FUNCTIONS(X)                                                                                                       \
    X(GetError) X(QueryString) X(GetProcAddress) X(Initialize) X(BindAPI) X(CreateContext) X(DestroyContext) X(MakeCurrent)        \
    X(GetCurrentContext) X(GetCurrentDisplay) X(Terminate) X(ReleaseThread)

struct EGLFunctions
{
#define PALVO_EGL_DECLARE(name) decltype(&::egl##name) name = nullptr;
    PALVO_EGL_FUNCTIONS(PALVO_EGL_DECLARE)
#undef PALVO_EGL_DECLARE
};

EGLFunctions s_EGL;
std::atomic<bool> s_EGLLoaded{false};

bool BindEGL(const PlatformLibrary& library, std::string& error)
{
    bool ok = true;
#define PALVO_EGL_BIND(name) ok = ok && library.Bind(s_EGL.name, "egl" #name, error);
    PALVO_EGL_FUNCTIONS(PALVO_EGL_BIND)
#undef PALVO_EGL_BIND
    s_EGLLoaded.store(ok, std::memory_order_release);
    return ok;
}

bool LoadEGL(std::string& error)
{
    static PlatformLibrary library("libEGL.so.1");
    return library.Open(error, &BindEGL);
}

std::mutex s_DisplayMutex;
EGLDisplay s_Display = EGL_NO_DISPLAY;
int s_LiveContexts = 0;  // made here and not yet destroyed, under s_DisplayMutex
thread_local PlatformGLContext* t_Current = nullptr;

// The driver keeps threads of its own for as long as the display is initialised (a software
// rasteriser's and shader pools' workers). At exit, once every context is gone, the display is
// ended so those threads are joined while the process is still whole, before the libraries' own
// exit code and the leak checker's stop-the-world meet them. A context still alive (another
// thread may be using it) leaves the display as it is. Ending the display would also unload the
// driver's libraries: they are kept loaded instead, so what they still hold stays theirs, and the
// leak checker still names them.
void TerminateDisplayAtExit()
{
    std::lock_guard<std::mutex> lock(s_DisplayMutex);
    if (s_Display == EGL_NO_DISPLAY || s_LiveContexts > 0)
        return;
    std::vector<std::string> libraries;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* names) {
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
                static_cast<std::vector<std::string>*>(names)->push_back(info->dlpi_name);
            return 0;
        },
        &libraries);
    for (const std::string& library : libraries)
        dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    s_EGL.Terminate(s_Display);
    s_EGL.ReleaseThread();
    s_Display = EGL_NO_DISPLAY;
}

std::string EGLErrorText(const char* what)
{
    char text[128];
    std::snprintf(text, sizeof(text), "%s failed (EGL error 0x%04X)", what, static_cast<unsigned>(s_EGL.GetError()));
    return text;
}

// The engine looks GL functions up by name in the process image.
bool LoadGLLibrary(int api, std::string& error)
{
    const char* name = api == kPlatformGLCore ? "libOpenGL.so.0" : "libGLESv2.so.2";
    if (dlopen(name, RTLD_NOW | RTLD_GLOBAL) != nullptr)
        return true;
    const char* reason = dlerror();
    error = std::string("cannot load ") + name + ": " + (reason != nullptr ? reason : "unknown reason");
    return false;
}

EGLDisplay GetDisplay(bool wantsES2, std::string& error)
{
    std::lock_guard<std::mutex> lock(s_DisplayMutex);
    if (s_Display != EGL_NO_DISPLAY)
        return s_Display;
    const char* clientExtensions = s_EGL.QueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (clientExtensions == nullptr || std::strstr(clientExtensions, "EGL_MESA_platform_surfaceless") == nullptr)
    {
        error = "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)";
        return EGL_NO_DISPLAY;
    }
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(s_EGL.GetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr)
    {
        error = "EGL has no eglGetPlatformDisplayEXT";
        return EGL_NO_DISPLAY;
    }
    // Mesa reads its ES version override when the display is initialised.
    if (wantsES2)
        setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 0);
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY)
    {
        error = EGLErrorText("eglGetPlatformDisplayEXT");
        return EGL_NO_DISPLAY;
    }
    EGLint major = 0, minor = 0;
    if (!s_EGL.Initialize(display, &major, &minor))
    {
        error = EGLErrorText("eglInitialize");
        return EGL_NO_DISPLAY;
    }
    static bool s_ExitHookInstalled = false;
    if (!s_ExitHookInstalled)
    {
        s_ExitHookInstalled = true;
        std::atexit(TerminateDisplayAtExit);
    }
    s_Display = display;
    return s_Display;
}
}

PlatformGLContext* PlatformCreateHeadlessGLContext(const PlatformGLContextRequest& request, std::string& error)
{
    const bool core = request.api == kPlatformGLCore;
    if (!LoadGLLibrary(request.api, error) || !LoadEGL(error))
        return nullptr;
    EGLDisplay display = GetDisplay(!core && request.major == 2, error);
    if (display == EGL_NO_DISPLAY)
        return nullptr;
    if (!s_EGL.BindAPI(core ? EGL_OPENGL_API : EGL_OPENGL_ES_API))
    {
        error = EGLErrorText("eglBindAPI");
        return nullptr;
    }
    EGLint attributes[16];
    int n = 0;
    attributes[n++] = EGL_CONTEXT_MAJOR_VERSION;
    attributes[n++] = request.major;
    attributes[n++] = EGL_CONTEXT_MINOR_VERSION;
    attributes[n++] = request.minor;
    if (core)
    {
        attributes[n++] = EGL_CONTEXT_OPENGL_PROFILE_MASK;
        attributes[n++] = EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT;
    }
    attributes[n++] = EGL_NONE;
    // No surface is ever made, so no config is needed.
    EGLContext context = s_EGL.CreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT)
    {
        char what[96];
        std::snprintf(what, sizeof(what), "eglCreateContext(%s %d.%d)", core ? "OpenGL core" : "OpenGL ES", request.major, request.minor);
        error = EGLErrorText(what);
        return nullptr;
    }
    PlatformGLContext* result = new PlatformGLContext{display, context};
    {
        std::lock_guard<std::mutex> lock(s_DisplayMutex);
        ++s_LiveContexts;
    }
    if (!PlatformMakeGLContextCurrent(result))
    {
        error = EGLErrorText("eglMakeCurrent");
        PlatformDestroyGLContext(result);
        return nullptr;
    }
    return result;
}

bool PlatformMakeGLContextCurrent(PlatformGLContext* context)
{
    if (context == nullptr)
    {
        t_Current = nullptr;
        // Without the library no context was ever made current.
        if (!s_EGLLoaded.load(std::memory_order_acquire))
            return true;
        EGLDisplay display = s_EGL.GetCurrentDisplay();
        return display == EGL_NO_DISPLAY || s_EGL.MakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    if (s_EGL.MakeCurrent(context->display, EGL_NO_SURFACE, EGL_NO_SURFACE, context->context) != EGL_TRUE)
        return false;
    t_Current = context;
    return true;
}

PlatformGLContext* PlatformGetCurrentGLContext() { return t_Current; }

void* PlatformGetGLProcAddress(const char* name)
{
    if (name == nullptr || !s_EGLLoaded.load(std::memory_order_acquire))
        return nullptr;
    return reinterpret_cast<void*>(s_EGL.GetProcAddress(name));
}

void PlatformDestroyGLContext(PlatformGLContext* context)
{
    if (context == nullptr)
        return;
    if (s_EGL.GetCurrentContext() == context->context)
        s_EGL.MakeCurrent(context->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (t_Current == context)
        t_Current = nullptr;
    s_EGL.DestroyContext(context->display, context->context);
    delete context;
    std::lock_guard<std::mutex> lock(s_DisplayMutex);
    --s_LiveContexts;
}

bool PlatformParseGLContextName(const char* name, PlatformGLContextRequest& request)
{
    struct Entry
    {
        const char* name;
        PlatformGLContextRequest request;
    };
    static const Entry kEntries[] = {
        {"gles2", {kPlatformGLES, 2, 0}},  {"gles30", {kPlatformGLES, 3, 0}}, {"gles31", {kPlatformGLES, 3, 1}},
        {"gles3", {kPlatformGLES, 3, 2}},  {"glcore", {kPlatformGLCore, 4, 5}},
    };
    if (name == nullptr)
        return false;
    for (const Entry& e : kEntries)
    {
        if (std::strcmp(name, e.name) == 0)
        {
            request = e.request;
            return true;
        }
    }
    return false;
}
