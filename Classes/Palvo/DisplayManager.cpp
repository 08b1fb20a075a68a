/*
 * Tracks the connected screens and drives the rendering surface of each. DisplayManager keeps one
 * DisplayConnection per screen, following the connect and disconnect notifications, and a
 * connection owns a surface record whose work is done by the operations table of the record's
 * graphics API. Starting a frame, ending it and presenting each run over the displays that have a
 * record. A resolution asked for through RequestRenderingResolution waits until Present has shown
 * the current frame. The free functions near the end look a screen up in the manager, and those
 * that report a size build the surface first if needed.
 */
#include "Classes/Palvo/DisplayManager.h"

#include "Classes/Palvo/PresentBridge.h"

#include <cmath>

#include "Classes/PalvoAssert.h"
#include "Classes/PalvoAppController.h"
#include "Platform/Application/PlatformApplication.h"
#include "Runtime/AppBridge/PlayerEntryPoints.h"

namespace
{
DisplayManager* s_Instance;

const DisplaySurfaceOps& Ops(const PalvoDisplaySurfaceBase& s)
{
    return GetDisplaySurfaceOps(s.api);
}

// Runs one operation of the record's API, or nothing where the table leaves it null. The `surface`
// argument is evaluated several times, so it must have no side effects; the do/while makes the
// macro a single statement.
#define PALVO_SURFACE_OP(surface, name) \
    do { if (Ops(surface).name != nullptr) Ops(surface).name(surface); } while (0)

// Builds the display's record when it has none or has lost its system part.
void PalvoEnsureDisplaySurface(DisplayConnection& display)
{
    // CreateView asserts that the screen is not the main one, so the main display must already
    // have its view from CreateWithWindow.
    if (display.View() == nullptr)
        display.CreateView(true);
    PalvoDisplaySurfaceBase* surface = display.Surface();
    if (surface == nullptr || !surface->hasSystemPart)
    {
        RenderingSurfaceParams params;
        params.msaaSampleCount = 0;
        // A size that is not positive makes RecreateSurface use the full system size.
        params.renderW = -1;
        params.renderH = -1;
        params.srgb = 0;
        params.disableDepthAndStencil = PalvoGetDisableDepthAndStencilBuffers() ? 1 : 0;
        params.useCVTextureCache = 0;
        display.RecreateSurface(params);
        if (DisplayConnection* main = DisplayManager::Instance().MainDisplay())
            if (main->Surface() != nullptr)
                PALVO_SURFACE_OP(*main->Surface(), startFrame);
    }
}
}

// Prefers the native scale where the screen has one. A null screen or a NaN scale gives 1, so
// sizes multiplied by the result stay usable.
float PalvoScreenScaleFactor(const PlatformScreen* screen)
{
    if (screen == nullptr)
        return 1.0f;
    if (screen->HasNativeScale())
    {
        const double scale = screen->NativeScale();
        return std::isnan(scale) ? 1.0f : static_cast<float>(scale);
    }
    return static_cast<float>(screen->Scale());
}

DisplayConnection::DisplayConnection(PlatformScreen* screen) : m_Screen(screen)
{
    // The preferred mode is selected before the size is read, so m_ScreenSize describes that mode
    // and not the one the screen was in.
    screen->SetCurrentModeToPreferred();
    screen->SetOverscanCompensation(2);
    m_ScreenSize = screen->CurrentModeSize();
}

DisplayConnection::~DisplayConnection()
{
    // The surface record points at the view as its layer, so it is destroyed while the view still
    // exists; the view goes before the window that holds it.
    DestroySurface();
    m_OwnView.reset();
    m_OwnWindow.reset();
}

// Stores bare pointers: a window and view passed in from outside stay the caller's and must
// outlive their use here. CreateView passes the pair that this object owns.
void DisplayConnection::CreateWithWindow(PlatformWindow* window, PlatformView* view)
{
    m_Window = window;
    m_View = view;
    const PlatformRect bounds = view->Bounds();
    const double scale = view->ContentScaleFactor();
    // Points are rounded before scaling, so a width of 375.4 at scale 2 gives 750 and not 750.8.
    m_ScreenSize = PlatformSize{std::round(static_cast<float>(bounds.width)) * scale, std::round(static_cast<float>(bounds.height)) * scale};
}

