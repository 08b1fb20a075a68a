#include "Runtime/Camera/ScreenManager.h"

#include <utility>

#include "Platform/Application/PlatformServices.h"

namespace
{
ScreenManager* s_Screen;
ScreenManagerFactory s_Factory;
}

void SetScreenManagerFactory(ScreenManagerFactory factory)
{
    s_Factory = factory;
}

void CreateScreenManager()
{
    if (s_Screen == nullptr)
        s_Screen = s_Factory != nullptr ? s_Factory() : new ScreenManager(0, 0);
}

void DestroyScreenManager()
{
    delete s_Screen;
    s_Screen = nullptr;
}

ScreenManager* GetScreenManagerPtr()
{
    return s_Screen;
}

ScreenManager& GetScreenManager()
{
    return *s_Screen;
}

bool ScreenManager::ApplyRequestedResolution()
{
    if (!m_ResolutionRequested)
        return false;
    m_ResolutionRequested = false;
    const Resolution current = GetCurrentResolution();
    SetResolutionImmediate(m_RequestedWidth != -1 ? m_RequestedWidth : current.width, m_RequestedHeight != -1 ? m_RequestedHeight : current.height,
                           m_RequestedFullScreen != -1 ? m_RequestedFullScreen != 0 : true,
                           m_RequestedRefreshRate != -1 ? m_RequestedRefreshRate : current.refreshRate);
    m_RequestedWidth = m_RequestedHeight = m_RequestedFullScreen = m_RequestedRefreshRate = -1;
    return true;
}

void ScreenManager::RequestResolution(int width, int height, bool fullScreen, int refreshRate)
{
    m_RequestedWidth = width;
    m_RequestedHeight = height;
    m_RequestedFullScreen = fullScreen ? 1 : 0;
    m_RequestedRefreshRate = refreshRate;
    m_ResolutionRequested = true;
}

bool ScreenManager::SetResolutionImmediate(int width, int height, bool fullScreen, int)
{
    m_Width = width;
    m_Height = height;
    m_FullScreen = fullScreen;
    return true;
}

void ScreenManager::SetRequestedOrientation(int orientation)
{
    m_RequestedOrientation = orientation;
    if (!m_ResolutionRequested || m_RequestedWidth <= 0 || m_RequestedHeight <= 0)
        return;
    const int shape = orientation == 5 ? GetScreenOrientation() : orientation;
    const bool portrait = shape == 1 || shape == 2;
    const bool landscape = shape == 3 || shape == 4;
    if ((portrait && m_RequestedHeight < m_RequestedWidth) || (landscape && m_RequestedWidth < m_RequestedHeight))
        std::swap(m_RequestedWidth, m_RequestedHeight);
}

void ScreenManager::SetAllowedOrientation(int orientationBit, bool enabled)
{
    if (enabled)
        m_AllowedOrientations |= orientationBit;
    else
        m_AllowedOrientations &= ~orientationBit;
    PlatformAttemptRotationToDeviceOrientation();
}
