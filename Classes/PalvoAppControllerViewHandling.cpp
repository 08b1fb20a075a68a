// The delegate's views: the view hierarchy, showing the game, and following the orientation
// that scripts request.

#include "Classes/PalvoAppController.h"

#include <cstdio>
#include "Classes/PalvoAssert.h"
#include "Classes/Palvo/DisplayManager.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/PalvoViewControllerBase.h"
#include "Classes/UI/SplashScreen.h"
#include "Platform/Application/InfoDictionary.h"
#include "Platform/Application/PlatformRendering.h"
#include "Runtime/AppBridge/PlayerEntryPoints.h"
#include "Runtime/AppBridge/ScreenManagerIPhone.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

PalvoView* PalvoAppController::CreatePalvoView()
{
    return PalvoView::CreateFromMainScreen();
}

PlatformViewController* PalvoAppController::CreateAutorotatingPalvoViewController()
{
    return new PalvoDefaultViewController();
}

// Reached from CreateRootViewControllerForOrientation, which has already brought the number into 1
// to 4. A subclass may override it. A direct call with another number throws in PalvoAssert, so
// the null return after it is not reached.
PlatformViewController* PalvoAppController::CreatePalvoViewControllerForOrientation(int orientation)
{
    switch (orientation)
    {
        case 1: return new PalvoPortraitOnlyViewController();
        case 2: return new PalvoPortraitUpsideDownOnlyViewController();
        case 3: return new PalvoLandscapeRightOnlyViewController();
        case 4: return new PalvoLandscapeLeftOnlyViewController();
        default: PalvoAssert(false, "bad UIInterfaceOrientation provided"); return nullptr;
    }
}

// Controllers are made on first use and kept in the array, one slot per orientation from 1 to 4.
// The array owns them and callers get a plain pointer, so going back to an earlier orientation
// reuses the same controller.
PlatformViewController* PalvoAppController::CreateRootViewControllerForOrientation(int orientation)
{
    // A stored setting (defaultScreenOrientation) requests nothing for values outside 0..4: that
    // must not end the process.
    if (orientation < 1 || orientation > 4)
    {
        WarningString(FormatString("No interface orientation was requested (orientation %d; see PlayerSettings.defaultScreenOrientation): "
                                   "the view falls back to portrait.",
                                   orientation)
                          .c_str());
        orientation = 1;
    }
    if (m_ViewControllerForOrientation[orientation] == nullptr)
        m_ViewControllerForOrientation[orientation].reset(CreatePalvoViewControllerForOrientation(orientation));
    return m_ViewControllerForOrientation[orientation].get();
}

// Slot 0 holds the autorotating controller, apart from the fixed orientations. Other methods
// compare the root controller with slot 0 to learn whether the interface is autorotating now.
PlatformViewController* PalvoAppController::CreateRootViewController()
{
    PlatformViewController* controller = nullptr;
    if (PalvoIsAutorotationEnabled())
    {
        if (m_ViewControllerForOrientation[0] == nullptr)
            m_ViewControllerForOrientation[0].reset(CreateAutorotatingPalvoViewController());
        controller = m_ViewControllerForOrientation[0].get();
    }
    else
        controller = CreateRootViewControllerForOrientation(ConvertToInterfaceOrientation(PalvoGetRequestedOrientation()));
    // 0 means that no orientation was set yet. The first controller's own orientation then becomes
    // the starting value, so that OrientInterface has something to compare a request with.
    if (m_CurOrientation == 0)
        UpdateAppOrientation(ConvertToEngineOrientation(controller->InterfaceOrientation()));
    return controller;
}

// Works on m_RootController and not on the argument, so the member must be assigned before the
// call, as CreateUI does.
void PalvoAppController::WillStartWithViewController(PlatformViewController* controller)
{
    m_PalvoView->SetContentScaleFactor(PalvoScreenScaleFactor(m_Window->Screen()));
    m_PalvoView->SetResizesWithParent(true);
    m_RootView = m_PalvoView.get();
    m_RootController->SetView(m_RootView);
    (void)controller;
}

void PalvoAppController::WillTransitionToViewController(PlatformViewController* to, PlatformViewController* from)
{
    // The one root view moves between controllers: it is taken from the old one before the new one
    // gets it. With the same controller on both sides, this order still leaves the view attached.
    if (from != nullptr)
        from->SetView(nullptr);
    to->SetView(m_RootView);
}

void PalvoAppController::TransitionToViewController(PlatformViewController* controller)
{
    // Must come before the assignment below, because m_RootController still names the controller
    // being left.
    WillTransitionToViewController(controller, m_RootController);
    m_RootController = controller;
    m_Window->SetRootViewController(controller);
    if (m_RootView != nullptr)
        m_RootView->LayoutSubviews();
}

void PalvoAppController::InterfaceWillChangeOrientationTo(int orientation)
{
    // The old value is saved before it is overwritten, since the view is told both the new and the
    // previous orientation.
    const int64_t old = m_CurOrientation;
    m_CurOrientation = orientation;
    if (m_PalvoView != nullptr)
        m_PalvoView->WillRotateToOrientation(orientation, static_cast<int>(old));
}

void PalvoAppController::InterfaceDidChangeOrientationFrom(int)
{
    if (m_PalvoView != nullptr)
        m_PalvoView->DidRotate();
}

