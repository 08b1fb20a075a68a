#include "Platform/GLContext/PlatformGLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

struct PlatformGLContext
{
    EGLDisplay display;
    EGLContext context;
};

namespace
{
std::mutex s_DisplayMutex;
EGLDisplay s_Display = EGL_NO_DISPLAY;
thread_local PlatformGLContext* t_Current = nullptr;

std::string EGLErrorText(const char* what)
{
    char text[128];
    std::snprintf(text, sizeof(text), "%s failed (EGL error 0x%04X)", what, static_cast<unsigned>(eglGetError()));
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
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (clientExtensions == nullptr || std::strstr(clientExtensions, "EGL_MESA_platform_surfaceless") == nullptr)
    {
        error = "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)";
        return EGL_NO_DISPLAY;
    }
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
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
    if (!eglInitialize(display, &major, &minor))
    {
        error = EGLErrorText("eglInitialize");
        return EGL_NO_DISPLAY;
    }
    s_Display = display;
    return s_Display;
}
}

PlatformGLContext* PlatformCreateHeadlessGLContext(const PlatformGLContextRequest& request, std::string& error)
{
    const bool core = request.api == kPlatformGLCore;
    if (!LoadGLLibrary(request.api, error))
        return nullptr;
    EGLDisplay display = GetDisplay(!core && request.major == 2, error);
    if (display == EGL_NO_DISPLAY)
        return nullptr;
    if (!eglBindAPI(core ? EGL_OPENGL_API : EGL_OPENGL_ES_API))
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
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT)
    {
        char what[96];
        std::snprintf(what, sizeof(what), "eglCreateContext(%s %d.%d)", core ? "OpenGL core" : "OpenGL ES", request.major, request.minor);
        error = EGLErrorText(what);
        return nullptr;
    }
    PlatformGLContext* result = new PlatformGLContext{display, context};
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
        EGLDisplay display = eglGetCurrentDisplay();
        return display == EGL_NO_DISPLAY || eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    if (eglMakeCurrent(context->display, EGL_NO_SURFACE, EGL_NO_SURFACE, context->context) != EGL_TRUE)
        return false;
    t_Current = context;
    return true;
}

PlatformGLContext* PlatformGetCurrentGLContext() { return t_Current; }

void PlatformDestroyGLContext(PlatformGLContext* context)
{
    if (context == nullptr)
        return;
    if (eglGetCurrentContext() == context->context)
        eglMakeCurrent(context->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (t_Current == context)
        t_Current = nullptr;
    eglDestroyContext(context->display, context->context);
    delete context;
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
