/*
 * Builds the launch screen for the bundle and device, follows rotation and takes the screen down
 * again. PalvoShowSplashScreen makes the controller, whose Create fills the shared flags, makes
 * the view and has UpdateOrientation load its content; later turns come back to UpdateOrientation
 * through ViewWillTransitionToSize. The splash, its controller, the flags and the activity
 * indicator are single file-level objects without a lock. The view is a raw pointer that
 * PalvoHideSplashScreen deletes after detaching it from the window and the controller.
 */
#include "Classes/UI/SplashScreen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "Classes/Palvo/DisplayManager.h"
#include "Classes/UI/OrientationSupport.h"
#include "Platform/Application/DataAsset.h"
#include "Platform/Application/InfoDictionary.h"
#include "Platform/Application/PlatformApplication.h"
#include "Platform/Application/PropertyList.h"
#include "Platform/Folders/PlatformFolders.h"
#include "Platform/System/PlatformDevice.h"

namespace
{
// What Create worked out from the Info.plist and the screen. The four orientation flags start as
// the listed orientations and may be narrowed there; later readers see the narrowed set.
struct SplashFlags
{
    bool portrait = false;
    bool portraitUpsideDown = false;
    bool landscapeRight = false;
    bool landscapeLeft = false;
    // True on pads and 736-point screens: the image follows the orientation and the view resizes
    // with its parent. Otherwise the view is kept in one orientation by a transform.
    bool orientationAware = false;
    bool nibUsable = false;
    // Set only together with nibUsable; it makes the fixed orientation 3 instead of 1.
    bool landscapeOnly = false;
    bool pad = false;
};
SplashFlags s_Flags;
// Owned here: Create allocates it and PalvoHideSplashScreen deletes it and sets it back to null.
SplashScreen* s_Splash;
std::unique_ptr<SplashScreenController> s_SplashController;
ActivityIndicator* s_Indicator;

// Prefers the screen the window is on, then the application's main screen; null when there is
// neither, so callers bring their own fallback.
PlatformScreen* MainScreen(PlatformWindow* window)
{
    if (window != nullptr && window->Screen() != nullptr)
        return window->Screen();
    PlatformApplication* app = PlatformApplication::Shared();
    return app != nullptr ? app->MainScreen() : nullptr;
}

PlatformSize ScreenBounds()
{
    PlatformWindow* window = s_Splash != nullptr ? s_Splash->Window() : nullptr;
    PlatformScreen* screen = MainScreen(window);
    // Create falls back to the same size, so without a screen the view's frame and the image
    // choice still agree.
    return screen != nullptr ? screen->NativeBounds() : PlatformSize{320.0, 568.0};
}

double ScreenScale()
{
    PlatformWindow* window = s_Splash != nullptr ? s_Splash->Window() : nullptr;
    PlatformScreen* screen = MainScreen(window);
    return screen != nullptr ? screen->Scale() : 1.0;
}

// Never returns null. An empty path skips the load without a message, while a failed load is
// reported and the image object is returned all the same.
std::shared_ptr<const PlatformImage> LoadImage(const std::string& path)
{
    auto image = std::make_shared<PlatformImage>();
    std::string error;
    if (!path.empty() && !PlatformLoadPNG(path, *image, &error))
        std::fprintf(stderr, "launch image %s: %s\n", path.c_str(), error.c_str());
    return image;
}

// Our nib: a property list {backgroundColor "R,G,B", image NAME} made into one view. A damaged
// one is said and leaves a view with neither.
std::unique_ptr<PlatformView> LoadNib(const std::string& path)
{
    auto view = std::make_unique<PlatformImageView>();
    PlatformPropertyList nib;
    std::string error;
    if (PlatformReadPropertyListFile(path, nib, error) != PlatformPropertyListRead::kRead)
    {
        std::fprintf(stderr, "launch screen %s is damaged (%s)\n", path.c_str(), error.c_str());
        return view;
    }
    std::string colour;
    if (nib.GetString("backgroundColor", colour))
    {
        int rgb[3];
        int used = 0;
        // %n stores the characters consumed and does not count towards the result, so 3 means
        // three numbers were read. Comparing `used` with the length rejects trailing text:
        // "10,20,30" uses 8 of 8, "10,20,30x" only 8 of 9. The range test must pass before the
        // casts, as 300 would wrap to 44 in a uint8_t.
        if (std::sscanf(colour.c_str(), "%d,%d,%d%n", &rgb[0], &rgb[1], &rgb[2], &used) == 3 && used == static_cast<int>(colour.size()) &&
            std::all_of(rgb, rgb + 3, [](int c) { return c >= 0 && c <= 255; }))
            view->SetBackgroundColor(static_cast<uint8_t>(rgb[0]), static_cast<uint8_t>(rgb[1]), static_cast<uint8_t>(rgb[2]));
        else
            std::fprintf(stderr, "launch screen %s: backgroundColor '%s' is not R,G,B\n", path.c_str(), colour.c_str());
    }
    std::string image;
    if (nib.GetString("image", image))
    {
        // The catalog comes first; a file in the bundle is tried only for a name that passes the
        // catalog-name check. If neither applies, the path stays empty and LoadImage gives an
        // empty image.
        std::string file = PlatformCatalogImagePath(image);
        if (file.empty() && PlatformIsCatalogName(image))
            file = PalvoGetBundlePath() + "/" + image + ".png";
        view->SetImage(LoadImage(file));
    }
    return view;
}

bool RegularFile(const std::string& path)
{
    // stat, not open: a FIFO in the bundle must not block the launch. (A nib may be a folder.)
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) && ::access(path.c_str(), R_OK) == 0;
}
}

