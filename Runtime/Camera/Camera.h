#pragma once

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Graphics/GfxDeviceTypes.h"
#include "Runtime/Math/Rect.h"

class RenderTexture;

// What the render loops know of a camera so far: where it renders on the screen, the texture it
// renders into and whether it renders in HDR.
class Camera
{
public:
    // The viewport in screen pixels.
    Rectf GetScreenViewportRect() const { return m_ScreenViewport; }
    void SetScreenViewportRect(const Rectf& rect) { m_ScreenViewport = rect; }
    // The pixel rectangle rendered to: the whole target texture, else the screen viewport.
    Rectf GetCameraPixelRect() const;
    RenderTexture* GetTargetTexture() const { return m_TargetTexture; }
    void SetTargetTexture(RenderTexture* texture) { m_TargetTexture = texture; }
    bool GetUsesHDR() const { return m_HDR; }
    void SetHDR(bool hdr) { m_HDR = hdr; }

private:
    Rectf m_ScreenViewport;
    RenderTexture* m_TargetTexture = nullptr;
    bool m_HDR = false;
};
