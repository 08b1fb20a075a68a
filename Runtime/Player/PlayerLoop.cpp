/*
 * Drives one engine frame on the calling thread and holds the frame-rate and presentation state
 * behind it. PlayerLoop updates time, refuses nested calls and lost devices, then runs fixed
 * steps, per-frame behaviours, late behaviours, renderer updates and drawing, with numbered hooks
 * between them for optional modules. Managers are fetched through pointer getters and skipped when
 * null, so the same sequence also serves a player without a graphics device. Two static flags
 * carry presentation across frames: one marks a drawn image not yet shown, the other decides
 * whether a frame is shown at its own end or at the start of the next. Phase durations collect in
 * the shared timings, which are zeroed when a frame is presented.
 */
#include "Runtime/Player/PlayerLoop.h"

#include <cmath>
#include <ctime>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Player/DeferredPlatformEvents.h"
#include "Runtime/GameCode/NativeMessages.h"
#include "Runtime/AssetBundles/BackgroundJobQueue.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectModelHooks.h"
#include "Runtime/Camera/RenderLoopServices.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Camera/ScreenManager.h"
#include "Runtime/Graphics/AsyncUpload.h"
#include "Runtime/Graphics/GfxDevice.h"
#include "Runtime/Graphics/DynamicVBO.h"
#include "Runtime/Camera/SkinnedMeshRenderer.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Substance/SubstanceSystem.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Hooks/ApplicationHooks.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Hooks/PlayerLoopHooks.h"
#include "Runtime/Preload/PreloadManager.h"
#include "Runtime/WebRequest/StreamedBundleDownload.h"
#include "Runtime/Threads/MainThreadCallQueue.h"
#include "Runtime/Time/TimeManager.h"
#include "Platform/Application/PlatformServices.h"
#include "Platform/System/PlatformSystem.h"

namespace
{
bool s_InsidePlayerLoop;
bool s_FrameRenderedNotPresented;
bool s_PresentedAfterEndOfFrame;
// Zero or less means no rate was asked for; CalculateTargetFrameRate turns the initial -1 into
// 1000.
int s_TargetFrameRate = -1;
int s_TimeManagerFrameRate;

// Nanoseconds from a clock that wall-time changes do not move, so differences never go negative.
// Seconds are widened to 64 bits before multiplying: 2 s and 5 ns give 2000000005.
int64_t Ticks()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Adds the ticks spent in its scope to one total of the frame's timings.
class ScopedTiming
{
public:
    // The total is held by reference and added to, not overwritten, because several phases are
    // measured more than once a frame. Three fixed steps of 2 ms each leave 6 ms in the physics
    // total.
    explicit ScopedTiming(int64_t& total) : m_Total(total), m_Start(Ticks()) {}
    ~ScopedTiming() { m_Total += Ticks() - m_Start; }

private:
    int64_t& m_Total;
    int64_t m_Start;
};

// Clears the recursion guard on every way out of the frame, exceptions included.
struct InsideLoopGuard
{
    // Construct this only after the recursion check has passed. A refused nested call must return
    // without one, or its destructor would clear the flag while the outer frame is still running.
    InsideLoopGuard() { s_InsidePlayerLoop = true; }
    ~InsideLoopGuard() { s_InsidePlayerLoop = false; }
};

// Unlike DeviceValid, this can act on the device: an invalid one gets to handle its state, and
// that answer decides. False without a device, so callers that allow headless running test
// IsGfxDevice first.
bool DeviceUsable()
{
    if (!IsGfxDevice())
        return false;
    GfxDevice& device = GetGfxDevice();
    return device.IsValidState() || device.HandleInvalidState();
}

// A plain query with no recovery attempt, used in mid-frame where the device is asked about afresh
// before each rendering step.
bool DeviceValid()
{
    return IsGfxDevice() && GetGfxDevice().IsValidState();
}

void Hook(int slot, int argument = 0)
{
    GetPlayerLoopHooks().Call(slot, argument);
}

// Delayed calls of one mode, when the delayed-call manager is in its slot.
void RunDelayedCalls(int mode)
{
    if (DelayedCallManager* calls = GetDelayedCallManagerInstance())
    {
        // Scopes may nest: end-of-frame calls run inside the render scope, so their time counts in
        // both totals.
        ScopedTiming t(GetPlayerLoopTimings().delayedCalls);
        calls->Update(mode);
    }
}

// A null manager simply drops its phase. Fixed, normal and late behaviours and the update manager
// all pass through here.
template<class Manager>
void UpdateBehaviours(Manager* manager)
{
    if (manager != nullptr)
        manager->Update();
}
}

