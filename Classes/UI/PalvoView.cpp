/*
 * Keeps the main display's rendering surface in step with the view's size and the requested
 * rendering settings. Layout reports the new pixel size at once but only marks the surface as
 * stale; the rebuild follows in DidRotate or RecreateGLESSurfaceIfNeeded. Both end in
 * RecreateGLESSurface, which clears the mark.
 */
#include "Classes/UI/PalvoView.h"

#include "Classes/Palvo/FullscreenVideo.h"
#include "Classes/PalvoAppController.h"
#include "Classes/Palvo/DisplayManager.h"
#include "Classes/Palvo/PresentBridge.h"
#include "Classes/RenderPluginDelegate.h"
#include "Classes/UI/OrientationSupport.h"
#include "Platform/Application/PlatformApplication.h"
#include "Runtime/AppBridge/PlayerEntryPoints.h"
#include "Runtime/AppBridge/ScreenManagerIPhone.h"

namespace
{
int s_LayerAPI;
}

void PalvoRenderingView::InitializeForAPI(int api)
{
    s_LayerAPI = api;
}

int PalvoRenderingView::LayerAPI()
{
    return s_LayerAPI;
}

PalvoView* PalvoView::CreateFromMainScreen()
{
    PlatformApplication* app = PlatformApplication::Shared();
    // A null application also yields a null screen, so the size falls back to zero without
    // touching app again.
    PlatformScreen* screen = app != nullptr ? app->MainScreen() : nullptr;
    const PlatformSize size = screen != nullptr ? screen->BoundsForOrientation(app->StatusBarOrientation()) : PlatformSize{};
    return new PalvoView(PlatformRect{0, 0, size.width, size.height}, PalvoScreenScaleFactor(screen));
}

PalvoView::PalvoView(PlatformRect frame, double scaleFactor) : PalvoRenderingView(frame)
{
    // The scale must be set first, because OnUpdateSurfaceSize multiplies by it.
    SetContentScaleFactor(scaleFactor);
    OnUpdateSurfaceSize(frame.Size());
}

void PalvoView::OnUpdateSurfaceSize(PlatformSize size)
{
    m_SurfaceSize = size;
    const double w = ContentScaleFactor() * size.width;
    const double h = ContentScaleFactor() * size.height;
    // Sizes go out in pixels, with fractions cut off: 320x568 points at scale 2 gives 640x1136.
    // The call's answer replaces the current orientation.
    m_CurOrientation = PalvoOnSurfaceSizeChanged(static_cast<unsigned>(w), static_cast<unsigned>(h), m_CurOrientation);
}

void PalvoView::LayoutSubviews()
{
    const PlatformSize bounds = Bounds().Size();
    // Compared before OnUpdateSurfaceSize stores the new size; afterwards the two would always
    // match and no rebuild would be marked.
    if (m_SurfaceSize != bounds)
        m_RecreateView = true;
    OnUpdateSurfaceSize(bounds);
    for (PlatformView* view : Subviews())
        if (CancelOnTouchView* cancel = dynamic_cast<CancelOnTouchView*>(view))
            cancel->OnPalvoUpdateViewLayout();
    PlatformView::LayoutSubviews();
}

void PalvoView::WillRotateToOrientation(int to, int from)
{
    // With 0 there is no earlier orientation to measure a turn from, so the target is taken as is.
    // Otherwise the turn is applied to the content's own orientation: current 1, going from 1 to
    // 3, turns 90 degrees and gives 3.
    if (from == 0)
        m_CurOrientation = to;
    else
        m_CurOrientation = OrientationAfterTransform(m_CurOrientation, TransformBetweenOrientations(from, to));
}

void PalvoView::DidRotate()
{
    if (!m_RecreateView)
        return;
    RecreateGLESSurface();
    // The rebuild has already rendered one frame with g_PalvoSkipPresent set; this second one runs
    // with the flag down.
    if (g_PalvoAppReady && !PalvoIsPaused())
        PalvoAppController::RenderFrame();
}

void PalvoView::RecreateGLESSurfaceIfNeeded()
{
    int w = 0, h = 0;
    PalvoGetRequestedRenderingResolution(&w, &h);
    const int samples = PalvoGetDesiredMSAASampleCount(0);
    const int srgb = PalvoGetSRGBRequested() ? 1 : 0;
    DisplayConnection* main = DisplayManager::Instance().MainDisplay();
    const PalvoDisplaySurfaceBase* s = main != nullptr ? main->Surface() : nullptr;
    // A missing surface or a pending mark forces the rebuild, as does any setting that differs.
    // The sample count is ignored where multisampling is unsupported, since a mismatch there would
    // cause a rebuild on every call.
    if (s != nullptr && !m_RecreateView && s->targetWidth == uint32_t(w) && s->targetHeight == uint32_t(h) &&
        s->disableDepthAndStencil == (PalvoGetDisableDepthAndStencilBuffers() ? 1 : 0) && (!g_MultisampleSupported || s->msaaSamples == samples) &&
        s->srgb == srgb)
        return;
    RecreateGLESSurface();
}

void PalvoView::RecreateGLESSurface()
{
    if (g_PalvoRenderingInited)
    {
        RenderingSurfaceParams params;
        params.msaaSampleCount = PalvoGetDesiredMSAASampleCount(0);
        PalvoGetRequestedRenderingResolution(&params.renderW, &params.renderH);
        params.srgb = PalvoGetSRGBRequested() ? 1 : 0;
        params.disableDepthAndStencil = PalvoGetDisableDepthAndStencilBuffers() ? 1 : 0;
        params.useCVTextureCache = 0;
        PalvoAppController* controller = PalvoAppController::Shared();
        RenderPluginDelegateProtocol* delegate = controller != nullptr ? controller->renderDelegate.get() : nullptr;
        // Runs before the parameters are used, so whatever the delegate changes in them reaches
        // RecreateSurface.
        if (delegate != nullptr && delegate->RespondsTo(kRenderPluginOnBeforeMainDisplaySurfaceRecreate))
            delegate->OnBeforeMainDisplaySurfaceRecreate(&params);
        if (DisplayConnection* main = DisplayManager::Instance().MainDisplay())
        {
            main->RecreateSurface(params);
            // The engine is given the buffers again after each rebuild, so that it does not go on
            // using the previous surface's.
            if (const PalvoDisplaySurfaceBase* surface = main->Surface())
                PalvoSetBackBufferSurfaces(surface->engineColorBuffer, surface->engineDepthBuffer);
        }
        if (delegate != nullptr && delegate->RespondsTo(kRenderPluginOnAfterMainDisplaySurfaceRecreate))
            delegate->OnAfterMainDisplaySurfaceRecreate();
        if (g_PalvoAppReady)
        {
            // The flag covers just this frame and is lowered even when paused, so it never carries
            // over to later frames.
            g_PalvoSkipPresent = true;
            if (!PalvoIsPaused())
                PalvoAppController::RenderFrame();
            g_PalvoSkipPresent = false;
        }
    }
    // Cleared even if rendering has not started and nothing was rebuilt.
    m_RecreateView = false;
}
