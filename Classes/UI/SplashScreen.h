#pragma once

// The splash screen between launch and the first rendered frame: the launch screen nib when the
// bundle's storyboard name asks for it, otherwise the launch image that fits the device, with an
// activity indicator over it when the Info.plist asks for one. Main thread only.

#include <memory>
#include <string>

#include "Classes/UI/PalvoViewControllerBase.h"
#include "Platform/Application/PlatformViews.h"

class SplashScreen : public PlatformImageView
{
public:
    explicit SplashScreen(PlatformRect frame) : PlatformImageView(frame) {}
    static SplashScreen* Instance();

    void UpdateOrientation(int orientation);
    void LayoutSubviews() override;
    void FreeSubviews();

    PlatformImageView* ImageView() const { return m_ImageView.get(); }
    PlatformView* XibView() const { return m_XibView.get(); }
    // The launch image file chosen last (without the bundle's folder), empty for a catalog image
    // or the nib.
    const std::string& LaunchImageName() const { return m_LaunchImageName; }

private:
    std::unique_ptr<PlatformImageView> m_ImageView;
    std::unique_ptr<PlatformView> m_XibView;
    std::string m_LaunchImageName;
};

class SplashScreenController : public PalvoViewControllerBase
{
public:
    static SplashScreenController* Instance();
    void Create(PlatformWindow* window);
    bool ShouldAutorotate() override { return true; }
    unsigned SupportedInterfaceOrientations() override;
    void ViewWillTransitionToSize(PlatformSize size, PlatformTransitionCoordinator* coordinator) override;
};

// Spins in the middle of its parent until it is hidden.
class ActivityIndicator : public PlatformView
{
public:
    explicit ActivityIndicator(int style) : m_Style(style) {}
    void Show(PlatformView* parent);
    void StopAnimating() { m_Animating = false; }
    void LayoutSubviews() override;
    int Style() const { return m_Style; }
    bool IsAnimating() const { return m_Animating; }
    PlatformView* Parent() const { return m_Parent; }

private:
    int m_Style;
    bool m_Animating = false;
    PlatformView* m_Parent = nullptr;
};

void PalvoShowSplashScreen(PlatformWindow* window);
void PalvoHideSplashScreen();
// Nothing for a negative style or while an indicator is shown.
void PalvoShowActivityIndicator(PlatformView* parent, int style);
void PalvoHideActivityIndicator();
ActivityIndicator* PalvoGetActivityIndicator();

// The launch image file of a device: a pad, or a phone whose main screen is `width` x `height`
// points at `scale`, with the orientation part ("", "-Portrait", "-Landscape"). With ".png".
std::string SplashLaunchImageFileName(bool pad, double width, double height, double scale, const char* orientationSuffix);
// The catalog launch image of a device ("LaunchImage~iPad", "LaunchImage~568h", ...).
std::string SplashLaunchImageCatalogName(bool pad, double width, double height);
// Whether the device is a pad: its model begins with "iPad".
bool SplashDeviceIsPad();
// The name of the launch nib for the device kind.
const char* SplashNibName(bool pad);
// "UILaunchStoryboardName" of the bundle's Info.plist, read once; null when absent.
const char* PalvoGetLaunchStoryboardName();
