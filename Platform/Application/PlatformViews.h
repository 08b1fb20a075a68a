#pragma once

// Our stand-in for the phone's screens, windows, views and view controllers. The application
// layer derives its own classes from these; the backend (headless or windowed) owns the screens
// and moves windows as the device turns.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Application/PlatformGeometry.h"
#include "Platform/Application/PlatformImage.h"

// Interface orientations: 1 portrait, 2 portrait upside down, 3 and 4 the two landscapes.
// Masks use bit 1 << orientation.
constexpr unsigned kPlatformAllOrientationsMask = 30;
bool PlatformIsLandscape(int orientation);
// The rotation, in degrees, that shows content upright in an orientation (0, 180, 90, -90).
int PlatformOrientationAngle(int orientation);

class PlatformScreen
{
public:
    // Bounds in points as the screen is held upright (portrait), and its scale.
    PlatformScreen(PlatformSize nativeBounds, double scale, bool isMain);

    // Bounds in points for an interface orientation (landscape swaps the sides).
    PlatformSize BoundsForOrientation(int orientation) const;
    PlatformSize NativeBounds() const { return m_NativeBounds; }
    double Scale() const { return m_Scale; }
    // The scale of the physical pixels; answered only by screens that know it.
    bool HasNativeScale() const { return true; }
    double NativeScale() const { return m_Scale; }
    bool IsMain() const { return m_IsMain; }

    // Display modes: the preferred one is the screen's full pixel size.
    PlatformSize PreferredModeSize() const;
    PlatformSize CurrentModeSize() const { return m_CurrentMode; }
    void SetCurrentModeToPreferred() { m_CurrentMode = PreferredModeSize(); }
    void SetOverscanCompensation(int value) { m_Overscan = value; }
    int OverscanCompensation() const { return m_Overscan; }

private:
    PlatformSize m_NativeBounds;
    double m_Scale;
    bool m_IsMain;
    PlatformSize m_CurrentMode;
    int m_Overscan = 0;
};

class PlatformWindow;

class PlatformView
{
public:
    explicit PlatformView(PlatformRect frame = PlatformRect{});
    virtual ~PlatformView();
    PlatformView(const PlatformView&) = delete;
    PlatformView& operator=(const PlatformView&) = delete;

    // Frame in the parent's coordinates; bounds start at 0, 0. A change of size lays the view
    // out, and so does joining a parent the first time.
    void SetFrame(PlatformRect frame);
    PlatformRect Frame() const { return m_Frame; }
    PlatformRect Bounds() const { return PlatformRect{0, 0, m_Frame.width, m_Frame.height}; }
    void SetBounds(PlatformRect bounds);

    double ContentScaleFactor() const { return m_ContentScale; }
    void SetContentScaleFactor(double scale) { m_ContentScale = scale; }
    // Follows the parent's size when set.
    void SetResizesWithParent(bool resizes) { m_ResizesWithParent = resizes; }
    void SetTransform(const PlatformAffineTransform& t) { m_Transform = t; }
    PlatformAffineTransform Transform() const { return m_Transform; }
    void SetHidden(bool hidden) { m_Hidden = hidden; }
    bool IsHidden() const { return m_Hidden; }
    // An opaque colour the view fills its bounds with; none unless set.
    void SetBackgroundColor(uint8_t r, uint8_t g, uint8_t b);
    bool HasBackgroundColor() const { return m_HasBackground; }
    const uint8_t* BackgroundColor() const { return m_Background; }
    // The picture the view shows over its background colour; null when it shows none.
    virtual const PlatformImage* Picture() const { return nullptr; }

    void AddSubview(PlatformView* view);  // moves to the front when already a subview
    void RemoveFromSuperview();
    void BringSubviewToFront(PlatformView* view);
    PlatformView* Superview() const { return m_Superview; }
    const std::vector<PlatformView*>& Subviews() const { return m_Subviews; }
    PlatformWindow* Window();
    // The view's top left corner in its window's points (frame origins summed; transforms are
    // not applied).
    void OriginInWindow(double& x, double& y) const;
    // The front-most visible view under a point of this view's bounds, this view when none of
    // its subviews is; null when the point is outside or the view is hidden.
    PlatformView* HitTest(double x, double y);
    // Force touch: 1 unavailable, 2 available. No screen of ours senses force.
    virtual int ForceTouchCapability() const { return 1; }

    virtual void LayoutSubviews();

private:
    PlatformRect m_Frame;
    PlatformAffineTransform m_Transform;
    double m_ContentScale = 1.0;
    bool m_ResizesWithParent = false;
    bool m_Hidden = false;
    bool m_HasBackground = false;
    uint8_t m_Background[3] = {0, 0, 0};
    bool m_NeedsLayout = true;
    PlatformView* m_Superview = nullptr;
    std::vector<PlatformView*> m_Subviews;
};

