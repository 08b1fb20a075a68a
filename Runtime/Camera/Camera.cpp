#include "Runtime/Camera/Camera.h"

#include "Runtime/Textures/RenderTexture.h"

Rectf Camera::GetCameraPixelRect() const
{
    if (m_TargetTexture != nullptr)
        return Rectf(0.0f, 0.0f, static_cast<float>(m_TargetTexture->GetDataWidth()), static_cast<float>(m_TargetTexture->GetDataHeight()));
    return m_ScreenViewport;
}
