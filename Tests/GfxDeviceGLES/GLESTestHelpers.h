#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Runtime/GfxDeviceGLES/ApiWrapperGLES.h"
#include "Runtime/Graphics/GfxDeviceTypes.h"
#include "Runtime/Graphics/GpuProgram.h"
#include "Runtime/Core/Logging/LogAssert.h"

// Header-only helpers of the GLES tests, for programs that link the engine's modules one by one
// as well as for those that link the test library.

// The context kind a run is for, from PALVO_TEST_GL_CONTEXT ("gles3" when unset), and the level
// the tests ask for on it.
inline std::string TestContextNameFromEnvironment()
{
    const char* name = std::getenv("PALVO_TEST_GL_CONTEXT");
    return name != nullptr && name[0] != '\0' ? name : "gles3";
}

inline int TestContextLevelFor(const std::string& contextName)
{
    return contextName == "gles2" ? kGfxLevelES2 : contextName == "glcore" ? kGfxLevelCore45 : contextName == "gles31" ? kGfxLevelES31 : kGfxLevelES31AEP;
}

// The head of a test program's text for a context kind ("gles3", "gles2", "glcore"): VIN, VOUT,
// FIN and FRAG_COLOR stand for the dialect's words. The program type goes with it.
inline std::string TestProgramHeadFor(const std::string& contextName)
{
    if (contextName == "gles2")
        return "#version 100\n#define VIN attribute\n#define VOUT varying\n#define FIN varying\n#define FRAG_COLOR gl_FragColor\n";
    return std::string(contextName == "glcore" ? "#version 330\n" : "#version 300 es\n") +
           "#define VIN in\n#define VOUT out\n#define FIN in\n#define FRAG_COLOR fragColor\n"
           "#ifdef GL_ES\nprecision highp float;\n#endif\n#ifdef FRAGMENT\nout vec4 fragColor;\n#endif\n";
}

inline int TestProgramTypeFor(const std::string& contextName)
{
    return contextName == "gles2" ? kShaderGpuProgramGLES : contextName == "glcore" ? kShaderGpuProgramGLCore32 : kShaderGpuProgramGLES3;
}

// Position and vertex colour, the colour scaled by _Color.
inline constexpr const char kVertexColourBodyGLES[] =
    "uniform mat4 glstate_matrix_mvp;\n"
    "uniform vec4 _Color;\n"
    "#ifdef VERTEX\n"
    "VIN vec4 in_POSITION0;\n"
    "VIN vec4 in_COLOR0;\n"
    "VOUT vec4 colour;\n"
    "void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0.xyz, 1.0); colour = in_COLOR0 * _Color; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "FIN vec4 colour;\n"
    "void main() { FRAG_COLOR = colour; }\n"
    "#endif\n";

// A setup of one colour surface and a depth surface (or none), no cube face.
inline RenderSurfaceSetup TestTargetSetup(RenderSurfaceBase* color, RenderSurfaceBase* depth = nullptr)
{
    RenderSurfaceSetup setup;
    std::memset(&setup, 0, sizeof(setup));
    setup.color[0] = color;
    setup.colorCount = 1;
    setup.depth = depth;
    setup.cubemapFace = -1;
    return setup;
}

// Captures the console while alive.
inline std::string& CapturedConsoleText()
{
    static std::string text;
    return text;
}

inline int CaptureConsoleText(int, const char* format, va_list args)
{
    char buffer[8192];
    va_list copy;
    va_copy(copy, args);
    std::vsnprintf(buffer, sizeof(buffer), format, copy);
    va_end(copy);
    CapturedConsoleText() += buffer;
    return 0;
}

class ConsoleCapture
{
public:
    ConsoleCapture()
    {
        CapturedConsoleText().clear();
        SetConsoleLogCallback(&CaptureConsoleText);
    }
    ~ConsoleCapture() { SetConsoleLogCallback(nullptr); }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;
    const std::string& Text() const { return CapturedConsoleText(); }
};