std::string SplashLaunchImageFileName(bool pad, double width, double height, double scale, const char* orientationSuffix)
{
    char name[128];
    if (pad)
    {
        const double s = std::min(scale, 2.0);
        std::snprintf(name, sizeof(name), "LaunchImage%s%s%s~ipad.png", "-700", orientationSuffix, s <= 1.0 ? "" : "@2x");
        return name;
    }
    const double s = std::min(scale, 3.0);
    const char* version = "-700";
    const char* size = "";
    const char* scalePart = s <= 1.0 ? "" : (s > 2.0 ? "@3x" : "@2x");
    // Either side may match, so the name is the same whichever way round the bounds are given.
    // Other sizes keep the "-700" version and no size part.
    if (width == 568 || height == 568)
        size = "-568h";
    else if (width == 667 || height == 667)
    {
        size = "-667h";
        version = "-800";
        // The 667-point image stays "@2x" even on a screen whose scale is above 2.
        if (scale > 2.0)
            scalePart = "@2x";
    }
    else if (width == 736 || height == 736)
    {
        size = "-736h";
        version = "-800";
    }
    std::snprintf(name, sizeof(name), "LaunchImage%s%s%s%s.png", version, orientationSuffix, size, scalePart);
    return name;
}

// Uses the same size classes as the file name, but without scale or orientation, so a catalog
// image is the same for each orientation.
std::string SplashLaunchImageCatalogName(bool pad, double width, double height)
{
    if (pad)
        return "LaunchImage~iPad";
    if (width == 568 || height == 568)
        return "LaunchImage~568h";
    if (width == 667 || height == 667)
        return "LaunchImage~667h";
    if (width == 736 || height == 736)
        return "LaunchImage~736h";
    return "LaunchImage";
}

bool SplashDeviceIsPad()
{
    // Compares at most the first four characters; a shorter model name just fails to match.
    return PalvoGetDeviceModel().compare(0, 4, "iPad") == 0;
}

const char* SplashNibName(bool pad)
{
    return pad ? "LaunchScreen-iPad" : "LaunchScreen-iPhone";
}

// The returned string belongs to this function. It stays valid until a call made after the bundle
// path has changed, so callers must not free it or keep it across such a change.
const char* PalvoGetLaunchStoryboardName()
{
    // Read once for the main bundle; only a process that changes its bundle (tests) reads again.
    static bool read;
    static char* name;
    static std::string readFor;
    if (!read || readFor != PalvoGetBundlePath())
    {
        std::free(name);
        name = nullptr;
        std::string value;
        if (PlatformInfoString("UILaunchStoryboardName", value))
        {
            // The extra byte holds the terminating zero, which the copy below includes.
            name = static_cast<char*>(std::malloc(value.size() + 1));
            std::copy(value.c_str(), value.c_str() + value.size() + 1, name);
        }
        read = true;
        readFor = PalvoGetBundlePath();
    }
    return name;
}

SplashScreen* SplashScreen::Instance()
{
    return s_Splash;
}

