/*
 * Makes the headless GL context on first request and builds either a bare wrapper or a whole
 * device on it. The context outlives the tests, while capabilities, wrapper and device are made
 * anew for each, so that one test's changes to them do not reach the next. CreateTestDeviceGLES
 * and DestroyTestDeviceGLES must be paired, as they also set up and remove the global device
 * pointers and the texture map.
 */
#include "Tests/GfxDeviceGLES/GLESTestContext.h"

#include <cstdlib>

#include "Platform/GLContext/PlatformGLContext.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/StateGLES.h"
#include "Runtime/Graphics/GfxTextureMap.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
PlatformGLContext* s_Context = nullptr;

// At exit the context goes first, so the platform layer can end the display and the driver's
// threads with it before the libraries' exit code and the leak check run.
void DestroyContextAtExit() { PlatformDestroyGLContext(s_Context); }

GLESTestContextInfo MakeContext()
{
    GLESTestContextInfo info;
    info.name = TestContextNameFromEnvironment();
    PlatformGLContextRequest request;
    if (!PlatformParseGLContextName(info.name.c_str(), request))
    {
        info.created = false;
        info.error = "unknown context name \"" + info.name + "\"";
        return info;
    }
    info.level = TestContextLevelFor(info.name);
    // Kept current for the life of the process.
    s_Context = PlatformCreateHeadlessGLContext(request, info.error);
    info.created = s_Context != nullptr;
    // Registered only for a context that exists, so the exit handler never gets a null one.
    if (info.created)
        std::atexit(DestroyContextAtExit);
    return info;
}
}

const GLESTestContextInfo& GetGLESTestContext()
{
    // A failure is kept as well: later tests report the same error without another attempt.
    static const GLESTestContextInfo s_Info = MakeContext();
    return s_Info;
}

std::string TestProgramHeadGLES() { return TestProgramHeadFor(GetGLESTestContext().name); }
int TestProgramTypeGLES() { return TestProgramTypeFor(GetGLESTestContext().name); }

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
    // Lets a test call InitWrapper again at another level without leaking the wrapper from SetUp.
    ReleaseWrapper();
    GetGraphicsCaps() = GraphicsCapabilities();
    api = new ApiWrapperGLES();
    {
        ConsoleCapture quiet;  // the probe prints the driver's extension list
        level = InitApiWrapperGLES(*api, requested != 0 ? requested : GetGLESTestContext().level, GetGraphicsCaps());
    }
    // The capabilities are filled in by the initialisation above, so this check cannot come
    // earlier.
    if (GetGraphicsCaps().gles.useVertexArrayObjects)
        vertexArray = CreateVertexArrayGLES(*api);
    ResetStateGLES(*api, ResetContextGLES{0, vertexArray});
    // GL can hold several error flags and returns one per call. Leftovers from the probe would
    // otherwise fail a test's first error check.
    while (api->glGetError() != GL_NO_ERROR)
    {
    }
}

void GLESContextTest::ReleaseWrapper()
{
    if (api == nullptr)
        return;
    // Needs the wrapper's entry points, so it comes before the delete.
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
        // Copied while the capture is alive, because the next ConsoleCapture clears the shared
        // text.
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
        // The globals are cleared before the delete so that they never point to a destroyed
        // device.
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        PALVO_DELETE(device, kMemGfxDevice);
        device = nullptr;
    }
    // Runs for a null device too, since the map is created before the device is attempted.
    DestroyGfxTextureMap();
}
