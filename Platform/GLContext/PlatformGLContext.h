#pragma once

#include <string>

// GL contexts made by the platform. The engine never sees EGL: once a context is current it
// resolves every GL entry point by name from the process image, which is why creating a context
// also loads the API's GL library into the process with global symbols.

enum PlatformGLAPI
{
    kPlatformGLES = 0,   // OpenGL ES
    kPlatformGLCore = 1,  // desktop OpenGL, core profile
};

struct PlatformGLContextRequest
{
    int api;    // PlatformGLAPI
    int major;  // requested version
    int minor;
};

struct PlatformGLContext;

// A context without any surface (the surfaceless platform): rendering goes to framebuffer objects.
// Null on failure, with the reason in `error`. An ES 2.0 request asks Mesa for a true 2.0 context
// through its version override, which only takes effect before the display is first initialised;
// a value already in the environment is kept.
PlatformGLContext* PlatformCreateHeadlessGLContext(const PlatformGLContextRequest& request, std::string& error);
// Makes the context current on the calling thread; null releases the current one.
bool PlatformMakeGLContextCurrent(PlatformGLContext* context);
void PlatformDestroyGLContext(PlatformGLContext* context);
// The context this layer made current on the calling thread, or null.
PlatformGLContext* PlatformGetCurrentGLContext();
// A GL function as the context's driver hands it out (eglGetProcAddress): this also finds
// extension entries that the process image does not export. Null before the first context was
// made. A non-null answer is no proof that the context has the function: ask for an entry only
// when its extension is listed.
void* PlatformGetGLProcAddress(const char* name);

// Reads the context request from a name: "gles2", "gles3" (3.2), "gles31", "gles30", "glcore"
// (4.5). False for any other name.
bool PlatformParseGLContextName(const char* name, PlatformGLContextRequest& request);
