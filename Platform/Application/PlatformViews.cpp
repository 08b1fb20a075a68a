/*
 * Implements the view tree, the view controllers and the windows that tie them to a screen, plus
 * the transform arithmetic. Views link to each other by raw pointers and own neither parent nor
 * children; a new size flows down from SetFrame to the children that follow their parent. A window
 * gives its root controller an orientation, passes it to the application's status bar, then sizes
 * itself and the root view from it in FitRootView. Setting a root and rotating it both take that
 * path, and the controller's appearance or transition calls are placed around it in a fixed order.
 */
#include "Platform/Application/PlatformViews.h"

#include <algorithm>
#include <cmath>

#include "Platform/Application/PlatformApplication.h"

// A quarter turn, pi/2, gives about a=0, b=1, c=-1, d=0, which takes the point (1, 0) to (0, 1).
PlatformAffineTransform PlatformAffineTransform::Rotation(double radians)
{
    const double c = std::cos(radians), s = std::sin(radians);
    return PlatformAffineTransform{c, s, -s, c, 0.0, 0.0};
}

// The order matters, since this transform's offset is itself carried through `t`. A move by (10,
// 0) followed by a quarter turn yields the offset (0, 10); the turn followed by the move yields
// (10, 0).
PlatformAffineTransform PlatformAffineTransform::Concat(const PlatformAffineTransform& t) const
{
    return PlatformAffineTransform{a * t.a + b * t.c,      a * t.b + b * t.d,      c * t.a + d * t.c,
                                   c * t.b + d * t.d,      tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
}

PlatformAffineTransform PlatformAffineTransform::Inverted() const
{
    const double det = a * d - b * c;
    if (det == 0.0)
        return *this;
    // The linear part is inverted first, because the new offset is the old one sent through it and
    // negated. Scaling by 2 with tx=10 inverts to scaling by 0.5 with tx=-5.
    const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return PlatformAffineTransform{ia, ib, ic, id, -(tx * ia + ty * ic), -(tx * ib + ty * id)};
}

bool PlatformIsLandscape(int orientation)
{
    return orientation == 3 || orientation == 4;
}

int PlatformOrientationAngle(int orientation)
{
    switch (orientation)
    {
        case 2: return 180;
        case 3: return 90;
        case 4: return -90;
        default: return 0;
    }
}

PlatformScreen::PlatformScreen(PlatformSize nativeBounds, double scale, bool isMain)
    : m_NativeBounds(nativeBounds), m_Scale(scale), m_IsMain(isMain)
{
    m_CurrentMode = PreferredModeSize();
}

PlatformSize PlatformScreen::BoundsForOrientation(int orientation) const
{
    // Swaps the sides when the wanted direction differs from the native one, whichever way the
    // panel is built. Native 320x568 in orientation 3 gives 568x320, and native 1024x768 in
    // orientation 1 gives 768x1024.
    if (PlatformIsLandscape(orientation) == (m_NativeBounds.height >= m_NativeBounds.width))
        return PlatformSize{m_NativeBounds.height, m_NativeBounds.width};
    return m_NativeBounds;
}

// Points times scale gives pixels: 320x568 at scale 2 is 640x1136.
PlatformSize PlatformScreen::PreferredModeSize() const
{
    return PlatformSize{m_NativeBounds.width * m_Scale, m_NativeBounds.height * m_Scale};
}

PlatformView::PlatformView(PlatformRect frame) : m_Frame(frame) {}

// Children are not deleted, only detached, so none keeps a pointer to a destroyed parent.
PlatformView::~PlatformView()
{
    RemoveFromSuperview();
    for (PlatformView* child : m_Subviews)
        child->m_Superview = nullptr;
}

void PlatformView::SetFrame(PlatformRect frame)
{
    const bool resized = frame.width != m_Frame.width || frame.height != m_Frame.height;
    m_Frame = frame;
    // A pure move stops here: children are placed relative to this view, so nothing below it
    // changes.
    if (!resized)
        return;
    // Children get their new size before this view's own LayoutSubviews, which can therefore still
    // override their frames.
    for (PlatformView* child : m_Subviews)
        if (child->m_ResizesWithParent)
            child->SetFrame(PlatformRect{0, 0, frame.width, frame.height});
    // Cleared so that AddSubview does not lay the view out a second time when it joins a hierarchy
    // later.
    m_NeedsLayout = false;
    LayoutSubviews();
}

// Only the size is used; the origin of `bounds` is ignored and the view stays where it is.
void PlatformView::SetBounds(PlatformRect bounds)
{
    SetFrame(PlatformRect{m_Frame.x, m_Frame.y, bounds.width, bounds.height});
}

void PlatformView::AddSubview(PlatformView* view)
{
    if (view == nullptr || view == this)
        return;
    // A view has one parent at a time. Adding it again to the same parent moves it to the end of
    // the list, which is the front.
    if (view->m_Superview != nullptr)
        view->RemoveFromSuperview();
    view->m_Superview = this;
    m_Subviews.push_back(view);
    // A view is laid out once when it first joins a hierarchy, whatever its size.
    if (view->m_NeedsLayout)
    {
        view->m_NeedsLayout = false;
        view->LayoutSubviews();
    }
}

void PlatformView::RemoveFromSuperview()
{
    if (m_Superview == nullptr)
        return;
    auto& siblings = m_Superview->m_Subviews;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    m_Superview = nullptr;
}

void PlatformView::BringSubviewToFront(PlatformView* view)
{
    auto it = std::find(m_Subviews.begin(), m_Subviews.end(), view);
    if (it == m_Subviews.end())
        return;
    m_Subviews.erase(it);
    m_Subviews.push_back(view);
}

PlatformWindow* PlatformView::Window()
{
    PlatformView* view = this;
    while (view->m_Superview != nullptr)
        view = view->m_Superview;
    // Null when the topmost view is not a window, as for a tree that has not been attached to one.
    return dynamic_cast<PlatformWindow*>(view);
}

void PlatformView::OriginInWindow(double& x, double& y) const
{
    x = y = 0.0;
    // The topmost view's own frame is added too; the window code below places windows at 0, 0,
    // where it changes nothing.
    for (const PlatformView* view = this; view != nullptr; view = view->m_Superview)
    {
        x += view->m_Frame.x;
        y += view->m_Frame.y;
    }
}

// The point is in this view's own coordinates. The left and top edges belong to the view, the
// right and bottom ones do not, so neighbours that touch never both claim a point. The negated
// test also rejects NaN. A child reaching outside its parent cannot be hit there.
PlatformView* PlatformView::HitTest(double x, double y)
{
    if (m_Hidden || !(x >= 0.0 && y >= 0.0 && x < m_Frame.width && y < m_Frame.height))
        return nullptr;
    // The last child is the front-most, so the search runs backwards and the first hit wins.
    for (auto it = m_Subviews.rbegin(); it != m_Subviews.rend(); ++it)
        if (PlatformView* hit = (*it)->HitTest(x - (*it)->m_Frame.x, y - (*it)->m_Frame.y))
            return hit;
    return this;
}

void PlatformView::LayoutSubviews() {}

void PlatformView::SetBackgroundColor(uint8_t r, uint8_t g, uint8_t b)
{
    m_HasBackground = true;
    m_Background[0] = r;
    m_Background[1] = g;
    m_Background[2] = b;
}

namespace
{
// Searches depth first from the front, so a child with something to show wins over its parent. A
// hidden view takes its whole subtree out of the search.
const PlatformView* FrontMostShowing(const PlatformView* view)
{
    if (view->IsHidden())
        return nullptr;
    const auto& children = view->Subviews();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
    {
        if (const PlatformView* found = FrontMostShowing(*it))
            return found;
    }
    return view->HasBackgroundColor() || view->Picture() != nullptr ? view : nullptr;
}
}

// Draws just the one view found, stretched over the whole window whatever its own frame is; views
// behind it do not show through.
bool PlatformWindow::RenderPicture(PlatformImage& picture)
{
    picture = PlatformImage();
    const PlatformView* view = FrontMostShowing(this);
    if (view == nullptr)
        return false;
    const double scale = m_Screen != nullptr ? m_Screen->Scale() : 1.0;
    const PlatformRect bounds = Bounds();
    picture.width = static_cast<int>(std::lround(bounds.width * scale));
    picture.height = static_cast<int>(std::lround(bounds.height * scale));
    if (picture.Empty())
    {
        picture = PlatformImage();
        return false;
    }
    picture.rgba.assign(static_cast<size_t>(picture.width) * picture.height * 4, 0);
    const uint8_t* colour = view->HasBackgroundColor() ? view->BackgroundColor() : nullptr;
    const PlatformImage* image = view->Picture();
    for (int y = 0; y < picture.height; ++y)
    {
        for (int x = 0; x < picture.width; ++x)
        {
            uint8_t* out = picture.rgba.data() + (static_cast<size_t>(y) * picture.width + x) * 4;
            // Opaque black is the base when the view has a picture but no background colour.
            uint8_t rgba[4] = {0, 0, 0, 255};
            if (colour != nullptr)
                rgba[0] = colour[0], rgba[1] = colour[1], rgba[2] = colour[2];
            if (image != nullptr)
            {
                // Nearest pixel of the image scaled to the window, blended over the colour.
                const size_t ix = static_cast<size_t>(x) * image->width / picture.width;
                const size_t iy = static_cast<size_t>(y) * image->height / picture.height;
                const uint8_t* in = image->rgba.data() + (iy * image->width + ix) * 4;
                // Adding 127 before dividing by 255 rounds to the nearest value. A channel of 200
                // with alpha 128 over 100 gives (25600 + 12700 + 127) / 255 = 150.
                for (int c = 0; c < 3; ++c)
                    rgba[c] = static_cast<uint8_t>((in[c] * in[3] + rgba[c] * (255 - in[3]) + 127) / 255);
            }
            out[0] = rgba[0], out[1] = rgba[1], out[2] = rgba[2], out[3] = 255;
        }
    }
    return true;
}

void PlatformTransitionCoordinator::RunCompletions()
{
    std::vector<std::function<void()>> completions;
    // Taking the list away first means each completion runs once, and one added meanwhile waits
    // for the next call instead of disturbing the loop.
    completions.swap(m_Completions);
    for (auto& completion : completions)
        completion();
}

PlatformViewController::~PlatformViewController()
{
    // A presentation never outlives either side.
    if (m_Presenting != nullptr)
        m_Presenting->DismissViewController();
    if (m_Presented != nullptr)
        DismissViewController();
    // The window holds a raw pointer to its root, which must be cleared before this object is
    // gone.
    if (m_Window != nullptr && m_Window->RootViewController() == this)
        m_Window->SetRootViewController(nullptr);
}

void PlatformViewController::PresentViewController(PlatformViewController* presented)
{
    // A controller presents one other at most and is presented by one at most; a request that
    // would break this is ignored without any appearance call.
    if (presented == nullptr || presented == this || m_Presented != nullptr || presented->m_Presenting != nullptr)
        return;
    // The cover is the window when the view is in one, otherwise the view's direct parent. With
    // neither, the controllers are still linked and told, but no view is added.
    PlatformView* cover = m_View != nullptr ? (m_View->Window() != nullptr ? static_cast<PlatformView*>(m_View->Window()) : m_View->Superview()) : nullptr;
    m_Presented = presented;
    presented->m_Presenting = this;
    ViewWillDisappear(true);
    presented->ViewWillAppear(true);
    if (cover != nullptr && presented->View() != nullptr)
    {
        presented->View()->SetFrame(cover->Bounds());
        cover->AddSubview(presented->View());
    }
    ViewDidDisappear(true);
    presented->ViewDidAppear(true);
}

// Called on the presenting side. The links are cleared between the "will" and "did" calls, so a
// "did" handler already finds both controllers free and may present again.
void PlatformViewController::DismissViewController()
{
    PlatformViewController* presented = m_Presented;
    if (presented == nullptr)
        return;
    presented->ViewWillDisappear(true);
    ViewWillAppear(true);
    if (presented->View() != nullptr)
        presented->View()->RemoveFromSuperview();
    m_Presented = nullptr;
    presented->m_Presenting = nullptr;
    presented->ViewDidDisappear(true);
    ViewDidAppear(true);
}

int PlatformViewController::InterfaceOrientation() const
{
    // Orientation 0 means that none has been chosen yet; the status bar's then stands in, and
    // without an application 1 does.
    if (m_Window != nullptr && m_Orientation != 0)
        return m_Orientation;
    PlatformApplication* app = PlatformApplication::Shared();
    return app != nullptr ? app->StatusBarOrientation() : 1;
}

PlatformWindow::PlatformWindow(PlatformScreen* screen) : m_Screen(screen)
{
    PlatformApplication* app = PlatformApplication::Shared();
    if (screen != nullptr)
    {
        const PlatformSize size = screen->BoundsForOrientation(app != nullptr ? app->StatusBarOrientation() : 1);
        SetFrame(PlatformRect{0, 0, size.width, size.height});
    }
}

PlatformWindow::~PlatformWindow()
{
    // The root controller is not owned and may live on, so only its pointer back to this window is
    // cleared.
    if (m_Root != nullptr)
        m_Root->m_Window = nullptr;
    PlatformApplication* app = PlatformApplication::Shared();
    if (app != nullptr && app->KeyWindow() == this)
        app->SetKeyWindow(nullptr);
}

void PlatformWindow::MakeKeyAndVisible()
{
    SetHidden(false);
    if (PlatformApplication* app = PlatformApplication::Shared())
        app->SetKeyWindow(this);
}

bool PlatformWindow::IsKey() const
{
    PlatformApplication* app = PlatformApplication::Shared();
    return app != nullptr && app->KeyWindow() == this;
}

// Bit n of the mask stands for orientation n, and the delegate can only narrow what the controller
// allows. The device's orientation wins if permitted, otherwise the first of 1, 3, 4, 2. A mask of
// 24 (bits 3 and 4) with the device at 1 gives 3. When nothing is permitted the device's
// orientation is returned after all.
int PlatformWindow::ChooseOrientation(PlatformViewController* controller) const
{
    PlatformApplication* app = PlatformApplication::Shared();
    unsigned mask = controller->SupportedInterfaceOrientations();
    if (app != nullptr && app->Delegate() != nullptr)
        mask &= app->Delegate()->SupportedInterfaceOrientationsForWindow(const_cast<PlatformWindow*>(this));
    const int device = app != nullptr ? app->DeviceOrientation() : 1;
    if (mask & (1u << device))
        return device;
    for (int o : {1, 3, 4, 2})
        if (mask & (1u << o))
            return o;
    return device;
}

// Relies on the root's orientation having been set by the caller. The application hears of the
// resize last, when window and root view already have their final size.
void PlatformWindow::FitRootView()
{
    if (m_Root == nullptr || m_Screen == nullptr)
        return;
    const PlatformSize size = m_Screen->BoundsForOrientation(m_Root->m_Orientation);
    SetFrame(PlatformRect{0, 0, size.width, size.height});
    if (PlatformView* view = m_Root->View())
        view->SetFrame(PlatformRect{0, 0, size.width, size.height});
    if (PlatformApplication* app = PlatformApplication::Shared())
        app->WindowResized(this);
}

void PlatformWindow::SetRootViewController(PlatformViewController* controller)
{
    if (controller == m_Root)
        return;
    PlatformViewController* old = m_Root;
    // The old root goes through its disappearance completely before the new one is linked, and
    // `m_Root` still names it during both calls.
    if (old != nullptr)
    {
        old->ViewWillDisappear(false);
        if (old->View() != nullptr && old->View()->Superview() == this)
            old->View()->RemoveFromSuperview();
        old->m_Window = nullptr;
        old->ViewDidDisappear(false);
    }
    m_Root = controller;
    if (controller == nullptr)
        return;
    // A controller serves one window, so its former window lets go first, which also sends the
    // disappearance calls before the new appearance begins.
    if (controller->m_Window != nullptr && controller->m_Window != this)
        controller->m_Window->SetRootViewController(nullptr);
    controller->m_Window = this;
    // Chosen before ViewWillAppear, so a controller that asks InterfaceOrientation there already
    // gets the orientation it will appear in.
    controller->m_Orientation = ChooseOrientation(controller);
    if (PlatformApplication* app = PlatformApplication::Shared())
    {
        app->SetStatusBarOrientation(controller->m_Orientation);
        app->GetStatusBar().hidden = controller->PrefersStatusBarHidden();
        app->GetStatusBar().style = controller->PreferredStatusBarStyle();
    }
    controller->ViewWillAppear(false);
    if (controller->View() != nullptr)
        AddSubview(controller->View());
    FitRootView();
    controller->ViewDidAppear(false);
}

// Returns false and changes nothing when there is no root, the orientation is not 1 to 4 or not
// permitted, the controller refuses to rotate, or it is already there.
bool PlatformWindow::RotateRoot(int orientation, bool askController)
{
    PlatformViewController* root = m_Root;
    if (root == nullptr || orientation < 1 || orientation > 4)
        return false;
    PlatformApplication* app = PlatformApplication::Shared();
    unsigned mask = root->SupportedInterfaceOrientations();
    if (app != nullptr && app->Delegate() != nullptr)
        mask &= app->Delegate()->SupportedInterfaceOrientationsForWindow(this);
    const int current = root->m_Orientation;
    if (!(mask & (1u << orientation)) || !root->ShouldAutorotate() || current == orientation)
        return false;
    // Brings the turn into the range above -180 up to 180, the short way round. From 4 to 2 the
    // raw 270 becomes -90; from 3 to 4 the raw -180 becomes 180.
    int degrees = PlatformOrientationAngle(orientation) - PlatformOrientationAngle(current);
    if (degrees > 180)
        degrees -= 360;
    if (degrees <= -180)
        degrees += 360;
    // The coordinator lives on this stack frame, so a controller may add completions to it during
    // the call but must not keep the pointer.
    PlatformTransitionCoordinator coordinator(PlatformAffineTransform::Rotation(degrees * M_PI / 180.0));
    const PlatformSize size = m_Screen != nullptr ? m_Screen->BoundsForOrientation(orientation) : Bounds().Size();
    // Asked before anything changes: the controller receives the coming size while its
    // orientation, view and status bar are still the old ones.
    if (askController)
        root->ViewWillTransitionToSize(size, &coordinator);
    root->m_Orientation = orientation;
    if (app != nullptr)
        app->SetStatusBarOrientation(orientation);
    FitRootView();
    // Completions come last, so they see the new orientation and the resized views.
    coordinator.RunCompletions();
    return true;
}

// Changes sizes only: the orientation stays as it is and WindowResized is not called.
void PlatformWindow::ResizeTo(PlatformSize size)
{
    SetFrame(PlatformRect{0, 0, size.width, size.height});
    if (m_Root != nullptr && m_Root->View() != nullptr)
        m_Root->View()->SetFrame(PlatformRect{0, 0, size.width, size.height});
}