// For screens other than the main one. A second call returns early and keeps the existing view,
// whatever its arguments. Without `showRightAway` the view is made but not added to the window.
void DisplayConnection::CreateView(bool useForRendering, bool showRightAway)
{
    PalvoAssert(!m_Screen->IsMain(), "DisplayConnection for mainScreen should be created with createWithWindow:andView:");
    if (m_View != nullptr)
        return;
    m_OwnWindow = std::make_unique<PlatformWindow>(m_Screen);
    const PlatformSize size = m_Screen->NativeBounds();
    m_OwnView = useForRendering ? std::make_unique<PalvoRenderingView>(PlatformRect{0, 0, size.width, size.height})
                                : std::make_unique<PlatformView>(PlatformRect{0, 0, size.width, size.height});
    m_OwnView->SetContentScaleFactor(PalvoScreenScaleFactor(m_Screen));
    CreateWithWindow(m_OwnWindow.get(), m_OwnView.get());
    if (showRightAway)
        m_OwnWindow->AddSubview(m_OwnView.get());
}

void DisplayConnection::ShouldShowWindow(bool show)
{
    if (m_Window == nullptr)
        return;
    m_Window->SetHidden(!show);
    // A hidden window also lets go of its screen, and gets it back when shown again.
    m_Window->SetScreen(show ? m_Screen : nullptr);
}

void DisplayConnection::InitRendering()
{
    if (m_Surface == nullptr)
    {
        m_Surface.reset(CreateDisplaySurfaceRecord(PalvoSelectedRenderingAPI()));
        m_Surface->layer = m_View;
        // The operations are looked up by `api`, so it has to be set before initRecord can run.
        m_Surface->api = PalvoSelectedRenderingAPI();
        PALVO_SURFACE_OP(*m_Surface, initRecord);
    }
    m_Surface->api = PalvoSelectedRenderingAPI();
}

// Brings the surface to the wanted parameters and rebuilds only the parts that differ, creating
// the record if there is none. All comparisons are made against the old values in the record, so
// they have to come before the block that overwrites them.
void DisplayConnection::RecreateSurface(const RenderingSurfaceParams& p)
{
    InitRendering();
    PalvoDisplaySurfaceBase& s = *m_Surface;
    const double scale = PalvoScreenScaleFactor(m_Screen);
    const PlatformRect bounds = m_View != nullptr ? m_View->Bounds() : PlatformRect{};
    m_ScreenSize = PlatformSize{bounds.width * scale, bounds.height * scale};

    const bool systemSizeChanged = double(s.systemWidth) != m_ScreenSize.width || double(s.systemHeight) != m_ScreenSize.height;
    // Without multisample support the record holds 0 samples whatever was asked for, so a
    // differing request must not count as a change.
    const bool msaaChanged = g_MultisampleSupported && s.msaaSamples != p.msaaSampleCount;
    // A requested size is compared with the current target, and a size that is not positive stands
    // for the system size. With a 1920x1080 system and a 1280x720 target, asking for 1280x720
    // changes nothing, while asking for -1 by -1 rebuilds the target at 1920x1080.
    const bool sizesChanged = (p.renderW > 0 && uint32_t(p.renderW) != s.targetWidth) || (p.renderH > 0 && uint32_t(p.renderH) != s.targetHeight) ||
                              (p.renderW <= 0 && s.targetWidth != s.systemWidth) || (p.renderH <= 0 && s.targetHeight != s.systemHeight) ||
                              systemSizeChanged;
    bool rebuildTarget = sizesChanged, rebuildDepth = sizesChanged;
    if (!sizesChanged)
    {
        // At unchanged sizes the two parts are judged apart: toggling depth and stencil alone
        // rebuilds the depth surface and leaves the target, while a new sample count rebuilds
        // both.
        rebuildTarget = msaaChanged || s.useCVTextureCache != p.useCVTextureCache;
        rebuildDepth = msaaChanged || s.disableDepthAndStencil != p.disableDepthAndStencil;
    }

    s.disableDepthAndStencil = p.disableDepthAndStencil;
    s.systemWidth = static_cast<uint32_t>(m_ScreenSize.width);
    s.systemHeight = static_cast<uint32_t>(m_ScreenSize.height);
    s.targetWidth = p.renderW > 0 ? uint32_t(p.renderW) : s.systemWidth;
    s.targetHeight = p.renderH > 0 ? uint32_t(p.renderH) : s.systemHeight;
    s.msaaSamples = g_MultisampleSupported ? p.msaaSampleCount : 0;
    s.useCVTextureCache = p.useCVTextureCache;
    s.srgb = p.srgb;

    // A record whose system part is missing gets one even when its size has not changed.
    const bool rebuildSystem = systemSizeChanged || !s.hasSystemPart;
    if (rebuildSystem)
        PALVO_SURFACE_OP(s, createSystemSurface);
    if (rebuildTarget)
        PALVO_SURFACE_OP(s, createTargetSurface);
    if (rebuildDepth)
        PALVO_SURFACE_OP(s, createDepthSurface);
    // The engine's surfaces come last, after the parts they belong with, and are renewed whenever
    // the system or target part was.
    if (rebuildSystem || rebuildTarget)
        PALVO_SURFACE_OP(s, createEngineSurfaces);
}