// A usable nib wins over any image and ends the search; after it come the catalog image and then
// the bundle file. The nib is loaded once, but the image is chosen again on each call.
void SplashScreen::UpdateOrientation(int orientation)
{
    const char* suffix = "";
    if (s_Flags.orientationAware)
    {
        const bool portrait = s_Flags.portrait || s_Flags.portraitUpsideDown;
        const bool landscape = s_Flags.landscapeRight || s_Flags.landscapeLeft;
        // An unsupported orientation falls back to a supported one. With both kinds listed, 3
        // gives "-Landscape" and 1 gives "-Portrait"; with only portrait listed, 3 still gives
        // "-Portrait"; with only landscape listed, 1 gives "-Landscape".
        suffix = portrait && ((orientation != 3 && orientation != 4) || !landscape) ? "-Portrait" : "-Landscape";
    }
    const char* nibName = SplashNibName(s_Flags.pad);
    const std::string nibPath = PalvoGetBundlePath() + "/" + nibName + ".nib";
    if (s_Flags.nibUsable && RegularFile(nibPath))
    {
        if (m_XibView == nullptr)
        {
            m_XibView = LoadNib(nibPath);
            // The parent gets a plain pointer; ownership stays with the member until FreeSubviews.
            AddSubview(m_XibView.get());
            LayoutSubviews();
        }
        return;
    }
    const PlatformSize bounds = ScreenBounds();
    std::shared_ptr<const PlatformImage> image;
    const std::string catalog = PlatformCatalogImagePath(SplashLaunchImageCatalogName(s_Flags.pad, bounds.width, bounds.height));
    if (!catalog.empty())
    {
        m_LaunchImageName.clear();
        image = LoadImage(catalog);
    }
    else
    {
        m_LaunchImageName = SplashLaunchImageFileName(s_Flags.pad, bounds.width, bounds.height, ScreenScale(), suffix);
        const std::string path = PalvoGetBundlePath() + "/" + m_LaunchImageName;
        // A file that is absent gives an empty image without asking the loader to open it.
        image = RegularFile(path) ? LoadImage(path) : std::make_shared<PlatformImage>();
    }
    // A later turn only swaps the image in the existing view; adding and laying out are needed
    // just the first time.
    if (m_ImageView != nullptr)
        m_ImageView->SetImage(std::move(image));
    else
    {
        m_ImageView = std::make_unique<PlatformImageView>(std::move(image));
        AddSubview(m_ImageView.get());
        LayoutSubviews();
    }
}

void SplashScreen::LayoutSubviews()
{
    // The nib view takes precedence, as in UpdateOrientation; before either exists there is
    // nothing to lay out.
    PlatformView* view = m_XibView != nullptr ? m_XibView.get() : m_ImageView.get();
    if (view != nullptr)
        view->SetFrame(Bounds());
}

void SplashScreen::FreeSubviews()
{
    m_ImageView.reset();
    m_XibView.reset();
}

SplashScreenController* SplashScreenController::Instance()
{
    return s_SplashController.get();
}

// Works on a local copy of the flags and publishes it once complete. With a null window the splash
// is still built, but not attached to anything.
void SplashScreenController::Create(PlatformWindow* window)
{
    SplashFlags flags;
    for (const std::string& o : PlatformInfoStringArray("UISupportedInterfaceOrientations"))
    {
        flags.portrait |= o == "UIInterfaceOrientationPortrait";
        flags.portraitUpsideDown |= o == "UIInterfaceOrientationPortraitUpsideDown";
        flags.landscapeRight |= o == "UIInterfaceOrientationLandscapeRight";
        flags.landscapeLeft |= o == "UIInterfaceOrientationLandscapeLeft";
    }
    flags.pad = SplashDeviceIsPad();
    PlatformScreen* screen = MainScreen(window);
    const PlatformSize bounds = screen != nullptr ? screen->NativeBounds() : PlatformSize{320.0, 568.0};
    flags.orientationAware = flags.pad || bounds.width == 736 || bounds.height == 736;
    const char* storyboard = PalvoGetLaunchStoryboardName();
    flags.nibUsable = storyboard != nullptr && std::string(storyboard) == SplashNibName(flags.pad);
    flags.landscapeOnly = flags.nibUsable && !flags.portrait && !flags.portraitUpsideDown;

    s_Splash = new SplashScreen(PlatformRect{0, 0, bounds.width, bounds.height});
    s_Splash->SetContentScaleFactor(screen != nullptr ? screen->Scale() : 1.0);
    // A screen that does not follow the orientation keeps one family, and portrait wins: Portrait
    // with LandscapeLeft leaves only portrait, mask 2. Both landscapes with a usable nib leave
    // only the right one, mask 8.
    if (flags.orientationAware)
        s_Splash->SetResizesWithParent(true);
    else
    {
        if (flags.portrait || flags.portraitUpsideDown)
            flags.landscapeRight = flags.landscapeLeft = false;
        if (flags.landscapeRight && flags.nibUsable)
            flags.landscapeLeft = false;
    }
    // Must come before UpdateOrientation below, which reads s_Flags and not the local copy.
    s_Flags = flags;

    SetView(s_Splash);
    if (window != nullptr)
    {
        window->AddSubview(s_Splash);
        window->SetRootViewController(this);
        // Done after the root controller is set, so that the splash is raised above what the
        // window holds by then.
        window->BringSubviewToFront(s_Splash);
    }
    int o = ConvertToEngineOrientation(InterfaceOrientation());
    s_Splash->UpdateOrientation(o);
    // The content was chosen for the real orientation; the transform of a fixed splash uses 3 or 1
    // instead.
    if (!flags.orientationAware)
        o = flags.landscapeOnly ? 3 : 1;
    ApplyOrientationTransformToView(this, s_Splash, o);
}

