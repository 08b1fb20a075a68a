#include "Tests/GfxDeviceGLES/GLESTestContext.h"

#include <cstdarg>
#include <cstdlib>

#include "Platform/GLContext/PlatformGLContext.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/StateGLES.h"
#include "Runtime/Graphics/GpuProgram.h"
#include "Runtime/Graphics/GfxTextureMap.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
std::string g_Console;

int CaptureConsole(int, const char* format, va_list args)
{
    char buffer[8192];
    va_list copy;
    va_copy(copy, args);
    std::vsnprintf(buffer, sizeof(buffer), format, copy);
    va_end(copy);
    g_Console += buffer;
    return 0;
}

GLESTestContextInfo MakeContext()
{
    GLESTestContextInfo info;
    const char* name = std::getenv("PALVO_TEST_GL_CONTEXT");
    info.name = name != nullptr && name[0] != '\0' ? name : "gles3";
    PlatformGLContextRequest request;
    if (!PlatformParseGLContextName(info.name.c_str(), request))
    {
        info.created = false;
        info.error = "unknown context name \"" + info.name + "\"";
        return info;
    }
    info.level = info.name == "gles2" ? kGfxLevelES2 : info.name == "glcore" ? kGfxLevelCore45 : kGfxLevelES31AEP;
    // Kept current for the life of the process.
    static PlatformGLContext* s_Context = PlatformCreateHeadlessGLContext(request, info.error);
    info.created = s_Context != nullptr;
    return info;
}
}

const GLESTestContextInfo& GetGLESTestContext()
{
    static const GLESTestContextInfo s_Info = MakeContext();
    return s_Info;
}

std::string TestProgramHeadGLES()
{
    const std::string& name = GetGLESTestContext().name;
    if (name == "gles2")
        return "#version 100\n#define VIN attribute\n#define VOUT varying\n#define FIN varying\n#define FRAG_COLOR gl_FragColor\n";
    return std::string(name == "glcore" ? "#version 330\n" : "#version 300 es\n") +
           "#define VIN in\n#define VOUT out\n#define FIN in\n#define FRAG_COLOR fragColor\n"
           "#ifdef GL_ES\nprecision highp float;\n#endif\n#ifdef FRAGMENT\nout vec4 fragColor;\n#endif\n";
}

int TestProgramTypeGLES()
{
    const std::string& name = GetGLESTestContext().name;
    return name == "gles2" ? kShaderGpuProgramGLES : name == "glcore" ? kShaderGpuProgramGLCore32 : kShaderGpuProgramGLES3;
}

ConsoleCapture::ConsoleCapture()
{
    g_Console.clear();
    SetConsoleLogCallback(&CaptureConsole);
}

ConsoleCapture::~ConsoleCapture() { SetConsoleLogCallback(nullptr); }

const std::string& ConsoleCapture::Text() const { return g_Console; }

void GLESContextTest::SetUp()
{
    const GLESTestContextInfo& context = GetGLESTestContext();
    ASSERT_TRUE(context.created) << "No headless GL context \"" << context.name << "\" (EGL surfaceless platform on Mesa): "
                                 << context.error;
    SetupArgv(0, nullptr);
    InitWrapper();
}

void GLESContextTest::InitWrapper(int requested)
{
    ReleaseWrapper();
    GetGraphicsCaps() = GraphicsCapabilities();
    api = new ApiWrapperGLES();
    {
        ConsoleCapture quiet;  // the probe prints the driver's extension list
        level = InitApiWrapperGLES(*api, requested != 0 ? requested : GetGLESTestContext().level, GetGraphicsCaps());
    }
    if (GetGraphicsCaps().gles.useVertexArrayObjects)
        vertexArray = CreateVertexArrayGLES(*api);
    ResetStateGLES(*api, ResetContextGLES{0, vertexArray});
    while (api->glGetError() != GL_NO_ERROR)
    {
    }
}

void GLESContextTest::ReleaseWrapper()
{
    if (api == nullptr)
        return;
    if (vertexArray != 0)
        DeleteVertexArrayGLES(*api, vertexArray);
    delete api;
    api = nullptr;
}

void GLESContextTest::TearDown()
{
    ReleaseWrapper();
    SetupArgv(0, nullptr);
}

GfxDeviceGLES* CreateTestDeviceGLES(int level, std::string* creationLog)
{
    SetupArgv(0, nullptr);
    GetGraphicsCaps() = GraphicsCapabilities();
    CreateGfxTextureMap();
    GfxDeviceGLES* device = nullptr;
    {
        ConsoleCapture capture;
        device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(level));
        if (creationLog != nullptr)
            *creationLog = capture.Text();
    }
    if (device != nullptr)
    {
        SetGfxDevice(device);
        SetRealGfxDevice(device);
    }
    return device;
}

void DestroyTestDeviceGLES(GfxDeviceGLES*& device)
{
    if (device != nullptr)
    {
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        PALVO_DELETE(device, kMemGfxDevice);
        device = nullptr;
    }
    DestroyGfxTextureMap();
}
