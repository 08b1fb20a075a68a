#pragma once

// The engine's view: its size in points, the orientation of its content, and the re-creation
// of the main display's rendering surface when size, samples, colour space or depth change.

#include "Platform/Application/PlatformViews.h"

// A view that can hold a rendering surface; which kind of layer it gets follows the rendering
// API set up at launch.
class PalvoRenderingView : public PlatformView
{
public:
    using PlatformView::PlatformView;
    // Chooses the layer kind for every rendering view made afterwards.
    static void InitializeForAPI(int api);
    static int LayerAPI();
};

class PalvoView : public PalvoRenderingView
{
public:
    // As large as the main screen, at its scale.
    static PalvoView* CreateFromMainScreen();
    PalvoView(PlatformRect frame, double scaleFactor);

    int ContentOrientation() const { return m_CurOrientation; }
    PlatformSize SurfaceSize() const { return m_SurfaceSize; }
    bool NeedsRecreate() const { return m_RecreateView; }

    void OnUpdateSurfaceSize(PlatformSize size);
    void LayoutSubviews() override;
    void WillRotateToOrientation(int to, int from);
    void DidRotate();
    void RecreateGLESSurfaceIfNeeded();
    void RecreateGLESSurface();

private:
    PlatformSize m_SurfaceSize;
    int m_CurOrientation = 0;
    bool m_RecreateView = false;
};