unsigned SplashScreenController::SupportedInterfaceOrientations()
{
    // Each value is 1u << orientation for 1 to 4; portrait with both landscapes gives 2 + 8 + 16 =
    // 26.
    return (s_Flags.portrait ? 2u : 0u) | (s_Flags.portraitUpsideDown ? 4u : 0u) | (s_Flags.landscapeRight ? 8u : 0u) |
           (s_Flags.landscapeLeft ? 16u : 0u);
}

// Calls PlatformViewController directly and not PalvoViewControllerBase, so turning the splash
// does not notify the application delegate or the keyboard.
void SplashScreenController::ViewWillTransitionToSize(PlatformSize size, PlatformTransitionCoordinator* coordinator)
{
    const int target = OrientationAfterTransform(ConvertToEngineOrientation(InterfaceOrientation()),
                                                 coordinator != nullptr ? coordinator->TargetTransform() : PlatformAffineTransform::Zero());
    if (s_Flags.orientationAware && s_Splash != nullptr)
        s_Splash->UpdateOrientation(target);
    if (coordinator != nullptr)
    {
        coordinator->AnimateAlongside([this] {
            // The splash may have been hidden or replaced before this runs. Comparing the pointers
            // reads nothing from the controller, so the test works even if this one is gone.
            if (!s_Flags.orientationAware && s_Splash != nullptr && SplashScreenController::Instance() == this)
                ApplyOrientationTransformToView(this, s_Splash, s_Flags.landscapeOnly ? 3 : 1);
        });
    }
    PlatformViewController::ViewWillTransitionToSize(size, coordinator);
}

// The parent is remembered but not owned. With a null parent the frame stays as it is and the
// indicator still counts as animating.
void ActivityIndicator::Show(PlatformView* parent)
{
    m_Parent = parent;
    if (parent != nullptr)
        parent->AddSubview(this);
    LayoutSubviews();
    m_Animating = true;
}

void ActivityIndicator::LayoutSubviews()
{
    if (m_Parent == nullptr)
        return;
    const PlatformRect bounds = m_Parent->Bounds();
    const PlatformRect frame = Frame();
    // Centres without changing the size: a 37 x 37 indicator in a 320 x 568 parent goes to 141.5,
    // 265.5.
    SetFrame(PlatformRect{bounds.width / 2 - frame.width / 2, bounds.height / 2 - frame.height / 2, frame.width, frame.height});
}

void PalvoShowSplashScreen(PlatformWindow* window)
{
    // A second splash replaces the first: the old view goes with its controller.
    PalvoHideSplashScreen();
    s_SplashController = std::make_unique<SplashScreenController>();
    s_SplashController->Create(window);
}

// Does nothing when no splash is up, so it can be called repeatedly.
void PalvoHideSplashScreen()
{
    if (s_Splash != nullptr)
    {
        if (s_SplashController != nullptr)
        {
            // Clears the root only if it is still this controller; one set by other code since
            // then is kept.
            if (PlatformWindow* window = s_Splash->Window(); window != nullptr && window->RootViewController() == s_SplashController.get())
                window->SetRootViewController(nullptr);
            // The controller must let go of the view before it is deleted, or it would hold a
            // dangling pointer.
            s_SplashController->SetView(nullptr);
        }
        s_Splash->RemoveFromSuperview();
        s_Splash->FreeSubviews();
        delete s_Splash;
        s_Splash = nullptr;
    }
    s_SplashController.reset();
}

void PalvoShowActivityIndicator(PlatformView* parent, int style)
{
    // While one is shown, a second request is ignored and the first keeps its style and parent.
    if (s_Indicator != nullptr || style < 0)
        return;
    s_Indicator = new ActivityIndicator(style);
    s_Indicator->SetFrame(PlatformRect{0, 0, 37, 37});
    // ScreenScale prefers the screen of the splash's window while a splash is up.
    s_Indicator->SetContentScaleFactor(ScreenScale());
    s_Indicator->Show(parent);
}

void PalvoHideActivityIndicator()
{
    if (s_Indicator == nullptr)
        return;
    s_Indicator->StopAnimating();
    s_Indicator->RemoveFromSuperview();
    delete s_Indicator;
    // Null again, so that the next show request can make a new indicator.
    s_Indicator = nullptr;
}

ActivityIndicator* PalvoGetActivityIndicator()
{
    return s_Indicator;
}
