// The delegate's rendering: the choice of rendering API, the display link that drives one
// engine frame per tick, and the engine's graphics-ready and present call-backs.

#include "Classes/PalvoAppController.h"
#include "Classes/PalvoAssert.h"
#include "Classes/Palvo/DisplayManager.h"
#include "Classes/Palvo/DisplaySurfaceGLES.h"
#include "Classes/Palvo/DisplaySurfaceMTL.h"
#include "Classes/Palvo/PresentBridge.h"
#include "Classes/Palvo/TouchInput.h"
#include "Classes/RenderPluginDelegate.h"
#include "Platform/Application/PlatformRendering.h"
#include "Platform/System/PlatformSystem.h"
#include "Runtime/AppBridge/PlayerEntryPoints.h"
#include "Platform/Capture/PlatformCapture.h"
#include "Platform/Media/PlatformMedia.h"
#include "Platform/GLContext/PlatformGLContext.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/Hooks/GlobalCallbacks.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/Screenshot.h"

namespace
{
int s_SelectedAPI;
bool s_Selected;
int s_ForcedAPI;
void* s_RenderingContext;
bool s_AcceptInputBeforeFrame;
int64_t s_RenderedFrames;
int64_t s_DisplayLinkFrames;
int s_RequestedRenderWidth;
int s_RequestedRenderHeight;
long s_ScreenshotFrame;
std::string s_ScreenshotPath;
int s_ScreenshotSuperSize = 1;

// The engine is shutting down: the displays' records go while the device that made their
// surfaces still exists.
void ReleaseDisplaySurfaces()
{
    WaitForScreenshotWriter();
    DisplayManager::Instance().DestroySurfaces();
    PalvoReleaseLowerResBlitTexture();
}

bool IsGLES(int api)
{
    return api == apiOpenGLES2 || api == apiOpenGLES3;
}

// The display records and the device's services of the chosen API.
void RegisterSurfacesOf(int api)
{
    if (IsGLES(api))
        RegisterDisplaySurfaceGLES();
    else if (api == apiMetal)
    {
        RegisterDisplaySurfaceMTL();
        InstallMetalApplicationHooks();
    }
}

PalvoDisplaySurfaceBase* MainSurface()
{
    DisplayConnection* main = DisplayManager::Instance().MainDisplay();
    return main != nullptr ? main->Surface() : nullptr;
}

// 60 divided by the rate in single precision, truncated; never below 1.
int FrameIntervalForRate(int framesPerSecond)
{
    if (framesPerSecond <= 0)
        return 1;
    const int interval = static_cast<int>(60.0f / static_cast<float>(framesPerSecond));
    return interval < 1 ? 1 : interval;
}
}

int PalvoSelectedRenderingAPI()
{
    return s_SelectedAPI;
}

void* PalvoGetEAGLContext()
{
    return s_SelectedAPI == apiOpenGLES2 || s_SelectedAPI == apiOpenGLES3 ? s_RenderingContext : nullptr;
}

void* PalvoGetMetalDevice()
{
    return s_SelectedAPI == apiMetal ? s_RenderingContext : nullptr;
}

int PalvoSelectFirstRenderingAPI(const int* apis, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const int api = apis[i];
        void* context = PlatformCreateRenderingContext(api);
        if (context == nullptr)
            continue;
        s_RenderingContext = context;
        s_SelectedAPI = api;
        if (IsGLES(api))
            PalvoMakeEAGLContextCurrent(static_cast<PlatformGLContext*>(context));
        RegisterSurfacesOf(api);
        return api;
    }
    s_SelectedAPI = apiNone;
    return apiNone;
}

void PalvoSetSelectedRenderingAPIForTests(int api)
{
    s_SelectedAPI = api;
}

void PalvoSetForcedRenderingAPI(int api)
{
    s_ForcedAPI = api;
}

void PalvoSetRequestedRenderingSize(int width, int height)
{
    s_RequestedRenderWidth = width;
    s_RequestedRenderHeight = height;
}

void PalvoSetScreenshotRequest(long frame, const std::string& path, int superSize)
{
    s_ScreenshotFrame = frame;
    s_ScreenshotPath = path;
    s_ScreenshotSuperSize = superSize;
}

bool PalvoPresentFrameHook()
{
    const PalvoDisplaySurfaceBase* surface = MainSurface();
    if (surface == nullptr || !IsGLES(surface->api) || !surface->hasSystemPart)
        return false;
    PalvoNotifyPresent(nullptr);
    return true;
}

void PalvoNotifyGfxInited()
{
    if (PalvoAppController* controller = PalvoAppController::Shared())
        controller->CallbackGfxInited();
}

void PalvoNotifyPresent(const void* frameStats)
{
    if (PalvoAppController* controller = PalvoAppController::Shared())
        controller->CallbackPresent(frameStats);
}

void PalvoAppController::SelectRenderingAPI()
{
    PalvoAssert(!s_Selected, "[PalvoAppController selectRenderingApi] called twice");
    s_Selected = true;
    // API 4's context is the Metal layer's device; APIs 2 and 3 have headless GLES contexts, made
    // current for the GLES device to take. (A forced GLES API is left to the device, which makes its own.)
    RegisterMetalRenderingContextCreator();
    RegisterGLESRenderingContextCreators();
    // An API the options force is taken as it is: the device made for it says whether it works.
    if (s_ForcedAPI != 0)
    {
        s_SelectedAPI = s_ForcedAPI;
        if (s_SelectedAPI == apiMetal)
            s_RenderingContext = PlatformCreateRenderingContext(apiMetal);
        RegisterSurfacesOf(s_SelectedAPI);
        return;
    }
    // Headless, a device is made only when the options ask for one.
    PlatformApplication* app = PlatformApplication::Shared();
    if (app == nullptr || std::string(app->BackendName()) == "headless")
        return;
    int apis[3];
    const int count = PalvoGetRenderingAPIs(3, apis);
    PalvoSelectFirstRenderingAPI(apis, count);
}