int GetTargetFrameRate()
{
    return s_TargetFrameRate;
}

void SetTargetFrameRate(int rate)
{
    s_TargetFrameRate = rate;
}

// With vsync the display rate is divided by the interval, so 60 Hz and an interval of 2 give 30;
// an unknown refresh rate counts as 60. Without vsync the scripts' rate applies. The result stays
// within 1 to 1000: a request of -1, or a division that truncates to 0, becomes 1000.
int CalculateTargetFrameRate(int vSyncCount)
{
    int rate;
    if (vSyncCount < 1)
        rate = s_TargetFrameRate;
    else
    {
        int refresh = 0;
        if (ScreenManager* screen = GetScreenManagerPtr())
            refresh = screen->GetCurrentResolution().refreshRate;
        if (refresh <= 0)
            refresh = 60;
        rate = refresh / vSyncCount;
    }
    if (rate <= 0 || rate > 1000)
        rate = 1000;
    return rate;
}

void UpdateTime()
{
    const int vSync = GetCurrentVSyncCount();
    const int rate = CalculateTargetFrameRate(vSync);
    // Only a vsync-derived rate reaches the time manager. Without vsync it receives 0, whatever
    // rate scripts have set.
    s_TimeManagerFrameRate = vSync >= 1 ? rate : 0;
    if (TimeManager* time = GetTimeManagerPtr())
    {
        time->SetFrameRateLimit(s_TimeManagerFrameRate);
        time->Update();
    }
}

// Still false while the outermost call updates time and runs hooks 18 and 17, since the guard is
// created after them.
bool IsInsidePlayerLoop()
{
    return s_InsidePlayerLoop;
}

// Showing the image ends the bookkeeping for that frame: the pending flag drops and the phase
// totals restart from zero. Both happen even when there is no device.
void PresentRenderedFrame()
{
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        device.SetInvertProjectionMatrix(false);
        device.PresentFrameToSurface(nullptr);
    }
    s_FrameRenderedNotPresented = false;
    GetPlayerLoopTimings() = PlayerLoopTimings{};
}

// Mode 1 presents at once. Mode 0 does so only while the flag is clear, as on the first frame or
// after a resolution change; later frames stay pending and PlayerLoop shows them at the start of
// its next call.
void PresentFrameIfPending(int frameStatsMode)
{
    if (frameStatsMode == 1 || (frameStatsMode == 0 && !s_PresentedAfterEndOfFrame))
        PresentRenderedFrame();
    s_PresentedAfterEndOfFrame = true;
}

void RunEndOfFrameCalls()
{
    RunDelayedCalls(kEndOfFrame);
    Hook(41);
}

void RenderDisplayGUI(int displayIndex)
{
    GfxDevice& device = GetGfxDevice();
    // The GUI hook draws with sRGB writes off; the previous setting is put back so the next
    // display's cameras are unaffected.
    const bool sRGB = device.GetSRGBWrite();
    device.SetSRGBWrite(false);
    Hook(42, displayIndex);
    device.SetSRGBWrite(sRGB);
}

void RenderAllDisplays(bool present)
{
    if (!DeviceUsable())
    {
        LogDebugMessage("Skipped rendering frame because GfxDevice is in invalid state (device lost)", 0, __FILE__, 1267, kLogLog, 0, 0);
        return;
    }
    GfxDevice& device = GetGfxDevice();
    GetCameraRegistry().PrepareCurrentCamera();
    RenderTexture::SetActive(nullptr, 0, -1, 0);
    // A frame may already be open on the device, so it is begun only when needed. With present
    // false it is left open, and the caller must end it.
    if (!device.IsInsideFrame())
        device.BeginFrame();
    GetCameraRegistry().RenderOffscreenCameras();

    ScreenManager* screen = GetScreenManagerPtr();
    const int displays = PalvoGetDisplayCount();
    for (int display = 0; display < displays; ++display)
    {
        if (!PalvoIsDisplayActive(display))
            continue;
        if (screen != nullptr)
            screen->SelectDisplayForRendering(display);
        device.SelectDisplay(display);
        GetCameraRegistry().RenderCamerasForDisplay(display);
        Hook(13, display);
        RenderDisplayGUI(display);
    }

    device.WaitOnAllGeometryJobs();
    RenderTexture::SetActive(nullptr, 0, -1, 0);
    s_FrameRenderedNotPresented = true;
    if (present)
    {
        device.EndFrame();
        device.SetInvertProjectionMatrix(false);
        device.PresentFrameToSurface(nullptr);
        s_FrameRenderedNotPresented = false;
    }
    // The loop leaves the last active display selected, so the first one is restored for code that
    // follows.
    if (screen != nullptr)
        screen->SelectDisplayForRendering(0);
}