// A view showing an image, scaled to fill its bounds; an image view without an image shows
// nothing.
class PlatformImageView : public PlatformView
{
public:
    explicit PlatformImageView(PlatformRect frame = PlatformRect{}) : PlatformView(frame) {}
    explicit PlatformImageView(std::shared_ptr<const PlatformImage> image) : m_Image(std::move(image)) {}
    void SetImage(std::shared_ptr<const PlatformImage> image) { m_Image = std::move(image); }
    const PlatformImage* Image() const { return m_Image != nullptr && !m_Image->Empty() ? m_Image.get() : nullptr; }
    const PlatformImage* Picture() const override { return Image(); }

private:
    std::shared_ptr<const PlatformImage> m_Image;
};

// Given to a view controller when its size changes because the device turned. Completions run
// once the new size and orientation are in place.
class PlatformTransitionCoordinator
{
public:
    explicit PlatformTransitionCoordinator(PlatformAffineTransform target) : m_Target(target) {}
    PlatformAffineTransform TargetTransform() const { return m_Target; }
    void AnimateAlongside(std::function<void()> completion) { m_Completions.push_back(std::move(completion)); }
    void RunCompletions();

private:
    PlatformAffineTransform m_Target;
    std::vector<std::function<void()>> m_Completions;
};

class PlatformViewController
{
public:
    PlatformViewController() = default;
    virtual ~PlatformViewController();
    PlatformViewController(const PlatformViewController&) = delete;
    PlatformViewController& operator=(const PlatformViewController&) = delete;

    PlatformView* View() const { return m_View; }
    void SetView(PlatformView* view) { m_View = view; }  // not owned
    // The orientation the controller shows its view in: its own while it is a window's root,
    // else the application's status-bar orientation.
    int InterfaceOrientation() const;
    bool IsRoot() const { return m_Window != nullptr; }

    virtual unsigned SupportedInterfaceOrientations() { return kPlatformAllOrientationsMask; }
    virtual bool ShouldAutorotate() { return true; }
    // What the status bar does while this controller is the root: hidden or not, and its
    // style (0 dark content, 1 light content).
    virtual bool PrefersStatusBarHidden() { return false; }
    virtual int PreferredStatusBarStyle() { return 0; }
    virtual void ViewWillAppear(bool) {}
    virtual void ViewDidAppear(bool) {}
    virtual void ViewWillDisappear(bool) {}
    virtual void ViewDidDisappear(bool) {}
    // The device turned: the view is about to take `size`. Nothing happens in the base.
    virtual void ViewWillTransitionToSize(PlatformSize, PlatformTransitionCoordinator*) {}

    // Modal presentation: the presented controller's view covers this one's window (or this
    // view's parent when it is in no window) until dismissed. This controller's view disappears
    // (will, then did) as the presented one appears, and comes back the other way round. One
    // controller is presented at a time; presenting while one is shown does nothing. Neither is
    // owned.
    void PresentViewController(PlatformViewController* presented);
    void DismissViewController();
    PlatformViewController* PresentedViewController() const { return m_Presented; }
    PlatformViewController* PresentingViewController() const { return m_Presenting; }

private:
    friend class PlatformWindow;
    PlatformViewController* m_Presented = nullptr;
    PlatformViewController* m_Presenting = nullptr;
    PlatformView* m_View = nullptr;
    PlatformWindow* m_Window = nullptr;
    int m_Orientation = 0;
};

class PlatformWindow : public PlatformView
{
public:
    // A window on the screen, as large as the screen in the current orientation.
    explicit PlatformWindow(PlatformScreen* screen);
    ~PlatformWindow() override;

    PlatformScreen* Screen() const { return m_Screen; }
    void SetScreen(PlatformScreen* screen) { m_Screen = screen; }
    void MakeKeyAndVisible();
    bool IsKey() const;

    // Makes the controller the root: its view fills the window, it picks an orientation it
    // supports (the device's when it can) and appears. The previous root disappears.
    void SetRootViewController(PlatformViewController* controller);
    PlatformViewController* RootViewController() const { return m_Root; }

    // Turns the root controller to the orientation when it supports it; the window and the
    // root view take the screen's bounds for it. `coordinator` is told first.
    bool RotateRoot(int orientation, bool askController);
    // The windowed backend resizes the window when the person does.
    void ResizeTo(PlatformSize size);

    // What the window shows, at the screen's pixel size: the front-most visible view that has
    // a picture or a background colour, its colour under its image scaled to fill the window.
    // False (and `picture` empty) when no view shows anything.
    bool RenderPicture(PlatformImage& picture);

    // The backend's own window, when the backend shows windows (an SDL_Window*), else null.
    void* NativeHandle() const { return m_NativeHandle; }
    void SetNativeHandle(void* handle) { m_NativeHandle = handle; }

private:
    int ChooseOrientation(PlatformViewController* controller) const;
    void FitRootView();

    PlatformScreen* m_Screen;
    PlatformViewController* m_Root = nullptr;
    void* m_NativeHandle = nullptr;
};