void DisplayConnection::Present()
{
    if (m_Surface == nullptr)
        return;
    PalvoDisplaySurfaceBase& s = *m_Surface;
    PALVO_SURFACE_OP(s, preparePresent);
    PALVO_SURFACE_OP(s, present);
    // Applied only after the present, so the finished frame is shown from the surfaces it was
    // rendered into.
    if (m_NeedRecreateSurface)
    {
        RenderingSurfaceParams p;
        p.msaaSampleCount = s.msaaSamples;
        p.renderW = static_cast<int32_t>(m_RequestedRenderingSize.width);
        p.renderH = static_cast<int32_t>(m_RequestedRenderingSize.height);
        p.srgb = s.srgb;
        p.disableDepthAndStencil = s.disableDepthAndStencil;
        // Taken from the cache the record really holds, so a target that lives in a texture cache
        // stays there after the resize.
        p.useCVTextureCache = s.cvTextureCache != nullptr ? 1 : 0;
        RecreateSurface(p);
        m_NeedRecreateSurface = false;
        // The request is replaced by the size obtained: a request of 0 by 0 on a 1920x1080 system
        // ends up here as 1920x1080.
        m_RequestedRenderingSize = PlatformSize{double(s.targetWidth), double(s.targetHeight)};
    }
}

// The record goes but the window and view stay, so RecreateSurface can build a new one later.
// Without a record there is nothing to do.
void DisplayConnection::DestroySurface()
{
    if (m_Surface != nullptr)
        PALVO_SURFACE_OP(*m_Surface, destroy);
    m_Surface.reset();
}

// Only notes the wish, and a later request before the next Present replaces an earlier one.
void DisplayConnection::RequestRenderingResolution(PlatformSize size)
{
    m_RequestedRenderingSize = size;
    m_NeedRecreateSurface = true;
}

void DisplayManager::Initialize()
{
    PalvoAssert(s_Instance == nullptr, "[DisplayManager Initialize] called after creating handler");
    s_Instance = new DisplayManager();
}

// Creates the manager on first use, also after Destroy. Initialize asserts that no instance
// exists, so it has to run before the first call of this.
DisplayManager& DisplayManager::Instance()
{
    if (s_Instance == nullptr)
        s_Instance = new DisplayManager();
    return *s_Instance;
}

void DisplayManager::Destroy()
{
    delete s_Instance;
    s_Instance = nullptr;
}

// Must not call Instance(), directly or through a helper: s_Instance is still null while this
// runs, and another manager would be built. Without an application the list stays empty and there
// is no main display.
DisplayManager::DisplayManager()
{
    PlatformNotificationCenter& center = PlatformNotificationCenter::Default();
    center.AddObserver(this, kPlatformScreenDidConnectNotification,
                       [this](const PlatformNotification& n) { ScreenDidConnect(static_cast<PlatformScreen*>(const_cast<void*>(n.object))); });
    center.AddObserver(this, kPlatformScreenDidDisconnectNotification,
                       [this](const PlatformNotification& n) { ScreenDidDisconnect(static_cast<PlatformScreen*>(const_cast<void*>(n.object))); });
    if (PlatformApplication* app = PlatformApplication::Shared())
    {
        for (PlatformScreen* screen : app->Screens())
            RegisterScreen(screen);
        m_MainDisplay = Display(app->MainScreen());
    }
}

DisplayManager::~DisplayManager()
{
    // The notification callbacks capture `this`, so they have to be removed before the object is
    // gone.
    PlatformNotificationCenter::Default().RemoveObserver(this);
}

void DisplayManager::RegisterScreen(PlatformScreen* screen)
{
    // Null and already registered screens are ignored, so a connect notification for a screen
    // found at startup adds no second entry.
    if (screen == nullptr || Display(screen) != nullptr)
        return;
    m_Displays.emplace_back(screen, std::make_unique<DisplayConnection>(screen));
}

DisplayConnection* DisplayManager::Display(const PlatformScreen* screen) const
{
    for (const auto& entry : m_Displays)
        if (entry.first == screen)
            return entry.second.get();
    return nullptr;
}

// Displays without a surface record are skipped, so a block may use Surface() unchecked. It must
// not register or drop displays, as the list is being walked.
void DisplayManager::EnumerateDisplays(const std::function<void(DisplayConnection&)>& block)
{
    for (const auto& entry : m_Displays)
        if (entry.second->Surface() != nullptr)
            block(*entry.second);
}