// Sets the orientation without changing controllers. The view gets both rotation calls at once,
// with 0 as the previous orientation.
void PalvoAppController::UpdateAppOrientation(int orientation)
{
    m_CurOrientation = orientation;
    if (m_PalvoView != nullptr)
    {
        m_PalvoView->WillRotateToOrientation(orientation, 0);
        m_PalvoView->DidRotate();
    }
}

std::unique_ptr<PlatformView> PalvoAppController::CreateSnapshotView()
{
    if (m_RootView == nullptr)
        return nullptr;
    // Takes nothing but the bounds from the root view. The caller owns the result.
    return std::make_unique<PlatformView>(m_RootView->Bounds());
}

void PalvoAppController::CreateUI()
{
    PalvoAssert(m_PalvoView != nullptr, "_palvoView should be inited at this point");
    PalvoAssert(m_Window != nullptr, "_window should be inited at this point");
    // The order matters: WillStartWithViewController needs the root controller and sets
    // m_RootView, which the assertions after it check.
    m_RootController = CreateRootViewController();
    WillStartWithViewController(m_RootController);
    PalvoAssert(m_RootView != nullptr, "_rootView  should be inited at this point");
    PalvoAssert(m_RootController != nullptr, "_rootController should be inited at this point");
    m_Window->MakeKeyAndVisible();
    PalvoShowSplashScreen(m_Window.get());
    int64_t style = -1;
    PlatformInfoInteger("Palvo_LoadingActivityIndicatorStyle", style);
    // Values outside 0 to 1000 become -1, the same as the initial value: 1000 is passed on, 1001
    // gives -1. The range check also keeps the narrowing to int exact.
    PalvoShowActivityIndicator(SplashScreen::Instance(), style < 0 || style > 1000 ? -1 : static_cast<int>(style));
}

namespace
{
std::string s_SplashScreenshotPath;
bool s_SplashScreenshotWritten;
}

void PalvoSetSplashScreenshotPath(const std::string& path)
{
    s_SplashScreenshotPath = path;
    // A new path starts a new request, so the result of an earlier picture is forgotten.
    s_SplashScreenshotWritten = false;
}

bool PalvoSplashScreenshotWritten()
{
    return s_SplashScreenshotWritten;
}

void PalvoAppController::ShowGameUI()
{
    // Done before the splash screen is hidden below, otherwise the picture would not show it. A
    // failure is printed and the game is shown all the same.
    if (!s_SplashScreenshotPath.empty())
    {
        // A window on the desktop is read back; headless, its views make the picture.
        PlatformImage picture;
        std::string error;
        void* native = m_Window->NativeHandle();
        if (!(native != nullptr ? PlatformReadWindowPicture(native, picture) : m_Window->RenderPicture(picture)))
            std::fprintf(stderr, "palvo-player: the window shows nothing before the game\n");
        else if (!PlatformSavePNG(picture, s_SplashScreenshotPath, &error))
            std::fprintf(stderr, "palvo-player: %s\n", error.c_str());
        else
            s_SplashScreenshotWritten = true;
    }
    PalvoHideActivityIndicator();
    PalvoHideSplashScreen();
    if (m_PalvoView != nullptr)
        m_PalvoView->RecreateGLESSurface();
    m_Window->AddSubview(m_RootView);
    m_Window->SetRootViewController(m_RootController);
    m_Window->BringSubviewToFront(m_RootView);
    g_PalvoAppReady = true;
    // The first frame is rendered but CallbackPresent drops it while this flag is set. The Repaint
    // at the end renders another one, which may be presented. While the player is paused neither
    // frame is rendered.
    g_PalvoSkipPresent = true;
    if (!PalvoIsPaused())
        RenderFrame();
    g_PalvoSkipPresent = false;
    Repaint();
}

void PalvoAppController::OrientInterface(int orientation)
{
    // The same orientation is no reason to stop while the autorotating controller is the root:
    // with orientation 1 current and 1 requested, the fixed controller of slot 1 must still
    // replace it.
    if (orientation == m_CurOrientation && m_RootController != m_ViewControllerForOrientation[0].get())
        return;
    // Once the game is shown, frames may be under way, so rendering is finished before the view
    // changes controllers.
    if (g_PalvoAppReady)
        PalvoFinishRendering();
    // The on-screen keyboard re-orients around this once it exists.
    const int old = static_cast<int>(m_CurOrientation);
    InterfaceWillChangeOrientationTo(orientation);
    TransitionToViewController(CreateRootViewControllerForOrientation(orientation));
    InterfaceDidChangeOrientationFrom(old);
    if (PlatformApplication* app = PlatformApplication::Shared())
        app->SetStatusBarOrientation(orientation);
}

// Repaint calls this before every frame, so the usual case of an unchanged request returns without
// touching the views. Scripts can switch between autorotation and a fixed orientation at any time,
// and the next repaint picks it up.
void PalvoAppController::CheckOrientationRequest()
{
    if (PalvoIsAutorotationEnabled())
    {
        if (m_RootController == m_ViewControllerForOrientation[0].get())
            return;
        // With autorotation on, this yields the controller of slot 0, so the next call returns at
        // the test above.
        TransitionToViewController(CreateRootViewController());
        PlatformAttemptRotationToDeviceOrientation();
    }
    else
        OrientPalvo(ConvertToInterfaceOrientation(PalvoGetRequestedOrientation()));
}