void PlayerLoop(bool noPresent, bool render, PlayerLoopWorker* worker)
{
    PlayerLoopTimings& timings = GetPlayerLoopTimings();

    UpdateTime();
    AsyncUploadTimeSlicedUpdate();
    Hook(18);
    Hook(17);

    if (s_InsidePlayerLoop)
    {
        LogDebugMessage("An abnormal situation has occurred: the PlayerLoop internal function has been called recursively. Please contact Customer Support with a sample project so that we can reproduce the problem and troubleshoot it.", 0, __FILE__, 1456, kLogError, 0, 0);
        return;
    }
    InsideLoopGuard guard;

    Hook(39);

    if (IsGfxDevice() && !DeviceUsable())
    {
        LogDebugMessage("Skipped frame because GfxDevice is in invalid state (device lost)", 0, __FILE__, 1467, kLogLog, 0, 0);
        return;
    }
    // Mode 1 means headless or a device ready for a new frame. Mode 0 means it was not ready,
    // which delays presentation and moves the statistics reset to the start of the frame.
    const int frameStatsMode = !IsGfxDevice() || GetGfxDevice().IsReadyToBeginFrame() ? 1 : 0;

    Hook(34);
    Hook(35);
    // Main-thread jobs come only through the group, which starts its workers on first use: a
    // player that never asked for one has none to run and does not start them.
    if (BackgroundJobQueue* background = GetBackgroundJobQueuePtr())
        background->ExecuteMainThreadJobs();

    if (!noPresent)
        UpdateMouseInsideScreen();
    const bool playMode = IsPlayMode();

    if (frameStatsMode == 0)
    {
        // Last frame's image goes out before its statistics are reset and before anything new is
        // drawn.
        if (!noPresent && s_FrameRenderedNotPresented)
            PresentRenderedFrame();
        if (IsGfxDevice())
            GetGfxDevice().ResetFrameStats();
    }

    // The renderer scene applies its pending changes here once it exists. Shaders whose variants
    // failed last frame shrink or fall back to the error shader before anything draws.
    Shader::UpdatePendingShaders();
    UpdateStreamedBundleDownloads();
    if (PreloadManager* preload = GetPreloadManagerPtr())
        preload->UpdatePreloading();
    if (TempBufferPool* pool = GetTempBufferPool())
        pool->GarbageCollect(15);

    Hook(19);
    Hook(14);
    InputManager* input = GetInputManagerPtr();
    if (playMode && input != nullptr)
        input->ProcessAxes();
    RunDelayedCalls(kRunStartupFrame);
    TimeManager* time = GetTimeManagerPtr();
    // Hook 4 runs only while game time stands still; the tolerance treats a tiny scale of either
    // sign as zero.
    if (time != nullptr && std::fabs(time->GetTimeScale()) <= 1e-6f)
        Hook(4);
    DeliverDeferredPlatformEvents();
    PALVO_CALL_APPLICATION_HOOK(deliverApplicationNotifications);
    if (MainThreadCallQueue* calls = GetMainThreadCallQueue())
        RunMainThreadCalls(*calls);
    Hook(30);

    // Fixed-step loop: its steps come from the time manager; none run without one.
    int fixedSteps = 0;
    while (time != nullptr && time->StepFixedTime())
    {
        ++fixedSteps;
        // Outside play mode steps are still taken from the time manager and counted, but no
        // simulation runs.
        if (!playMode)
            continue;
        Hook(31);
        // Once per frame, however many steps follow: with three steps hook 31 runs three times and
        // hook 6 once.
        if (fixedSteps == 1)
            Hook(6);
        if (IAudio* audio = GetIAudio())
            audio->FixedUpdate();
        {
            ScopedTiming t(timings.fixedBehaviourManager);
            UpdateBehaviours(GetFixedBehaviourManagerInstance());
            Hook(25);
        }
        {
            ScopedTiming t(timings.animation);
            Hook(10);
        }
        Hook(37);
        {
            ScopedTiming t(timings.physics);
            Hook(2);
            Hook(8);
        }
        Hook(28);
        RunDelayedCalls(kRunFixedFrameRate);
    }
    timings.fixedUpdateCount = fixedSteps;

    if (playMode)
    {
        Hook(3);
        Hook(7);
    }
    // Remembered before hook 43 and the behaviours run, so the end of the frame can tell a reset
    // requested during this frame from one already flagged.
    const bool inputResetBefore = input != nullptr && input->GetInputResetFlag();
    Hook(43);
    if (playMode)
    {
        const BuildSettings* build = GetBuildSettingsPtr();
        const ScriptingHooks* scripting = GetScriptingHooks();
        // Cameras rendering into textures take no part.
        if (build != nullptr && build->usesOnMouseEvents && scripting != nullptr && scripting->sendMouseEvents != nullptr)
            scripting->sendMouseEvents(1);
    }
    Hook(0);
    Hook(32);
    {
        ScopedTiming t(timings.behaviourManager);
        UpdateBehaviours(GetBehaviourManagerInstance());
        Hook(23);
    }
    RunDelayedCalls(kRunDynamicFrameRate);
    Hook(1);
    if (playMode)
    {
        {
            ScopedTiming t(timings.animation);
            Hook(26);
            Hook(10);
            Hook(27);
        }
        // Network update of the managers in slots 13 and 14.
        Hook(36);
    }
    Hook(20);
    {
        ScopedTiming t(timings.behaviourManager);
        UpdateBehaviours(GetLateBehaviourManagerInstance());
        Hook(38);
        Hook(40);
        Hook(24);
    }
    // Second pass of this mode in the frame, reaching calls that became due after the first one,
    // late updates included.
    RunDelayedCalls(kRunDynamicFrameRate);
    Hook(14);
    Hook(15);
    Hook(16);
    if (IAudio* audio = GetIAudio())
        audio->Update();
    Hook(22);
    if (render && DeviceValid())
        Hook(5);
    Hook(21);
    if (SubstanceSystem* substances = GetSubstanceSystem())
        substances->Update(false);
    // Last frame's visibility turns into
    // became-invisible notifications before renderers refresh their scene entries.
    GetRendererScene().EndFrameVisibility();
    UpdateAllRenderers();
    Hook(33);
    if (worker != nullptr)
        worker->Update();
    if (render && DeviceValid())
    {
        ScopedTiming t(timings.skinning);
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, nullptr);
    }
    DeliverQueuedNativeMessages(GetNativeMessageQueue());
    UpdateBehaviours(GetUpdateManagerInstance());
    if (worker != nullptr)
        worker->Update();
    if (render && DeviceValid())
    {
        if (IAudio* audio = GetIAudio())
            audio->UpdateVideoTextures();
        Hook(29);
    }
    Hook(11);
    RunMainThreadJobGroup();
    Hook(12);

    if (render && IsGfxDevice())
    {
        ScopedTiming t(timings.render);
        if (!noPresent)
            RenderAllDisplays(false);
        else
            GetCameraRegistry().RenderWithoutPresent();
        // Runs after drawing but before the frame is ended and presented, so these calls still
        // find the device frame open when presenting.
        RunEndOfFrameCalls();
        if (!noPresent)
        {
            GetGfxDevice().EndFrame();
            PresentFrameIfPending(frameStatsMode);
        }
    }
    else if (render)
    {
        // Headless: nothing to draw, but the end of the frame still runs.
        RunEndOfFrameCalls();
    }
    // The frame's intermediate renderers go: the scene's and every camera's.
    ClearIntermediateRenderers();
    GetCameraRegistry().ClearCameraIntermediateRenderers();

    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        if (screen->ApplyRequestedResolution())
        {
            // Once a new resolution is applied, the pending image is dropped instead of shown, and
            // the next rendered frame is presented at its own end even in mode 0.
            s_FrameRenderedNotPresented = false;
            s_PresentedAfterEndOfFrame = false;
        }
    }
    if (input != nullptr)
        input->ClearFrameInput();
    if (GUIEventManager* events = GetGUIEventManagerInstance())
        events->Clear();
    // Resets only if the flag rose during this frame; one that was already set at the earlier
    // check does not trigger it.
    if (input != nullptr && input->GetInputResetFlag() && !inputResetBefore)
        input->ResetInputState();
    MemoryManagerFrameMaintenance(false);
    PALVO_CALL_APPLICATION_HOOK(runQueuedScriptingRequest);
    // The frame number is cut to 16 bits, so the value the device sees wraps to 0 after 65535.
    if (IsGfxDevice())
        GetGfxDevice().SetDynamicVBOFrame(static_cast<uint16_t>(DynamicVBO::NextFrame()));
    // In mode 1 the frame has already been presented by now, so its statistics can go; mode 0
    // cleared them near the start.
    if (frameStatsMode == 1 && IsGfxDevice())
        GetGfxDevice().ResetFrameStats();
}