void DisplayManager::StartFrameRendering()
{
    EnumerateDisplays([](DisplayConnection& d) { PALVO_SURFACE_OP(*d.Surface(), startFrame); });
}

void DisplayManager::EndFrameRendering()
{
    EnumerateDisplays([](DisplayConnection& d) { PALVO_SURFACE_OP(*d.Surface(), endFrame); });
}

void DisplayManager::Present()
{
    EnumerateDisplays([](DisplayConnection& d) { d.Present(); });
}

// Walks the whole list and leaves the connections registered; until they get a new record, the
// frame calls pass them by.
void DisplayManager::DestroySurfaces()
{
    for (const auto& entry : m_Displays)
        entry.second->DestroySurface();
}

void DisplayManager::UpdateDisplayListInPalvo()
{
    PalvoUpdateDisplayList();
}

void DisplayManager::ScreenDidConnect(PlatformScreen* screen)
{
    RegisterScreen(screen);
    UpdateDisplayListInPalvo();
}

void DisplayManager::ScreenDidDisconnect(PlatformScreen* screen)
{
    for (auto it = m_Displays.begin(); it != m_Displays.end(); ++it)
    {
        if (it->first == screen)
        {
            // Cameras rendering into the display's surfaces go back to the back buffer first.
            if (PalvoDisplaySurfaceBase* surface = it->second->Surface())
                PalvoDisableRenderBuffers(surface->engineColorBuffer, surface->engineDepthBuffer);
            // m_MainDisplay is a bare pointer into the list, so it is cleared before the erase
            // destroys the connection.
            if (m_MainDisplay == it->second.get())
                m_MainDisplay = nullptr;
            m_Displays.erase(it);
            // The erase has invalidated the iterator, so the loop must not go on.
            break;
        }
    }
    UpdateDisplayListInPalvo();
}

bool PalvoIsDisplayAvailable(const PlatformScreen* screen)
{
    return DisplayManager::Instance().DisplayAvailable(screen);
}

// Writes the pointers of the available screens as handles, at most `capacity` of them, and returns
// how many were written. Screens beyond that are left out.
int PalvoAvailableDisplayHandles(intptr_t* handles, int capacity)
{
    const PlatformApplication* app = PlatformApplication::Shared();
    int count = 0;
    if (app == nullptr)
        return 0;
    for (PlatformScreen* screen : app->Screens())
        if (count < capacity && PalvoIsDisplayAvailable(screen))
            handles[count++] = reinterpret_cast<intptr_t>(screen);
    return count;
}

// May create the screen's window, view and surface as a side effect. For an unknown screen *width
// and *height are not written, so the caller should set them beforehand.
void PalvoGetDisplaySystemSize(const PlatformScreen* screen, int* width, int* height)
{
    DisplayConnection* display = DisplayManager::Instance().Display(screen);
    if (display == nullptr)
        return;
    PalvoEnsureDisplaySurface(*display);
    *width = static_cast<int>(display->Surface()->systemWidth);
    *height = static_cast<int>(display->Surface()->systemHeight);
}

// Reports the target size, which differs from the system size once another resolution was applied:
// 1280x720 on a 1920x1080 screen, for example.
void PalvoGetDisplayRenderingSize(const PlatformScreen* screen, int* width, int* height)
{
    DisplayConnection* display = DisplayManager::Instance().Display(screen);
    if (display == nullptr)
        return;
    PalvoEnsureDisplaySurface(*display);
    *width = static_cast<int>(display->Surface()->targetWidth);
    *height = static_cast<int>(display->Surface()->targetHeight);
}

// Null until the main display has a surface record, and again after its surface is destroyed.
void* PalvoGetMainDisplayEAGLContext()
{
    DisplayConnection* main = DisplayManager::Instance().MainDisplay();
    return main != nullptr && main->Surface() != nullptr ? main->Surface()->apiData : nullptr;
}

void* PalvoGetRenderingEAGLContext()
{
    return PalvoGetMainDisplayEAGLContext();
}

void PalvoStartFrameRendering()
{
    DisplayManager::Instance().StartFrameRendering();
}

// `index` counts the application's screens, not the manager's list. On false the sizes are left
// untouched.
bool PalvoDisplayRenderingSizeForIndex(int index, int* width, int* height)
{
    PlatformApplication* app = PlatformApplication::Shared();
    if (app == nullptr || index < 0 || index >= static_cast<int>(app->Screens().size()))
        return false;
    PlatformScreen* screen = app->Screens()[static_cast<size_t>(index)];
    if (!PalvoIsDisplayAvailable(screen))
        return false;
    PalvoGetDisplayRenderingSize(screen, width, height);
    return true;
}