void PalvoAppController::EndApplicationRendering()
{
    // An application that ended without shutting the engine down leaves its context to it.
    if (s_RenderingContext != nullptr && !IsEngineStaticInitialized())
    {
        if (IsGLES(s_SelectedAPI) && PlatformGetCurrentGLContext() == s_RenderingContext)
            PlatformMakeGLContextCurrent(nullptr);
        PlatformDestroyRenderingContext(s_SelectedAPI, s_RenderingContext);
    }
    s_RenderingContext = nullptr;
    s_SelectedAPI = apiNone;
    s_Selected = false;
    s_RenderedFrames = 0;
}

int PalvoAppController::RenderingAPI() const
{
    // No API could be made: the engine runs without a graphics device.
    return s_SelectedAPI;
}

void PalvoAppController::CreateDisplayLink()
{
    const int rate = PalvoGetTargetFrameRate();
    const int interval = static_cast<int>(60.0f / static_cast<float>(rate));
    PalvoAssert(interval >= 1, "animationFrameInterval >= 1");
    s_DisplayLinkFrames = 0;
    m_DisplayLink = std::make_unique<PlatformDisplayLink>([this] { RepaintDisplayLink(); });
    m_DisplayLink->SetFrameInterval(interval);
    m_DisplayLink->AddToRunLoop();
    s_AcceptInputBeforeFrame = interval == 1 && PalvoGetProcessorCount() > 1;
}

void PalvoAppController::RepaintDisplayLink()
{
    m_DisplayLink->SetPaused(true);
    // Display-link frames are the ones --frames counts; the request is served at the next present.
    ++s_DisplayLinkFrames;
    if (s_ScreenshotFrame > 0 && s_DisplayLinkFrames == s_ScreenshotFrame && !s_ScreenshotPath.empty())
        RequestScreenshot(s_ScreenshotPath, s_ScreenshotSuperSize);
    // Media players tick with every display-link frame, also while the engine is paused (a
    // full-screen movie plays then); their pending loads finish first.
    PlatformMediaRunLoopTick();
    if (!g_PalvoDidResignActive)
        Repaint();
    m_DisplayLink->SetPaused(false);
}

void PalvoAppController::Repaint()
{
    CheckOrientationRequest();
    if (m_PalvoView != nullptr)
        m_PalvoView->RecreateGLESSurfaceIfNeeded();
    PalvoShowPendingKeyboard();
    if (!PalvoIsPaused())
        RenderFrame();
}

void PalvoAppController::RenderFrame()
{
    PalvoDisplaySurfaceBase* surface = MainSurface();
    const bool gles = surface != nullptr && IsGLES(surface->api) && surface->hasSystemPart;
    const bool metal = surface != nullptr && surface->api == apiMetal;
    ScopedCurrentContextGLES context(gles ? static_cast<PalvoDisplaySurfaceGLES*>(surface)->context : nullptr);
    // The capture layer's clock advances once per rendered frame: its frames reach the engine
    // before the frame's player loop.
    PalvoCaptureDisplayLinkTick();
    PalvoUpdateInput();
    ++s_RenderedFrames;
    if (gles || metal)
        PalvoStartFrame(surface->engineColorBuffer, surface->engineDepthBuffer);
    PalvoRunPlayerLoopDefault();
    DisplayManager::Instance().EndFrameRendering();
    PalvoEndFrame();
    if (metal)
        ShowPresentedFrameMTL();
    // Platform input is read by the run loop before every tick, so pending touches reach the
    // engine before the next frame whether or not s_AcceptInputBeforeFrame is set.
}

int64_t PalvoAppController::RenderedFrameCount()
{
    return s_RenderedFrames;
}

void PalvoAppController::CallbackGfxInited()
{
    if (IsGLES(s_SelectedAPI))
        InitRenderingGLES();
    else if (s_SelectedAPI == apiMetal)
        InitRenderingMTL();
    GetGlobalCallbacks().playerCleanup.Unregister(&ReleaseDisplaySurfaces);
    GetGlobalCallbacks().playerCleanup.Register(&ReleaseDisplaySurfaces);
    g_PalvoRenderingInited = true;
    ShouldAttachRenderDelegate();
    if (m_MainDisplay != nullptr)
        m_MainDisplay->InitRendering();
    if (renderDelegate != nullptr && m_MainDisplay != nullptr)
        renderDelegate->MainDisplayInited(m_MainDisplay->Surface());
    if (s_RequestedRenderWidth > 0 && s_RequestedRenderHeight > 0)
        if (ScreenManager* screen = GetScreenManagerPtr())
            screen->RequestResolution(s_RequestedRenderWidth, s_RequestedRenderHeight, true, 0);
    if (m_PalvoView != nullptr)
        m_PalvoView->RecreateGLESSurface();
    if (m_MainDisplay != nullptr && m_MainDisplay->Surface() != nullptr)
        m_MainDisplay->Surface()->allowScreenshot = 1;
}

void PalvoAppController::CallbackPresent(const void*)
{
    if (g_PalvoSkipPresent || g_PalvoDidResignActive)
        return;
    DisplayManager::Instance().Present();
}

void PalvoAppController::CallbackFramerateChange(int framesPerSecond)
{
    if (m_DisplayLink != nullptr)
        m_DisplayLink->SetFrameInterval(FrameIntervalForRate(framesPerSecond));
}
