/*
 * Passes the platform's view-controller callbacks on to the engine. Appearance callbacks go to the
 * platform base class first and are then posted as notifications, while a size change becomes a
 * will-change and a did-change call on the application delegate around the rotation. Orientations
 * are engine numbers 1 to 4, and a mask holds bit 1u << number, so bit 0 stays clear. The concrete
 * controller's SupportedInterfaceOrientations decides whether a turn is followed at all.
 */
#include "Classes/UI/PalvoViewControllerBase.h"

#include "Classes/PalvoAppController.h"
#include "Classes/PalvoAssert.h"
#include "Classes/Palvo/Keyboard.h"
#include "Classes/UI/OrientationSupport.h"
#include "Platform/Application/InfoDictionary.h"
#include "Platform/Application/PlatformApplication.h"
#include "Platform/Folders/PlatformFolders.h"
#include "Runtime/AppBridge/ScreenManagerIPhone.h"

void PostViewControllerNotification(const char* name)
{
    // The sender is the root controller at the time of the call, which need not be the controller
    // whose callback ran.
    PlatformNotificationCenter::Default().Post(name, PalvoGetRootViewController());
}

// Both answers are read once for the main bundle; only a process that changes its bundle (tests)
// reads them again.
bool PalvoViewControllerBase::PrefersStatusBarHidden()
{
    static bool hidden = true;
    static std::string readFor;
    static bool read;
    if (!read || readFor != PalvoGetBundlePath())
    {
        // Reset before the lookup, whose result is ignored: a bundle without the key must get the
        // default, not the answer of the bundle read before.
        hidden = true;
        PlatformInfoBoolean("UIStatusBarHidden", hidden);
        read = true;
        readFor = PalvoGetBundlePath();
    }
    return hidden;
}

int PalvoViewControllerBase::PreferredStatusBarStyle()
{
    static int style = 0;
    static std::string readFor;
    static bool read;
    if (!read || readFor != PalvoGetBundlePath())
    {
        std::string value;
        PlatformInfoString("UIStatusBarStyle", value);
        style = value == "UIStatusBarStyleBlackOpaque" || value == "UIStatusBarStyleBlackTranslucent" ? 1 : 0;
        read = true;
        readFor = PalvoGetBundlePath();
    }
    return style;
}

void PalvoViewControllerBase::ViewDidDisappear(bool animated)
{
    PlatformViewController::ViewDidDisappear(animated);
    PostViewControllerNotification("kPalvoViewDidDisappear");
}

void PalvoViewControllerBase::ViewWillDisappear(bool animated)
{
    PlatformViewController::ViewWillDisappear(animated);
    PostViewControllerNotification("kPalvoViewWillDisappear");
}

void PalvoViewControllerBase::ViewDidAppear(bool animated)
{
    PlatformViewController::ViewDidAppear(animated);
    PostViewControllerNotification("kPalvoViewDidAppear");
}

void PalvoViewControllerBase::ViewWillAppear(bool animated)
{
    PlatformViewController::ViewWillAppear(animated);
    PostViewControllerNotification("kPalvoViewWillAppear");
}

void PalvoViewControllerBase::ViewWillTransitionToSize(PlatformSize size, PlatformTransitionCoordinator* coordinator)
{
    const int current = ConvertToEngineOrientation(InterfaceOrientation());
    const int target =
        OrientationAfterTransform(current, coordinator != nullptr ? coordinator->TargetTransform() : PlatformAffineTransform::Zero());
    // Example: a controller fixed to 1 returns mask 2; a turn to 3 tests bit 8, finds nothing and
    // ends here, before the delegate, the keyboard or the base class hear of it.
    if (!(SupportedInterfaceOrientations() & (1u << target)))
        return;
    // Animations follow the player setting once it exists.
    PalvoAppController* app = PalvoAppController::Shared();
    if (app != nullptr)
        app->InterfaceWillChangeOrientationTo(target);
    KeyboardDelegate::StartReorientation();
    if (coordinator != nullptr)
    {
        // The view is laid out before the delegate hears of the change, and the keyboard's
        // reorientation ends last. `current` is captured by value, so the delegate gets the
        // orientation being left. `this` is a plain pointer, so the controller must still exist
        // when this runs.
        coordinator->AnimateAlongside([this, current] {
            if (View() != nullptr)
                View()->LayoutSubviews();
            if (PalvoAppController* a = PalvoAppController::Shared())
                a->InterfaceDidChangeOrientationFrom(current);
            KeyboardDelegate::FinishReorientation();
        });
    }
    PlatformViewController::ViewWillTransitionToSize(size, coordinator);
}

unsigned PalvoDefaultViewController::SupportedInterfaceOrientations()
{
    PalvoAssert(PalvoIsAutorotationEnabled(), "PalvoDefaultViewController should be used only if palvo is set to autorotate");
    unsigned mask = 0;
    // With orientations 1 and 3 enabled the mask is 2 | 8 = 10.
    for (int o = 1; o <= 4; ++o)
        if (PalvoIsOrientationEnabled(o))
            mask |= 1u << o;
    return mask;
}

void PalvoFixedOrientationViewController::ViewWillAppear(bool animated)
{
    // Before the base call, so that the delegate already has the orientation when the will-appear
    // notification goes out.
    if (PalvoAppController* app = PalvoAppController::Shared())
        app->UpdateAppOrientation(m_Orientation);
    PalvoViewControllerBase::ViewWillAppear(animated);
}
