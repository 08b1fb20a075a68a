#pragma once

// The view controllers that decide which interface orientations the platform may use: one that
// rotates within the orientations the engine enables, and four fixed to one orientation each.

#include "Platform/Application/PlatformViews.h"

class PalvoViewControllerBase : public PlatformViewController
{
public:
    void ViewDidDisappear(bool animated) override;
    void ViewWillDisappear(bool animated) override;
    void ViewDidAppear(bool animated) override;
    void ViewWillAppear(bool animated) override;
    // The device turned: follows it when this controller supports the new orientation.
    void ViewWillTransitionToSize(PlatformSize size, PlatformTransitionCoordinator* coordinator) override;
    // "UIStatusBarHidden" of the Info.plist (hidden when absent), read once.
    bool PrefersStatusBarHidden() override;
    // 1 (light content) for the "UIStatusBarStyle" values "UIStatusBarStyleBlackOpaque" and
    // "UIStatusBarStyleBlackTranslucent", else 0; read once.
    int PreferredStatusBarStyle() override;
};

class PalvoDefaultViewController : public PalvoViewControllerBase
{
public:
    unsigned SupportedInterfaceOrientations() override;
};

// Fixed to one orientation (1 to 4): supports only it and tells the application delegate of it
// whenever it appears.
class PalvoFixedOrientationViewController : public PalvoViewControllerBase
{
public:
    explicit PalvoFixedOrientationViewController(int orientation) : m_Orientation(orientation) {}
    unsigned SupportedInterfaceOrientations() override { return 1u << m_Orientation; }
    void ViewWillAppear(bool animated) override;
    int FixedOrientation() const { return m_Orientation; }

private:
    int m_Orientation;
};

class PalvoPortraitOnlyViewController : public PalvoFixedOrientationViewController
{
public:
    PalvoPortraitOnlyViewController() : PalvoFixedOrientationViewController(1) {}
};

class PalvoPortraitUpsideDownOnlyViewController : public PalvoFixedOrientationViewController
{
public:
    PalvoPortraitUpsideDownOnlyViewController() : PalvoFixedOrientationViewController(2) {}
};

class PalvoLandscapeRightOnlyViewController : public PalvoFixedOrientationViewController
{
public:
    PalvoLandscapeRightOnlyViewController() : PalvoFixedOrientationViewController(3) {}
};

class PalvoLandscapeLeftOnlyViewController : public PalvoFixedOrientationViewController
{
public:
    PalvoLandscapeLeftOnlyViewController() : PalvoFixedOrientationViewController(4) {}
};

// Posts a view-controller notification with the root view controller as its sender.
void PostViewControllerNotification(const char* name);
